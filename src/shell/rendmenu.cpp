// rendmenu.cpp -- RENDMENU: the Render menu's commands and its on-open procedure, which keeps the
// hard-copy and render-to-file toggle texts and their availability up to date.
#include "shell/rendmenu.h"
#include "outputs/makedxb.h"
#include "outputs/mslide.h"
#include "outputs/planview.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "outputs/attract.h"
#include "render/render.h"
#include "render/replay.h"
#include "scene/directry.h"
#include "services/getutil.h"
#include "shell/command.h"
#include "shell/menu.h"
#include <cstring>

namespace facet {

int16_t rendlock = 0;
char offmark = ' ';
char hardtext[16] = "";
char filetext[16] = "";

// Toggle texts: the first character is replaced by the on mark (ITEM_ONMARK) or offmark.
static const char *const hardon = "*Hard copy";
static const char *const hardoff = " Hard copy";
static const char *const fileon = "*Record to file";
static const char *const fileoff = " Record to file";
static const char onmark = (char)ITEM_ONMARK;
static int16_t firstopen = 1;
static const char *const replaytitle = "Replay a render file";

static void settoggle(char *buf, const char *on, const char *off, int shown, char mark)
{
    if (shown) {
        std::strcpy(buf, on);
        buf[0] = mark;
    } else {
        std::strcpy(buf, off);
    }
}

void rendm(Menu *menu)
{
    if (firstopen) {
        mchgtext(menu, 1406, hardtext);
        mchgtext(menu, 1407, filetext);
        menable(menu, 1400, (int16_t)(rendlock == 0 && cmdready(1400)));
        menable(menu, 1401, (int16_t)(rendlock == 0 && cmdready(1401)));
        firstopen = 0;
    }
    menable(menu, 1406, (int16_t)(hardok != 0 && cmdready(1406)));
    settoggle(hardtext, hardon, hardoff, hardcopy || offmark != ' ', hardcopy ? onmark : offmark);
    menable(menu, 1407, (int16_t)(hardcopy == 0 && cmdready(1407)));
    settoggle(filetext, fileon, fileoff, hardcopy || tofile || offmark != ' ',
              (hardcopy == 0 && tofile) ? onmark : offmark);
}

// Asks for a render file and plays it back to the render device.
static void replaycmd()
{
    char name[DIRRESULT];
    if (!dirfile(name, RENDEXT, replaytitle))
        return;
    sprompt(name);
    rendstart();
    if (replay(name))
        rendend(1);
    eprompt();
}

int rendmenu(int16_t code)
{
    if (code < 1400 || code > 1409)
        return 1;
    if (!cmdready(code))
        return (code == 1406 || code == 1407) ? 5 : 1;
    switch (code - 1400) {
    case 0: planview(); return 1;
    case 1: project(1); return 1;
    case 2: project(2); return 1;
    case 3: project(3); return 1;
    case 4: replaycmd(); return 1;
    case 5: attract::attract(); return 1;
    case 6:
        if (hardok) {
            hardcopy = (int16_t)!hardcopy;
            if (hardcopy)
                rendshard();
            else
                rendsdisp();
        }
        return 5;
    case 7:
        if (curdev && curdev->ownout == 0)
            tofile = (int16_t)!tofile;
        return 5;
    case 8: mslide(); return 1;
    case 9: makedxb(); return 1;
    }
    return 1;
}

}
