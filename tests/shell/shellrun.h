// shellrun.h -- runs build/facet for the shell's tests: a private temporary directory for the
// work files, an input script, and the exit code and error text it gave back.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ProgRun {
    int code;           // exit code, -1 when it did not exit
    std::string err;    // what it wrote on the standard error stream
    std::string out;    // and on the standard output
};

// A fresh directory under FACET_TEST_TMP (or /tmp), ending in '/'.
inline std::string freshdir()
{
    std::string base = FACET_TEST_TMP;
    std::system(("mkdir -p " + base).c_str());
    std::string tmpl = base + "/shellXXXXXX";
    char *d = mkdtemp(tmpl.data());
    return d ? std::string(d) + "/" : std::string("/tmp/");
}

inline std::string slurp(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const std::string &path, const std::string &text)
{
    std::ofstream f(path);
    f << text;
}

// Runs facet with args in dir (work files there too); env is extra "NAME=value " text;
// input (may be empty) becomes the FACET_INPUT script; stdin text for batch runs.
inline ProgRun runfacet(const std::string &dir, const std::string &args, const std::string &input = "",
                    const std::string &env = "", const std::string &stdintext = "")
{
    std::string cmd = "cd " + dir + " && env FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " ";
    if (!input.empty()) {
        spit(dir + "input.txt", input);
        cmd += "FACET_INPUT=" + dir + "input.txt ";
    }
    spit(dir + "stdin.txt", stdintext);
    cmd += env + " " + FACET_BIN + " " + args + " < " + dir + "stdin.txt > " + dir + "out.txt 2> " + dir + "err.txt";
    int st = std::system(cmd.c_str());
    ProgRun r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = slurp(dir + "err.txt");
    r.out = slurp(dir + "out.txt");
    return r;
}
