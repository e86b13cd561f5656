// filemenu.cpp -- FILEMENU: opening a drawing file. The file is only checked here; the
// named-file service loads it on the next turn of the main loop.
#include "scene/filemenu.h"
#include "platform/dirsearch.h"
#include "platform/platfile.h"
#include "scene/directry.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "ui/promptline.h"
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

// A drawing picked in or below the current directory is named from there, as on the command
// line, so that the default names of its output files read the same however it was opened.
static std::string fromhere(const char *name)
{
    char cwd[DIRRESULT];
    if (!platgetcwd(cwd, sizeof cwd))
        return name;
    size_t n = std::strlen(cwd);
    if (n > 1 && std::strncmp(name, cwd, n) == 0 && name[n] == '/' && name[n + 1])
        return name + n + 1;
    return name;
}

int16_t fileopen()
{
    char name[DIRRESULT];
    if (!dirfile(name, DRAWEXT, "Open a drawing"))
        return 1;
    return fileoset(fromhere(name).c_str());
}

int16_t savecheck() { return 1; }

}
