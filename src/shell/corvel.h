// corvel.h -- CORVEL: the program's entry, main loop and orderly stop.
#pragma once

namespace facet {

int main(int argc, char **argv);        // runs the program; ends through exit
void shutdown();                        // restores the machine, removes the scene work file

}
