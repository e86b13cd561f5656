// pager_int.h -- PAGER: the store's page bookkeeping, for the pager and its tests.
#pragma once
#include <cstdint>
#include <vector>

#include "pipeline/pager.h"

namespace facet {

// The page table is part of the store's record (pipeline/project.h FaceStore): nblocks,
// handleblocks, pages, npages, fillpage, lru, chopping.

}  // namespace facet
