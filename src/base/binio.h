// binio.h -- little-endian encoding of the binary files (scene work file, render file,
// slide file, DXB file). Records are built field by field in a byte buffer and written with
// one write; readers take fields from a buffer with a cursor that refuses to run past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace facet {

// A record being assembled; `bytes` is written to the file in one write.
struct Binbuf {
    std::vector<uint8_t> bytes;
};

void binclear(Binbuf &b);                        // empties the buffer
void binput8(Binbuf &b, uint8_t v);
void binput16(Binbuf &b, int16_t v);             // two's complement, low byte first
void binputu16(Binbuf &b, uint16_t v);
void binput32(Binbuf &b, int32_t v);
void binputf(Binbuf &b, float v);                // IEEE 754 single
void binputd(Binbuf &b, double v);               // IEEE 754 double
void binputbytes(Binbuf &b, const void *p, size_t n);
void binputtext(Binbuf &b, const char *s, size_t width); // NUL-padded (cut) to exactly width

// A cursor over bytes already read. Every get returns 0 (and leaves the value 0) once a
// field would run past the end; `ok` then stays 0.
struct Bincursor {
    const uint8_t *p;   // next byte
    const uint8_t *end; // one past the last byte
    int16_t ok;         // 1 while every field so far was complete
};

Bincursor binstart(const void *p, size_t n);
int16_t binget8(Bincursor &c, uint8_t *v);
int16_t binget16(Bincursor &c, int16_t *v);
int16_t bingetu16(Bincursor &c, uint16_t *v);
int16_t binget32(Bincursor &c, int32_t *v);
int16_t bingetf(Bincursor &c, float *v);
int16_t bingetd(Bincursor &c, double *v);
int16_t bingetbytes(Bincursor &c, void *dst, size_t n);
int16_t binskip(Bincursor &c, size_t n);

// Plain little-endian access to a byte array, for page images and fixed layouts.
int16_t binpeek16(const uint8_t *p);
void binpoke16(uint8_t *p, int16_t v);
uint64_t binpeekle(const uint8_t *p, int n);     // n bytes (1..8), low byte first
void binpokele(uint8_t *p, uint64_t v, int n);
double binpeekd(const uint8_t *p);               // IEEE 754 double, low byte first
void binpoked(uint8_t *p, double v);

}
