// strutil.cpp -- small string routines.
#include "base/strutil.h"
#include <cctype>
#include <cstdint>
#include <cstring>

namespace facet {

// Edits C strings in place, and takes apart paths, counts and settings. The extension routines
// build on one another: withext asks hasext, which compares what lowerext returns.
void ucase(char *s)
{
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z')
            *s = (char)(*s - 0x20);
}

void sblanks(char *s)
{
    // d never passes s, so the text can be packed within its own buffer.
    char *d = s;
    for (; *s; s++)
        if (*s != ' ')
            *d++ = *s;
    *d = 0;
}

char *index(const char *s, int c)
{
    for (; *s; s++)
        if (*s == (char)c)
            return (char *)s;
    return nullptr;
}

void bzmemset(void *dst, int c, size_t n) { std::memset(dst, c, n); }

std::string lowerext(std::string_view path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
    std::string e(path.substr(dot));
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // allow.
    for (char &ch : e) ch = char(std::tolower(uint8_t(ch)));
    return e;
}

bool hasext(std::string_view path, std::string_view ext)
{
    return !ext.empty() && lowerext(path) == lowerext(ext);
}

std::string withext(std::string_view path, std::string_view ext)
{
    std::string s(path);
    if (!hasext(path, ext)) s += ext;
    return s;
}

std::string grouped(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets them before the 2
        // and the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

long long wholesetting(const char *s, long long max)
{
    long long n = 0;
    if (!*s) return -1;
    for (; *s; s++) {
        if (*s < '0' || *s > '9') return -1;
        n = n * 10 + (*s - '0');
        // Checking after each digit stops a long number early, before n can overflow for a max
        // well below the type's limit.
        if (n > max) return -1;
    }
    // "0" is refused here, while "007" gives 7.
    return n >= 1 ? n : -1;
}

}
