// file.cpp -- FILE: the File menu's commands and the quit command.
#include "shell/file.h"
#include "mandel/mandlset.h"
#include "scene/filemenu.h"
#include "scene/id.h"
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
        return code >= MI_OPEN && code <= MI_QUIT ? 1 : 2;
    switch (code) {
    case MI_OPEN:
        return fileopen();
    case MI_SCRIPT:
        script();
        return 1;
    case MI_INFO:
        proginfo();
        return 2;
    case MI_MANDEL:
        mandelset();
        return 2;
    case MI_QUIT:
        nextcmd = quitcmd;
        return 2;
    default:
        return 2;
    }
}

}
