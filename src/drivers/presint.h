// presint.h -- what the two presenters supply to present.cpp, and what they share.
#pragma once

namespace facet {

int winstart();                 // open the window over the framebuffer; 1 ok
void winstop();
void winpump(int waitms);       // gather window events, show changes; wait up to waitms for one
void winshow();                 // show the framebuffer now
int wingrab(const char *path);  // save the window's own pixels as PNG

int hlstart();                  // read FACET_INPUT; 1
void hlstop();
void hlpump(int waitms);        // feed the next scripted input when the program idles

void presended();               // the input has ended: call inputend once, else stop

}
