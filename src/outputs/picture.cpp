// picture.cpp -- PICTURE: the pass over current_view with the window's line sink.
#include "outputs/picture.h"

#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "services/drawing.h"

namespace facet {

int16_t project(int16_t mode) { return passrun(mode, current_view, {&windowsink, nullptr, nullptr}); }

}  // namespace facet
