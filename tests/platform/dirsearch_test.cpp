// Directory search: wildcard matching and the entries of a directory.
#include <gtest/gtest.h>
#include <fstream>
#include "testkit.h"
#include "platform/dirsearch.h"

using namespace facet;

// Checks the matcher by a table, then lists a temporary folder of known entries. A pattern must
// cover the whole name, so *.frn refuses a.frnx, and case is ignored. A star may stand for
// nothing, as in *.drw with .drw, while ? needs one character.
TEST(Wildmatch, Cases)
{
    struct Case {
        const char *pattern, *name;
        int want;
    } cases[] = {
        {"*", "anything", 1},  {"*.*", "noext", 1},      {"*.frn", "a.FRN", 1}, {"*.frn", "a.frnx", 0},
        {"a?c", "abc", 1},     {"a?c", "ac", 0},         {"*b*", "abc", 1},     {"x*", "abc", 0},
        {"*.drw", ".drw", 1},  {"a*b*c", "aXbYbZc", 1},  {"", "", 1},           {"", "a", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(wildmatch(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
}

TEST(Dirsearch, ListsMatchingEntriesSorted)
{
    testkit::TempDir tmp;
    // Made out of order, so the sorted result cannot come from creation order.
    for (const char *f : {"b.frn", "a.frn", "c.txt"}) std::ofstream(tmp.file(f)) << "x";
    std::filesystem::create_directory(tmp.file("sub"));
    std::vector<DirEntry> out;
    ASSERT_EQ(dirsearch(tmp.path.c_str(), "*.frn", 1, out), 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "a.frn");
    EXPECT_EQ(out[0].size, 1);
    ASSERT_EQ(dirsearch(tmp.path.c_str(), "*.*", 1, out), 1);
    std::vector<std::string> names;
    for (const DirEntry &e : out) names.push_back(e.name + (e.isdir ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "a.frn", "b.frn", "c.txt", "sub/"}));
    // A third argument of 0 leaves out directories: of the six entries above, three files remain.
    ASSERT_EQ(dirsearch(tmp.path.c_str(), "*", 0, out), 1);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(dirsearch((tmp.path + "/nosuch").c_str(), "*", 1, out), 0);
    // No match still returns 1 with an empty list; 0 means the directory could not be searched.
    ASSERT_EQ(dirsearch("/", "..", 1, out), 1);
    EXPECT_TRUE(out.empty()) << "the root has no parent";
}
