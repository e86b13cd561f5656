// file.h -- FILE: the File menu's commands (open a drawing, run a script, program information,
// the Mandelbrot explorer, quit). mcommand calls filemenu for menu id 11.
#pragma once
#include <cstdint>

namespace facet {

int filemenu(int16_t code);          // codes MI_OPEN..MI_QUIT; others return 2
void quitcmd();                      // empties the drawing database and sets quitflag
// With a drawing loaded (and not in batch mode) asks on the prompt line whether to quit:
// 1 for Enter or y, 0 for any other key or a click; 1 at once without a drawing.
int quitconfirm();

}
