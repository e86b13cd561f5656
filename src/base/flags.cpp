// flags.cpp -- the program-wide flags.
#include "base/flags.h"

namespace facet {

// Holds the storage of the program-wide flags, which all start cleared: zero, null or empty.
Proc nextcmd = nullptr;
int16_t quitflag = 0;
int16_t batch = 0;
char *argfile = nullptr;
char pagepath[1024] = {};
char scenepath[1024] = {};

volatile std::sig_atomic_t breakflag = 0;
int16_t diskerr = 0;

}
