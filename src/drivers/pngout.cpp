// pngout.cpp -- PNG files: written with zlib in strips compressed side by side, beside their place
// (platfile) through platwrite.
#include "drivers/pngout.h"

#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platfile.h"
#include "platform/platio.h"
#include "platform/threads.h"

namespace facet {

namespace {

constexpr int STRIP = 64;          // rows a deflate stream of its own holds
constexpr int LEVEL = 3;           // deflate level: fast, a little larger than the best

// The rows y0 .. y1 - 1, each after its filter byte, compressed as a raw deflate stream that
// ends on a byte boundary (a full flush) or, for the last strip, with the final block. The rows
// go unfiltered: the pictures are mostly runs of one colour, which deflate finds as they are,
// and a prediction filter made them larger as well as slower.
struct Strip {
    std::vector<uint8_t> z;        // the compressed bytes
    uLong adler = 1;               // adler32 of the rows with their filter bytes
    bool ok = false;
};

// What one thread compresses with, kept from strip to strip so that the memory is made once:
// the rows with their filter bytes, room for the compressed bytes, the deflate stream (reset
// for each strip, which gives the bytes a new stream would).
struct Squeezer {
    std::vector<uint8_t> raw, out;
    z_stream zs{};
    bool ready = false;
    ~Squeezer()
    {
        if (ready) deflateEnd(&zs);
    }
};

void compressstrip(Strip &s, Squeezer &q, const uint8_t *rgb, int width, int y0, int y1, bool last)
{
    const std::size_t stride = std::size_t(width) * 3, size = std::size_t(y1 - y0) * (stride + 1);
    if (q.raw.size() < size) q.raw.resize(size);
    uint8_t *o = q.raw.data();
    for (int y = y0; y < y1; y++) {
        *o++ = 0;   // filter: none
        o = std::copy_n(rgb + std::size_t(y) * stride, stride, o);
    }
    s.adler = adler32(1, q.raw.data(), uInt(size));
    if (q.ready ? deflateReset(&q.zs) != Z_OK
                : deflateInit2(&q.zs, LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    q.ready = true;
    std::size_t room = deflateBound(&q.zs, uLong(size)) + 16;
    if (q.out.size() < room) q.out.resize(room);
    q.zs.next_in = q.raw.data();
    q.zs.avail_in = uInt(size);
    q.zs.next_out = q.out.data();
    q.zs.avail_out = uInt(room);
    int r = deflate(&q.zs, last ? Z_FINISH : Z_FULL_FLUSH);
    s.ok = last ? r == Z_STREAM_END : r == Z_OK && q.zs.avail_in == 0;
    s.z.assign(q.out.data(), q.out.data() + (room - q.zs.avail_out));
}

void put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int k = 24; k >= 0; k -= 8) b.push_back(uint8_t(v >> k));
}

// A chunk: length, type, data, CRC of type and data.
void chunk(std::vector<uint8_t> &b, const char type[4], const std::vector<uint8_t> &data)
{
    put32(b, uint32_t(data.size()));
    std::size_t at = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    put32(b, uint32_t(crc32(0, &b[at], uInt(b.size() - at))));
}

// The file's pieces, each written by a write of its own: the signature and header, one data
// chunk a strip, the end. The strips are compressed side by side and joined into one zlib
// stream (its header in the first data chunk, the deflate streams in order, the adler32 of
// them all in the last). The strips do not depend on the number of threads, nor do the bytes.
// stop, when given, is asked before each strip, on any thread; *stopped: it said stop.
bool pngpieces(std::vector<std::vector<uint8_t>> &pieces, int width, int height, const uint8_t *rgb,
               int (*stop)(), bool *stopped)
{
    std::vector<Strip> strips(std::size_t((height + STRIP - 1) / STRIP));
    std::vector<Squeezer> squeezers(std::size_t(platworkers(strips.size())));
    std::atomic<bool> halt{false};
    platparallel(strips.size(), [&](std::size_t k, int worker) {
        if (halt || (stop && stop())) {
            halt = true;
            return;
        }
        int y0 = int(k) * STRIP;
        compressstrip(strips[k], squeezers[std::size_t(worker)], rgb, width, y0, std::min(height, y0 + STRIP),
                      k + 1 == strips.size());
    });
    *stopped = halt;
    std::vector<uint8_t> head;
    put32(head, uint32_t(width));
    put32(head, uint32_t(height));
    head.insert(head.end(), {8, 2, 0, 0, 0});         // 8 bits, RGB, deflate, filters, no interlace
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    pieces.assign(1, std::vector<uint8_t>(signature, signature + 8));
    chunk(pieces[0], "IHDR", head);
    uLong adler = 1;
    const uLong rowbytes = uLong(width) * 3 + 1;
    for (std::size_t k = 0; k < strips.size(); k++) {
        Strip &s = strips[k];
        if (!s.ok) return false;
        if (k == 0) s.z.insert(s.z.begin(), {0x78, 0x5e});   // deflate, 32 KiB window, a fast level
        adler = adler32_combine(adler, s.adler, z_off_t(uLong(std::min(STRIP, height - int(k) * STRIP)) * rowbytes));
        if (k + 1 == strips.size()) put32(s.z, uint32_t(adler));
        pieces.emplace_back();
        chunk(pieces.back(), "IDAT", s.z);
    }
    pieces.emplace_back();
    chunk(pieces.back(), "IEND", {});
    return true;
}

}

int pngwrite(const char *path, int width, int height, const uint8_t *rgb, PlatOut *res, int (*stop)())
{
    if (width <= 0 || height <= 0) return 0;
    PlatOut own;
    PlatOut &out = res ? *res : own;
    std::vector<std::vector<uint8_t>> pieces;
    bool stopped = false;
    if (!pngpieces(pieces, width, height, rgb, stop, &stopped)) {
        if (stopped) out.err = EINTR;   // stopped: no file, and why
        return 0;
    }
    if (!platoutopen(out, path)) return 0;
    for (const std::vector<uint8_t> &p : pieces)
        if (platwrite(out.fp, p.data(), p.size()) != p.size()) {
            platabandon(out);
            return 0;
        }
    return platcommit(out) ? 1 : 0;
}

int pngwrite32(const char *path, int width, int height, const uint32_t *rgb, PlatOut *res)
{
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> bytes(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); i++) {
        // 0x12AB34 becomes the bytes 12, AB, 34 in hex; the narrowing casts drop the higher bits,
        // so a set top byte does no harm.
        bytes[i * 3] = uint8_t(rgb[i] >> 16);
        bytes[i * 3 + 1] = uint8_t(rgb[i] >> 8);
        bytes[i * 3 + 2] = uint8_t(rgb[i]);
    }
    return pngwrite(path, width, height, bytes.data(), res);
}

}
