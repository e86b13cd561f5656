// fuzz_replay.cpp -- replay must take any render file: played to its end or refused with a
// message, the picture ended, nothing read beyond the file.
#include "fuzzmain.h"

#include <string>
#include <unistd.h>

#include "render/fakedev.h"
#include "render/replay.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"

using namespace facet;
using namespace facet::test;

static std::string fuzzdir()
{
    static testkit::TempDir dir("fuzz");
    return dir.path;
}

// Records a picture on the fake device into DIR/seed.frn and returns its bytes.
static FuzzBytes recorded(const FakeConfig &cfg, void (*send)())
{
    std::string base = fuzzdir() + "/seed";
    rendreset();                   // frees the device description of the seed before
    fakestart(cfg);
    tofile = 1;
    rendask = outrendask;          // the script's name answers the name question, as at start-up
    scriptarg = base.c_str();
    rendfname();
    rendstart();
    send();
    rendend(0);
    scriptarg = nullptr;
    FuzzBytes b = testkit::readbytes(base + ".frn");
    if (b.size() <= 128) {         // a header alone: nothing was recorded, the seed is no seed
        std::fprintf(stderr, "fuzz_replay: recording a seed gave %zu bytes\n", b.size());
        std::abort();
    }
    return b;
}

std::vector<FuzzBytes> fuzzseeds()
{
    batch = 1;
    FakeConfig direct;
    direct.cmapsize = 0;
    return {recorded(FakeConfig{}, sendcmappic), recorded(direct, [] { sendcolourpic(); })};
}

void fuzzone(const uint8_t *data, size_t size)
{
    std::string base = fuzzdir() + "/case";
    FILE *fp = std::fopen((base + ".frn").c_str(), "wb");
    if (!fp) std::abort();
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    FakeConfig small;              // another size and kind, so that scaling and conversion run
    small.xres = 320;
    small.yres = 200;
    small.cmapsize = size % 2 ? 16 : 0;
    batch = 1;
    fuzzquiet();
    rendreset();                   // frees the device descriptions of the input before
    fakestart(small);
    rendstart();
    if (replay(base.c_str())) rendend(0);
}
