// filemenu.cpp -- FILEMENU: opening a drawing file. The file is only checked here; the
// named-file service loads it on the next turn of the main loop.
#include "scene/filemenu.h"
#include "platform/platfile.h"
#include "scene/directry.h"
#include "services/drawdb.h"
#include "services/drwload.h"
#include "services/forms.h"
#include "shell/getutil.h"
#include "shell/globals.h"
#include <cstdio>
#include <cstring>

namespace facet {

int16_t fileoset(char *name)
{
    char m[160];
    if (std::strlen(name) + std::strlen(DRAWSEP) + std::strlen(DRAWEXT) > DIRRESULT - 1) {
        std::snprintf(m, sizeof m, "The name %s is too long.", name);
        message(m);
        return 1;
    }
    std::strcat(name, DRAWSEP);
    std::strcat(name, DRAWEXT);
    std::string why;
    FILE *fp = platopenread(name, "rb", &why);
    if (fp == nullptr) {
        std::snprintf(m, sizeof m, "Cannot open the drawing %s: %s.", name, why.c_str());
        message(m);
        if (curdwg && curdwg->name) {
            dwgname(nullptr);
            upcmdl();
        }
        return 1;
    }
    std::fclose(fp);
    dwgname(name);
    nextcmd = loaddrawing;
    return 2;
}

int16_t savecheck() { return 1; }

}
