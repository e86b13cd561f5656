// drwload.h -- DRWLOAD: the drawing reader and the named-file service `loaddrawing`.
// main calls loaddrawing once when the command line names a drawing; the File menu's open
// command posts it in nextcmd after setting the file name. A drawing (.drw) is text, one
// statement a line, '#' starts a comment:
//     mesh FILE [colour N] [scale S] [up y|z]
//     face N  X Y Z  X Y Z  X Y Z [X Y Z ...]
//     camera NAME target X Y Z eye X Y Z
//     light NAME point at X Y Z [intensity I]
//     light NAME distant from X Y Z to X Y Z [intensity I]
//     shot NAME CAMERA [LIGHT ...]
// A drawing that cannot be read gets one message (file, line, what was expected) and
// leaves the previous drawing and scene work file as they were.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "pipeline/scenefile.h"

namespace facet {

// The drawing extension: the picker's filter DRAWEXT, a name's default DRAWSEP + DRAWEXT.
constexpr const char *DRAWSEP = ".";   // between the name and the extension
constexpr const char *DRAWEXT = "drw";
constexpr const char *DEFSHOT = "DEFAULT";   // the shot of a model file without cameras

// The file a name given for a drawing stands for: NAME.drw when that exists or when NAME names
// nothing, else NAME itself (a model file, or a drawing with another extension).
std::string drwpath(const char *name);

// Parses drawing text into s. `name` is the file name used in messages; mesh files are
// looked for relative to `dir` (empty: the current directory). 1 ok; 0 with the message
// ("NAME line N: ...") in err.
int16_t drwparse(std::string_view text, const char *name, const char *dir, Scene &s,
                 std::string &err);

// Reads the drawing file at path into s; a file of a model format (not .drw) is read as the
// drawing of one mesh line, a scene work file as the scene it holds. A drawing of mesh lines alone whose models bring no camera gets the
// shot DEFAULT (framing the models when taken). 1 ok; 0 with the message in err.
int16_t drwread(const char *path, Scene &s, std::string &err);

// Loads the drawing at path: reads it, writes the work file at workpath (through a
// temporary file renamed into place), fills the drawing header (file name, extents) and
// redraws the prompt line. 1 ok; 0 after one message, with nothing changed.
int16_t drwload(const char *path, const char *workpath);

// The named-file service: drwload(argfile, scenepath).
void loaddrawing();
int16_t loadnamed();           // the same, with drwload's answer (0: nothing named or not loaded)

}
