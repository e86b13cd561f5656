// importer_test.cpp -- model files through assimp: an OBJ of our own with materials, polygons
// kept whole or cut into convex pieces, and the cameras and lights of Collada and glTF test
// models (Debian's assimp-testmodels).
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>
#include <sys/stat.h>
#include "pipeline/colour.h"
#include "testkit.h"
#include "scene/drwload.h"
#include "geometry/faceblock.h"
#include "model/importer.h"
#include "model/polysplit.h"
#include "shell/globals.h"

using namespace facet;

namespace {

const std::string models = "/usr/share/assimp/models/";

bool havemodels()
{
    return std::filesystem::exists(models + "Collada/duck.dae");
}

// Two coloured triangles: a red one in the y = 0 plane and a green one, up 2 along y.
const char *objtext =
    "mtllib two.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 0 0 -1\n"
    "v 0 2 0\nv 1 2 0\nv 1 2 -1\nv 0 2 -1\n"
    "usemtl red\nf 1 2 3\n"
    "usemtl green\nf 4 5 6 7\n";
const char *mtltext =
    "newmtl red\nKd 0.9 0.05 0.05\n"
    "newmtl green\nKd 0.1 0.8 0.1\n";

std::string writeobj()
{
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/two.obj", objtext);
    testkit::writefile(dir + "/two.mtl", mtltext);
    return dir;
}

// The colour a number stands for, at its brightness.
void shown(int16_t n, double *rgb)
{
    ColourSpec c;
    hsvtorgb(n, &c);
    rgb[0] = c.red * c.value;
    rgb[1] = c.green * c.value;
    rgb[2] = c.blue * c.value;
}

double zmax(const Scene &s)
{
    double z = -1e30;
    for (size_t i = 2; i < s.verts.size(); i += 3) z = std::max(z, (double)s.verts[i]);
    return z;
}

}  // namespace

TEST(Importer, NearestColourNumber)
{
    const double targets[][3] = {{1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0.9, 0.5, 0.1}};
    for (const auto &t : targets) {
        int16_t n = nearestcolour(t[0], t[1], t[2]);
        double rgb[3];
        shown(n, rgb);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(rgb[i], t[i], 0.25) << "colour " << n;
    }
    EXPECT_EQ(nearestcolour(0, 0, 0), 0);
}

TEST(Importer, ObjWithMaterialsTurnedAndScaled)
{
    std::string dir = writeobj();
    Scene s;
    std::string err;
    MeshOptions opt;
    ASSERT_EQ(meshimport((dir + "/two.obj").c_str(), opt, s, err), 1) << err;
    ASSERT_EQ(scenefaces(s), 2);   // the square stays one face
    EXPECT_EQ(s.starts[1] - s.starts[0], 3);
    EXPECT_EQ(s.starts[2] - s.starts[1], 4);
    double red[3], green[3];
    shown(s.colours[0], red);
    shown(s.colours[1], green);
    EXPECT_GT(red[0], 0.5);
    EXPECT_LT(red[1], 0.3);
    EXPECT_GT(green[1], 0.5);
    EXPECT_LT(green[0], 0.3);
    EXPECT_FLOAT_EQ(zmax(s), 2.0f);   // y up in the file is z up here
    EXPECT_FLOAT_EQ(s.verts[3 * 2 + 1], 1.0f);   // z = -1 in the file is y = +1

    Scene z;
    opt.up = 'z';
    opt.scale = 10;
    opt.colour = 42;
    ASSERT_EQ(meshimport((dir + "/two.obj").c_str(), opt, z, err), 1) << err;
    EXPECT_FLOAT_EQ(zmax(z), 0.0f);
    EXPECT_FLOAT_EQ(z.verts[3 * 1 + 0], 10.0f);
    for (int16_t c : z.colours) EXPECT_EQ(c, 42);

    // Imported again into a scene that has faces: the new faces follow the old ones, whole.
    Scene again = s;
    ASSERT_EQ(meshimport((dir + "/two.obj").c_str(), MeshOptions{}, again, err), 1) << err;
    ASSERT_EQ(scenefaces(again), 4);
    ASSERT_EQ(again.starts.size(), 5u);
    EXPECT_EQ(again.starts[2], s.starts[2]);
    for (size_t f = 0; f < 2; f++) {
        EXPECT_EQ(again.colours[2 + f], s.colours[f]);
        EXPECT_EQ(again.starts[3 + f] - again.starts[2 + f], s.starts[1 + f] - s.starts[f]);
    }
    ASSERT_EQ(again.verts.size(), 2 * s.verts.size());
    EXPECT_TRUE(std::equal(s.verts.begin(), s.verts.end(), again.verts.begin() + long(s.verts.size())));
}

// ---- Polygons: whole where the pass's fan draws them, else convex pieces ------------------

namespace {

using Corner = std::array<double, 3>;

// An OBJ file of one polygon, its corners in order (every corner a vertex of its own).
std::string polygonobj(const std::vector<Corner> &corners)
{
    std::string t, f = "f";
    char line[96];
    for (size_t i = 0; i < corners.size(); i++) {
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", corners[i][0], corners[i][1], corners[i][2]);
        t += line;
        f += " " + std::to_string(i + 1);
    }
    return t + f + "\n";
}

// Twice the area of face f of s, as a vector along its normal (Newell's), in a[0..2].
void facenormal(const Scene &s, size_t f, double *a)
{
    const float *v = &s.verts[3 * (size_t)s.starts[f]];
    int n = s.starts[f + 1] - s.starts[f];
    a[0] = a[1] = a[2] = 0;
    for (int i = 0; i < n; i++) {
        const float *p = v + 3 * i, *q = v + 3 * ((i + 1) % n);
        a[0] += ((double)p[1] - q[1]) * ((double)p[2] + q[2]);
        a[1] += ((double)p[2] - q[2]) * ((double)p[0] + q[0]);
        a[2] += ((double)p[0] - q[0]) * ((double)p[1] + q[1]);
    }
}

// Whether (x, y) lies inside the shadow of face f on the xy plane (the face is convex: every
// side sees the point on the same side).
bool inface(const Scene &s, size_t f, double x, double y)
{
    const float *v = &s.verts[3 * (size_t)s.starts[f]];
    int n = s.starts[f + 1] - s.starts[f], pos = 0, neg = 0;
    for (int i = 0; i < n; i++) {
        const float *p = v + 3 * i, *q = v + 3 * ((i + 1) % n);
        double c = ((double)q[0] - p[0]) * (y - p[1]) - ((double)q[1] - p[1]) * (x - p[0]);
        pos += c > 0, neg += c < 0;
    }
    return pos == 0 || neg == 0;
}

// Whether (x, y) lies inside the shadow of the polygon (even-odd rule).
bool inpolygon(const std::vector<Corner> &c, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i][1] > y) != (c[j][1] > y) &&
            x < c[j][0] + (y - c[j][1]) * (c[i][0] - c[j][0]) / (c[i][1] - c[j][1]))
            in = !in;
    return in;
}

// A comb: a bar 1 high along x with `teeth` triangular teeth on top (area 1.5 per tooth).
std::vector<Corner> comb(int teeth)
{
    std::vector<Corner> c = {{0, 0, 0}, {(double)teeth, 0, 0}};
    for (int i = teeth; i > 0; i--) c.push_back({(double)i, 2, 0}), c.push_back({i - 0.5, 1, 0});
    c.push_back({0, 2, 0});
    return c;
}

// A circle of n corners, radius 1.
std::vector<Corner> circle(int n)
{
    std::vector<Corner> c;
    for (int i = 0; i < n; i++)
        c.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    return c;
}

// A strip of k unit cells, each with a square hole of 0.4 joined to the strip's lower side by a
// cut that runs there and back, so that the outline touches itself at both ends of every cut
// (area 0.84 a cell, and one cell more without a hole).
std::vector<Corner> holes(int k)
{
    std::vector<Corner> c = {{0, 0, 0}};
    for (int h = 0; h < k; h++) {
        double x = h + 0.3;
        for (Corner p : std::vector<Corner>{{x, 0, 0}, {x, 0.3, 0}, {x, 0.7, 0}, {x + 0.4, 0.7, 0}, {x + 0.4, 0.3, 0}, {x, 0.3, 0}, {x, 0, 0}})
            c.push_back(p);
    }
    for (Corner p : std::vector<Corner>{{k + 1.0, 0, 0}, {k + 1.0, 1, 0}, {0, 1, 0}}) c.push_back(p);
    return c;
}

// A star of n points, alternately on radius 1 and 0.7.
std::vector<Corner> star(int n)
{
    std::vector<Corner> c;
    for (int i = 0; i < n; i++) {
        double r = i % 2 ? 0.7 : 1;
        c.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0});
    }
    return c;
}

// The L of three unit squares, tilted by 30 degrees about the x axis.
std::vector<Corner> tiltedl()
{
    std::vector<Corner> c = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    for (Corner &p : c) p = {p[0], p[1] * std::cos(M_PI / 6), p[1] * std::sin(M_PI / 6)};
    return c;
}

}  // namespace

// Each polygon (all turn counter-clockwise seen from above) imported: the faces cover its
// shadow once (sampled on a grid), no face is larger than the pass takes, every face of more
// than three corners is one the pass's fan draws, each turns the polygon's way, and the faces'
// areas add up to the polygon's.
TEST(Importer, PolygonsStayWholeOrBecomeConvexPieces)
{
    struct Case {
        const char *name;
        std::vector<Corner> corners;
        int minfaces, maxfaces;   // faces expected
        double area;              // the polygon's area; 0: not planar, not compared
    } cases[] = {
        {"convex quad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1, 1, 2},
        {"concave L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 2, 2, 3},
        {"tilted L", tiltedl(), 2, 2, 3},
        {"non-planar quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}}, 2, 2, 0},
        {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, 1, 1},
        {"corner on a side", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1, 1, 2},
        {"squares touching at a corner",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 2, 2},
        {"square with a hole joined to its outline",
         {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}},
         4, 8, 8},
        {"four cells in a chain touching at corners",
         {{3, 3, 0}, {4, 3, 0}, {4, 2, 0}, {5, 2, 0}, {5, 1, 0}, {6, 1, 0}, {6, 2, 0}, {5, 2, 0},
          {5, 3, 0}, {4, 3, 0}, {4, 4, 0}, {5, 4, 0}, {5, 5, 0}, {4, 5, 0}, {4, 4, 0}, {3, 4, 0}},
         4, 4, 4},
        {"eight cells touching at corners",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {4, 3, 0},
          {4, 4, 0}, {4, 5, 0}, {3, 5, 0}, {3, 4, 0}, {2, 4, 0}, {2, 3, 0}, {2, 2, 0}, {1, 2, 0},
          {1, 3, 0}, {0, 3, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}},
         3, 8, 8},
        {"comb of 40 teeth", comb(40), 40, 80, 60},
        {"comb of 1500 teeth", comb(1500), 1500, 3000, 2250},
        {"strip of 40 cells with a hole each, joined to its outline", holes(40), 80, 400, 40 * 0.84 + 1},
        {"star of 2000 points", star(2000), 1001, 2000, 2.19911124},
        {"circle of more corners than a face may hold", circle(FACE_MAXVERTS + 100), 1, 2, M_PI},
    };
    std::string dir = testkit::testdir("importer");
    MeshOptions opt;
    opt.up = 'z';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::writefile(dir + "/poly.obj", polygonobj(c.corners));
        Scene s;
        std::string err;
        ASSERT_EQ(meshimport((dir + "/poly.obj").c_str(), opt, s, err), 1) << err;
        int faces = scenefaces(s);
        EXPECT_GE(faces, c.minfaces);
        EXPECT_LE(faces, c.maxfaces);
        double area = 0;
        for (int f = 0; f < faces; f++) {
            int n = s.starts[f + 1] - s.starts[f];
            EXPECT_LE(n, FACE_MAXVERTS);
            std::vector<double> at(&s.verts[3 * (size_t)s.starts[f]], &s.verts[3 * (size_t)s.starts[f + 1]]);
            if (n > 3) {
                EXPECT_TRUE(polyfannable(at.data(), n)) << "face " << f;
            }
            double a[3];
            facenormal(s, (size_t)f, a);
            EXPECT_GT(a[2], 0) << "face " << f;
            area += std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) / 2;
        }
        if (c.area > 0) {
            EXPECT_NEAR(area, c.area, 1e-5 * c.area);
        }
        double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
        for (const Corner &p : c.corners)
            for (int a = 0; a < 2; a++) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        int wrong = 0, steps = 61;
        for (int i = 0; i < steps; i++)
            for (int j = 0; j < steps; j++) {
                double x = lo[0] + (hi[0] - lo[0]) * (i + 0.5123) / steps;
                double y = lo[1] + (hi[1] - lo[1]) * (j + 0.4871) / steps;
                int covered = 0;
                for (int f = 0; f < faces; f++) covered += inface(s, (size_t)f, x, y);
                wrong += covered != (inpolygon(c.corners, x, y) ? 1 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
    // The convex quad keeps its corners in the file's order.
    testkit::writefile(dir + "/quad.obj", polygonobj({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}));
    Scene q;
    std::string err;
    ASSERT_EQ(meshimport((dir + "/quad.obj").c_str(), opt, q, err), 1) << err;
    ASSERT_EQ(q.verts.size(), 12u);
    EXPECT_EQ(q.verts, (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}));
}

// ---- Faces of one mesh that lie flat side by side are joined --------------------------------

namespace {

// An OBJ file of polygons (each corner a vertex of its own, so that only positions match), each
// with material 0 or 1 of a two-material library (a change of material starts a new mesh).
std::string meshobj(const std::vector<std::vector<Corner>> &polygons, const std::vector<int> &materials)
{
    std::string t = "mtllib two.mtl\n", f;
    char line[96];
    int next = 1, used = -1;
    for (size_t p = 0; p < polygons.size(); p++) {
        int m = p < materials.size() ? materials[p] : 0;
        if (m != used) f += m ? "usemtl green\n" : "usemtl red\n", used = m;
        f += "f";
        for (const Corner &c : polygons[p]) {
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", c[0], c[1], c[2]);
            t += line;
            f += " " + std::to_string(next++);
        }
        f += "\n";
    }
    return t + f;
}

// A fan of triangles over the convex polygon: from its first corner, or from its centre.
std::vector<std::vector<Corner>> fan(const std::vector<Corner> &c, bool centre)
{
    std::vector<std::vector<Corner>> tris;
    Corner m = {0, 0, 0};
    for (const Corner &p : c)
        for (int a = 0; a < 3; a++) m[a] += p[a] / (double)c.size();
    for (size_t i = 0; i < c.size(); i++)
        if (centre) tris.push_back({m, c[i], c[(i + 1) % c.size()]});
        else if (i >= 1 && i + 1 < c.size()) tris.push_back({c[0], c[i], c[i + 1]});
    return tris;
}

}  // namespace

// Each file's polygons (all turning counter-clockwise seen from above) imported: the faces
// that should join do, the others stay apart; the faces cover the polygons' shadows as often as
// the polygons do, every face of more than three corners is one the pass's fan draws and turns
// upward, and the areas add up.
TEST(Importer, NeighbouringFlatFacesJoin)
{
    using Polygons = std::vector<std::vector<Corner>>;
    const Corner a = {0, 0, 0}, b = {1, 0, 0}, c = {1, 1, 0}, d = {0, 1, 0};
    std::vector<Corner> octagon = circle(8);
    struct Case {
        const char *name;
        Polygons polygons;
        std::vector<int> materials;
        int faces;     // faces expected
        int corners;   // corners of the first face (0: not compared)
        double area;
    } cases[] = {
        {"two triangles of a square", {{a, b, c}, {a, c, d}}, {}, 1, 4, 1},
        {"two squares of two triangles each side by side",
         {{a, b, c}, {a, c, d}, {b, {2, 0, 0}, {2, 1, 0}}, {b, {2, 1, 0}, c}}, {}, 1, 4, 2},
        {"a concave pair", {{{0, 0, 0}, {2, 0, 0}, {1, 0.5, 0}}, {{1, 0.5, 0}, {2, 0, 0}, {2, 2, 0}}}, {}, 2, 3, 1.5},
        {"a fold", {{a, b, d}, {b, a, {0.5, -1, 0.5}}}, {}, 2, 3, 0.5 + std::sqrt(1.25) / 2},
        {"two materials", {{a, b, c}, {a, c, d}}, {0, 1}, 2, 3, 1},
        {"a fan from a corner", fan(octagon, false), {}, 1, 8, 2 * std::sqrt(2.0)},
        {"a fan round the centre", fan(octagon, true), {}, 1, 8, 2 * std::sqrt(2.0)},
        {"a square and a triangle that would make it concave",
         {{a, b, c, d}, {b, {1.5, -1, 0}, {1.5, 0.5, 0}}, {b, {1.5, 0.5, 0}, c}}, {}, 2, 5, 1.625},
    };
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/two.mtl", mtltext);
    MeshOptions opt;
    opt.up = 'z';
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        testkit::writefile(dir + "/mesh.obj", meshobj(k.polygons, k.materials));
        Scene s;
        std::string err;
        ASSERT_EQ(meshimport((dir + "/mesh.obj").c_str(), opt, s, err), 1) << err;
        int faces = scenefaces(s);
        EXPECT_EQ(faces, k.faces);
        if (k.corners > 0) {
            EXPECT_EQ(s.starts[1] - s.starts[0], k.corners);
        }
        double area = 0;
        for (int f = 0; f < faces; f++) {
            int n = s.starts[f + 1] - s.starts[f];
            std::vector<double> at(&s.verts[3 * (size_t)s.starts[f]], &s.verts[3 * (size_t)s.starts[f + 1]]);
            if (n > 3) {
                EXPECT_TRUE(polyfannable(at.data(), n)) << "face " << f;
            }
            double v[3];
            facenormal(s, (size_t)f, v);
            EXPECT_GT(v[2], 0) << "face " << f;
            area += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / 2;
        }
        EXPECT_NEAR(area, k.area, 1e-5 * k.area);
        int wrong = 0, steps = 61;
        for (int i = 0; i < steps; i++)
            for (int j = 0; j < steps; j++) {
                double x = -1.2 + 3.4 * (i + 0.5123) / steps, y = -1.2 + 3.4 * (j + 0.4871) / steps;
                int covered = 0, should = 0;
                for (int f = 0; f < faces; f++) covered += inface(s, (size_t)f, x, y);
                for (const auto &p : k.polygons) should += inpolygon(p, x, y);
                wrong += covered != should;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Polygons without area give no face; a file of nothing else is refused as holding none.
TEST(Importer, PolygonsWithoutAreaGiveNoFace)
{
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/flat.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 5 5 5\n"
                                          "f 1 2 3 4\nf 5 5 5 5\nf 1 2 4 3\n");
    Scene s;
    std::string err;
    MeshOptions opt;
    EXPECT_EQ(meshimport((dir + "/flat.obj").c_str(), opt, s, err), 0);
    EXPECT_NE(err.find("no faces"), std::string::npos) << err;
}

TEST(Importer, UnreadableFileLeavesTheSceneAlone)
{
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/junk.ply", "this is not a model\n\x01\x02\x03");
    Scene s;
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    sceneaddface(s, 1, tri, 3);
    std::string err;
    MeshOptions opt;
    EXPECT_EQ(meshimport((dir + "/junk.ply").c_str(), opt, s, err), 0);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(meshimport((dir + "/missing.obj").c_str(), opt, s, err), 0);
    EXPECT_EQ(scenefaces(s), 1);
}

TEST(Importer, ColladaCamerasAndLightsBecomeViewsLightsAndShots)
{
    if (!havemodels()) GTEST_SKIP() << "assimp test models not installed";
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/duck.drw", "mesh " + models + "Collada/duck.dae\n");
    Scene s;
    std::string err;
    ASSERT_EQ(drwread((dir + "/duck.drw").c_str(), s, err), 1) << err;
    EXPECT_GT(scenefaces(s), 1000);
    ASSERT_EQ(s.views.size(), 1u);
    EXPECT_STREQ(s.views[0].name, "CAMERA1");
    ASSERT_EQ(s.lights.size(), 1u);
    EXPECT_STREQ(s.lights[0].kind, "DISTANT");
    ASSERT_EQ(s.shots.size(), 1u);   // one shot per camera with all lights
    EXPECT_STREQ(s.shots[0].name, "CAMERA1");
    EXPECT_EQ(s.shots[0].lights, (std::vector<int16_t>{0}));
    // The duck is in front of the camera: the target lies toward the model.
    double d = 0;
    for (int a = 0; a < 3; a++) d += std::pow(s.views[0].target[a] - s.views[0].camera[a], 2);
    EXPECT_GT(d, 1.0);
}

TEST(Importer, GltfCamerasAndLights)
{
    if (!havemodels()) GTEST_SKIP() << "assimp test models not installed";
    // The test model with two cameras, given a point light and a sun in a copy of it.
    std::string dir = testkit::testdir("importer");
    std::filesystem::copy_file(models + "glTF2/cameras/simpleSquare.bin", dir + "/simpleSquare.bin");
    std::string g = testkit::readfile(models + "glTF2/cameras/Cameras.gltf");
    size_t nodes = g.find("\"nodes\" : [ 0, 1, 2 ]");
    ASSERT_NE(nodes, std::string::npos);
    g.replace(nodes, std::strlen("\"nodes\" : [ 0, 1, 2 ]"), "\"nodes\" : [ 0, 1, 2, 3, 4 ]");
    size_t list = g.find("\"nodes\" : [\n") ;
    ASSERT_NE(list, std::string::npos);
    g.insert(list + std::strlen("\"nodes\" : [\n"),
             "{ \"name\": \"Ceiling lamp\", \"translation\": [0, 4, 0],"
             " \"extensions\": {\"KHR_lights_punctual\": {\"light\": 0}} },\n"
             "{ \"name\": \"Sun\", \"rotation\": [-0.7071, 0, 0, 0.7071],"
             " \"extensions\": {\"KHR_lights_punctual\": {\"light\": 1}} },\n");
    // The two light nodes come first; the scene lists all five nodes as roots.
    g.insert(g.rfind('}'), ", \"extensionsUsed\": [\"KHR_lights_punctual\"],"
             " \"extensions\": {\"KHR_lights_punctual\": {\"lights\": ["
             "{\"type\": \"point\", \"intensity\": 2}, {\"type\": \"directional\"}]}}\n");
    testkit::writefile(dir + "/cams.gltf", g);
    Scene s;
    std::string err;
    MeshOptions opt;
    ASSERT_EQ(meshimport((dir + "/cams.gltf").c_str(), opt, s, err), 1) << err;
    EXPECT_EQ(s.views.size(), 2u);
    ASSERT_EQ(s.lights.size(), 2u);
    int point = std::string(s.lights[0].kind) == "POINT" ? 0 : 1;
    EXPECT_STREQ(s.lights[point].kind, "POINT");
    EXPECT_STREQ(s.lights[1 - point].kind, "DISTANT");
    EXPECT_STREQ(s.lights[point].name, "CEILING_");
    EXPECT_NEAR(s.lights[point].position[2], 4.0, 1e-9);   // y up in the file
    // The sun shines straight down: it stands above what it aims at.
    const LightRecord &sun = s.lights[1 - point];
    EXPECT_GT(sun.position[2] - sun.aim[2], 0.5);
    EXPECT_NEAR(sun.position[0] - sun.aim[0], 0, 1e-3);
    for (const ViewRecord &v : s.views) EXPECT_NEAR(v.camera[2], 0.5, 1e-6);   // file y = 0.5
}

TEST(Importer, VertexTooLargeAfterScalingIsRefused)
{
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/big.obj", "v 0 0 0\nv 1e14 0 0\nv 0 1 0\nf 1 2 3\n");
    testkit::writefile(dir + "/huge.obj", "v 0 0 0\nv 3e38 0 0\nv 0 3e38 3e38\nf 1 2 3\n");
    Scene s;
    sceneinit(s);
    std::string err;
    MeshOptions opt;
    ASSERT_EQ(meshimport((dir + "/big.obj").c_str(), opt, s, err), 1) << err;
    sceneinit(s);
    opt.scale = 100;   // 1e16 is past the drawing's bound
    EXPECT_EQ(meshimport((dir + "/big.obj").c_str(), opt, s, err), 0);
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    EXPECT_EQ(scenefaces(s), 0);
    opt.scale = 1;
    EXPECT_EQ(meshimport((dir + "/huge.obj").c_str(), opt, s, err), 0);
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    EXPECT_EQ(scenefaces(s), 0);
}

// ---- Broken model files: the reader runs in a child process ----------------------------

namespace {

// Sets an environment variable for one test and puts the old value back.
struct EnvSet {
    std::string name, old;
    bool had;
    EnvSet(const char *n, const char *v) : name(n), had(std::getenv(n) != nullptr)
    {
        if (had) old = std::getenv(n);
        setenv(n, v, 1);
    }
    ~EnvSet()
    {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Imports path into a scene holding one face; the face must survive any failure.
int16_t importone(const std::string &path, std::string &err, double *seconds)
{
    Scene s;
    sceneinit(s);
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    sceneaddface(s, 1, tri, 3);
    MeshOptions opt;
    auto t0 = std::chrono::steady_clock::now();
    int16_t ok = meshimport(path.c_str(), opt, s, err);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(scenefaces(s), ok ? scenefaces(s) : 1);
    return ok;
}

// A glTF whose node's extras nest depth objects deep: the reader's parser recurses per level.
std::string deepgltf(int depth)
{
    std::string t = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"extras\":";
    for (int i = 0; i < depth; i++) t += "{\"a\":";
    t += "1";
    t += std::string((size_t)depth, '}');
    return t + "}]}";
}

}  // namespace

// Files that made the reader loop for ever or die: each becomes a reason within the time
// limit, and the program (this test) goes on.
TEST(Importer, BrokenModelFilesEndAsReasons)
{
    std::string dir = testkit::testdir("importer");
    // The crash gets a long limit: a sanitizer's report of a deep stack can take seconds on a
    // loaded machine, and the case is about the crash, not the clock.
    struct Case {
        const char *name;
        std::string text;
        const char *limit;
        const char *why;
    } cases[] = {
        {"noend.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n", "1.5", "header is cut short"},
        {"counts.ply",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\nproperty float x\n"
         "property float y\nproperty float z\nelement face 1000000000\n"
         "property list uchar int vertex_indices\nend_header\n\x01\x02",
         "1.5", "claims 1,000,000,000 vertices"},
        {"deep.gltf", deepgltf(100000), "30", "crashed"},
    };
    for (const Case &c : cases) {
        EnvSet limit("FACET_IMPORT_SECONDS", c.limit);
        testkit::writefile(dir + "/" + c.name, c.text);
        std::string err;
        double took = 0;
        EXPECT_EQ(importone(dir + "/" + c.name, err, &took), 0) << c.name;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
        EXPECT_LT(took, std::stod(c.limit) + 8.5) << c.name;
    }
    // The reader still works after them.
    std::string objdir = writeobj(), err;
    double took = 0;
    EXPECT_EQ(importone(objdir + "/two.obj", err, &took), 1) << err;
}

// The child path itself, made to die or hang by the test hook before it reads anything.
TEST(Importer, ChildThatDiesOrHangsIsAReason)
{
    EnvSet limit("FACET_IMPORT_SECONDS", "1");
    std::string dir = writeobj();
    struct Case {
        const char *hook;
        const char *why;
    } cases[] = {{"crash", "the model reader crashed"}, {"hang", "took longer than 1 s"}};
    for (const Case &c : cases) {
        EnvSet hook("FACET_IMPORT_TEST", c.hook);
        std::string err;
        double took = 0;
        EXPECT_EQ(importone(dir + "/two.obj", err, &took), 0) << c.hook;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.hook << ": " << err;
        EXPECT_LT(took, 8.0) << c.hook;
    }
}

// The break key cancels a long import at once.
TEST(Importer, BreakCancelsTheImport)
{
    EnvSet limit("FACET_IMPORT_SECONDS", "60");
    EnvSet hook("FACET_IMPORT_TEST", "hang");
    std::string dir = writeobj(), err;
    std::thread breaker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        breakflag = 1;
    });
    double took = 0;
    EXPECT_EQ(importone(dir + "/two.obj", err, &took), 0);
    breaker.join();
    breakflag = 0;
    EXPECT_NE(err.find("cancelled"), std::string::npos) << err;
    EXPECT_LT(took, 5.0);
}

// Only regular files are opened: a FIFO would block the reader for ever.
TEST(Importer, OnlyRegularFilesAreRead)
{
    std::string dir = testkit::testdir("importer");
    ASSERT_EQ(mkfifo((dir + "/pipe.obj").c_str(), 0600), 0);
    std::string err;
    double took = 0;
    EXPECT_EQ(importone(dir + "/pipe.obj", err, &took), 0);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    EXPECT_EQ(importone(dir, err, &took), 0);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
}

// The drawing names its line and the model file when the reader fails on it.
TEST(Importer, DrawingNamesTheBrokenModel)
{
    EnvSet limit("FACET_IMPORT_SECONDS", "1");
    std::string dir = testkit::testdir("importer");
    testkit::writefile(dir + "/bad.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n");
    Scene s;
    std::string err;
    EXPECT_EQ(drwparse("face 1 0 0 0 1 0 0 0 1 0\nmesh bad.ply\n", "t.drw", dir.c_str(), s, err), 0);
    EXPECT_EQ(err.rfind("t.drw line 2: cannot import the model file 'bad.ply'", 0), 0u) << err;
    EXPECT_NE(err.find("header is cut short"), std::string::npos) << err;
}

// Model files the library alone gets wrong, one fixture each: points and lines among the faces,
// OFF polygons of ten corners and more (text and binary), a binary OFF cut short, OFF vertices
// of four homogeneous coordinates, or of other dimensions than three, a PLY that claims more
// than it holds, one cut short in its header. Each imports whole or says in words what is
// wrong, at once.
TEST(Importer, ModelFilesTheLibraryAloneGetsWrong)
{
    EnvSet limit("FACET_IMPORT_SECONDS", "20");
    const std::string dir = std::string(FACET_SOURCE_DIR) + "/tests/model/models/";
    struct Case {
        const char *file;
        int faces;          // faces that arrive; -1: refused
        std::vector<int> corners;   // corners of each face, in order (when given)
        const char *why;    // the reason when refused
        bool square = false;   // the first face is a square (homogeneous corners divided out)
    } cases[] = {
        {"two-index-face.obj", 6, {4, 4, 4, 4, 4, 4}, nullptr},
        {"two.off", 2, {4, 10}, nullptr},
        {"two-binary.off", 2, {4, 10}, nullptr},          // coloured corners, a coloured face
        {"cut-binary.off", -1, {}, "ends after 1 of its 2 faces"},
        {"homogeneous.off", 1, {4}, nullptr, true},
        {"homogeneous-n3.off", 1, {4}, nullptr, true},
        {"four-dimensions.off", -1, {}, "have 4 coordinates: only three-dimensional ones can be drawn"},
        {"at-infinity.off", -1, {}, "line 4: a vertex whose fourth coordinate is 0 lies at no place"},
        {"huge-count.ply", -1, {}, "claims 2,147,483,647 vertices but holds only 300 bytes"},
        {"hang-truncated.ply", -1, {}, "header is cut short"},
    };
    for (const Case &c : cases) {
        Scene s;
        sceneinit(s);
        std::string err;
        auto t0 = std::chrono::steady_clock::now();
        int16_t ok = meshimport((dir + c.file).c_str(), MeshOptions{}, s, err);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(took, 10.0) << c.file;
        if (c.faces < 0) {
            EXPECT_EQ(ok, 0) << c.file;
            EXPECT_NE(err.find(c.why), std::string::npos) << c.file << ": " << err;
            continue;
        }
        ASSERT_EQ(ok, 1) << c.file << ": " << err;
        ASSERT_EQ((int)s.colours.size(), c.faces) << c.file;
        std::vector<int> got;
        for (size_t f = 0; f < s.colours.size(); f++) got.push_back(s.starts[f + 1] - s.starts[f]);
        EXPECT_EQ(got, c.corners) << c.file;
        if (c.square) {
            auto corner = [&](int k) { return &s.verts[3 * size_t(s.starts[0] + k % 4)]; };
            auto apart = [](const float *p, const float *q) {
                return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
            };
            for (int k = 0; k < 4; k++) {
                EXPECT_NEAR(apart(corner(k), corner(k + 1)), apart(corner(0), corner(1)), 1e-4) << c.file << " side " << k;
            }
            EXPECT_NEAR(apart(corner(0), corner(2)), apart(corner(1), corner(3)), 1e-4) << c.file;
        }
    }
}

// The limits of the reader are checked: a time or memory limit that is not a number above 0 is
// refused with a message, not taken for the default; the memory limit ends a reader that
// grows past it and says so.
TEST(Importer, LimitsAreCheckedAndTheMemoryLimitHolds)
{
    std::string err;
    for (const char *bad : {"abc", "0", "-1", "5s", "", "nan", "inf"}) {
        EnvSet limit("FACET_IMPORT_SECONDS", bad);
        EXPECT_EQ(meshlimitsok(err), 0) << bad;
        EXPECT_NE(err.find("FACET_IMPORT_SECONDS"), std::string::npos) << err;
    }
    for (const char *bad : {"abc", "0", "-5", "1.5", "64M"}) {
        EnvSet limit("FACET_IMPORT_MEMORY", bad);
        EXPECT_EQ(meshlimitsok(err), 0) << bad;
        EXPECT_NE(err.find("FACET_IMPORT_MEMORY"), std::string::npos) << err;
    }
    {
        EnvSet limit("FACET_IMPORT_SECONDS", "2.5");
        EXPECT_EQ(meshlimitsok(err), 1) << err;
    }
    // A grid of 300 x 300 quads: far more than 1 MiB to read.
    std::string dir = testkit::testdir("importer"), text;
    const int n = 300;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++) text += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            int a = i * (n + 1) + j + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) + " " +
                    std::to_string(a + n + 1) + "\n";
        }
    testkit::writefile(dir + "/grid.obj", text);
    EnvSet limit("FACET_IMPORT_MEMORY", "1");
    Scene s;
    sceneinit(s);
    EXPECT_EQ(meshimport((dir + "/grid.obj").c_str(), MeshOptions{}, s, err), 0);
    EXPECT_NE(err.find("more than 1 MiB (FACET_IMPORT_MEMORY)"), std::string::npos) << err;
}
