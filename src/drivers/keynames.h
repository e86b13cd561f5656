// keynames.h -- the machine's key coding shared by the presenters: names of the scripted input
// (FACET_INPUT) and the PC scan codes of letters, digits and special keys.
#pragma once
#include <cstdint>

namespace facet {

constexpr int16_t kext = 0x80;  // extended keys: kext | scan code

// Scan codes of the special keys
constexpr int16_t scanf1 = 0x3B, scanshiftf1 = 0x54, scanctrlf1 = 0x5E, scanaltf1 = 0x68;
constexpr int16_t scanup = 0x48, scandown = 0x50, scanleft = 0x4B, scanright = 0x4D;
constexpr int16_t scanhome = 0x47, scanend = 0x4F, scanpgup = 0x49, scanpgdn = 0x51;
constexpr int16_t scanins = 0x52, scandel = 0x53, scantab = 0x0F;

int16_t keyfkey(int n, int shift, int ctrl, int alt);  // F-key n (1..10) with a modifier, coded
int16_t keyalt(int c);          // Alt with a letter or digit, coded; 0 for other characters
int16_t keyname(const char *name);  // a key name of the scripted input, coded; 0 unknown

}
