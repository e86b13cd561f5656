// drvtest.h -- helpers of the driver tests: a private temporary directory, screen pixels.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace drvtest {

// A fresh directory under FACET_TEST_TMP, removed at the end unless FACET_KEEP is set
// (then its path is printed, to look at the pictures).
struct TempDir {
    std::string path;
    TempDir()
    {
        std::string base = FACET_TEST_TMP;
        ::mkdir(base.c_str(), 0777);
        std::string tmpl = base + "/drvXXXXXX";
        char *p = ::mkdtemp(tmpl.data());
        EXPECT_NE(p, nullptr);
        path = tmpl;
    }
    ~TempDir()
    {
        if (std::getenv("FACET_KEEP")) std::fprintf(stderr, "kept %s\n", path.c_str());
        else std::filesystem::remove_all(path);
    }
    std::string file(const char *name) const { return path + "/" + name; }
};

}
