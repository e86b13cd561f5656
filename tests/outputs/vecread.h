// vecread.h -- small readers of the slide and DXB files for the tests, written from the
// record tables alone (not from the writers): each gives the lines and the record kinds seen.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vecread {

// ---- Slides: 31-byte header, records up to the end record ----

struct SlideLine { int x1, y1, x2, y2, colour; };

struct Slide {
    bool ok = false;             // header complete and end record reached, nothing after it
    std::string id;              // the 17-byte identification text
    int fix1 = 0, fix2 = 0;      // bytes 17, 18
    int maxx = 0, maxy = 0;      // largest x and y
    int32_t aspect = 0;          // scaled aspect
    int two = 0, fixword = 0;    // words at 27 and 29
    std::vector<SlideLine> lines;
    std::string kinds;           // one letter a record: c colour, n continuation, o offset, v full, e end
};

inline int word(const std::vector<uint8_t> &b, size_t i) { return (int16_t)(b[i] | b[i + 1] << 8); }

inline Slide readslide(const std::vector<uint8_t> &b)
{
    Slide s;
    if (b.size() < 31) return s;
    s.id.assign(b.begin(), b.begin() + 17);
    s.fix1 = b[17];
    s.fix2 = b[18];
    s.maxx = word(b, 19);
    s.maxy = word(b, 21);
    s.aspect = (int32_t)(b[23] | b[24] << 8 | b[25] << 16 | (uint32_t)b[26] << 24);
    s.two = word(b, 27);
    s.fixword = (uint16_t)word(b, 29);
    size_t i = 31;
    int px = 32000, py = 32000, colour = -1;
    while (i + 2 <= b.size()) {
        uint8_t lo = b[i], hi = b[i + 1];
        auto sb = [&](size_t k) { return (int)(int8_t)b[k]; };
        if (hi == 0xFF) {
            colour = lo;
            s.kinds += 'c';
            i += 2;
        } else if (hi == 0xFC && lo == 0) {
            s.kinds += 'e';
            s.ok = i + 2 == b.size();
            return s;
        } else if (hi == 0xFE) {
            if (i + 3 > b.size()) return s;
            int nx = px + (int8_t)lo, ny = py + sb(i + 2);
            s.lines.push_back({px, py, nx, ny, colour});
            px = nx;
            py = ny;
            s.kinds += 'n';
            i += 3;
        } else if (hi == 0xFB) {
            if (i + 5 > b.size()) return s;
            int ax = px + (int8_t)lo, ay = py + sb(i + 2);
            int bx = px + sb(i + 3), by = py + sb(i + 4);
            s.lines.push_back({ax, ay, bx, by, colour});
            px = ax;
            py = ay;
            s.kinds += 'o';
            i += 5;
        } else {
            if (i + 8 > b.size()) return s;
            SlideLine l = {word(b, i), word(b, i + 2), word(b, i + 4), word(b, i + 6), colour};
            s.lines.push_back(l);
            px = l.x1;
            py = l.y1;
            s.kinds += 'v';
            i += 8;
        }
    }
    return s;
}

// ---- DXB: 22-byte header, records up to the end byte ----

struct DxbLine { double x1, y1, x2, y2; int colour; };

struct Dxb {
    bool ok = false;             // header complete and end byte reached, nothing after it
    std::string id;              // the 19-byte identification text
    std::vector<uint8_t> fix;    // the 3 bytes after it
    std::vector<DxbLine> lines;
    std::string kinds;           // c colour, l line, n continuation, e end
};

inline double real(const std::vector<uint8_t> &b, size_t i)
{
    uint64_t u = 0;
    for (int k = 7; k >= 0; k--) u = u << 8 | b[i + k];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// kcolour, kline, kcont: the three kind bytes.
inline Dxb readdxb(const std::vector<uint8_t> &b, int kcolour, int kline, int kcont)
{
    Dxb d;
    if (b.size() < 22) return d;
    d.id.assign(b.begin(), b.begin() + 19);
    d.fix.assign(b.begin() + 19, b.begin() + 22);
    size_t i = 22;
    double lx = 0, ly = 0;
    int colour = -1;
    while (i < b.size()) {
        int k = b[i];
        if (k == 0) {
            d.kinds += 'e';
            d.ok = i + 1 == b.size();
            return d;
        } else if (k == kcolour && i + 3 <= b.size()) {
            colour = word(b, i + 1);
            d.kinds += 'c';
            i += 3;
        } else if (k == kline && i + 33 <= b.size()) {
            DxbLine l = {real(b, i + 1), real(b, i + 9), real(b, i + 17), real(b, i + 25), colour};
            d.lines.push_back(l);
            lx = l.x2;
            ly = l.y2;
            d.kinds += 'l';
            i += 33;
        } else if (k == kcont && i + 17 <= b.size()) {
            DxbLine l = {lx, ly, real(b, i + 1), real(b, i + 9), colour};
            d.lines.push_back(l);
            lx = l.x2;
            ly = l.y2;
            d.kinds += 'n';
            i += 17;
        } else {
            return d;
        }
    }
    return d;
}

} // namespace vecread
