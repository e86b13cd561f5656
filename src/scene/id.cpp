// id.cpp -- ID: the program information.
#include "scene/id.h"
#include "ui/forms.h"
#include "base/notify.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace facet {

static const char progname[] = "facet";
const char idversion[] = FACET_VERSION;
// Kept with trailing blanks; infotext trims them and ends the text once.
static char infobuf[] = "Shaded pictures of 3-D scenes: open a drawing, take a shot, render   ";
static const char infoend[] = ".";

// The first call edits infobuf in place: it cuts the trailing blanks and appends infoend. Later
// calls find a full stop at the end instead of a blank, so they return the same buffer unchanged
// and the text is never ended twice.
const char *infotext()
{
    size_t n = std::strlen(infobuf);
    if (n > 0 && infobuf[n - 1] == ' ') {
        while (n > 0 && infobuf[n - 1] == ' ')
            infobuf[--n] = 0;
        // The strict comparison leaves room for the terminating zero that strcat writes after the
        // ending.
        if (n + std::strlen(infoend) < sizeof infobuf)
            std::strcat(infobuf, infoend);
    }
    return infobuf;
}

void proginfo()
{
    static char titleline[40];
    std::snprintf(titleline, sizeof titleline, "%s version %s", progname, idversion);
    FormItem items[] = {
        fitem(FORM_LABEL, 2, 1, titleline),
        fitem(FORM_LABEL, 2, 3, infotext()),
        fitem(FORM_LABEL, 2, 4, "MIT licence."),
        fbutton(2, 6, "OK", END_ACCEPT),
    };
    Form f = fform("About facet", items, (int16_t)(sizeof items / sizeof items[0]));
    formrun(&f);
}

// Shares infotext with the form, so both show the same wording whichever is called first.
void batchinfo()
{
    std::string banner = std::string(progname) + " version " + idversion;
    notebatchline(banner.c_str());
    notebatchline(infotext());
}

}
