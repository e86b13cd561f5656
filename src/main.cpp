// main.cpp -- the process entry: hands the command line to the program's own main.
#include "shell/mainloop.h"

int main(int argc, char **argv) { return facet::main(argc, argv); }
