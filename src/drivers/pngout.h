// pngout.h -- PNG writing through platwrite (so a failed write sets diskerr), compressed on the
// threads of platthreads with the same bytes for any number of them. Used for screen saving and
// by the hard-copy device; pngread (libpng) lets tests look at what was saved.
#pragma once
#include <cstdint>
#include "platform/platfile.h"
#include <vector>

namespace facet {

// rgb: width * height pixels of 3 bytes (red, green, blue), rows top down. Written to a
// temporary file renamed over path when complete. Returns 1, or 0 with an older file of that
// name kept. res, when given, is the output record used (its err says why it failed); stop, when
// given, is asked now and then (on any thread) and ends the writing when nonzero (res->err EINTR).
int pngwrite(const char *path, int width, int height, const uint8_t *rgb, PlatOut *res = nullptr,
             int (*stop)() = nullptr);
// The same from 0xRRGGBB words.
int pngwrite32(const char *path, int width, int height, const uint32_t *rgb, PlatOut *res = nullptr);

// Reads an 8-bit RGB or RGBA PNG into rgb (3 bytes a pixel, alpha dropped). Returns 1, or 0.
int pngread(const char *path, int &width, int &height, std::vector<uint8_t> &rgb);

}
