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
#include <set>
#include <string>
#include <vector>

#include "drivers/rhard.h"
#include "pipeline/edgesides.h"

namespace facet {

constexpr int CMDSIZEMAX = 8192;          // largest --size in either direction
constexpr int CMDXRES = 1600, CMDYRES = 1200;

// What the long options asked for.
struct CmdOptions {
    int16_t render = 0;                   // make pictures instead of opening the menu screen
    int16_t list = 0;                     // --list-shots: list the shots and stop
    std::vector<std::string> shots;       // --shot names or patterns; empty or "all": every shot
    int16_t full = 1;                     // --full (1) or --quick (0)
    int16_t wire = 0;                     // --wire: the line picture as SVG
    std::string out;                      // -o: a file for one picture, a directory for many
    int xres = CMDXRES, yres = CMDYRES;   // --size
    int16_t sized = 0;                    // --size was given
    int16_t lines = 0;                    // --lines: RHARD_LINES, --lines=hidden: RHARD_HIDDEN
    int turntable = 0;                    // --turntable N: frames around each shot (0: none)
    std::set<int> frames;                 // --frame K,K-L: only these frames of the turntable
    int16_t quiet = 0;                    // --quiet: no progress
    int jobs = 0;                         // --jobs N: pictures at once (0: one a core)
    double fit = 0;                       // --fit F: every shot fills this share (0: as it is)
    int background = -1;                  // --background: colour number (-1: the setting's)
    int16_t count = 0;                    // --count: say how many pictures, make none
    int task = 0;                         // --task K: only the K-th picture (from 1; 0: all)
    int16_t skip = 0;                     // --skip-existing: not the pictures already there
    RhardLook look;                       // --line-width, --dpi, --paper
    double crease = EDGECREASE_DEFAULT;   // --crease DEG
};

extern CmdOptions cmdopts;                // owned here; filled while the command line is read

// The command line (INITPROG)
int cmdlong(int argc, char **argv, int *i);  // 1 when argv[*i] was a long option, *i moved past
                                             // its value; a bad one ends the program (exit 1)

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
