// attract.cpp -- the slide show (stub bodies while the module is written).
#include "render/attract.h"

namespace facet {

void sleep(int16_t) {}

namespace attract {
void attract() {}
void dirscan() {}
void filepurge() {}
int16_t filecount() { return 0; }
const char *fileat(int16_t) { return ""; }
}

}
