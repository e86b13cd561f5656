// filemenu.h -- FILEMENU: opening a drawing file chosen with the file picker (File menu).
// fileoset checks the file and posts the named-file service in nextcmd.
#pragma once
#include <cstdint>
#include "scene/drwload.h"              // DRAWSEP, DRAWEXT

namespace facet {

// name: the picker's path, the extension (in any case) may be left off. 2 when the drawing
// will be loaded on the next turn of the main loop, 1 when it is no file that can be opened.
int16_t fileoset(const char *name);
int16_t fileopen();                // asks with the picker, then fileoset; 1 when nothing chosen
int16_t savecheck();               // nothing to save: returns 1

}
