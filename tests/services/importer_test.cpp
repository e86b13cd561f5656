// importer_test.cpp -- model files through assimp: an OBJ of our own with materials, and the
// cameras and lights of Collada and glTF test models (Debian's assimp-testmodels).
#include <gtest/gtest.h>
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
#include "services/importer.h"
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

TEST(Importer, ObjWithMaterialsTriangulatedTurnedAndScaled)
{
    std::string dir = writeobj();
    Scene s;
    std::string err;
    MeshOptions opt;
    ASSERT_EQ(meshimport((dir + "/two.obj").c_str(), opt, s, err), 1) << err;
    ASSERT_EQ(scenefaces(s), 3);   // the square is cut in two
    for (size_t f = 0; f < 3; f++) EXPECT_EQ(s.starts[f + 1] - s.starts[f], 3);
    double red[3], green[3];
    shown(s.colours[0], red);
    shown(s.colours[2], green);
    EXPECT_GT(red[0], 0.5);
    EXPECT_LT(red[1], 0.3);
    EXPECT_GT(green[1], 0.5);
    EXPECT_LT(green[0], 0.3);
    EXPECT_EQ(s.colours[1], s.colours[2]);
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
    EnvSet limit("FACET_IMPORT_SECONDS", "1.5");
    std::string dir = testkit::testdir("importer");
    struct Case {
        const char *name;
        std::string text;
        const char *why;
    } cases[] = {
        {"noend.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n", "longer than 1.5 s"},
        {"counts.ply",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\nproperty float x\n"
         "property float y\nproperty float z\nelement face 1000000000\n"
         "property list uchar int vertex_indices\nend_header\n\x01\x02",
         "longer than 1.5 s"},
        {"deep.gltf", deepgltf(100000), "crashed"},
    };
    for (const Case &c : cases) {
        testkit::writefile(dir + "/" + c.name, c.text);
        std::string err;
        double took = 0;
        EXPECT_EQ(importone(dir + "/" + c.name, err, &took), 0) << c.name;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
        EXPECT_LT(took, 10.0) << c.name;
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
    EXPECT_NE(err.find("longer than 1 s"), std::string::npos) << err;
}
