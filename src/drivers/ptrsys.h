// ptrsys.h -- the pointer driver behind POINTER: reports the presenter's pointer events.
// Its coordinates are screen pixels already, so it answers ranges of 0 (pcoord then only limits).
#pragma once
#include "drivers/devices.h"

namespace facet {

void ptrsys(PtrReq *req);       // 1 initialise (present), 2 terminate, 3 poll

}
