// pager_int.h -- PAGER: the store's page bookkeeping, for the pager and its tests.
#pragma once
#include <cstdint>
#include <vector>

#include "pipeline/pager.h"

namespace facet {

extern int32_t nblocks;             // handle blocks in use
extern std::vector<void *> pages;   // Page * in memory or SwappedPage *, by page number
extern int32_t npages;
extern Page *fillpage;              // page new items go into; not in lru
extern Queue lru;                   // pages and SwappedPages, most recently used first
extern int16_t chopping;            // 1 after page_chop: new items reuse the chopped ones first

}  // namespace facet
