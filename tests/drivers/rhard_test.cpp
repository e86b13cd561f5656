// Tests of the hard-copy render device: pictures sent through the record stream come out as
// PNG files with the right pixels (antialiased edges) and as SVG and PDF files of the visible
// region of each colour, read back by standard tools; names are negotiated, or the next free facet-N.png is used.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "render/fakedev.h"
#include "drivers/rhard.h"
#include "testkit.h"
#include "platform/platio.h"
#include "render/render.h"
#include "render/replay.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"
#include "base/strutil.h"
#include "base/switcher.h"

#include "platform/platfile.h"
using namespace facet;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

Image readpng(const std::string &path)
{
    Image im;
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return im;
    p.format = PNG_FORMAT_RGB;
    im.w = int(p.width);
    im.h = int(p.height);
    im.rgb.resize(PNG_IMAGE_SIZE(p));
    if (!png_image_finish_read(&p, nullptr, im.rgb.data(), 0, nullptr)) im.w = im.h = 0;
    return im;
}


class HardCopy : public ::testing::Test {
protected:
    testkit::TempDir dir;
    std::string home;
    void SetUp() override
    {
        char buf[4096];
        home = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        batch = 1;
        static RhardConfig cfg{160, 120};
        rendconsole = rendrestore = 0;
        rendstarthard(&cfg);
        rendshard();
    }
    void TearDown() override
    {
        rendterm();
        rendin.harddev = curdev = nullptr;
        (void)!chdir(home.c_str());
    }
    // A polygon given in whole pixels, sent in the device's units.
    static void send(ColourPolyRecord p)
    {
        devpixels(p.n, p.x, p.y, rendin.harddev->grid);
        rendcpoly(&p);
    }
    // A red triangle at full shade in the lower left (device y runs up) and a green square at
    // half shade.
    void picture()
    {
        rendstart();
        rendclear();
        rendcrange(0.25, 0.0, 2.0, 1, 0.0, 0.0, 0.5);
        send(test::mkcpoly(1, 0, 0, 2.0, {{0, 0}, {80, 0}, {0, 119}}));
        send(test::mkcpoly(0, 1, 0, 1.0, {{100, 20}, {150, 20}, {150, 100}, {100, 100}}));
        testing::internal::CaptureStdout();
        rendend(0);
        said = testing::internal::GetCapturedStdout();
    }
    std::string said;
};

TEST_F(HardCopy, DescribesItselfAsADirectColourDeviceOfItsOwnOutput)
{
    EXPECT_EQ(rendin.harddev->cmapsize, 0);
    EXPECT_EQ(rendin.harddev->ownout, 1);
    EXPECT_EQ(rendin.harddev->xres, 160);
    EXPECT_EQ(rendin.harddev->grid, RHARD_MAXGRID);
    EXPECT_EQ(tofile, 0);
}

// The finest grid whose units still span the picture in 16 bits; a device that records render
// files (which hold whole pixels) is held to whole pixels whatever it declares.
TEST(HardGrid, TheFinestGridThatFitsSixteenBits)
{
    const struct { int16_t w, h, grid; } table[] = {
        {160, 120, 16}, {1600, 1200, 16}, {2047, 100, 16}, {2048, 1536, 8},
        {4000, 3000, 8}, {100, 8192, 2}, {8192, 8192, 2}, {16384, 16384, 1},
    };
    for (auto c : table) EXPECT_EQ(rhardgridfor(c.w, c.h), c.grid) << c.w << "x" << c.h;

    for (int16_t flags : {int16_t(INIT_NAME), int16_t(INIT_NAME | INIT_OWNOUT)}) {
        test::fakecfg = test::FakeConfig{};
        test::fakecfg.flags = flags;
        test::fakecfg.grid = 4;
        rendinit(test::fakeentry, nullptr);
        EXPECT_EQ(curdev->grid, (flags & INIT_OWNOUT) ? 4 : 1) << flags;
    }
    test::fakecfg.grid = 0;   // answers nothing: whole pixels, not what the block last held
    rendinit(test::fakeentry, nullptr);
    EXPECT_EQ(curdev->grid, 1);
    devselect(nullptr, nullptr);
}

// Vertices between pixels keep their places: an edge a quarter pixel past a pixel centre
// covers three quarters of that pixel in the PNG, and the SVG gives it to the hundredth.
TEST_F(HardCopy, VerticesKeepTheirSubpixelPlaces)
{
    const int16_t g = rendin.harddev->grid, quarter = int16_t(g / 4);
    for (const char *name : {"sub.svg", "sub.png"}) {
        SCOPED_TRACE(name);
        scriptarg = name;
        ASSERT_EQ(rendfname(), 1);
        rendstart();
        rendclear();
        rendcrange(1.0, 0.0, 1.0, 0, 0.0, 0.0, 0.0);
        ColourPolyRecord p = test::mkcpoly(1, 0, 0, 1, {{20, 20}, {60, 20}, {60, 80}, {20, 80}});
        devpixels(p.n, p.x, p.y, g);
        p.x[1] = p.x[2] = int16_t(p.x[1] + quarter);
        rendcpoly(&p);
        rendend(0);
        if (lowerext(name) == ".svg") {   // from x 20.5 (a pixel's centre) 40.25 along
            EXPECT_NE(testkit::readfile(name).find("M20.5 99.5l40.25 0"), std::string::npos);
            continue;
        }
        Image im = readpng(name);
        ASSERT_EQ(im.w, 160);
        EXPECT_EQ(im.at(59, 60)[0], 255);
        EXPECT_EQ(im.at(60, 60)[0], 191);
        EXPECT_EQ(im.at(61, 60)[0], 0);
    }
}

TEST_F(HardCopy, PngPixelsFollowTheBrightnessRule)
{
    picture();
    Image im = readpng("facet-1.png");
    ASSERT_EQ(im.w, 160);
    ASSERT_EQ(im.h, 120);
    EXPECT_NE(said.find("facet-1.png"), std::string::npos) << said;
    auto rgb = [&](int x, int y) {
        const uint8_t *p = im.at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(10, 110), (std::vector<int>{255, 0, 0}));    // shade 2 of 0..2: full
    EXPECT_EQ(rgb(125, 60), (std::vector<int>{0, 159, 0}));    // 0.25 + 0.75 * 0.5 = 0.625
    EXPECT_EQ(rgb(155, 110), (std::vector<int>{0, 0, 128}));   // background as sent
    // On the triangle's slanted edge the pixel is a blend of red and the background.
    const uint8_t *e = im.at(40, 60);
    EXPECT_GT(e[0], 40);
    EXPECT_LT(e[0], 215);
    EXPECT_GT(e[2], 10);
}

// A rectangle whose sides run through pixel centres covers half of each side pixel and a
// quarter of each corner pixel, wherever it lies along a row of samples: at the left edge, in
// the middle, ending a pixel before the right edge of a picture whose width is not a round
// number, or at the picture's top. Everything around it stays the background.
TEST_F(HardCopy, PngEdgesAverageTheirSamplesAnywhereInTheRow)
{
    const struct { int16_t w, h, x0, x1, y0, y1; } table[] = {
        {157, 40, 3, 155, 5, 30},   {157, 40, 150, 155, 10, 12}, {33, 20, 0, 31, 2, 18},
        {61, 30, 17, 18, 9, 10},    {200, 24, 64, 127, 20, 23},  {17, 9, 1, 15, 1, 7},
    };
    const std::vector<int> bg{0, 0, 128}, red{255, 0, 0}, side{128, 0, 64}, corner{64, 0, 96};
    for (auto c : table) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " x " << c.x0 << ".." << c.x1 << " y " << c.y0
                                        << ".." << c.y1);
        rendterm();
        static RhardConfig cfg;
        cfg = RhardConfig{c.w, c.h};
        rendstarthard(&cfg);
        rendshard();
        scriptarg = "edges.png";
        ASSERT_EQ(rendfname(), 1);
        rendstart();
        rendclear();
        rendcrange(1.0, 0.0, 1.0, 0, 0.0, 0.0, 0.5);
        send(test::mkcpoly(1, 0, 0, 1, {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}}));
        rendend(0);
        Image im = readpng("edges.png");
        ASSERT_EQ(im.w, c.w);
        ASSERT_EQ(im.h, c.h);
        int wrong = 0;
        for (int devy = 0; devy < c.h; devy++)
            for (int x = 0; x < c.w; x++) {
                bool inx = x >= c.x0 && x <= c.x1, iny = devy >= c.y0 && devy <= c.y1;
                int sides = (x == c.x0 || x == c.x1) + (devy == c.y0 || devy == c.y1);
                const std::vector<int> &want = !inx || !iny ? bg : sides == 0 ? red : sides == 1 ? side : corner;
                const uint8_t *p = im.at(x, c.h - 1 - devy);
                if (std::vector<int>{p[0], p[1], p[2]} != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << devy << ": " << int(p[0]) << " " << int(p[1]) << " "
                                  << int(p[2]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Shapes overlap in drawing order: each pixel shows the last shape drawn over it, also where a
// later shape bridges a gap between two others, where one is hidden whole, and on a side
// between two shapes (half of each).
TEST_F(HardCopy, PngShowsTheLastShapeDrawnOverEachPixel)
{
    scriptarg = "order.png";
    ASSERT_EQ(rendfname(), 1);
    rendstart();
    rendclear();
    rendcrange(1.0, 0.0, 1.0, 0, 0.0, 0.0, 0.0);
    auto rect = [](double r, double g, double b, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
        send(test::mkcpoly(r, g, b, 1, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
    };
    rect(1, 0, 1, 12, 12, 18, 18);      // magenta, hidden by the red one
    rect(1, 0, 0, 10, 10, 100, 50);     // red
    rect(0, 1, 0, 20, 10, 40, 50);      // green over it
    rect(0, 0, 1, 60, 10, 80, 50);      // blue over it
    rect(1, 1, 0, 30, 20, 70, 30);      // yellow across green, red and blue
    rendend(0);
    Image im = readpng("order.png");
    ASSERT_EQ(im.w, 160);
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};
    const struct { int x, devy; std::vector<int> want; } table[] = {
        {15, 15, red},    {11, 40, red},     {30, 15, green},  {50, 15, red},    {70, 15, blue},
        {90, 15, red},    {25, 25, green},   {35, 25, yellow}, {50, 25, yellow}, {65, 25, yellow},
        {75, 25, blue},   {50, 40, red},     {5, 25, black},   {120, 25, black}, {50, 55, black},
        {20, 40, {128, 128, 0}},             {30, 30, {64, 255, 0}},             {40, 40, {128, 128, 0}},
    };
    for (const auto &c : table) {
        const uint8_t *p = im.at(c.x, 119 - c.devy);
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), c.want) << c.x << "," << c.devy;
    }
}

TEST_F(HardCopy, UnnamedPicturesNeverOverwriteAFile)
{
    std::ofstream("facet-2.png") << "keep";
    picture();
    picture();
    EXPECT_EQ(readpng("facet-1.png").w, 160);
    EXPECT_EQ(testkit::readfile("facet-2.png"), "keep");
    EXPECT_EQ(readpng("facet-3.png").w, 160);
    EXPECT_EQ(std::string(rhardlast()), "facet-3.png");
}

// The picture as SVG and as PDF, read back by rsvg-convert and pdftoppm: the same pixels as the
// PNG away from the outlines; each colour stated once, coordinates at the vertices' places.
TEST_F(HardCopy, VectorFilesShowThePictureReadBackByStandardTools)
{
    for (const char *name : {"pic.svg", "pic.pdf"}) {
        SCOPED_TRACE(name);
        scriptarg = name;
        ASSERT_EQ(rendfname(), 1);
        picture();
        EXPECT_NE(said.find(name), std::string::npos) << said;
        std::string text = testkit::readfile(name);
        std::string png = std::string(name) + ".png";
        if (lowerext(name) == ".svg") {
            EXPECT_NE(text.find("width=\"160\" height=\"120\""), std::string::npos);
            EXPECT_NE(text.find("fill=\"#000080\""), std::string::npos) << text;
            EXPECT_EQ(text.find("fill=\"#ff0000\""), text.rfind("fill=\"#ff0000\"")) << text;
            EXPECT_NE(text.find("M0.5 119.5"), std::string::npos) << text;
            ASSERT_EQ(std::system(("rsvg-convert -o " + png + " " + name).c_str()), 0);
        } else {
            EXPECT_EQ(text.compare(0, 8, "%PDF-1.4"), 0);
            EXPECT_NE(text.find("/MediaBox [0 0 120 90]"), std::string::npos);
            ASSERT_EQ(std::system(("pdftoppm -png -r 96 -singlefile " + std::string(name) + " " +
                                   name).c_str()), 0);
        }
        Image im = readpng(png);
        ASSERT_EQ(im.w, 160);
        ASSERT_EQ(im.h, 120);
        const std::pair<int, int> at[] = {{10, 110}, {125, 60}, {155, 110}, {5, 5}};
        const std::vector<int> want[] = {{255, 0, 0}, {0, 159, 0}, {0, 0, 128}, {0, 0, 128}};
        for (int k = 0; k < 4; k++) {
            const uint8_t *p = im.at(at[k].first, at[k].second);
            for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], want[k][c], 2) << k;
        }
    }
}

struct NameCase {
    const char *given;
    int16_t result;
    const char *file;      // the file written, or the text of the refusal
};

TEST_F(HardCopy, NameNegotiation)
{
    const NameCase table[] = {
        {"plain", 1, "plain.png"},
        {"Shout.PNG", 1, "Shout.PNG"},
        {"picture.jpg", 0, "ends in .png, .svg or .pdf"},
        {"print.PDF", 1, "print.PDF"},
        {"", 0, "No picture file was named"},
        {"no/such/folder/x.png", 0, "Cannot create the picture file no/such/folder/x.png"},
    };
    for (const NameCase &c : table) {
        SCOPED_TRACE(c.given);
        scriptarg = c.given;
        testing::internal::CaptureStderr();
        int16_t r = rendfname();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(scriptarg, nullptr);
        if (r && lowerext(c.file) == ".pdf") {
            picture();
            EXPECT_EQ(testkit::readfile(c.file).compare(0, 5, "%PDF-"), 0);
        } else if (r) {
            picture();
            EXPECT_EQ(readpng(c.file).w, 160);
        } else {
            EXPECT_NE(err.find(c.file), std::string::npos) << err;
        }
    }
}

TEST_F(HardCopy, AFailedWriteKeepsTheOlderFileOfThatName)
{
    std::ofstream("old.svg") << "keep";
    scriptarg = "old.svg";
    ASSERT_EQ(rendfname(), 1);
    platfailafter(1);
    testing::internal::CaptureStderr();
    picture();
    std::string err = testing::internal::GetCapturedStderr();
    platfailafter(0);
    diskerr = 0;
    EXPECT_NE(err.find("The picture file old.svg was not written: No space left on device."), std::string::npos) << err;
    EXPECT_NE(err.find("older file of that name is kept"), std::string::npos) << err;
    EXPECT_EQ(testkit::readfile("old.svg"), "keep");
    EXPECT_FALSE(std::ifstream("old.svg." + platowner() + ".new").good());
}

// Pixels (one vertex) and lines (two vertices), as the Mandelbrot explorer and other producers
// send them: a pixel fills its whole cell, so neighbouring pixels meet with no blend between.
class HardShapes : public HardCopy {
protected:
    void shapes()
    {
        rendstart();
        rendclear();
        rendcrange(1.0, 0.0, 1.0, 0, 0.0, 0.0, 0.0);
        // Column 10, device rows 50..59 red, 60..69 green; column 11 rows 50..69 red, sent
        // bottom up; a blue horizontal line across device row 100 from x 20 to 60.
        for (int16_t y = 50; y < 70; y++) send(test::mkcpoly(y < 60 ? 1 : 0, y < 60 ? 0 : 1, 0, 1, {{10, y}}));
        for (int16_t y = 69; y >= 50; y--) send(test::mkcpoly(1, 0, 0, 1, {{11, y}}));
        send(test::mkcpoly(0, 0, 1, 1, {{20, 100}, {60, 100}}));
        testing::internal::CaptureStdout();
        rendend(0);
        said = testing::internal::GetCapturedStdout();
    }
};

TEST_F(HardShapes, PixelsFillTheirCellsAndLinesArePixelWide)
{
    shapes();
    Image im = readpng("facet-1.png");
    ASSERT_EQ(im.w, 160);
    auto rgb = [&](int x, int devy) {
        const uint8_t *p = im.at(x, 119 - devy);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
    for (int y : {50, 55, 59}) EXPECT_EQ(rgb(10, y), red) << y;
    for (int y : {60, 65, 69}) EXPECT_EQ(rgb(10, y), green) << y;
    for (int y : {50, 60, 69}) EXPECT_EQ(rgb(11, y), red) << y;
    for (auto [x, y] : {std::pair{9, 55}, {12, 55}, {10, 49}, {10, 70}, {11, 70}})
        EXPECT_EQ(rgb(x, y), black) << x << "," << y;
    for (int x : {20, 40, 60}) EXPECT_EQ(rgb(x, 100), blue) << x;
    for (auto [x, y] : {std::pair{40, 101}, {40, 99}, {18, 100}, {62, 100}})
        EXPECT_EQ(rgb(x, y), black) << x << "," << y;
}

// The same shapes as SVG, read back: cells and lines where the PNG has them.
TEST_F(HardShapes, SvgShowsCellsAndLinesInPlace)
{
    scriptarg = "shapes.svg";
    ASSERT_EQ(rendfname(), 1);
    shapes();
    ASSERT_EQ(std::system("rsvg-convert -o shapes.png shapes.svg"), 0);
    Image im = readpng("shapes.png");
    ASSERT_EQ(im.w, 160);
    auto rgb = [&](int x, int devy) {
        const uint8_t *p = im.at(x, 119 - devy);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
    for (int y : {52, 55, 58}) EXPECT_EQ(rgb(10, y), red) << y;
    for (int y : {62, 65, 68}) EXPECT_EQ(rgb(10, y), green) << y;
    for (int y : {52, 60, 68}) EXPECT_EQ(rgb(11, y), red) << y;
    for (int x : {22, 40, 58}) EXPECT_EQ(rgb(x, 100), blue) << x;
    for (auto [x, y] : {std::pair{8, 55}, {13, 55}, {10, 47}, {40, 102}, {40, 98}, {17, 100}})
        EXPECT_EQ(rgb(x, y), black) << x << "," << y;
    std::string s = testkit::readfile("shapes.svg");
    EXPECT_EQ(s.find("fill=\"#ff0000\""), s.rfind("fill=\"#ff0000\"")) << s;
}

// A device of 240 colour-map entries, like the display, that only answers its start-up:
// enough to record a colour-map render file.
void mapdevice(DeviceRequest *r)
{
    if (r->code != REQ_INIT) return;
    reqput16(r, 0, 0);
    reqput16(r, 2, 160);
    reqput16(r, 4, 120);
    reqputu16(r, 6, 1);
    reqputu16(r, 8, 1);
    reqput16(r, 10, 240);
    reqput16(r, 12, 255);
    reqput16(r, 14, 32);
}

TEST_F(HardCopy, AColourMapRenderFileReplaysIntoAPicture)
{
    hardcopy = 0;
    rendinit(mapdevice, nullptr);
    tofile = 1;
    scriptarg = "map";
    ASSERT_EQ(rendfname(), 1);
    rendstart();
    rendclear();
    rendcmapb();
    rendcmap(0, 0, 0, 102);     // a dark blue background
    rendcmap(1, 255, 128, 0);
    rendcmape();
    PolyRecord p{};
    p.colour = p.colour2 = 1;
    p.n = 4;
    int16_t xs[] = {20, 100, 100, 20}, ys[] = {20, 20, 80, 80};
    std::copy(xs, xs + 4, p.x);
    std::copy(ys, ys + 4, p.y);
    rendpoly(&p);
    rendend(0);

    rendshard();
    rendstart();
    ASSERT_EQ(replay("map"), 1);
    testing::internal::CaptureStdout();
    rendend(0);
    said = testing::internal::GetCapturedStdout();
    Image im = readpng("facet-1.png");
    ASSERT_EQ(im.w, 160);
    EXPECT_EQ(std::vector<int>(im.at(60, 69), im.at(60, 69) + 3), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(std::vector<int>(im.at(5, 5), im.at(5, 5) + 3), (std::vector<int>{0, 0, 102}));
}

// Render files hold whole pixels: replayed on the hard-copy device with its fine grid they give
// the picture of a device of whole pixels, byte for byte, scaled (with pixels widened) or not.
TEST_F(HardCopy, RenderFilesReplayAsOnWholePixels)
{
    for (int16_t size : {160, 80}) {
        SCOPED_TRACE(size);
        test::fakecfg = test::FakeConfig{};
        test::fakecfg.xres = size;
        test::fakecfg.yres = int16_t(size * 3 / 4);
        test::fakecfg.cmapsize = 0;
        test::fakecfg.shades = 256;
        hardcopy = 0;
        rendinit(test::fakeentry, nullptr);
        tofile = 1;
        scriptarg = "pix";
        ASSERT_EQ(rendfname(), 1);
        rendstart();
        rendclear();
        rendcrange(0.2, 0.0, 1.0, 0, 0.0, 0.0, 0.3);
        ColourPolyRecord a = test::mkcpoly(1, 0.5, 0, 0.7, {{3, 2}, {51, 9}, {27, 44}});
        rendcpoly(&a);
        for (int16_t y = 10; y < 30; y++) {
            ColourPolyRecord c = test::mkcpoly(0, 1, 1, 1, {{int16_t(40 + y % 3), y}});
            rendcpoly(&c);
        }
        ColourPolyRecord l = test::mkcpoly(1, 1, 1, 1, {{5, 50}, {70, 31}});
        rendcpoly(&l);
        rendend(0);

        std::vector<uint8_t> pictures[2];
        for (int16_t grid : {int16_t(1), RHARD_MAXGRID}) {
            static RhardConfig cfg;
            cfg = {160, 120, grid};
            rendstarthard(&cfg);
            rendshard();
            ASSERT_EQ(curdev->grid, grid);
            std::string name = "replay" + std::to_string(grid) + ".png";
            scriptarg = name.c_str();
            ASSERT_EQ(rendfname(), 1);
            rendstart();
            ASSERT_EQ(replay("pix"), 1);
            testing::internal::CaptureStdout();
            rendend(0);
            testing::internal::GetCapturedStdout();
            pictures[grid > 1] = testkit::readbytes(name);
        }
        ASSERT_FALSE(pictures[0].empty());
        EXPECT_TRUE(pictures[0] == pictures[1]);
    }
}

}
