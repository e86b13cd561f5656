// usage.h -- USAGE: the text of `facet --help`, kept as one table of rows so that the manual page
// (tools/manpage, built with the program) is written from the same words. INITPROG prints it.
#pragma once
#include <cstdio>

namespace facet {

// Kinds of row
enum : char { USE_TITLE = 'T', USE_HEAD = 'H', USE_OPT = 'O', USE_TEXT = 'P', USE_EXAMPLE = 'E' };

struct UsageRow {
    char kind;            // USE_*
    const char *left;     // the title, heading, option syntax or example command
    const char *right;    // the option's description, the paragraph (one line in the table;
                          // the printers wrap it)
};

void usageprint(FILE *fp);           // the --help text
void usageman(FILE *fp, const char *version, const char *date);  // the same as a roff man page

}
