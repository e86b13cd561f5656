// binio.cpp -- little-endian field encoding and decoding for the binary files.
#include "base/binio.h"

#include <cstring>


namespace facet {

// Appends numbers and text to a growing byte buffer and reads them back through a bounded cursor,
// lowest byte first whatever the host's own order. The put functions build on one another down to
// single bytes. The get functions all go through take(), which alone checks bounds and advances,
// while the peek and poke functions work on raw pointers and leave the bounds to the caller.
void binclear(Binbuf &b) { b.bytes.clear(); }

void binput8(Binbuf &b, uint8_t v) { b.bytes.push_back(v); }

void binputu16(Binbuf &b, uint16_t v)
{
    b.bytes.push_back(uint8_t(v & 0xFF));
    b.bytes.push_back(uint8_t(v >> 8));
}

void binput16(Binbuf &b, int16_t v) { binputu16(b, uint16_t(v)); }

void binput32(Binbuf &b, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; i++) b.bytes.push_back(uint8_t(u >> (8 * i)));
}

void binputf(Binbuf &b, float v)
{
    uint32_t u;
    // Copies the bit pattern instead of converting the value, so 1.0f is stored as 0x3F800000.
    std::memcpy(&u, &v, 4);
    binput32(b, int32_t(u));
}

void binputd(Binbuf &b, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; i++) b.bytes.push_back(uint8_t(u >> (8 * i)));
}

void binputbytes(Binbuf &b, const void *p, size_t n)
{
    const uint8_t *s = static_cast<const uint8_t *>(p);
    b.bytes.insert(b.bytes.end(), s, s + n);
}

// Fills exactly width bytes: "abc" in width 5 is followed by two zeros, in width 2 it becomes "ab"
// with no terminator. A null s gives all zeros.
void binputtext(Binbuf &b, const char *s, size_t width)
{
    size_t len = s ? std::strlen(s) : 0;
    if (len > width) len = width;
    binputbytes(b, s, len);
    b.bytes.insert(b.bytes.end(), width - len, 0);
}

Bincursor binstart(const void *p, size_t n)
{
    const uint8_t *s = static_cast<const uint8_t *>(p);
    return Bincursor{s, s + n, 1};
}

static const uint8_t *take(Bincursor &c, size_t n)
{
    // Failure sticks: once ok is 0 every later read fails too, even if bytes remain, so a caller
    // can check after a run of reads. Comparing the remaining length avoids forming a pointer past
    // the end.
    if (!c.ok || size_t(c.end - c.p) < n) {
        c.ok = 0;
        return nullptr;
    }
    const uint8_t *at = c.p;
    c.p += n;
    return at;
}

int16_t binget8(Bincursor &c, uint8_t *v)
{
    const uint8_t *s = take(c, 1);
    *v = s ? s[0] : 0;
    return s != nullptr;
}

int16_t bingetu16(Bincursor &c, uint16_t *v)
{
    const uint8_t *s = take(c, 2);
    *v = s ? uint16_t(s[0] | (s[1] << 8)) : 0;
    return s != nullptr;
}

int16_t binget16(Bincursor &c, int16_t *v)
{
    uint16_t u;
    int16_t ok = bingetu16(c, &u);
    *v = int16_t(u);
    return ok;
}

int16_t binget32(Bincursor &c, int32_t *v)
{
    const uint8_t *s = take(c, 4);
    uint32_t u = 0;
    if (s)
        for (int i = 0; i < 4; i++) u |= uint32_t(s[i]) << (8 * i);
    *v = int32_t(u);
    return s != nullptr;
}

int16_t bingetf(Bincursor &c, float *v)
{
    int32_t u;
    int16_t ok = binget32(c, &u);
    std::memcpy(v, &u, 4);
    return ok;
}

int16_t bingetd(Bincursor &c, double *v)
{
    const uint8_t *s = take(c, 8);
    uint64_t u = 0;
    if (s)
        for (int i = 0; i < 8; i++) u |= uint64_t(s[i]) << (8 * i);
    std::memcpy(v, &u, 8);
    return s != nullptr;
}

int16_t bingetbytes(Bincursor &c, void *dst, size_t n)
{
    const uint8_t *s = take(c, n);
    if (s) std::memcpy(dst, s, n);
    else std::memset(dst, 0, n);
    return s != nullptr;
}

int16_t binskip(Bincursor &c, size_t n) { return take(c, n) != nullptr; }

int16_t binpeek16(const uint8_t *p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

void binpoke16(uint8_t *p, int16_t v)
{
    p[0] = uint8_t(uint16_t(v) & 0xFF);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

uint64_t binpeekle(const uint8_t *p, int n)
{
    uint64_t v = 0;
    // Starts at the highest byte, so the bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

void binpokele(uint8_t *p, uint64_t v, int n)
{
    // n must not exceed 8, since a 64-bit value cannot be shifted by 64; a smaller n drops the
    // high bytes.
    for (int i = 0; i < n; i++) p[i] = uint8_t(v >> (8 * i));
}

double binpeekd(const uint8_t *p)
{
    uint64_t u = binpeekle(p, 8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void binpoked(uint8_t *p, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    binpokele(p, u, 8);
}

}
