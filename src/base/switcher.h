// switcher.h -- SWITCHER: queues, the program's heap blocks with their accounts, and the fatal stop.
// Every module takes memory for its records through alloc/memfree; fatal errors end in kaboom.
//
// A block from alloc carries a small header with its gross size (the request rounded up to even,
// plus 8), so memfree needs no size. A fixed budget (FACET_MEMORY, in KiB; default 256 MiB)
// stands in for the memory the machine has: alloc fails when the blocks in use would exceed it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace facet {

using Proc = void (*)();        // a procedure of a table; callers cast to the real signature

// Header of a circular doubly linked list, and the first field of every element.
struct Queue {
    Queue *next;                // following element, or the header after the last
    Queue *prev;                // preceding element, or the header before the first
};

// Memory accounts
struct MemState {
    int32_t memused = 0;        // bytes held in blocks from alloc (gross sizes)
    int32_t mempeak = 0;        // the largest memused so far
    int16_t memchanged = 0;     // set by alloc and memfree; cleared by the status field
    int32_t memreserve = 16 * 1024;  // bytes kept back from the budget for the fatal-stop path
    int16_t allocsoft = 0;      // nonzero: a failed alloc returns null instead of stopping
    int16_t mempercent = 0;     // share of the budget in use, as last computed by memok
    int16_t memshown = 0;       // percentage last sent to the status field
    int16_t pagingon = 0;       // 1 while a pass's face store uses its page file (status field)
};
extern MemState memstate;

constexpr std::size_t allocmax = 65526;   // largest request alloc grants

// Queues: constant time, never allocate. Elements are records whose first field is a Queue.
void qinit(Queue *q);                     // make q an empty queue
void qinsert(Queue *q, void *e);          // append e at the tail
void qpush(Queue *q, void *e);            // insert e at the head
void *qremove(Queue *q);                  // unlink and return the first element, or null
void *qnext(void *e, Queue *q);           // element after e, or null at the header; qnext(q, q) = first

// Heap blocks
void *alloc(std::size_t n);               // block of at least n bytes, not cleared; see allocsoft
void memfree(void *p);                    // return a block from alloc
int16_t memok();                          // 1 while under 100 % of the budget; refreshes the status field
void movmem(const void *src, void *dst, std::size_t n);   // copy n bytes, first byte first (source first!)
int64_t membudget();                      // the budget in bytes (FACET_MEMORY or the default)
void memsetbudget(int64_t bytes);         // set the budget (tests); 0 goes back to FACET_MEMORY/default

// Fatal stop: the stop hook, message on the standard error stream, exit code 255.
extern void (*stophook)();                // restores the machine (the shell's shutdown); null: none
void switchstop();                        // runs the stop hook, once in the program's life
[[noreturn]] void kaboom(const char *msg);
[[noreturn]] void abterm();               // the last step of every fatal stop
[[noreturn]] void zabort();               // the run time aborted
[[noreturn]] void undmeth();              // an operation no object type supplies
[[noreturn]] void never();                // a case the code never expects
void dummy();                             // does nothing; for tables of procedures

}
