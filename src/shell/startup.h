// startup.h -- STARTUP: the start-up services main calls once after reading the command line:
// the presenter, display, keyboard and pointer drivers, the render devices, the drawing window,
// the menu bar and key table, and the first screen.
#pragma once

namespace facet {

void startup();                      // makes everything event() and the commands use ready
void noteinstall();                  // installs the screen's hooks: notify, the render stream's (startup and the test kit)
void firstscreen();                  // draws the whole command screen (bar, window, prompt, status)

}
