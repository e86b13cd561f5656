// lines_test.cpp -- hidden-line drawings from the full render: the faces' edges the pass
// flags, cut where nearer faces hide them, must lie on edges of the nearest face of a
// depth-tested reference; fan diagonals and hidden edges must not show.
#include <gtest/gtest.h>

#include <cmath>

#include "drivers/vecpic.h"
#include "passkit.h"

using namespace facet;
using namespace passkit;

namespace {

// An axis-aligned cube as six square faces, each with a colour of its own from `first`.
void addcube(std::vector<std::vector<float>> &faces, std::vector<int16_t> &colours, const float *c,
             float h, int first) {
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int f = 0; f < 6; f++) {
        std::vector<float> v;
        for (int k : quads[f])
            for (int a = 0; a < 3; a++) v.push_back(c[a] + ((k >> a) & 1 ? h : -h));
        faces.push_back(v);
        colours.push_back(distinctcolour(uint32_t(first + f)));
    }
}

// The faces as triangles for the reference.
std::vector<Tri> fans(const std::vector<std::vector<float>> &faces, const std::vector<int16_t> &colours) {
    std::vector<Tri> tris;
    for (size_t f = 0; f < faces.size(); f++) {
        const std::vector<float> &v = faces[f];
        for (size_t k = 1; k + 1 < v.size() / 3; k++) {
            Tri t{colours[f], {}};
            for (int a = 0; a < 3; a++)
                t.p[0][a] = v[a], t.p[1][a] = v[3 * k + a], t.p[2][a] = v[3 * (k + 1) + a];
            tris.push_back(t);
        }
    }
    return tris;
}

// True when the reference changes face within r pixels of (x, y): the point is on an edge of
// the nearest face there (or of the picture's outline). The device gets whole-pixel corners,
// so r is the margin the exactness comparison leaves around edges.
bool onedge(const Image &im, double x, double y, int r) {
    int cx = int(std::floor(x)), cy = int(std::floor(y)), first = -2;
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++) {
            int px = cx + dx, py = cy + dy;
            if (px < 0 || py < 0 || px >= im.w || py >= im.h) return true;
            int id = im.at(px, py);
            if (first == -2) first = id;
            else if (id != first) return true;
        }
    return false;
}

// Length of the polylines, and how much of it lies off every edge of the reference.
void measure(const std::vector<std::vector<VecPt>> &lines, const Image &ref, double &length, double &off) {
    length = off = 0;
    for (const auto &l : lines)
        for (size_t k = 0; k + 1 < l.size(); k++) {
            double dx = l[k + 1].x - l[k].x, dy = l[k + 1].y - l[k].y, len = std::hypot(dx, dy);
            int steps = std::max(1, int(len * 4));
            for (int s = 0; s < steps; s++) {
                double f = (s + 0.5) / steps;
                if (!onedge(ref, l[k].x + f * dx, l[k].y + f * dy, 2)) off += len / steps;
            }
            length += len;
        }
}

struct Lines : ::testing::Test {
    void SetUp() override {
        usedir();
        stereoon = 0;
    }
};

// A cube in front of a cube, from several sides: the drawn lines lie on the reference's face
// edges, and the back cube's edges behind the front one are told apart as hidden.
TEST_F(Lines, ACubeInFrontOfACubeShowsOnlyVisibleEdges) {
    std::vector<std::vector<float>> faces;
    std::vector<int16_t> colours;
    const float a[3] = {0, 0, 0}, b[3] = {1.2f, 2.5f, 0.6f};
    addcube(faces, colours, a, 1, 0);
    addcube(faces, colours, b, 1, 6);
    writefaces(scenepath, faces, colours);
    std::vector<Tri> tris = fans(faces, colours);
    const double target[3] = {0.6, 1.2, 0.3};
    const double eyes[][3] = {{2, -12, 5}, {-6, -10, 3}, {7, -9, -4}};
    for (const auto &eye : eyes) {
        SCOPED_TRACE(eye[0]);
        cap = Capture{};
        Check c = checkview(tris, target, eye, 240, 180);
        ASSERT_TRUE(c.rendered);
        std::vector<VecPoly> polys;
        for (const ColourPolyRecord &p : cap.cpolys) {
            ASSERT_TRUE(p.edges & CPOLY_EDGESKNOWN);
            VecPoly v;
            v.face = p.face;
            for (int k = 0; k < p.n; k++) {
                v.p.push_back({double(p.x[k]), double(p.y[k])});
                v.edge.push_back((p.edges >> k) & 1);
            }
            polys.push_back(v);
        }
        VecPicture pic;
        pic.w = capdev.xres;
        pic.h = capdev.yres;
        vecbuild(pic, polys, false, true, true);
        double shown, off, hidden, hoff;
        measure(pic.lines.shown, c.ref, shown, off);
        if (const char *keep = std::getenv("PASS_DUMP")) {
            std::string n = std::string(keep) + "cubes" + std::to_string(int(eye[0]));
            dumppng(c.ref, n + "-ref.png");
            FILE *fp = std::fopen((n + ".txt").c_str(), "w");
            for (const auto &l : pic.lines.shown) {
                for (const VecPt &q : l) std::fprintf(fp, "%g %g ", q.x, q.y);
                std::fprintf(fp, "\n");
            }
            std::fclose(fp);
        }
        measure(pic.lines.hidden, c.ref, hidden, hoff);
        EXPECT_GT(shown, 400) << "the edges are drawn";
        EXPECT_LT(off, 0.01 * shown) << "a line drawn off the nearest faces' edges";
        EXPECT_GT(hidden, 20) << "the back cube's hidden edges";
        EXPECT_GT(hoff, 0.5 * hidden) << "hidden edges lie inside nearer faces";
    }
}

}  // namespace
