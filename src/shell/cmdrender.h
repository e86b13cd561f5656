// cmdrender.h -- CMDRENDER: rendering from the command line. The long options (--render,
// --shot, --quick, --full, --wire, -o, --size, --turntable, --frame, --list-shots, --quiet,
// --jobs, --lines, --crease, --line-width, --dpi, --paper, --fit, --background) are read here beside the one-letter switches; after the
// drawing is loaded the render loop makes each picture's job record (outputs/picjob, through
// SCRIPTREND, so that each equals what the script words give) and hands it to picmake, shows
// the progress on the standard error stream, and runs pictures in parallel processes of this
// program with --jobs. INITPROG calls cmdlong; STARTUP sizes the hard-copy device with
// cmdhardsize; CORVEL calls cmdrender.
#pragma once
#include <cstdint>

namespace facet {

// The command line (INITPROG)
int cmdlong(int argc, char **argv, int *i);  // 1 when argv[*i] was a long option, *i moved past
                                             // its value; a bad one ends the program (exit 1)
void cmdoptsreset();                         // tests: the options as before the command line was read

struct RhardConfig;
int16_t cmdhardsize(RhardConfig *c);         // the hard-copy device's size from --size; 0: none given

// After the drawing is loaded (CORVEL)
int cmdwanted();                             // 1 when the long options take over the run
int cmdrender(int16_t nofile);               // lists or renders; the exit code (0 all written)
int cmdexitcode(int code);                   // after the shutdown, the exit code of any run: a
                                             // signal that came after the last poll still ends
                                             // it with its code (said on the standard error)
struct SrPicture;
struct PicJob;
bool cmdjob(const SrPicture &p, PicJob &job);  // the job record of one picture of the options

}
