// ptrsys.cpp -- the pointer driver: hands on the presenter's pointer events, in screen pixels.
#include "drivers/ptrsys.h"
#include <algorithm>
#include "platform/input.h"

namespace facet {

void ptrsys(PtrReq *req)
{
    switch (req->function) {
    case 1:
        req->present = 1;
        req->x = req->y = 0;        // no device range: coordinates are pixels already
        break;
    case 3: {
        inputpoll();
        PtrState st;
        if (inputtakeptr(&st)) {
            req->x = std::max<int16_t>(st.x, 0);
            req->y = std::max<int16_t>(st.y, 0);
            req->buttons = st.buttons;
        } else {
            req->buttons = -1;
        }
        break;
    }
    default: break;
    }
}

}
