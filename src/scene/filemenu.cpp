// filemenu.cpp -- FILEMENU: opening a drawing file. The file is only checked here; the
// named-file service loads it on the next turn of the main loop.
#include "scene/filemenu.h"
#include "platform/platfile.h"
#include "scene/directry.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "services/forms.h"
#include "services/outname.h"
#include "services/getutil.h"
#include "base/flags.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace facet {

int16_t fileoset(const char *name)
{
    const std::string path = drwpath(name);
    std::string why;
    FILE *fp = platopenread(path.c_str(), "rb", &why);
    if (!fp) {
        bool notfile = errno == EINVAL;   // a folder, a device: nothing a drawing is read from
        message((notfile ? path + " is not a drawing file." : "Cannot open the drawing " + path + ": " + why + ".").c_str());
        if (curdwg && curdwg->name) {
            dwgname(nullptr);
            upcmdl();
        }
        return 1;
    }
    std::fclose(fp);
    dwgname(path.c_str());
    nextcmd = loaddrawing;
    return 2;
}

int16_t fileopen()
{
    char name[DIRRESULT];
    if (!dirfile(name, DRAWEXT, "Open a drawing"))
        return 1;
    return fileoset(name);
}

int16_t savecheck() { return 1; }

}
