// slideread.cpp -- the slide file read back: the records decoded to lines, the lines drawn on
// the screen fitted to its size.
#include "outputs/slideread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "outputs/mslide.h"
#include "platform/platfile.h"
#include "base/binio.h"
#include "drivers/display.h"
#include "pipeline/colour.h"

namespace facet {

// The kind byte is the high byte of the record's first word; a full vector starts with a
// plain coordinate, whose high byte is never one of these (the writer clips to the area).
enum : uint8_t { K_OFFSET = 0xFB, K_END = 0xFC, K_CONT = 0xFE, K_COLOUR = 0xFF };

static int16_t header(Bincursor &c, SlideData &out, std::string &why)
{
    char id[17];
    uint8_t f1 = 0, f2 = 0;
    int32_t aspect = 0;
    int16_t two = 0;
    uint16_t fixword = 0;
    bingetbytes(c, id, sizeof id);
    binget8(c, &f1);
    binget8(c, &f2);
    binget16(c, &out.xmax);
    binget16(c, &out.ymax);
    binget32(c, &aspect);
    binget16(c, &two);
    bingetu16(c, &fixword);
    if (!c.ok || std::memcmp(id, slideid, sizeof id) != 0) {
        why = "not a slide file";
        return 0;
    }
    if (out.xmax <= 0 || out.ymax <= 0) {
        why = "the slide has no area";
        return 0;
    }
    return 1;
}

int16_t slidedecode(const std::vector<uint8_t> &bytes, SlideData &out, std::string &why)
{
    out = SlideData{};
    Bincursor c = binstart(bytes.data(), bytes.size());
    if (!header(c, out, why)) return 0;
    int16_t colour = 7, lastx = 32000, lasty = 32000;
    for (;;) {
        uint8_t lo = 0, hi = 0;
        binget8(c, &lo);
        binget8(c, &hi);
        if (!c.ok) break;
        if (hi == K_END && lo == 0) {
            if (c.p != c.end) break;
            return 1;
        }
        if (hi == K_COLOUR) {
            colour = lo;
            continue;
        }
        SlideVec v{};
        v.colour = colour;
        if (hi == K_CONT || hi == K_OFFSET) {
            int8_t d[3] = {};
            bingetbytes(c, d, hi == K_CONT ? 1 : 3);
            v.x1 = int16_t(lastx + int8_t(lo));
            v.y1 = int16_t(lasty + d[0]);
            v.x2 = hi == K_CONT ? lastx : int16_t(lastx + d[1]);
            v.y2 = hi == K_CONT ? lasty : int16_t(lasty + d[2]);
        } else {
            v.x1 = int16_t(lo | hi << 8);
            binget16(c, &v.y1);
            binget16(c, &v.x2);
            binget16(c, &v.y2);
        }
        if (!c.ok) break;
        out.vecs.push_back(v);
        lastx = v.x1;
        lasty = v.y1;
    }
    why = "the slide file is cut short or damaged";
    return 0;
}

int16_t slideload(const char *path, SlideData &out, std::string &why)
{
    std::vector<uint8_t> bytes;
    FILE *fp = platopenread(path, "rb", &why);
    if (!fp) {
        out = SlideData{};
        why = "cannot open it: " + why;
        return 0;
    }
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(fp);
    return slidedecode(bytes, out, why);
}

void slidedraw(const SlideData &s)
{
    dispclear();
    if (!screen || s.xmax <= 0 || s.ymax <= 0) return;
    const int W = screen->xdots - 1, H = screen->ydots - 1;
    const double k = std::min(double(W) / s.xmax, double(H) / s.ymax);
    auto sx = [&](int x) { return int16_t(std::clamp(int(x * k + 0.5), 0, W)); };
    auto sy = [&](int y) { return int16_t(std::clamp(H - int(y * k + 0.5), 0, H)); };
    for (const SlideVec &v : s.vecs) {
        // The wire frame's pens; colour 0 would vanish on the black screen and is shown white.
        int16_t c = v.colour > 0 && v.colour < 256 ? colourpen(v.colour) : 7;
        displine(sx(v.x1), sy(v.y1), sx(v.x2), sy(v.y2), c, 0xFFFF);
    }
}

}
