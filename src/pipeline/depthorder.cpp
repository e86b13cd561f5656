// depthorder.cpp -- HIDDEN: depthorder, the first ordering of both render modes. Sorts the
// handle table farthest first: by the far end of the depth box, then the near end, then item.
#include <algorithm>
#include <vector>

#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"

namespace facet {

namespace {
struct Key {
    int16_t zlo, zhi;   // depth box: far end, near end (larger is nearer)
    uint32_t word;      // item number + 1
    int32_t handle;     // handle naming the item now
};
}

void depthorder(PassRecord &pass)
{
    int32_t n = tricount(pass);
    std::vector<Key> keys;
    keys.reserve(n);
    int32_t empty = 0;
    for (int32_t h = 0; h < n; h++) {
        uint32_t w = gethandle(pass, h);
        if (w)
            keys.push_back({0, 0, w, h});
        else
            empty++;
    }
    // Fetch in item order, so that a paged store reads each page once.
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.word < b.word; });
    for (Key &k : keys) {
        TriItem *t = gettaddr(pass, k.handle, 0);
        if (!t || pass.ioerror) {
            pass.ioerror = 1;
            return;
        }
        k.zlo = t->box[4];
        k.zhi = t->box[5];
        if (hs::hsbreak(pass))
            return;
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.zlo != b.zlo)
            return a.zlo < b.zlo;
        if (a.zhi != b.zhi)
            return a.zhi < b.zhi;
        return a.word < b.word;
    });
    int32_t h = 0;
    for (const Key &k : keys)
        puthandle(pass, h++, k.word);
    while (empty-- > 0)
        puthandle(pass, h++, 0);
}

}  // namespace facet
