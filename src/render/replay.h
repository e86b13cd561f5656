// replay.h -- REPLAY: plays a render file back through the record stream, scaled to the
// current device when its size differs. Called by the Render menu, the replay script command
// and attract mode, each between its own rendstart and (on success) rendend.
#pragma once
#include <cstdint>

namespace facet {

constexpr int RENDBLOCK = 40;            // the fixed identification block at the file's start

// Where replay's failure reports go: null (the default) shows each with notemsg(); the slide
// show sets its own so that a broken file does not hold up an unattended show.
extern void (*replayreport)(const char *text);

// Plays the render file `name` (its extension, in any case, may be left off). 1: played to the
// end of the file;
// 0: failed, already reported and the picture ended with rendend(0).
int16_t replay(const char *name);

}
