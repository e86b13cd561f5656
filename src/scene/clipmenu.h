// clipmenu.h -- CLIPMENU: the clipping settings form (View menu): the six clipping planes,
// the automatic front plane and the two depth distances, committed after test_view_parameters.
#pragma once

namespace facet {

int clipmenu();                    // 0 when cancelled, else 1

}
