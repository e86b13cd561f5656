// fuzzmain.h -- a small mutation driver for the fuzz targets, so that they run as ordinary
// tests without a fuzzing engine: `fuzz_X N` mutates the target's seeds N times (bit flips,
// cut, inserted and deleted bytes, random bytes), deterministically. A target defines
// fuzzseeds() and fuzzone(); under libFuzzer (-DFACET_LIBFUZZER) only fuzzone is used, and
// `fuzz_X --seeds DIR` of the plain build writes the seeds there as the engine's corpus.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

std::vector<FuzzBytes> fuzzseeds();                 // valid inputs to start from
void fuzzone(const uint8_t *data, size_t size);     // must survive any input

// The program's own messages and progress (written to the stdout and stderr streams) go
// nowhere, while file descriptors 1 and 2 stay open for the sanitizers' and the engine's
// reports, which write to them directly.
inline FILE *fuzzreport = stdout;   // where the mutation driver's summary goes
inline void fuzzquiet()
{
    static FILE *nowhere = std::fopen("/dev/null", "w");
    if (!nowhere) return;
    if (stdout != nowhere) fuzzreport = stdout;
    stdout = stderr = nowhere;
}

#ifdef FACET_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzone(data, size);
    return 0;
}
#else
static FuzzBytes fuzzmutate(FuzzBytes b, std::mt19937 &rng)
{
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; e++) {
        size_t at = b.empty() ? 0 : rng() % b.size();
        switch (rng() % 5) {
        case 0: if (!b.empty()) b[at] ^= uint8_t(1u << (rng() % 8)); break;
        case 1: b.resize(at); break;
        case 2: b.insert(b.begin() + long(at), uint8_t(rng())); break;
        case 3: if (!b.empty()) b.erase(b.begin() + long(at)); break;
        case 4: if (!b.empty()) b[at] = uint8_t(rng()); break;
        }
    }
    return b;
}

// Writes each seed to DIR/seed-N.
static int fuzzwriteseeds(const char *dir)
{
    std::vector<FuzzBytes> seeds = fuzzseeds();
    for (size_t i = 0; i < seeds.size(); i++) {
        std::string path = std::string(dir) + "/seed-" + std::to_string(i);
        FILE *fp = std::fopen(path.c_str(), "wb");
        // (an empty seed's data() may be null, which fwrite must not be given)
        if (!fp || (!seeds[i].empty() && std::fwrite(seeds[i].data(), 1, seeds[i].size(), fp) != seeds[i].size()))
            return 1;
        std::fclose(fp);
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "--seeds") return fuzzwriteseeds(argv[2]);
    long rounds = argc > 1 ? std::atol(argv[1]) : 1000;
    std::vector<FuzzBytes> seeds = fuzzseeds();
    std::mt19937 rng(12345);
    for (const FuzzBytes &s : seeds) fuzzone(s.data(), s.size());
    for (long i = 0; i < rounds; i++) {
        FuzzBytes b = fuzzmutate(seeds[size_t(i) % seeds.size()], rng);
        fuzzone(b.data(), b.size());
    }
    std::fprintf(fuzzreport, "%ld inputs survived\n", rounds + long(seeds.size()));
    return 0;
}
#endif
