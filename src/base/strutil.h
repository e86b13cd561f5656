// strutil.h -- STRUTIL: small string routines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace facet {

void ucase(char *s);                 // a..z to upper case, in place
void sblanks(char *s);               // removes every blank, in place
char *index(const char *s, int c);   // first byte equal to c, null when none (never the NUL)
void bzmemset(void *dst, int c, size_t n);  // fills n bytes with c
// The extension of the last part of a path, lower case, with its dot ("" when none).
std::string lowerext(std::string_view path);
// Whether the last part of path ends in the extension ext (with its dot), in any case.
bool hasext(std::string_view path, std::string_view ext);
// The default extension: path as it is when it ends in ext in any case, else path + ext.
std::string withext(std::string_view path, std::string_view ext);
// A count with its thousands grouped: 1,234,567.
std::string grouped(long long n);
// A setting's whole number: s of digits only, from 1 to max; -1 for anything else (signs,
// blanks, exponents, too many digits, nothing).
long long wholesetting(const char *s, long long max);

}
