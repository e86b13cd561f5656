// pager.h -- PAGER: the paged face store. Triangles of a rendering pass live as fixed 108-byte
// items in pages of 128; pages not in use are pushed out to the page file (least recently used
// first) and read back on demand. The pass and its stages name items by 32-bit handles.
//
// Layout: a page in memory is a PageHeader followed by 128 packed TriItems. The page image on
// disk is 24 bytes of header (link 8 zero bytes, fileoff 8, pageno 4, dirty 2, 2 zero bytes;
// little-endian) and the 128 items byte for byte: 13,848 bytes at offset 1,024 + 13,848 x page
// number. Handle h's word (item number + 1, 0 for none) is word h % 1024 of handle block h / 1024.
//
// TriItem is packed (alignment 1) and items sit at odd offsets in a page: read and write its
// fields directly (t->proj[k][0] = x) or copy them out; never keep a float * or int16_t * into one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/switcher.h"
#include "pipeline/project.h"

namespace facet {

#pragma pack(push, 1)
struct TriItem {
    float proj[3][3];    // corners x, y, z: view space when made, projected after projection
    float viewpts[3][3]; // view-space copy of the corners (triflags 0x02)
    float normal[3];     // unit normal in view space (triflags 0x04)
    float shade;         // shade value of the source face
    int32_t colcode;     // face number from 1; later the colour-map index
    int16_t box[6];      // quantised bounds: x low, y low, x high, y high, z low, z high
    int16_t colour;      // colour number of the face
    uint8_t triflags;    // 0x02 viewpts set, 0x04 normal set, 0x40 faces viewer, 0x80 second image;
                         // 0x01, 0x08, 0x10: side 0, 1, 2 lies on an edge of the face
    uint8_t creases;     // bit k: the edge on side k is one two faces share (a crease, a change
                         // of colour, where they pass through each other), drawn light; else an
                         // outline or a silhouette
};
#pragma pack(pop)

// Field offsets of a TriItem (the page image is a byte copy of the items).
constexpr size_t TRI_PROJ = 0;
constexpr size_t TRI_VIEWPTS = 36;
constexpr size_t TRI_NORMAL = 72;
constexpr size_t TRI_SHADE = 84;
constexpr size_t TRI_COLCODE = 88;
constexpr size_t TRI_BOX = 92;
constexpr size_t TRI_COLOUR = 104;
constexpr size_t TRI_TRIFLAGS = 106;
constexpr size_t TRI_CREASES = 107;
constexpr size_t TRI_SIZE = 108;
static_assert(sizeof(TriItem) == TRI_SIZE);
static_assert(offsetof(TriItem, viewpts) == TRI_VIEWPTS && offsetof(TriItem, normal) == TRI_NORMAL);
static_assert(offsetof(TriItem, shade) == TRI_SHADE && offsetof(TriItem, colcode) == TRI_COLCODE);
static_assert(offsetof(TriItem, box) == TRI_BOX && offsetof(TriItem, colour) == TRI_COLOUR);
static_assert(offsetof(TriItem, triflags) == TRI_TRIFLAGS && offsetof(TriItem, creases) == TRI_CREASES);

// triflags bits
constexpr uint8_t TRI_VIEWCOPY = 0x02;
constexpr uint8_t TRI_HASNORMAL = 0x04;
constexpr uint8_t TRI_FACING = 0x40;
constexpr uint8_t TRI_SECOND = 0x80;
constexpr uint8_t TRI_EDGEBITS[3] = {0x01, 0x08, 0x10};   // side k: corner k -> k + 1

// The face-edge sides as bits 0..2 (bit k: side k), and setting them.
inline uint8_t triedges(const TriItem *t) {
    uint8_t f = t->triflags, e = 0;
    for (int k = 0; k < 3; k++)
        if (f & TRI_EDGEBITS[k]) e |= uint8_t(1 << k);
    return e;
}
inline void trisetedges(TriItem *t, uint8_t e) {
    uint8_t f = t->triflags & uint8_t(~(TRI_EDGEBITS[0] | TRI_EDGEBITS[1] | TRI_EDGEBITS[2]));
    for (int k = 0; k < 3; k++)
        if (e & (1 << k)) f |= TRI_EDGEBITS[k];
    t->triflags = f;
}
// The edge sides with their kinds as one byte: bit k side k is an edge, bit k + 3 a light one.
inline uint8_t triedgekinds(const TriItem *t) { return uint8_t(triedges(t) | (t->creases & 7) << 3); }
inline void trisetedgekinds(TriItem *t, uint8_t e) {
    trisetedges(t, e);
    t->creases = uint8_t(e >> 3 & e & 7);
}

// Store geometry and limits.
constexpr int PAGE_ITEMS = 128;
constexpr int PAGE_HEADSIZE = 24;                                   // header of a page image
constexpr int PAGE_IMAGESIZE = PAGE_HEADSIZE + PAGE_ITEMS * int(TRI_SIZE);   // 13,848 bytes
constexpr int64_t PAGE_FILEBASE = 1024;                             // no page image at offset 0
constexpr int HANDLE_BLOCKWORDS = 1024;
constexpr int32_t MAX_TRIS = INT32_MAX;                             // items 0 .. 2^31 - 2

// A page in memory (also the buffer stealatdata hands out): header, then the items.
struct PageHeader {
    Queue link;          // place in lru
    int64_t fileoff;     // 0 for a page in memory
    int32_t pageno;      // the page's number
    int16_t dirty;       // 1 when changed since last read from or written to the page file
};
struct Page {
    PageHeader head;
    uint8_t items[PAGE_ITEMS * TRI_SIZE];  // packed TriItems
};
// A page whose only copy is in the page file.
struct SwappedPage {
    Queue link;          // in no queue (found by its page number)
    int64_t fileoff;     // never 0
};

// The store's state is a record of its own (pipeline/project.h FaceStore), the first part of
// the pass record; every procedure takes the store it works on.

// Pass life cycle
void pager_init(FaceStore &store);  // empty store; start of every pass
void pager_term(FaceStore &store);  // release everything, delete the page file

// Items and handles
TriItem *getatritem(FaceStore &store);  // next item (new or re-used after page_chop); null + ioerror on failure
TriItem *gettaddr(FaceStore &store, int32_t h, int16_t forupdate); // item of handle h, or null; forupdate marks its page changed
uint32_t gethandle(const FaceStore &store, int32_t h);  // handle word: item number + 1, or 0
void puthandle(FaceStore &store, int32_t h, uint32_t w);
void page_chop(FaceStore &store, int32_t n);  // count back to n; following getatritem calls re-use handles n, n+1, ...
Page *stealatdata(FaceStore &store);  // free page buffer got by pushing the LRU page out; null on failure
void pager_nomemory(FaceStore &store);  // the budget is spent: says so with the store's figures; sets ioerror
// Leaves n bytes of the budget to the pass's other holders (the hidden-surface stages' records):
// pushes pages out to the page file until they are free, and keeps new pages within the rest
// until pager_lend(0). 1 when the n bytes are free; 0 when they cannot be (nothing lent, no
// page pushed out: n does not fit beside what else the budget holds) or a page could not be
// written (ioerror set).
int16_t pager_lend(FaceStore &store, int64_t n);
int64_t pager_lendmost(const FaceStore &store);   // the most pager_lend can lend now
void pager_remove();                // deletes the page file of a pass cut short (a fatal stop)
int32_t trilimit();                 // items the store may hold (MAX_TRIS unless a test lowered it)
void pager_setlimit(int32_t n);     // lower the limit (tests); 0 goes back to MAX_TRIS

// The item count, for loops over all handles.
inline int32_t tricount(const FaceStore &store) { return store.ntris; }

}  // namespace facet
