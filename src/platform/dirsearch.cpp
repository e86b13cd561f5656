// dirsearch.cpp -- directory listing with wildcard patterns, and the current directory.
#include "platform/dirsearch.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace facet {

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
    std::sort(out.begin(), out.end(), [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return 1;
}

int16_t platgetcwd(char *buf, std::size_t n)
{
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
