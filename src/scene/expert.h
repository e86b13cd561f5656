// expert.h -- EXPERT: the expert view settings form (View menu). Edits a working copy of
// current_view and commits it only when accepted and test_view_parameters passes.
#pragma once
#include <cstdint>
#include "geometry/trans3d.h"
#include "ui/forms.h"

namespace facet {

extern ViewParameters viewcopy;    // working copy of current_view (also used by clipmenu)

int expert();                      // 0 when cancelled, else 1

}
