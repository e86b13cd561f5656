// vecfile.cpp -- what the vector writers share: numbers, colour runs, saving the file.
#include "drivers/vecout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platfile.h"
#include "platform/platio.h"

namespace facet {

void vecnum(std::string &s, long v) {
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    if (v < 0) s += '-';
    char buf[32];
    char *end = buf + sizeof buf, *p = end;
    unsigned long whole = u / 100, frac = u % 100;
    if (frac % 10) *--p = char('0' + frac % 10);
    if (frac) *--p = char('0' + frac / 10), *--p = '.';
    do *--p = char('0' + whole % 10);
    while (whole /= 10);
    s.append(p, size_t(end - p));
}

long vechund(double v) { return std::lround(v * 100); }

std::vector<const VecRegion *> vecbycolour(const VecPicture &pic) {
    std::vector<const VecRegion *> order;
    order.reserve(pic.regions.size());
    for (const VecRegion &r : pic.regions) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const VecRegion *a, const VecRegion *b) { return a->rgb < b->rgb; });
    return order;
}

int vecsave(const char *path, const std::string &bytes, std::string *why) {
    PlatOut o;
    if (!platoutopen(o, path)) {
        if (why) *why = platnotcreated(o, "picture");
        return 0;
    }
    if (platwrite(o.fp, bytes.data(), bytes.size()) != bytes.size()) {
        platabandon(o);
        if (why) *why = platnotwritten(o, "picture");
        return 0;
    }
    if (!platcommit(o)) {
        if (why) *why = platnotwritten(o, "picture");
        return 0;
    }
    return 1;
}

}
