// fuzz_slide.cpp -- the slide reader must take any bytes: a reason or the lines.
#include "fuzzmain.h"

#include <string>

#include "outputs/slideread.h"
#include "testkit.h"

std::vector<FuzzBytes> fuzzseeds()
{
    // The town's wire frame as the program writes it, and its header alone.
    FuzzBytes s = testkit::readbytes(std::string(FACET_SOURCE_DIR) + "/fuzz/seeds/town-day.fsl");
    if (s.size() < 33) std::abort();
    FuzzBytes head(s.begin(), s.begin() + 31);
    head.push_back(0);
    head.push_back(0xFC);
    return {s, head};
}

void fuzzone(const uint8_t *data, size_t size)
{
    facet::SlideData out;
    std::string why;
    if (!facet::slidedecode(FuzzBytes(data, data + size), out, why) && why.empty()) {
        std::fprintf(stderr, "a slide was refused without a reason\n");
        std::abort();
    }
}
