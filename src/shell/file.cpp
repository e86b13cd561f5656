// file.cpp -- FILE: the File menu's commands and the quit command.
#include "shell/file.h"
#include "mandel/mandlset.h"
#include "scene/filemenu.h"
#include "scene/id.h"
#include "script/script.h"
#include "services/drawdb.h"
#include "shell/command.h"
#include "shell/globals.h"
#include "ui/promptline.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "platform/input.h"

namespace facet {

// Runs File menu picks, most of them on the spot. Quitting is deferred: filemenu parks quitcmd in
// nextcmd, and once that runs, the raised quitflag makes event() return.
static const char *const quitask = "Quit facet? Enter or y quits, any other key goes back";

int quitconfirm()
{
    if (batch || curdwg == nullptr || curdwg->name == nullptr)
        return 1;
    ctxclear();   // the question stands alone on the prompt line, not after the last notice
    sprompt(quitask);
    int16_t key = 0;
    PtrEvent pe = {0, 0, 0};
    int clicked = 0;
    while (!quitflag && !keyprobe(&key)) {
        int16_t held = inputheld();
        // A move with the button still down reports buttons equal to held, so only a fresh press
        // counts as a click.
        if (ptrprobe(&pe) && pe.buttons != 0 && pe.buttons != held) {
            clicked = 1;
            break;
        }
    }
    eprompt();
    // A quit raised during the wait counts as yes, although key is still 0.
    if (quitflag)
        return 1;
    return !clicked && (key == KEY_ENTER || key == KEY_LF || key == 'y' || key == 'Y');
}

void quitcmd()
{
    dbempty();
    quitflag = 1;
}

int filemenu(int16_t code)
{
    // An unready code within 1100..1104 gives CMD_WAIT; a ready one from another menu, such as
    // 1300, falls to the default's CMD_END.
    if (!cmdready(code))
        return code >= MI_OPEN && code <= MI_QUIT ? CMD_WAIT : CMD_END;
    switch (code) {
    case MI_OPEN:
        return fileopen();
    case MI_SCRIPT:
        script();
        return CMD_WAIT;
    case MI_INFO:
        proginfo();
        return CMD_END;
    case MI_MANDEL:
        mandelset();
        return CMD_END;
    case MI_QUIT:
        nextcmd = quitcmd;
        return CMD_END;
    default:
        return CMD_END;
    }
}

}
