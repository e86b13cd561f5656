// testkit.h -- what the test programs share: a private temporary folder that removes itself,
// whole-file reads and writes, and the headless screen started with a scripted input.
// testmain.cpp (the main of every test program) resets the shared state before each test.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace testkit {

// ---- Folders and files -------------------------------------------------------------------

// A fresh folder under the build's test area, removed with all it holds when the object goes;
// kept, and named on the standard error stream, when FACET_KEEP is set (to look at pictures).
struct TempDir {
    std::string path;                                   // absolute, no trailing '/'
    explicit TempDir(const std::string &tag = "test")
    {
        const char *env = std::getenv("FACET_TEST_TMP");
        std::string base = env && *env ? env : FACET_TEST_TMP;
        std::error_code ec;
        std::filesystem::create_directories(base, ec);
        std::string t = base + "/" + tag + "XXXXXX";
        // No private folder: the test cannot run safely.
        if (!mkdtemp(t.data())) std::abort();
        path = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (std::getenv("FACET_KEEP")) std::fprintf(stderr, "kept %s\n", path.c_str());
        else std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::string slash() const { return path + "/"; }    // for FACET_PAGE-style folder names
};

// The path of a fresh folder that lasts until the running test ends (testmain.cpp removes it).
std::string testdir(const std::string &tag = "test");

// The whole file as bytes or as text; empty when it cannot be read.
inline std::vector<uint8_t> readbytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's contents with text or bytes; false when it cannot be written.
inline bool writefile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

inline bool writefile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return writefile(path, std::string(bytes.begin(), bytes.end()));
}

// ---- The headless screen -----------------------------------------------------------------

// Counts the ends of the scripted input since the running test began. Before every test the
// presenter's end-of-input hook is set to one that counts here and posts the quit
// (quitflag), so a test whose input runs out goes on instead of ending the process.
extern int inputended;

// Starts the console devices on the headless screen (0: default size) reading `script` (the
// lines of a scripted input, written to a file in a fresh folder of the test; empty: none).
// Returns what drvstart_headless returned.
int16_t startheadless(int16_t width, int16_t height, const std::string &script = "");

}
