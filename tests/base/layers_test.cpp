// layers_test.cpp -- the layer order of the source folders: a file includes headers of its
// own folder or of a lower layer only (ARCHITECTURE.md). Reads every source file under src/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, bottom to top; a folder may include its own layer and those before it.
const std::vector<std::string> layers = {
    "base", "platform", "drivers", "geometry", "pipeline", "render",
    "services", "ui", "model", "scene", "outputs", "mandel", "script", "shell",
};

// Upward includes still waiting for their move (file, included header). Each entry is one
// known breach; the test fails on any upward include not listed here, and on an entry that
// no longer occurs, so that the list only shrinks.
const std::set<std::pair<std::string, std::string>> pending = {};

int rankof(const std::string &folder)
{
    auto it = std::find(layers.begin(), layers.end(), folder);
    return it == layers.end() ? -1 : int(it - layers.begin());
}

struct Include {
    std::string file;       // relative to src/, e.g. "scene/shot.cpp"
    std::string header;     // as written, e.g. "pipeline/scenefile.h"
};

// Every quoted include of a folder/header form in the files under src/<folder>/.
std::vector<Include> includes()
{
    static const std::regex inc(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/([^"]+)")re");
    const fs::path src = fs::path(FACET_SOURCE_DIR) / "src";
    std::vector<Include> out;
    for (const std::string &folder : layers) {
        if (!fs::is_directory(src / folder))
            continue;
        for (const auto &e : fs::recursive_directory_iterator(src / folder)) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path());
            std::string line;
            std::smatch m;
            const std::string file = fs::relative(e.path(), src).generic_string();
            while (std::getline(in, line))
                if (std::regex_search(line, m, inc))
                    out.push_back({file, m[1].str() + "/" + m[2].str()});
        }
    }
    return out;
}

std::string folderof(const std::string &path) { return path.substr(0, path.find('/')); }

TEST(Layers, EveryFolderOfTheSourceHasItsLayer)
{
    const fs::path src = fs::path(FACET_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    for (const auto &e : fs::directory_iterator(src)) {
        if (!e.is_directory()) continue;
        EXPECT_GE(rankof(e.path().filename().string()), 0)
            << e.path().filename() << " is in no layer: add it to the table and ARCHITECTURE.md";
    }
}

TEST(Layers, NoFileIncludesAHigherLayer)
{
    const std::vector<Include> all = includes();
    ASSERT_GT(all.size(), 100u);   // the scan found the sources
    std::set<std::pair<std::string, std::string>> seen;
    for (const Include &i : all) {
        const int from = rankof(folderof(i.file)), to = rankof(folderof(i.header));
        if (to < 0 || to <= from)
            continue;
        seen.insert({i.file, i.header});
        EXPECT_TRUE(pending.count({i.file, i.header}))
            << i.file << " (" << folderof(i.file) << ") includes " << i.header
            << ", a higher layer";
    }
    for (const auto &p : pending)
        EXPECT_TRUE(seen.count(p)) << p.first << " no longer includes " << p.second
                                   << ": drop it from the pending table";
}

}
