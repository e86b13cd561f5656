// planview.h -- PLANVIEW: the scene seen from straight above, with symbols and names for the
// camera and the lights of the current shot. The Render menu calls planview(); the pass in
// plan-view mode calls draw_camera_and_lights after reading and the names after drawing
// (the hooks planview hands it).
#pragma once
#include <cstdint>

namespace facet {

// Fixed values of the plan view.
constexpr double planazimuth = 270.0;     // degrees: looking along -z, x to the right
constexpr double planelevation = 90.0;    // degrees: straight down
constexpr double planlimit = 0.9;         // proj_limit: the scene fills 90 % of the window
constexpr double planh = 0.001;           // height of a symbol face (seen edge-on from above)
constexpr double plankcam = 30.0;         // camera symbol size = scene size / kcam
constexpr double planklen = 4.0;          // arrowhead limit = line of sight / klen
constexpr double planklight = 25.0;       // light symbol size = scene size / klight
constexpr double planarrow = 0.4363323129985824; // arrowhead half angle (25 degrees), radians
constexpr double plani0 = 0.0;            // lights at or below this intensity are not shown
constexpr double plankcross = 1.4;        // arms of a point light's cross against its diagonals

// The command: top view through the pass in plan-view mode; current_view restored after.
void planview();
// One symbol line from p1 to p2 (three doubles each) as a face of the pass's picture.
struct PassRecord;
void add_line(PassRecord &pass, int16_t colour, const double *p1, const double *p2);
// Camera, line of sight, arrowhead, field of view and light symbols of the saved view.
void draw_camera_and_lights(PassRecord &pass);
// Names of the camera and the shown lights next to them, clamped to the screen.
void draw_camera_and_light_names();

// Label placement: the text cell of a label of `len` characters centred over the cell
// (col, row) of its point, on the line above, kept inside a screen of cols x rows cells.
void planlabel(int16_t col, int16_t row, int16_t len, int16_t cols, int16_t rows,
               int16_t *col_out, int16_t *row_out);

}
