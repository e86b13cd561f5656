// fakedev.h -- a recording render device and a small picture producer for the render tests.
// The device answers request 2001 with a configurable description and logs every other
// request as a line of text, so that two runs (a picture and its replay) compare as strings.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "render/render.h"
#include "render/render_int.h"
#include "shell/globals.h"
#include "base/switcher.h"
#include "testkit.h"

namespace facet::test {

struct FakeConfig {
    int16_t xres = 640, yres = 350;
    uint16_t aspnum = 1, aspden = 1;
    int16_t cmapsize = 16, maxint = 255, shades = 8;
    int16_t flags = INIT_NAME;          // answer flags of request 2001
    const char *name = "TESTDEV";
    bool asks = false;                  // asks for its own name in the name negotiation
    bool refuses = false;               // refuses at the first name question
    int breakafter = 0;                 // after this many picture ends the user "breaks"
    int blankafter = 0;                 // after this many picture ends the user types a blank
    int16_t grid = 0;                   // device units a pixel it declares (0: none)
};

inline FakeConfig fakecfg;
inline std::vector<std::string> fakelog;
inline std::vector<std::string> fakenames;   // names it was given in the negotiation
inline int16_t fakekey;                      // the key the fake keyboard delivers next, 0 none

inline std::string fmtpoly(const PolyRecord &p)
{
    std::string s = "poly " + std::to_string(p.flags) + " " + std::to_string(p.colour) + " " +
                    std::to_string(p.colour2) + " " + std::to_string(p.n);
    for (int i = 0; i < p.n && i < MAXVERT; i++)
        s += " " + std::to_string(p.x[i]) + "," + std::to_string(p.y[i]);
    return s;
}

inline std::string fmtd(double d)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", d);
    return b;
}

inline void fakeentry(DeviceRequest *r)
{
    switch (r->code) {
    case REQ_INIT:
        reqput16(r, 0, fakecfg.flags);
        reqput16(r, 2, fakecfg.xres);
        reqput16(r, 4, fakecfg.yres);
        reqputu16(r, 6, fakecfg.aspnum);
        reqputu16(r, 8, fakecfg.aspden);
        reqput16(r, 10, fakecfg.cmapsize);
        reqput16(r, 12, fakecfg.maxint);
        reqput16(r, 14, fakecfg.shades);
        reqputptr(r, 16, const_cast<char *>(fakecfg.name));
        if (fakecfg.grid) reqput16(r, INITOFF_GRID, fakecfg.grid);
        break;
    case REQ_START: fakelog.push_back("start " + std::to_string(reqget16(r, 0))); break;
    case REQ_END:
        fakelog.push_back("end");
        if (fakecfg.breakafter && --fakecfg.breakafter == 0) setbreak();
        if (fakecfg.blankafter && --fakecfg.blankafter == 0) fakekey = ' ';
        break;
    case REQ_TERM: fakelog.push_back("term"); break;
    case REQ_CLEAR: fakelog.push_back("clear"); break;
    case REQ_CMAPB: fakelog.push_back("cmapb"); break;
    case REQ_CMAPE: fakelog.push_back("cmape"); break;
    case REQ_CMAP:
        fakelog.push_back("cmap " + std::to_string(reqget16(r, 0)) + " " +
                          std::to_string(reqget16(r, 2)) + " " + std::to_string(reqget16(r, 4)) +
                          " " + std::to_string(reqget16(r, 6)));
        break;
    case REQ_POLY: {
        PolyRecord p;
        polyget(r, &p);
        fakelog.push_back(fmtpoly(p));
        break;
    }
    case REQ_CRANGE: {
        std::string s = "crange";
        for (int off : {0, 8}) s += " " + fmtd(reqgetd(r, off));
        s += " " + std::to_string(reqget16(r, 16));
        for (int off : {18, 26, 34, 42}) s += " " + fmtd(reqgetd(r, off));
        fakelog.push_back(s);
        break;
    }
    case REQ_CPOLY: {
        ColourPolyRecord p;
        cpolyget(r, &p);
        std::string s = "cpoly " + std::to_string(p.flags);
        for (double d : {p.red, p.green, p.blue, p.red2, p.green2, p.blue2, p.shade}) s += " " + fmtd(d);
        s += " " + std::to_string(p.n);
        for (int i = 0; i < p.n && i < MAXVERT; i++)
            s += " " + std::to_string(p.x[i]) + "," + std::to_string(p.y[i]);
        if (p.flags & CPOLY_VSHADE)
            for (int i = 0; i < p.n && i < MAXVERT; i++) s += " v" + fmtd(p.vshade[i]);
        fakelog.push_back(s);
        break;
    }
    case REQ_FNAME: {
        int16_t f = reqget16(r, 0);
        if (fakecfg.refuses) {
            reqput16(r, 0, FN_REFUSE);
        } else if (!fakecfg.asks) {
            reqput16(r, 0, 0);
        } else if (f & FN_FIRST) {
            reqput16(r, 0, FN_ASK);
        } else {
            const char *b = static_cast<const char *>(reqgetptr(r, 2));
            fakenames.push_back(b ? b : "");
            reqput16(r, 0, 0);
        }
        break;
    }
    default: fakelog.push_back("other " + std::to_string(r->code)); break;
    }
}

// Starts the fake device as the display (or the hard-copy device) and selects it.
inline void fakestart(const FakeConfig &cfg, bool hard = false)
{
    fakecfg = cfg;
    fakelog.clear();
    rendconsole = 0;
    rendrestore = 0;
    rendfp = nullptr;
    tofile = 0;
    hardcopy = hard ? 1 : 0;
    rendinit(fakeentry, nullptr);
    if (hard) {
        rendin.hardentry = curentry;
        rendin.harddev = curdev;
        hardok = 1;
    } else {
        rendin.dispentry = curentry;
        rendin.dispdev = curdev;
    }
}

inline PolyRecord mkpoly(int16_t colour, std::vector<std::pair<int16_t, int16_t>> v)
{
    PolyRecord p{};
    p.colour = p.colour2 = colour;
    p.n = int16_t(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        p.x[i] = v[i].first;
        p.y[i] = v[i].second;
    }
    return p;
}

inline ColourPolyRecord mkcpoly(double r, double g, double b, double shade,
                                std::vector<std::pair<int16_t, int16_t>> v)
{
    ColourPolyRecord p{};
    p.red = p.red2 = r;
    p.green = p.green2 = g;
    p.blue = p.blue2 = b;
    p.shade = shade;
    p.n = int16_t(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        p.x[i] = v[i].first;
        p.y[i] = v[i].second;
    }
    return p;
}

// The colour-map picture the tests send: a clear, three entries, two polygons.
inline void sendcmappic()
{
    rendclear();
    rendcmapb();
    rendcmap(0, 0, 0, 0);
    rendcmap(1, 255, 0, 0);
    rendcmap(2, 0, 0, 255);
    rendcmape();
    PolyRecord a = mkpoly(1, {{10, 10}, {300, 20}, {150, 300}});
    PolyRecord b = mkpoly(2, {{400, 50}, {630, 50}, {630, 340}, {400, 340}});
    rendpoly(&a);
    rendpoly(&b);
}

// The direct-colour picture: a colour range and two colour polygons.
inline void sendcolourpic(int16_t xres = 640, int16_t yres = 350)
{
    rendclear();
    rendcrange(0.25, 0.0, 2.0, 1, 0.0, 0.0, 0.5);
    int16_t w = int16_t(xres - 1), h = int16_t(yres - 1);
    ColourPolyRecord a = mkcpoly(1, 0, 0, 2.0, {{0, 0}, {int16_t(w / 2), 0}, {0, h}});
    ColourPolyRecord b = mkcpoly(0, 1, 0, 1.0, {{int16_t(w / 2), int16_t(h / 4)}, {w, int16_t(h / 4)},
                                                {w, h}, {int16_t(w / 2), h}});
    rendcpoly(&a);
    rendcpoly(&b);
}

}
