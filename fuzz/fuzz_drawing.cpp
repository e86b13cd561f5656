// fuzz_drawing.cpp -- the drawing reader must take any text: a clear message or a scene.
#include "fuzzmain.h"

#include <string>

#include "scene/drwload.h"
#include "testkit.h"

// Feeds arbitrary bytes to the drawing reader, starting from three sample drawings, and aborts if
// a drawing is refused with an empty message.
std::vector<FuzzBytes> fuzzseeds()
{
    std::vector<FuzzBytes> seeds;
    for (const char *name : {"town.drw", "lighthouse.drw", "gallery.drw"}) {
        std::string t = testkit::readfile(std::string(FACET_SOURCE_DIR) + "/samples/" + name);
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}

void fuzzone(const uint8_t *data, size_t size)
{
    // The input has no terminating null, so its length is passed along; zero bytes inside it stay
    // part of the text.
    std::string text(reinterpret_cast<const char *>(data), size);
    facet::Scene scene;
    facet::sceneinit(scene);
    std::string err;
    std::string dir = std::string(FACET_SOURCE_DIR) + "/samples";
    if (!facet::drwparse(text, "fuzz.drw", dir.c_str(), scene, err) && err.empty()) {
        std::fprintf(stderr, "a drawing was refused without a message\n");
        std::abort();
    }
}
