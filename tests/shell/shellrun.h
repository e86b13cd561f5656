// shellrun.h -- runs build/facet for the shell's tests in a folder of the caller's (the work
// files go there), with an input script, and gives back the exit code and what it wrote.
#pragma once
#include <cstdio>
#include <algorithm>
#include <dirent.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "drivers/dispfb.h"
#include "drivers/pngout.h"
#include "testkit.h"

struct ProgRun {
    int code;           // exit code, -1 when it did not exit
    std::string err;    // what it wrote on the standard error stream
    std::string out;    // and on the standard output
};

// The names in dir of work files (facet-PID.scn, facet-PID.pag) and of temporary files
// (NAME.PID.new): what a finished run must not leave behind.
inline std::vector<std::string> leftovers(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            auto ends = [&](const std::string &x) { return n.size() >= x.size() && n.compare(n.size() - x.size(), x.size(), x) == 0; };
            if ((n.rfind("facet-", 0) == 0 && (ends(".scn") || ends(".pag"))) || ends(".new")) names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// Runs facet with args in dir (work files there too); env is extra "NAME=value " text;
// input (may be empty) becomes the FACET_INPUT script; stdin text for batch runs.
inline ProgRun runfacet(const std::string &dir, const std::string &args, const std::string &input = "",
                    const std::string &env = "", const std::string &stdintext = "")
{
    std::string cmd = "cd " + dir + " && env FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " ";
    if (!input.empty()) {
        testkit::writefile(dir + "input.txt", input);
        cmd += "FACET_INPUT=" + dir + "input.txt ";
    }
    testkit::writefile(dir + "stdin.txt", stdintext);
    cmd += env + " " + FACET_BIN + " " + args + " < " + dir + "stdin.txt > " + dir + "out.txt 2> " + dir + "err.txt";
    int st = std::system(cmd.c_str());
    ProgRun r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = testkit::readfile(dir + "err.txt");
    r.out = testkit::readfile(dir + "out.txt");
    return r;
}

// Pixel centre of a text cell (8 x 16 cells), as "X Y" for a move or click line.
inline std::string cell(int col, int row)
{
    return std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8);
}

// A saved screen, 3 bytes a pixel; empty when it could not be read.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

inline Shot loadshot(const std::string &path)
{
    Shot s;
    if (!facet::pngread(path.c_str(), s.w, s.h, s.rgb))
        s = Shot{};
    return s;
}

// Pixels that are not black in the rectangle x0..x1-1, y0..y1-1.
inline int litcount(const Shot &s, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1 && y < s.h; y++)
        for (int x = x0; x < x1 && x < s.w; x++) {
            const uint8_t *p = &s.rgb[(std::size_t(y) * s.w + x) * 3];
            n += (p[0] | p[1] | p[2]) != 0;
        }
    return n;
}

// 1 when two screens hold the same pixels in rows y0..y1-1 (the drawing window, say, without
// the status clock on the bar and the prompt line).
inline bool samerows(const Shot &a, const Shot &b, int y0, int y1)
{
    if (a.w != b.w || a.h != b.h || a.rgb.empty())
        return false;
    std::size_t row = std::size_t(a.w) * 3;
    return std::equal(a.rgb.begin() + y0 * row, a.rgb.begin() + y1 * row, b.rgb.begin() + y0 * row);
}

// The text in cells col0..col1-1 of a text row of a saved screen, read back through the screen
// font (lit pixels are the glyph's, or in inverse text its background); '?' for a cell that is
// no printable character.
inline std::string celltext(const Shot &s, int row, int col0, int col1)
{
    std::string text;
    for (int col = col0; col < col1; col++) {
        unsigned char bits[16];
        for (int y = 0; y < 16; y++) {
            bits[y] = 0;
            for (int x = 0; x < 8; x++) {
                int px = col * 8 + x, py = row * 16 + y;
                if (px >= s.w || py >= s.h) continue;
                const uint8_t *p = &s.rgb[(std::size_t(py) * s.w + px) * 3];
                if (p[0] | p[1] | p[2]) bits[y] |= uint8_t(0x80 >> x);
            }
        }
        char found = '?';
        unsigned char inverse[16];
        for (int y = 0; y < 16; y++) inverse[y] = uint8_t(~bits[y]);
        for (int c = 0x20; c < 0x7F && found == '?'; c++)
            if (std::equal(bits, bits + 16, facet::fontdata[c]) || std::equal(inverse, inverse + 16, facet::fontdata[c]))
                found = char(c);
        text += found;
    }
    return text;
}
