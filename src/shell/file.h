// file.h -- FILE: the File menu's commands (open a drawing, run a script, program information,
// the Mandelbrot explorer, quit). mcommand calls filemenu for menu id 11.
#pragma once
#include <cstdint>

namespace facet {

int filemenu(int16_t code);          // codes MI_OPEN..MI_QUIT; others return 2
void quitcmd();                      // empties the drawing database and sets quitflag

}
