// pngread.cpp -- PNG files read back with libpng, for the tests that look at what was saved. A
// file of its own, so that the program, which never reads one, does not load libpng.
#include "drivers/pngout.h"

#include <png.h>
#include <cstdio>
#include <vector>

#include "platform/platfile.h"

namespace facet {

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
