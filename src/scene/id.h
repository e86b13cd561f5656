// id.h -- ID: the program information. The File menu calls proginfo (a form); the start-up
// code calls batchinfo to say who we are on the standard output in batch mode.
#pragma once

namespace facet {

extern const char idversion[];     // the version number ("1.0.0"), from the build
const char *infotext();            // the information text as the form and the batch line show
                                   // it: trailing blanks trimmed, ended once

void proginfo();                   // shows the program information form
void batchinfo();                  // two lines on the standard output

}
