// spillmem.h -- SPILLMEM: large blocks of working memory that may live in a file. Each block is
// a mapping of its own. Once the file is on, every block (those already made too) is a mapping
// of the file: a watcher drops the file's pages from memory whenever more than the limit of
// them are in, and the system reads them back from the file as they are used. A block keeps
// its address throughout, so that the blocks may be read and written on any thread. The file
// (unnamed, in the directory it is given) goes when the last block does.
#pragma once
#include <cstddef>

namespace facet {

void *spill_get(std::size_t n);            // a zeroed block of n bytes (null only when memory is out)
void spill_put(void *p, std::size_t n);    // give a block of n bytes back
std::size_t spill_held();                  // bytes of the live blocks, in whole pages
bool spill_infile();                       // the blocks are in the file
// The blocks go to a file in dir from now on, and at most limit bytes of them stay in memory.
// 0 when they are in the file, else the system's error number (the blocks stay as they are).
int spill_tofile(const char *dir, std::size_t limit);
void spill_setlimit(std::size_t limit);    // a new limit; the pages over it are dropped now
// Drops the pages over the limit now and then: called often by loops that go through many
// blocks fast (faster than the watcher looks), on any thread.
void spill_poll();
// The system's error number of the first block the file had no room for (kept in memory
// instead), 0 when none; cleared when the last block goes.
int spill_error();
// Gives the free pages of the heap back to the system (after many small blocks were freed).
void spill_trimheap();

}  // namespace facet
