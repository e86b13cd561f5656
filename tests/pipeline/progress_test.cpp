// The progress window: what its percentage field shows, as the display driver receives it.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "pipeline/progress.h"
#include "drivers/display.h"

using namespace facet;

namespace {

std::string shown;      // the last text written (function 8), cut to its field width

void fakedisp(DispReq *req)
{
    if (req->function == 1) {
        req->p1 = 640, req->p2 = 480, req->p3 = 80, req->p4 = 30;
        req->p5 = 640, req->p6 = 448, req->p7 = 0, req->p8 = 16;
    }
    if (req->function == 8) {
        const char *s = static_cast<const char *>(req->arg);
        size_t width = req->p4 > 0 ? size_t(req->p4) : std::strlen(s);
        shown = std::string(s, std::min(width, std::strlen(s)));
    }
}

}

TEST(Progress, ThePercentageKeepsItsSign)
{
    ASSERT_EQ(dispinit(fakedisp, nullptr), 1);
    progstart("Sorting");
    EXPECT_EQ(shown, "  0 %");
    struct { int16_t n; const char *want; } cases[] = {
        {49, "  0 %"}, {50, "  1 %"}, {4200, " 42 %"}, {10000, "100 %"},
    };
    for (auto &c : cases) {
        progshow(c.n);
        EXPECT_EQ(shown, c.want) << c.n;
    }
    progend();
    dispterm();
}
