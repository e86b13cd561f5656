// pager_int.h -- PAGER: the store's page bookkeeping, for the pager and its tests.
#pragma once
#include <cstdint>
#include <vector>

#include "pipeline/pager.h"

namespace facet {

// The page table is part of the pass record (pipeline/project.h): pass.nblocks, pass.pages,
// pass.npages, pass.fillpage, pass.lru, pass.chopping.

}  // namespace facet
