// fuzz_drawing.cpp -- the drawing reader must take any text: a clear message or a scene.
#include "fuzzmain.h"

#include <fstream>
#include <sstream>
#include <string>

#include "services/drwload.h"

std::vector<FuzzBytes> fuzzseeds()
{
    std::vector<FuzzBytes> seeds;
    for (const char *name : {"town.drw", "lighthouse.drw", "gallery.drw"}) {
        std::ifstream f(std::string(FACET_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        std::string t = s.str();
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}

void fuzzone(const uint8_t *data, size_t size)
{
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
