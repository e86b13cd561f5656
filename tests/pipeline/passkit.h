// passkit.h -- helpers of the pipeline tests: a private work directory and a scene work file
// of faces written from the file layout; the capturing render device, the camera and the two
// rasterisers (painter's picture, depth-tested reference) are the exactness tool's.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tools/exactcheck_ref.h"
#include "pipeline/project.h"
#include "pipeline/colour.h"
#include "render/render.h"
#include "base/binio.h"
#include "platform/platio.h"
#include "shell/globals.h"
#include "testkit.h"

namespace passkit {
using namespace facet;
using namespace exactref;

// Work files in a fresh folder of the running test; returns it, ending in '/'.
inline std::string usedir() {
    std::string d = testkit::testdir("pass") + "/";
    useworkdir(d);
    return d;
}

// Writes faces only (no header): each entry a length, colour, count and the vertices.
inline void writefaces(const std::string &path, const std::vector<std::vector<float>> &faces,
                       const std::vector<int16_t> &colours) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    for (size_t f = 0; f < faces.size(); f++) {
        Binbuf b;
        int16_t n = int16_t(faces[f].size() / 3);
        binput16(b, int16_t(4 + 12 * n));
        binput16(b, colours[f]);
        binput16(b, n);
        for (float v : faces[f]) binputf(b, v);
        binwrite(fp, b);
    }
    std::fclose(fp);
}

inline void writetris(const std::string &path, const std::vector<Tri> &tris) {
    std::vector<std::vector<float>> faces;
    std::vector<int16_t> colours;
    for (const Tri &t : tris) {
        std::vector<float> f;
        for (auto &p : t.p)
            for (double v : p) f.push_back(float(v));
        faces.push_back(f);
        colours.push_back(t.colour);
    }
    writefaces(path, faces, colours);
}
}  // namespace passkit
