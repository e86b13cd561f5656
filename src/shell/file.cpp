// file.cpp -- FILE: the File menu's commands and the quit command.
#include "shell/file.h"
#include "mandel/mandlset.h"
#include "scene/directry.h"
#include "scene/filemenu.h"
#include "scene/id.h"
#include "script/script.h"
#include "services/drawdb.h"
#include "shell/command.h"
#include "shell/globals.h"

namespace facet {

static const char *const opentitle = "Open a drawing";

void quitcmd()
{
    dbempty();
    quitflag = 1;
}

int filemenu(int16_t code)
{
    if (!cmdready(code))
        return code >= 1100 && code <= 1104 ? 1 : 2;
    switch (code - 1100) {
    case 0: {
        char name[DIRRESULT];
        if (!dirfile(name, DRAWEXT, opentitle))
            return 1;
        return fileoset(name);
    }
    case 1:
        script();
        return 1;
    case 2:
        proginfo();
        return 2;
    case 3:
        mandelset();
        return 2;
    case 4:
        nextcmd = quitcmd;
        return 2;
    default:
        return 2;
    }
}

}
