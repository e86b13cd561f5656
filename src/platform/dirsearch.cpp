// dirsearch.cpp -- directory listing with wildcard patterns, and the current directory.
#include "platform/dirsearch.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace facet {

// Names are matched in one scan that remembers just the latest star, and dirsearch applies this to
// each entry before it spends a stat call on it. Separately, platgetcwd prefers the name that
// shellcwd accepts and asks the system when there is none.
int16_t wildmatch(const char *pattern, const char *name)
{
    // "*.*" means every name here, also those without a dot.
    if (std::strcmp(pattern, "*.*") == 0) return 1;
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name)) {
            pattern++;
            name++;
        } else if (star) {
            // On a mismatch the latest star takes one more character and matching restarts after
            // it: for "a*bc" and "abbc", the first b fails at c, so the star takes that b and "bc"
            // then matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == 0;
}

int16_t dirsearch(const char *dir, const char *pattern, int16_t withdirs, std::vector<DirEntry> &out)
{
    out.clear();
    std::string base = (dir && *dir) ? dir : ".";
    DIR *d = opendir(base.c_str());
    if (!d) return 0;
    // The slash is added only if missing, so the root stays "/" for the ".." test below.
    if (base.back() != '/') base += '/';
    while (struct dirent *e = readdir(d)) {
        const char *name = e->d_name;
        if (std::strcmp(name, "..") == 0 && base == "/") continue;
        if (!wildmatch(pattern, name)) continue;
        struct stat st;
        if (stat((base + name).c_str(), &st) != 0) continue;   // a dangling link: not listed
        DirEntry entry{name, int16_t(S_ISDIR(st.st_mode) ? 1 : 0), 0};
        if (entry.isdir && !withdirs) continue;
        if (!entry.isdir) entry.size = int64_t(st.st_size);
        out.push_back(std::move(entry));
    }
    closedir(d);
    // Names sort by byte value, so "B" comes before "a" although matching ignores case.
    std::sort(out.begin(), out.end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return 1;
}

// The shell's name for the current directory ($PWD), as the user sees it through links: only
// when it is absolute, has no "." or ".." part and names the same directory as ".".
static const char *shellcwd()
{
    const char *pwd = std::getenv("PWD");
    if (!pwd || pwd[0] != '/' || std::strstr(pwd, "/./") || std::strstr(pwd, "/../")) return nullptr;
    size_t len = std::strlen(pwd);
    // The searches above need a slash after the dots, so a path ending in "/.." has to be caught
    // by its tail.
    auto endsin = [&](const char *tail) {
        size_t t = std::strlen(tail);
        return len >= t && std::strcmp(pwd + len - t, tail) == 0;
    };
    if (endsin("/.") || endsin("/.."))
        return nullptr;
    struct stat named, here;
    if (::stat(pwd, &named) != 0 || ::stat(".", &here) != 0) return nullptr;
    // PWD can be out of date after a chdir; equal device and inode numbers prove that both names
    // reach the same directory.
    return named.st_dev == here.st_dev && named.st_ino == here.st_ino ? pwd : nullptr;
}

int16_t platgetcwd(char *buf, std::size_t n)
{
    if (const char *pwd = shellcwd()) {
        // The closing NUL needs room too: a path of 4 characters takes n of at least 5. A PWD that
        // is too long fails here without trying getcwd.
        if (std::strlen(pwd) >= n) {
            if (n) buf[0] = 0;
            return 0;
        }
        std::strcpy(buf, pwd);
        return 1;
    }
    if (n == 0 || !getcwd(buf, n)) {
        if (n) buf[0] = 0;
        return 0;
    }
    return 1;
}

int16_t platisfile(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}
