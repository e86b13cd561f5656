// dirsearch.h -- directory search of the platform layer: the entries of one directory matching a
// wildcard pattern. Used by the file picker and attract mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace facet {

constexpr int PLATPATHMAX = 4096;   // bytes of the longest path the system takes, NUL included

struct DirEntry {
    std::string name;           // the name as stored (case kept)
    int16_t isdir;              // nonzero for a subdirectory (also "." and "..")
    int64_t size;               // bytes, 0 for directories
};

// Entries of dir matching pattern ('*' any run, '?' one character, letters of either case;
// "*.*" and "*" match every name), sorted by name; "." and ".." are listed as subdirectories,
// ".." not in "/". withdirs 0 leaves subdirectories out. Returns 1, or 0 when dir cannot be read.
int16_t dirsearch(const char *dir, const char *pattern, int16_t withdirs, std::vector<DirEntry> &out);
int16_t wildmatch(const char *pattern, const char *name);   // 1 when name matches, case ignored
// The absolute current directory into buf, named through links as the shell names it (PWD)
// when that is sound, else as the system does; 0 if too long.
int16_t platgetcwd(char *buf, std::size_t n);
int16_t platisfile(const char *path);           // 1 when path names a regular file (links followed)

}
