// keynames.cpp -- key names and scan codes in the machine's key coding.
#include "drivers/keynames.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace facet {

// PC scan codes of the letters a to z.
static const uint8_t letterscan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// When several modifiers are set, Alt wins over Ctrl and Ctrl over Shift. Alt with n 3 gives 0x80
// | 0x6A, which is 0xEA.
int16_t keyfkey(int n, int shift, int ctrl, int alt)
{
    if (n < 1 || n > 10) return 0;
    int16_t base = alt ? scanaltf1 : ctrl ? scanctrlf1 : shift ? scanshiftf1 : scanf1;
    return int16_t(kext | (base + n - 1));
}

int16_t keyalt(int c)
{
    // Either case works: K and k both take entry 10, 0x25, and give 0xA5.
    if (std::isalpha(c)) return int16_t(kext | letterscan[std::tolower(c) - 'a']);
    if (c >= '1' && c <= '9') return int16_t(kext | (0x78 + c - '1'));
    if (c == '0') return int16_t(kext | 0x81);
    return 0;
}

namespace {

struct Named {
    const char *name;
    int16_t code;
};

const Named named[] = {
    {"Enter", 13},  {"Return", 13},   {"Esc", 27},      {"Escape", 27},   {"Tab", 9},
    {"Backspace", 8}, {"Space", ' '}, {"Ctrl-C", 3},    {"Shift-Tab", kext | scantab},
    {"Up", kext | scanup},     {"Down", kext | scandown}, {"Left", kext | scanleft},
    {"Right", kext | scanright}, {"Home", kext | scanhome}, {"End", kext | scanend},
    {"PgUp", kext | scanpgup}, {"PgDn", kext | scanpgdn}, {"Ins", kext | scanins},
    {"Del", kext | scandel},
};

// "F3" -> 3 after the prefix; 0 when the rest is not a number 1..10.
int fnumber(const char *s)
{
    // The digit test comes first because strtol alone would accept a sign or blanks, as in "F+3".
    if (std::toupper((unsigned char)s[0]) != 'F' || !std::isdigit((unsigned char)s[1])) return 0;
    char *end;
    long n = std::strtol(s + 1, &end, 10);
    return (*end == 0 && n >= 1 && n <= 10) ? int(n) : 0;
}

}

// Tries a single character, the table, a plain F-key and then a modifier prefix; the first match
// wins. Shift-Tab has to be in the table, since the prefix code takes Shift only with F-keys.
int16_t keyname(const char *name)
{
    if (!name || !*name) return 0;
    if (name[1] == 0) return int16_t((unsigned char)name[0]);     // one character stands for itself
    for (const Named &k : named)
        if (strcasecmp(name, k.name) == 0) return k.code;
    if (int n = fnumber(name)) return keyfkey(n, 0, 0, 0);
    const char *rest = std::strchr(name, '-');
    if (!rest || rest[1] == 0) return 0;
    // Comparing the length too keeps a longer word such as "Altx-" from passing as Alt.
    std::size_t plen = std::size_t(rest - name);
    rest++;
    bool alt = plen == 3 && strncasecmp(name, "Alt", 3) == 0;
    bool ctrl = plen == 4 && strncasecmp(name, "Ctrl", 4) == 0;
    bool shift = plen == 5 && strncasecmp(name, "Shift", 5) == 0;
    if (int n = fnumber(rest)) return (alt || ctrl || shift) ? keyfkey(n, shift, ctrl, alt) : 0;
    // Apart from F-keys, just one character may follow the prefix.
    if (rest[1] != 0) return 0;
    if (alt) return keyalt((unsigned char)rest[0]);
    // The low five bits of a letter are its control code: c is 0x63 and gives 3.
    if (ctrl && std::isalpha((unsigned char)rest[0])) return int16_t(std::tolower((unsigned char)rest[0]) & 31);
    return 0;
}

}
