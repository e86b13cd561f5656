// file.cpp -- FILE: the File menu's commands and the quit command.
#include "shell/file.h"
#include "mandel/mandlset.h"
#include "script/script.h"
#include "services/drawdb.h"
#include "shell/command.h"
#include "shell/globals.h"

namespace facet {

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
    case 0:
        // TODO(open): dirfile(name, DRAWEXT, title) then fileoset(name) once the picker lands.
        return 1;
    case 1:
        // script();   (TODO: back on when the script interpreter lands)
        return 1;
    case 2:
        // TODO(proginfo): proginfo() once the settings commands land.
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
