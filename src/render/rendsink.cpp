// rendsink.cpp -- the render stream as the picture sink of the rendering pass: the pass sends
// its records here without knowing the stream, and asks it the few facts its prompts need.
#include "drivers/rhard.h"
#include "pipeline/project.h"
#include "render/render.h"

namespace facet {

static int16_t sinkfailed() { return rendfailed; }
static int16_t sinktofile() { return rendfp != nullptr; }
static int16_t sinkhard() { return hardcopy; }
static int16_t sinkedges() { return rhardlines != RHARD_FILLED; }

const PicSink rendsink = {
    .name = rendfname,
    .start = rendstart,
    .clear = rendclear,
    .cmapb = rendcmapb,
    .cmap = rendcmap,
    .cmape = rendcmape,
    .crange = rendcrange,
    .poly = rendpoly,
    .cpoly = rendcpoly,
    .fail = rendfail,
    .end = rendend,
    .failed = sinkfailed,
    .abandon = rendabandon,
    .tofile = sinktofile,
    .hard = sinkhard,
    .edges = sinkedges,
};

}
