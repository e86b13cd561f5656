// promptline.h -- GETUTIL: the prompt line (bottom text row: context texts, the prompt stack, the
// drawing name at the right end) and the status field (time and memory share, top right).
// Long operations push a prompt with sprompt and pop it with eprompt on every way out.
#pragma once
#include <cstddef>
#include <cstdint>

namespace facet {

// The prompt line's hooks and state (owned by promptline.cpp).
struct PromptState {
    void (*promptwatch)(const char *text) = nullptr;  // batch: takes the prompts instead of the
                                     // standard output (set by the command line's render loop)
    void (*statuswhat)(char *buf, size_t n) = nullptr;  // the shot and where pictures go, for
                                     // the status field (set by the shell; null: nothing)
    int16_t promptend = 0;           // column just after the last text written by upcmdl
};
extern PromptState promptstate;

void sprompt(const char *text);      // pushes and shows a prompt (batch: one line on stdout)
void eprompt();                      // pops the current prompt
void upcmdl();                       // redraws the prompt line
void drawbackground(int16_t force);  // refreshes the status field (force: always)
int16_t statusstale();               // 1 when drawbackground(0) would draw something
void ctxpush(const char *text);      // adds a context text (shown before the prompt)
void ctxpop();                       // removes the last context text added
void ctxnotice(const char *text, int16_t kind);  // a notice (NOTE_ kinds of base/notify.h):
                                     // replaces the last of its kind (batch: a prompt)
void ctxclear();                     // drops every notice: a new command starts

}
