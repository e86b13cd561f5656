// install_test.cpp -- `cmake --install` of the build into a folder of the test's: the tree holds
// the program, its manual page (which man reads without a warning), the shell completion (which
// completes options and shot names), the desktop entry, the icon, the samples and the licences,
// and the installed program renders an installed sample.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include "scene/id.h"
#include "shell/shellrun.h"
#include "testkit.h"

// What a shell command writes on both streams, and its exit code.
static int shell(const std::string &cmd, const std::string &dir, std::string *out)
{
    int st = std::system((cmd + " > " + dir + "shell.txt 2>&1").c_str());
    *out = testkit::readfile(dir + "shell.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The words bash's completion offers for the line `words` (the last word being completed).
static std::string complete(const std::string &prefix, const std::string &words, const std::string &dir)
{
    std::string script = dir + "complete.sh";
    testkit::writefile(script, "source " + prefix + "/share/bash-completion/completions/facet\n"
                               "COMP_WORDS=(" + prefix + "/bin/facet " + words + ")\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_facet\necho \"${COMPREPLY[*]}\"\n");
    std::string out;
    shell("cd " + dir + " && bash " + script, dir, &out);
    return out;
}

TEST(Install, TheTreeHoldsWhatItShould)
{
    std::string dir = testkit::testdir() + "/";
    std::string prefix = dir + "prefix";
    std::string out;
    ASSERT_EQ(shell(std::string("cmake --install ") + FACET_BUILD_DIR + " --prefix " + prefix, dir, &out), 0) << out;
    for (const char *f : {"bin/facet", "share/man/man1/facet.1", "share/bash-completion/completions/facet",
                          "share/zsh/vendor-completions/_facet", "share/applications/facet.desktop",
                          "share/icons/hicolor/scalable/apps/facet.svg", "share/facet/samples/town.drw",
                          "share/facet/samples/lighthouse.drw", "share/facet/samples/models/lighthouse.obj",
                          "share/facet/samples/demo.fsc", "share/doc/facet/copyright"}) {
        struct stat st;
        EXPECT_EQ(::stat((prefix + "/" + f).c_str(), &st), 0) << f << " is not installed";
    }
    EXPECT_EQ(shell(prefix + "/bin/facet --version", dir, &out), 0);
    EXPECT_EQ(out, std::string("facet ") + facet::idversion + "\n");
    shell("MANWIDTH=80 man --warnings -l " + prefix + "/share/man/man1/facet.1 2>&1 >/dev/null | cat", dir, &out);
    EXPECT_EQ(out, "") << "man warns about the page";
    std::string copyright = testkit::readfile(prefix + "/share/doc/facet/copyright");
    EXPECT_NE(copyright.find("Unifont"), std::string::npos);
    EXPECT_NE(copyright.find("GPL-2+ with font embedding exception"), std::string::npos);
    std::string desktop = testkit::readfile(prefix + "/share/applications/facet.desktop");
    EXPECT_NE(desktop.find("Exec=facet %f"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=facet"), std::string::npos);

    // The installed program renders an installed sample (its model file found beside it).
    ProgRun r = runfacet(dir, "--render " + prefix + "/share/facet/samples/lighthouse --shot boat --quick "
                              "--size 80x60 -o boat.png");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(loadshot(dir + "boat.png").w, 80);

    // Completion: options from --help, shot names from --list-shots.
    EXPECT_EQ(complete(prefix, "--sh", dir), "--shot\n");
    EXPECT_EQ(complete(prefix, "--render " + prefix + "/share/facet/samples/town --shot ''", dir), "DAY DUSK STREET\n");
    EXPECT_EQ(complete(prefix, "--render " + prefix + "/share/facet/samples/town --shot D", dir), "DAY DUSK\n");
}
