// directry_int.h -- DIRECTRY internals the tests read: the listed directory and the list's top.
#pragma once
#include "scene/directry.h"

namespace facet {

extern char dirpath[DIRPATHSIZE];  // the directory listed; empty until the first dirfile
extern char dirshow[DIRSHOWSIZE];  // dirpath as the form shows it (shortened from the left)
extern const char *fileext;        // extension being listed, without the dot
extern Queue *filetop;             // entry on the first list row (&fileq when empty)

}
