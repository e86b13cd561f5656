// pheadless.cpp -- the headless presenter: no window; input comes from the FACET_INPUT script.
// Script lines are read and fed one at a time, each when the program idles with nothing queued,
// so that every input is handled before the next one arrives and screens are saved at rest. The
// script is read as a stream: a FIFO or an endless file costs no more memory than one line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "drivers/keynames.h"
#include "drivers/present.h"
#include "drivers/presint.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace facet {

namespace {

constexpr std::size_t MAXLINE = 4096;   // longer script lines end the input
FILE *scriptfp = nullptr;
std::string scriptname;
std::size_t nextline = 0;   // number of the line read last
int64_t waituntil = 0;

void note(const char *what, const std::string &line)
{
    std::fprintf(stderr, "facet: %s line %zu: %s: %s\n", scriptname.c_str(), nextline, what, line.c_str());
}

void closescript()
{
    if (scriptfp) std::fclose(scriptfp);
    scriptfp = nullptr;
}

void openscript()
{
    closescript();
    nextline = 0;
    waituntil = 0;
    const char *name = std::getenv("FACET_INPUT");
    if (!name || !*name) return;
    scriptname = name;
    scriptfp = std::fopen(name, "r");
    if (!scriptfp) std::fprintf(stderr, "facet: cannot read the input script %s\n", name);
}

// The next line of the script into line; false at its end (or at a line too long to be one).
bool readline(std::string &line)
{
    line.clear();
    if (!scriptfp) return false;
    int c;
    while ((c = std::getc(scriptfp)) != EOF && c != '\n') {
        if (line.size() == MAXLINE) {
            nextline++;
            note("the line is too long; the input ends here", line.substr(0, 40) + "...");
            closescript();
            return false;
        }
        line += char(c);
    }
    if (c == EOF && line.empty()) {
        closescript();
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    nextline++;
    return true;
}

// Carries out one script line; returns true when it gave the program something to handle.
bool feed(const std::string &line)
{
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return false;
    std::size_t sp = line.find_first_of(" \t", start);
    std::string word = line.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
    std::string rest;
    if (sp != std::string::npos) {
        std::size_t r = line.find_first_not_of(" \t", sp);
        if (r != std::string::npos) rest = line.substr(r);
    }
    if (word == "key") {
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        int16_t code = keyname(rest.c_str());
        if (!code) {
            note("unknown key", rest);
            return false;
        }
        inputkey(code);
        return true;
    }
    if (word == "text") {
        for (unsigned char c : rest) inputkey(int16_t(c));
        return !rest.empty();
    }
    if (word == "move" || word == "click") {
        int x, y, b = 1;
        int n = std::sscanf(rest.c_str(), "%d %d %d", &x, &y, &b);
        if (n < 2 || (word == "click" && n == 3 && b != 1 && b != 2)) {
            note("bad position", line);
            return false;
        }
        inputptr(int16_t(x), int16_t(y), 0);
        if (word == "click") {
            inputptr(int16_t(x), int16_t(y), int16_t(b));
            inputptr(int16_t(x), int16_t(y), 0);
        }
        return true;
    }
    if (word == "screen") {
        if (rest.empty() || !pressave(rest.c_str())) note("cannot save the screen", rest);
        return false;
    }
    if (word == "clock") {                      // the time of day stands at HH:MM (tests)
        int h, m;
        if (std::sscanf(rest.c_str(), "%d:%d", &h, &m) != 2 || h < 0 || h > 23 || m < 0 || m > 59) {
            note("bad time", line);
            return false;
        }
        platclockset(int32_t(uint32_t(h) << 24 | uint32_t(m) << 16));
        return false;
    }
    if (word == "wait") {
        waituntil = platmillis() + std::atol(rest.c_str());
        return true;
    }
    note("unknown input", line);
    return false;
}

}

int hlstart()
{
    openscript();
    return 1;
}

void hlstop() { closescript(); }

void hlpump(int waitms)
{
    if (waitms <= 0 || inputpending()) return;      // busy, or input still queued: nothing new
    int64_t now = platmillis();
    if (waituntil > now) {
        platsleep(int(std::min<int64_t>(waitms, waituntil - now)));
        return;
    }
    std::string line;
    while (readline(line))
        if (feed(line)) return;
    platsleep(waitms);
    presended();
}

}
