// shot_int.h -- SHOT internals the tests read: the pick list of the shot command.
#pragma once
#include <cstdint>
#include "base/switcher.h"
#include "scene/shot.h"

namespace facet {

// The shot command's pick list and the default camera (owned by shot.cpp; the tests read them).
struct ShotState {
    Queue shotq;                  // the shot nodes, only while the shot command runs
    int16_t shotnum = 0;          // nodes in shotq
    Queue *shottop = nullptr;     // node shown on the first line of the pick list
    char shotname[20] = "";       // the name being chosen, at most 19 characters
    ShotRecord *pickedshot = nullptr;  // the chosen record inside its node; null when none
    double deftarget[3] = {0, 0, 0};   // default target (set by setdefcamera)
    double defcamera[3] = {-30, -45, 25};  // default camera
};
ShotState &shotstate();


}
