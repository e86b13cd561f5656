// pngout.cpp -- PNG files through libpng, written beside their place (platfile) through platwrite.
#include "drivers/pngout.h"
#include <cerrno>
#include <cstdio>
#include <png.h>
#include <vector>
#include "platform/platfile.h"
#include "platform/platio.h"

namespace facet {

namespace {

struct Sink {
    FILE *fp;
    bool failed;
    int (*stop)();   // asked every 64 rows; nonzero ends the writing (may be null)
    bool stopped;    // it did
};

void sinkwrite(png_structp png, png_bytep data, png_size_t n)
{
    Sink *s = static_cast<Sink *>(png_get_io_ptr(png));
    if (!s->failed && platwrite(s->fp, data, n) != n) s->failed = true;
}

void sinkflush(png_structp) {}

// Writes the rows; false on any failure. Kept apart so that setjmp sees no C++ objects to unwind.
bool pngrows(Sink *sink, int width, int height, png_bytep *rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, sinkwrite, sinkflush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No row filter at a low level: flat-shaded pictures of long runs come out about as small
    // as with the adaptive filters, in a quarter of the time.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        if (y % 64 == 0 && sink->stop && sink->stop()) {
            sink->stopped = true;
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_write_row(png, rows[y]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return !sink->failed;
}

}

int pngwrite(const char *path, int width, int height, const uint8_t *rgb, PlatOut *res, int (*stop)())
{
    if (width <= 0 || height <= 0) return 0;
    PlatOut own;
    PlatOut &out = res ? *res : own;
    bool ok = platoutopen(out, path);
    if (ok) {
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; y++)
            rows[std::size_t(y)] = const_cast<png_bytep>(rgb + std::size_t(y) * std::size_t(width) * 3);
        Sink sink{out.fp, false, stop, false};
        if (pngrows(&sink, width, height, rows.data())) {
            ok = platcommit(out);
        } else {
            if (sink.stopped) out.err = EINTR;   // stopped: no file, and why
            platabandon(out);
            ok = false;
        }
    }
    return ok ? 1 : 0;
}

int pngwrite32(const char *path, int width, int height, const uint32_t *rgb, PlatOut *res)
{
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> bytes(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); i++) {
        bytes[i * 3] = uint8_t(rgb[i] >> 16);
        bytes[i * 3 + 1] = uint8_t(rgb[i] >> 8);
        bytes[i * 3 + 2] = uint8_t(rgb[i]);
    }
    return pngwrite(path, width, height, bytes.data(), res);
}

namespace {

bool pngload(FILE *fp, int &width, int &height, std::vector<uint8_t> &rgb)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    for (int y = 0; y < height; y++) png_read_row(png, &rgb[std::size_t(y) * std::size_t(width) * 3], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}

int pngread(const char *path, int &width, int &height, std::vector<uint8_t> &rgb)
{
    FILE *fp = platopenread(path, "rb");
    if (!fp) return 0;
    bool ok = pngload(fp, width, height, rgb);
    std::fclose(fp);
    return ok ? 1 : 0;
}

}
