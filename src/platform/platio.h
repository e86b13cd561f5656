// platio.h -- file writes of the platform layer: every writer of a file goes through platwrite,
// so that a failed or short write sets diskerr, as the disk-error handler would.
//
// Test hook, a full disk: platfailafter(n) makes the n-th write from now and every later one fail
// (n = 1: the next); FACET_FAILWRITE=n sets the same for a whole run. 0 turns it off.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "base/binio.h"

namespace facet {

std::size_t platwrite(FILE *fp, const void *data, std::size_t n);   // bytes written; short sets diskerr
int platflush(FILE *fp);        // fflush; 0 ok, EOF on failure (sets diskerr)
int platclose(FILE *fp);        // fclose; 0 ok, EOF on failure (sets diskerr)
void platfailafter(long n);     // the n-th write from now and all later ones fail; 0 off
int platerror(FILE *fp);        // errno of the first failed write or flush on fp, 0 when none;
                                // forgotten at platclose
void platnew(FILE *fp);         // a stream just opened: nothing failed on it yet
int16_t binwrite(FILE *fp, const Binbuf &b);   // one platwrite of the whole buffer; 1 ok, 0 failed

}
