// directry.h -- DIRECTRY: the file picker. dirfile asks for the name of a file of one
// extension: a form with a sorted, scrolling eight-row list of the subdirectories and matching
// files of a directory, a typed name and a typed directory. Called by File > Open, the Render
// menu's replay, attract mode and the script interpreter.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "platform/dirsearch.h"
#include "base/switcher.h"

namespace facet {

struct FormItem;
struct FormState;

constexpr int DIRPATHSIZE = 70;    // dirpath buffer; at most DIRPATHMAX characters in use
constexpr int DIRPATHMAX = 65;
constexpr int DIRRESULT = PLATPATHMAX;  // every caller's result buffer: the longest path
constexpr int DIRSHOWSIZE = 25;    // dirshow: 24 characters at most
constexpr int DIRROWS = 8;         // list rows shown
constexpr int FILETEXT = 64;       // FileEntry text; longer names are not listed

// One list entry: a file's name without its extension, or "<NAME>" for a subdirectory.
struct FileEntry {
    Queue link;
    char text[FILETEXT];
};

// The picker's state (owned here; the tests read it).
struct DirState {
    Queue fileq;                   // FileEntry blocks in ascending byte order
    int16_t filenum = 0;           // entries in fileq
    char dirname[66] = {};         // the name field: the last name of the kind asked for (a
                                   // drawing's as typed on the command line), then the pick
    char dirpath[DIRPATHSIZE] = {};  // the directory listed; empty until the first dirfile
    char dirshow[DIRSHOWSIZE] = {};  // dirpath as the form shows it (shortened from the left)
    const char *fileext = "";      // extension being listed, without the dot
    Queue *filetop = nullptr;      // entry on the first list row (&fileq when empty)
};
DirState &dirstate();


// Asks for a file: 1 with the path (no extension) in result (DIRRESULT bytes), 0 when
// cancelled or no name was chosen. ext may be given with or without its dot.
int16_t dirfile(char *result, const char *ext, const char *title);
void dirsetname(const char *name); // forgets the names picked; name is the drawing's (cut to size)
void dirsuggest(const char *ext, const char *name);  // the name field's default for files of ext
                                   // while none was picked (a name too long is not offered)

void sortinsert(FileEntry *entry); // inserts into fileq in order (filenum: count before)
void stdname();                    // rebuilds dirshow from dirpath
int dirparser(FormItem *field, const char *text);  // the directory field was edited; 1 accepts

namespace directry {
// The clean absolute directory that typed names, seen from the directory from: "." and ".." are
// taken by the names, as a shell's cd takes them through links; the parent of the root is the root.
std::string dirmove(std::string_view from, std::string_view typed);
int16_t dirscan();                 // reads dirpath into fileq; 0 when it cannot be searched
void filepurge();                  // frees every entry, filenum = 0
void dispscr();                    // draws the eight list rows from filetop into curwin
int filepick(FormState *state);    // list row state->code (1..8) picked
int scrollpick(FormState *state);  // state->code: 1 line up, 2 line down, 3 page up, 4 page down
}

}
