// outname.h -- OUTNAME: the parts of file names. The render file, slide, DXB and script
// commands take a base name from here (the drawing's name, replaced by a script's argument
// or edited in a one-field form) and append their fixed extension; the picture writer and
// the model importer tell file kinds by lowerext.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "base/strutil.h"

namespace facet {

struct RendAsk;

// Parts of a file name: hasext, withext and lowerext (base/strutil).

// Text argument of the script command being run (shot name, file name); null when the
// command came from a menu or a key. The interpreter sets it; a name used up or refused clears it.
extern const char *scriptarg;
void outsetarg(const char *arg);

// The user's side of the render stream's name negotiation (render.h's RendAsk).
extern const RendAsk outrendask;

// Base names of output files

// The current drawing's file name up to the first dot of its last part ("../town.drw" gives
// "../town"); empty when there is no drawing name or when it does not fit n - 1 characters
// (a default is never cut into another name).
void outbase(char *base, size_t n);

// Takes the script's argument (scriptarg) as the base name. A name too long for the buffer is
// refused with a message, and scriptarg is cleared, rather than cut into another name: 0.
int16_t outscriptbase(char *base, size_t n);

// The one-field form: prompt over a text field editing base (size bytes); the form is width
// cells wide and the field two less. 0 when cancelled.
int outnameform(const char *prompt, char *base, int16_t size, int16_t width);

// The whole question: outbase, then the script's argument or the form (width 50). 0 when
// cancelled or refused.
int16_t outask(char *base, size_t n, const char *prompt);

// The output file's whole name into out (n bytes): base with the default extension ext
// (withext). A name longer than n - 1 characters is refused with a message: 0.
int16_t outfull(char *out, size_t n, const char *base, const char *ext);

}
