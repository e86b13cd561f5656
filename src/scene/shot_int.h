// shot_int.h -- SHOT internals the tests read: the pick list of the shot command.
#pragma once
#include <cstdint>
#include "base/switcher.h"
#include "scene/shot.h"

namespace facet {

extern Queue shotq;               // the shot nodes, only while the shot command runs
extern int16_t shotnum;           // nodes in shotq
extern Queue *shottop;            // node shown on the first line of the pick list
extern char shotname[20];         // the name being chosen, at most 19 characters
extern ShotRecord *pickedshot;    // the chosen record inside its node; null when none

}
