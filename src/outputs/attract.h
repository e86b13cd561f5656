// attract.h -- ATTRACT: the unattended slide show of every render file of one folder, in name
// order, again and again with a pause, until the user breaks (a blank, Ctrl-C or a button).
// With hard copy on each picture is written as a file; in batch mode that show goes round once.
// The Render menu calls attract::attract; the script pause command calls sleep.
#pragma once
#include <cstdint>
#include <string>

namespace facet {

void sleep(int16_t seconds);             // waits `seconds` (taken unsigned) or until a break

// The module's procedures share a name with the command, so all live in namespace attract:
// the Render menu calls attract::attract().
namespace attract {
void attract();                          // the command: asks folder and pause, then runs the show
void show(const char *folder, int16_t seconds);   // the show itself, after the form
void dirscan(const char *folder);        // fills the file list from folder, the show folder from now
void filepurge();                        // frees the file list
int16_t filecount();                     // entries in the file list
const char *fileat(int16_t i);           // entry i (from 0) of the sorted list, no extension
}

}
