// rdisplay.h -- the display render device: a colour-map device that fills the picture's
// polygons into the screen's framebuffer, its colour map in the palette entries the menus
// leave free. RENDER talks to it only through request blocks; rendsetup hands rdispentry to
// rendinit. The scan converter here is shared with the hard-copy device.
#pragma once

namespace facet {

struct DeviceRequest;

void rdispentry(DeviceRequest *req);     // answers every render request

// Polygon scan conversion. Samples sit at integer coordinates; a sample is inside when it lies
// in the polygon (even-odd), left and top edges included and right and bottom edges excluded,
// so polygons that share an edge never share a sample and leave no gap. Calls span(ctx, y, x1,
// x2) for each run of inside samples x1..x2 (inclusive) of the rows ylo..yhi-1, clipped to
// 0..width-1.
using SpanFn = void (*)(void *ctx, int y, int x1, int x2);
void polyfill(int n, const double *x, const double *y, int width, int ylo, int yhi, SpanFn span,
              void *ctx);

}
