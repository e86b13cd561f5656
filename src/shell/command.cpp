// command.cpp -- COMMAND: routes menu ids and item codes to the command menus, holds the key
// table, the three menus and the menu bar, and the one table saying which commands are built.
#include "shell/command.h"
#include "shell/file.h"
#include "shell/menu.h"
#include "shell/rendmenu.h"
#include "shell/viewmenu.h"
#include <initializer_list>

namespace facet {

// Which item codes have their command built. An item whose command is not here is shown
// greyed, and its key binding does nothing. Switch a line on when its command lands.
struct CmdReady {
    int16_t code;
    int16_t ready;
};
static const CmdReady readytab[] = {
    {1100, 1},  // open a drawing: dirfile + fileoset
    {1101, 1},  // run a script: script
    {1102, 1},  // program information: proginfo
    {1103, 1},  // Mandelbrot explorer: mandelset
    {1104, 1},  // quit: quitcmd
    {1300, 1},  // choose a shot: setshot
    {1301, 1},  // orbit the camera: orbit
    {1302, 1},  // lights: chglights
    {1303, 1},  // shading: shadespec
    {1304, 1},  // expert view settings: expert
    {1305, 1},  // clipping: clipmenu
    {1306, 1},  // stereo: stereomenu
    {1307, 1},  // statistics: stats
    {1400, 1},  // plan view: planview
    {1401, 1},  // wire frame: project(1)
    {1402, 1},  // quick render: project(2)
    {1403, 1},  // full render: project(3)
    {1404, 1},  // replay a render file: dirfile + replay
    {1405, 1},  // slide show: attract
    {1406, 1},  // hard-copy toggle: rendshard / rendsdisp
    {1407, 1},  // render-to-file toggle
    {1408, 1},  // slide file: mslide
    {1409, 1},  // DXB file: makedxb
};

int cmdready(int16_t code)
{
    for (const CmdReady &c : readytab)
        if (c.code == code)
            return c.ready;
    return 0;
}

// ---- the menus

static MenuItem fileitems[] = {
    {0, 1100, "Open drawing..."},
    {0, 1101, "Run script..."},
    {ITEM_SEP, 0, nullptr},
    {0, 1102, "About facet"},
    {0, 1103, "Mandelbrot set..."},
    {ITEM_SEP, 0, nullptr},
    {0, 1104, "Quit"},
};
static MenuItem viewitems[] = {
    {0, 1300, "Shot..."},
    {0, 1301, "Orbit camera"},
    {ITEM_SEP, 0, nullptr},
    {0, 1302, "Lights..."},
    {0, 1303, "Shading..."},
    {0, 1304, "Expert view..."},
    {0, 1305, "Clipping..."},
    {0, 1306, "Stereo..."},
    {ITEM_SEP, 0, nullptr},
    {0, 1307, "Statistics"},
};
static MenuItem renditems[] = {
    {0, 1400, "Plan view"},
    {0, 1401, "Wire frame"},
    {0, 1402, "Quick render"},
    {0, 1403, "Full render"},
    {ITEM_SEP, 0, nullptr},
    {0, 1404, "Replay file..."},
    {0, 1405, "Slide show..."},
    {ITEM_SEP, 0, nullptr},
    {0, 1406, hardtext},
    {0, 1407, filetext},
    {ITEM_SEP, 0, nullptr},
    {0, 1408, "Slide file..."},
    {0, 1409, "DXB file..."},
};

template <int N> static constexpr int16_t count(MenuItem (&)[N]) { return (int16_t)N; }

Menu filem = {"File", MENU_CENTRE | MENU_FRAME, MENU_FILE, -1, count(fileitems), nullptr, fileitems};
Menu viewm = {"View", MENU_CENTRE | MENU_FRAME, MENU_VIEW, -1, count(viewitems), nullptr, viewitems};
Menu rendm_menu = {"Render", MENU_CENTRE | MENU_FRAME, MENU_REND, -1, count(renditems), rendm, renditems};

static BarEntry barentries[] = {
    {&filem, 1, 4},
    {&viewm, 8, 11},
    {&rendm_menu, 15, 20},
};

// Key bindings: F2..F4 the three pictures, F5 a shot, F6 orbit, F7 plan view, F10 quit.
KeyBinding keytab[20] = {
    {502, MENU_REND, 1401},
    {503, MENU_REND, 1402},
    {504, MENU_REND, 1403},
    {505, MENU_VIEW, 1300},
    {506, MENU_VIEW, 1301},
    {507, MENU_REND, 1400},
    {510, MENU_FILE, 1104},
};
int16_t nkeys = 7;

void menuinit()
{
    menubar.nentries = (int16_t)(sizeof barentries / sizeof barentries[0]);
    menubar.entries = barentries;
    for (Menu *m : {&filem, &viewm, &rendm_menu})
        for (int16_t i = 0; i < m->nitems; i++)
            if (!(m->items[i].flags & ITEM_SEP))
                menable(m, m->items[i].code, (int16_t)cmdready(m->items[i].code));
}

int mcommand(int16_t id, int16_t code)
{
    switch (id) {
    case MENU_FILE: return filemenu(code);
    case MENU_VIEW: return viewmenu(code);
    case MENU_REND: return rendmenu(code);
    default: return 2;
    }
}

}
