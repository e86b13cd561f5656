// platfile.h -- how the program makes and opens files, so that no failure loses a file.
//
// Names a process holds carry its owner text TAG-PID: TAG stands for this machine's boot and
// process-id namespace, so that processes of other machines or namespaces sharing a folder never
// take the same name, and a file is taken for stale only when its TAG is this machine's and its
// process has certainly ended.
//
// Output files: platoutopen creates a temporary file beside the final name (NAME.TAG-PID.new,
// made new and exclusive, no link followed; stale ones of that name are removed first); the writer writes it through platwrite; platcommit
// renames it over the final name only when every write, the flush and the close went well;
// platabandon throws it away. An older file of the final name is untouched by any failure, and
// a file it replaces keeps its mode (and, where the process may, its owner and group). A final
// name that is not a regular file is never replaced: a FIFO or a character device (also behind
// a link) is written as a stream, with no temporary file; anything else is refused. The name
// "-" is the standard output, written as a stream.
// Work files: platworkname gives the per-process name (facet-TAG-1234.scn), by default in the
// temporary folder; platcreate makes one new and exclusive, platworkclean removes those left by
// processes of this machine that no longer exist.
// Reading a file a user named: platopenread opens regular files only (a FIFO would block).
#pragma once
#include <cstdio>
#include <string>

namespace facet {

// One output file being written.
struct PlatOut {
    FILE *fp = nullptr;   // the temporary file, open while writing; null otherwise
    std::string path;     // the final name
    std::string temp;     // the temporary name beside it
    int err = 0;          // errno of the first failure, 0 while none
    bool had = false;     // a file of the final name existed when writing began
    bool stream = false;  // written straight to a FIFO, character device or the standard output
    bool special = false; // refused: the final name is something else that is not a regular file
    bool keep = false;    // a regular file is replaced: the new one takes its mode and owner
    unsigned mode = 0;    // that file's permission bits
    unsigned uid = 0, gid = 0;  // and its owner and group
};

// Output files
int platoutopen(PlatOut &o, const char *path);   // creates o.temp; 1 ok, 0 (o.err set)
int platisstream(const char *path);  // 1 when platoutopen would write path as a stream
int platcommit(PlatOut &o);      // closes and renames into place; 1 ok, 0 removed (o.err set)
void platabandon(PlatOut &o);    // closes and removes the temporary file (o.err: a failed write
                                 // on it); no-op when not open
// The message for a file that was not written: which file, the system's reason, and that an
// older file of that name is kept. kind: "render", "slide", "picture", ...
std::string platnotwritten(const PlatOut &o, const char *kind);
std::string platnotcreated(const PlatOut &o, const char *kind);  // when platoutopen failed
// The system's reason for o's failure, or "the picture was not finished" when none was seen.
std::string platreason(const PlatOut &o);

// Work and temporary files
std::string platowner();        // this process's owner text, TAG-PID
std::string plattempdir();      // where temporary files go: $TMPDIR, else /tmp
std::string platworkname(const char *dir, const char *stem, const char *ext);  // dir/stem-TAG-PID.ext
FILE *platcreate(const char *path, const char *mode);   // new and exclusive, no link followed
FILE *platcreateown(const char *path, const char *mode); // the same for a name holding this
                                // process's id: a file or link left there earlier is removed first
void platworkclean(const char *dir, const char *stem, const char *ext);  // this machine's ended
                                // processes' files

// Reading files a user named: regular files only. Null on failure, the reason in *why when given.
FILE *platopenread(const char *path, const char *mode, std::string *why = nullptr);
// Makes the folder dir and those above it that are missing; 1 when it is a folder afterwards,
// 0 with the system's reason in *why. "" is the current folder.
int platmakedirs(const std::string &dir, std::string *why);

}
