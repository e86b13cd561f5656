// filemenu.cpp -- FILEMENU: opening a drawing file. The file is only checked here; the
// named-file service loads it on the next turn of the main loop.
#include "scene/filemenu.h"
#include "scene/directry.h"
#include "services/drawdb.h"
#include "services/drwload.h"
#include "services/forms.h"
#include "services/outname.h"
#include "platform/dirsearch.h"
#include "shell/getutil.h"
#include "shell/globals.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace facet {

int16_t fileoset(const char *name)
{
    const std::string path = withext(name, std::string(DRAWSEP) + DRAWEXT);
    std::string m;
    FILE *fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        m = "Cannot open the drawing " + path + ".";
    else if (!platisfile(path.c_str()))   // a folder, a device: nothing a drawing is read from
        m = path + " is not a drawing file.";
    if (!m.empty()) {
        if (fp)
            std::fclose(fp);
        message(m.c_str());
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

int16_t savecheck() { return 1; }

}
