// picjob.h -- PICJOB: one picture as a value. The command line, the script words and the Render
// menu each fill a PicJob (the camera, the shot's lights, the mode, the size and grid, the line
// style, the output name and the device) and hand it to picmake, the one entry point that makes
// pictures: it selects and sizes the device, names the output and runs the pass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/rhard.h"
#include "geometry/trans3d.h"
#include "pipeline/edgesides.h"

namespace facet {

constexpr int PICTURNMAX = 99999;                  // most frames of one turntable
enum : int16_t { PICDEV_DISPLAY, PICDEV_HARD };   // where the picture goes
enum : int16_t { PICFMT_PNG, PICFMT_SVG, PICFMT_PDF }; // the hard-copy file's kind

struct PicJob {
    ViewParameters view{};            // the camera
    int16_t lit = 0;                  // 1: the shot's lights below; 0: the default light at the eye
    std::vector<int16_t> lights;      // the shot's lights, as indexes of the scene's light table
    int16_t mode = 0;                 // mode_wire, mode_quick or mode_full (pipeline/project.h)
    int16_t device = PICDEV_DISPLAY;  // the wire frame of the display goes to the drawing window
    int16_t record = 0;               // the display's picture is also recorded in a render file
    int16_t xres = 0, yres = 0;       // hard copy: picture size in pixels
    int16_t grid = 0;                 // hard copy: device units per pixel
    int16_t lines = 0;                // hard copy: RHARD_FILLED, RHARD_LINES or RHARD_HIDDEN
    RhardLook look;                   // hard copy: line weights, the PDF's page
    double crease = EDGECREASE_DEFAULT;   // degrees off flat past which a shared side is drawn
    std::string out;                  // output name; empty: asked for (menus) or the next free one
    int16_t format = PICFMT_PNG;      // hard copy: as the output name's extension says
    int16_t background = -1;          // colour number of the background; -1: the shading setting's

    bool operator==(const PicJob &) const = default;
};

// Jobs
PicJob picjobnow(int16_t mode, const char *out);  // the camera, shot, device and settings in
                                  // force (the menu's and the script's picture); out may be null
int16_t picjobshot(PicJob &job, const std::string &shot);  // takes the shot (empty: the
                                  // default view of a scene without shots; the shot's name
                                  // else) as the shot command does, and puts its camera and
                                  // lights in job; 0 after a message
void picjobturn(PicJob &job, int frame, int frames);  // the camera of a turntable frame
void picturncam(const double target[3], const double camera[3], int frame, int frames,
                double out[3]);   // camera of a frame: turned about the vertical through the
                                  // target, distance and height kept; frame 1 is the camera
int16_t picformat(const std::string &out);        // the file kind a name's extension gives
int16_t picfolder(const std::string &out);  // makes the folder a file's name names when missing
                                  // (picmake does for hard copies, as -o does); 0 after a message

// The picture
// The hard-copy look and the crease angle in force (the script words linewidth, dpi, paper,
// crease): what picjobnow gives a job.
struct PicSettings {
    RhardLook look;
    double crease = EDGECREASE_DEFAULT;
};
extern PicSettings picset;
void picjobwatchset(void (*watch)(const PicJob &job));  // tests: shown every job picmake is handed
int16_t picmake(const PicJob &job);  // 1 when it was made and written (a wire frame in the
                                     // window: 1 when drawn)

}
