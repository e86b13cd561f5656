// notify.h -- NOTIFY: what deep modules tell the user, through hooks the shell installs.
// With a hook unset each call does what the program does with no screen: a message goes to the
// standard error stream, a prompt in batch mode to the standard output, the rest is dropped.
#pragma once
#include <cstdint>

namespace facet {

// Kinds of prompt-line notice; each kind shows its latest notice until the next command.
enum : int16_t { NOTE_PICTURE = 1, NOTE_RENDFILE, NOTE_VECFILE, NOTE_FILM };

struct Notify {                              // installed by startup() and the test kit
    int (*message)(const char *text);        // shows a box; 0 = not on screen
    void (*prompt)(const char *text);        // pushes a prompt-line text
    void (*unprompt)();                      // pops it
    void (*status)(int16_t force);           // refreshes the status field
    void (*notice)(const char *text, int16_t kind);  // a prompt-line notice: replaces the last
                                             // notice of its kind (a file written, a warning)
    void (*beforestderr)();                  // called before a message goes to the error stream
                                             // (a progress line on the terminal clears itself)
    void (*warning)(const char *text);       // batch mode: a warning about a picture that was
                                             // made all the same (unset: a message)
    int16_t promptstoerr = 0;                // batch-mode prompts go to the standard error stream:
                                             // the standard output carries a picture
};
extern Notify notify;

void msglog(const char *text);               // appends a line to the file $FACET_LOG names
void notemsg(const char *text);              // logs it, then a box or the standard error stream
void notewarn(const char *text);             // batch: the warning hook, else notemsg
void noteprompt(const char *text);
void notebatchline(const char *text);        // a batch-mode prompt line, on the standard output
                                             // (or the error stream, see Notify::promptstoerr)
void noteunprompt();
void notestatus(int16_t force);
void notenotice(const char *text, int16_t kind = NOTE_PICTURE);

}
