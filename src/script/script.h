// script.h -- SCRIPT: runs script files, one command a line, through the same procedures as
// the menus. The File menu's script item and a /S start-up call script(); commands that would
// ask for a name get it through scriptarg instead (owned by the shot module).
//
// A line is a command word (any case) and an argument. Numbers are separated by blanks or
// commas. A failing command (a picture or file not written, a question left without an answer
// counts), an unknown word, a user break, quit or the end of the file ends the script; in batch
// mode the program then quits, with exit code 1 when the script stopped on a failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/dirsearch.h"    // PLATPATHMAX

namespace facet {

constexpr int SCRIPTLINE = PLATPATHMAX + 16;  // characters of a line read: a command word and
                                              // the longest path
constexpr int16_t SCRIPTCOLS = 82;            // columns of a line that count (see scriptcols)
constexpr const char *SCRIPTEXT = ".fsc";     // extension of script files
constexpr double SCRIPTLOW = -1.0e9;          // arguments below this are refused
constexpr double SCRIPTHIGH = 1.0e9;          // and above this

extern int16_t scriptfail;                    // 1 when the last script stopped on a failure

// The interpreter
void script();                                // runs scriptfp, asking for a script first if none
int16_t scriptline(const char *line);          // runs one command line as a script would; 1 ok
void getscrfile();                            // asks for a script with the file picker, opens it
                                              // into scriptfp
void scriptsetfile(FILE *fp);                 // the script file script() runs next (scriptfp);
                                              // closes the one open before
int16_t scripttostdout(FILE *fp);              // 1 when a line of the script writes to "-", the
                                              // standard output; reads it and goes back
int16_t scriptrunning();                      // 1 while a script runs (pictures do not wait)

// Reading and parsing (also used by the tests)
int16_t getnline(FILE *fp, char *buf, int16_t max);   // one line, tabs expanded; -1 at end of file
int16_t scriptcols(char *line, int16_t n);            // cuts a line of n characters to the part that
                                                      // counts: the first SCRIPTCOLS columns, and a
                                                      // word running past them (a long path) to its
                                                      // end; a note after it is dropped. New length
int16_t scanreal(const char *text, double *x);        // one real within bounds; 0 after a message
int16_t scanvec(const char *text, double *v);         // three reals within bounds; 0 after a message
int16_t onoff(const char *text);                      // 1 on, 0 off, -1 after a message
int16_t inrange(double x);                            // within the bounds; 0 after a message
int16_t scannums(const char *text, double *v, int16_t max); // reals separated by blanks/commas;
                                                      // count read, -1 on a stray character
int16_t mandargs(const char *arg, char *name, size_t size); // mandel argument: name, then up to
                                                      // seven numbers into mandparams; 0 if bad

}
