// picture.cpp -- PICTURE: the pass over current_view with the window's line sink and the
// render stream as its picture sink.
#include "outputs/picture.h"

#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "render/render.h"
#include "scene/shot.h"
#include "services/drawing.h"

namespace facet {

const ShotLights *shotlights()
{
    static ShotLights l;
    if (!curshot) return nullptr;
    l = {light_table, lightcount, curshot->light, curshot->nlights};
    return &l;
}

int16_t project(int16_t mode)
{
    return passrun(mode, current_view, {&windowsink, shotlights(), nullptr, nullptr, &rendsink});
}

}  // namespace facet
