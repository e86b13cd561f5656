// corvel.cpp -- the program's entry, main loop and orderly stop.
#include "shell/corvel.h"

namespace facet {

int main(int, char **) { return 0; }

void shutdown() {}

}
