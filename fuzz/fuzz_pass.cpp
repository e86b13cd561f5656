// fuzz_pass.cpp -- the whole way from drawing text to picture must take any text: the drawing
// read (or refused with a message), its scene work file written, its first shot taken and the
// full render run on a small direct-colour device, ended cleanly whatever the faces are.
#include "fuzzmain.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "drivers/console.h"
#include "pipeline/passkit.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "pipeline/scenefile.h"

using namespace facet;

std::vector<FuzzBytes> fuzzseeds()
{
    std::vector<FuzzBytes> seeds;
    // Small scenes that reach the stages' hard cases: faces passing through each other, a
    // cycle of three, touching and coplanar faces, and a shot of the town.
    const char *small[] = {
        "camera c target 0 0 0 eye 6 -8 5\nlight l point at 3 -4 9\nshot s c l\n"
        "face 1 -2 -2 0 2 -2 0 2 2 0 -2 2 0\nface 2 -1 0 -1 1 0 -1 1 0 1 -1 0 1\n",
        "camera c target 0 0 0 eye 0 0 10\nlight l distant from 0 0 10 to 0 0 0\nshot s c l\n"
        "face 1 -3 -1 0 3 -1 1 3 1 1\nface 2 1 -3 0 1 3 1 -1 3 1\nface 3 2 2 0 -2 -1 1 -2 1 1\n",
        "camera c target 0 0 0 eye 5 5 5\nshot s c\n"
        "face 4 0 0 0 1 0 0 0 1 0\nface 5 0 0 0 1 0 0 0 1 0\nface 6 1 0 0 0 1 0 1 1 0\n",
    };
    for (const char *t : small) seeds.emplace_back(t, t + std::strlen(t));
    std::ifstream f(std::string(FACET_SOURCE_DIR) + "/samples/town.drw", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string town = s.str();
    seeds.emplace_back(town.begin(), town.end());
    return seeds;
}

static void fuzzsetup()
{
    static bool done = false;
    if (done) return;
    done = true;
    batch = 1;
    fuzzquiet();
    setenv("FACET_IMPORT_SECONDS", "5", 0);
    static testkit::TempDir work("fuzzpass");   // the work files, removed at the end
    std::snprintf(scenepath, sizeof scenepath, "%s/facet.scn", work.path.c_str());
    std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", work.path.c_str());
    drvstart_headless(0, 0);
    dbinit();
}

// The time one input may take (FUZZ_PASS_SECONDS, default 20: under the sanitizers): a few
// small faces that make the stages work for seconds are a fault, as a crash is.
static double fuzzlimit()
{
    const char *s = std::getenv("FUZZ_PASS_SECONDS");
    double v = s ? std::atof(s) : 20;
    return v > 0 ? v : 20;
}

static void fuzzpass(const uint8_t *data, size_t size);

void fuzzone(const uint8_t *data, size_t size)
{
    auto t0 = std::chrono::steady_clock::now();
    fuzzpass(data, size);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (secs > fuzzlimit()) {
        std::fprintf(fuzzreport, "fuzz_pass: an input of %zu bytes took %.1f s\n", size, secs);
        std::abort();
    }
}

static void fuzzpass(const uint8_t *data, size_t size)
{
    fuzzsetup();
    std::string text(reinterpret_cast<const char *>(data), size);
    Scene scene;
    std::string err;
    std::string dir = std::string(FACET_SOURCE_DIR) + "/samples";
    if (!drwparse(text, "fuzz.drw", dir.c_str(), scene, err)) {
        if (err.empty()) std::abort();   // refused without a message
        return;
    }
    int32_t offset = 0;
    if (!scenewrite(scenepath, scene, err, &offset)) {
        if (err.empty()) std::abort();
        return;
    }
    scenework.facecount = scenefaces(scene);
    scenework.faceoffset = offset;
    if (scene.shots.empty()) return;
    scriptarg = scene.shots[0].name;
    int16_t taken = setshot();
    scriptarg = nullptr;
    if (!taken) return;
    passkit::usedevice(64, 48, 0);
    project(mode_full);
    breakflag = 0;
}
