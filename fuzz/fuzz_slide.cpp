// fuzz_slide.cpp -- the slide reader must take any bytes: a reason or the lines.
#include "fuzzmain.h"

#include <fstream>
#include <iterator>
#include <string>

#include "outputs/slideview.h"

std::vector<FuzzBytes> fuzzseeds()
{
    // The town's wire frame as the program writes it, and its header alone.
    std::ifstream f(std::string(FACET_SOURCE_DIR) + "/fuzz/seeds/town-day.fsl", std::ios::binary);
    FuzzBytes s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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
