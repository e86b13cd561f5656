// scenetmp.h -- helpers of the scene and drawing tests: a private temporary directory per
// test, whole-file reads and writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scenetest {

// A fresh directory under the build's test area, ending without '/'.
inline std::string tempdir(const char *tag)
{
    std::filesystem::create_directories(FACET_TEST_TMP);
    std::string t = std::string(FACET_TEST_TMP) + "/" + tag + "XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return {};
    return buf.data();
}

inline std::vector<uint8_t> slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string slurptext(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}
