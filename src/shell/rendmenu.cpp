// rendmenu.cpp -- RENDMENU: the Render menu's commands and its on-open procedure, which keeps the
// hard-copy and render-to-file toggle texts and their availability up to date.
#include "shell/rendmenu.h"
#include "shell/shell_int.h"
#include "drivers/rhard.h"
#include "outputs/makedxb.h"
#include "outputs/mslide.h"
#include "outputs/planview.h"
#include "outputs/picjob.h"
#include "pipeline/project.h"
#include "outputs/attract.h"
#include "render/render.h"
#include "render/replay.h"
#include "scene/directry.h"
#include "ui/promptline.h"
#include "ui/outname.h"
#include "shell/command.h"
#include "shell/menu.h"
#include <cstring>

namespace facet {

RendMenuState rendmstate;

static char offmark = ' ';      // shown in front of a toggle item that is off

// Toggle texts: the first character is replaced by the on mark (ITEM_ONMARK) or offmark.
static const char *const hardon = "*Hard copy";
static const char *const hardoff = " Hard copy";
static const char *const fileon = "*Record to file";
static const char *const fileoff = " Record to file";
// Hard-copy pictures as line drawings: off, on, on with the hidden parts dashed.
static const char *const lineson = "*Line drawing";
static const char *const linesoff = " Line drawing";
static const char *const hiddenon = "*Lines+hidden";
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
        mchgtext(menu, MI_HARD, rendmstate.hardtext);
        mchgtext(menu, MI_TOFILE, rendmstate.filetext);
        mchgtext(menu, MI_LINES, rendmstate.linestext);
        menable(menu, MI_PLAN, (int16_t)(rendmstate.rendlock == 0 && cmdready(MI_PLAN)));
        menable(menu, MI_WIRE, (int16_t)(rendmstate.rendlock == 0 && cmdready(MI_WIRE)));
        firstopen = 0;
    }
    menable(menu, MI_HARD, (int16_t)(hardok != 0 && cmdready(MI_HARD)));
    settoggle(rendmstate.hardtext, hardon, hardoff, hardcopy || offmark != ' ', hardcopy ? onmark : offmark);
    menable(menu, MI_TOFILE, (int16_t)(hardcopy == 0 && cmdready(MI_TOFILE)));
    settoggle(rendmstate.filetext, fileon, fileoff, hardcopy || tofile || offmark != ' ',
              (hardcopy == 0 && tofile) ? onmark : offmark);
    settoggle(rendmstate.linestext, rhardlines == RHARD_HIDDEN ? hiddenon : lineson, linesoff,
              rhardlines || offmark != ' ', rhardlines ? onmark : offmark);
}

// Asks for a render file and plays it back to the render device.
static void replaycmd()
{
    char name[DIRRESULT];
    outbase(name, sizeof name);
    dirsuggest(RENDEXT, name);   // the name a recording takes by default, until one is picked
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
    if (code < MI_PLAN || code > MI_LINES)
        return CMD_WAIT;
    if (!cmdready(code))
        return (code == MI_HARD || code == MI_TOFILE) ? CMD_REOPEN : CMD_WAIT;
    switch (code) {
    case MI_PLAN: planview(); return CMD_WAIT;
    case MI_WIRE: picmake(picjobnow(mode_wire, nullptr)); return CMD_WAIT;
    case MI_QUICK: picmake(picjobnow(mode_quick, nullptr)); return CMD_WAIT;
    case MI_FULL: picmake(picjobnow(mode_full, nullptr)); return CMD_WAIT;
    case MI_REPLAY: replaycmd(); return CMD_WAIT;
    case MI_SHOW: attract::attract(); return CMD_WAIT;
    case MI_HARD:
        if (hardok) {
            hardcopy = (int16_t)!hardcopy;
            if (hardcopy)
                rendshard();
            else
                rendsdisp();
        }
        return CMD_REOPEN;
    case MI_TOFILE:
        if (curdev && curdev->ownout == 0)
            tofile = (int16_t)!tofile;
        return CMD_REOPEN;
    case MI_SLIDE: mslide(); return CMD_WAIT;
    case MI_DXB: makedxb(); return CMD_WAIT;
    case MI_LINES:   // off, lines, lines with the hidden parts, off again
        rhardlines = rhardlines == RHARD_FILLED ? RHARD_LINES
                     : rhardlines == RHARD_LINES ? RHARD_HIDDEN : RHARD_FILLED;
        return CMD_REOPEN;
    }
    return CMD_WAIT;
}

}
