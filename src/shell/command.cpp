// command.cpp -- COMMAND: routes menu ids and item codes to the command menus, holds the key
// table, the three menus and the menu bar, and the one table saying which commands are built.
#include "shell/command.h"
#include "shell/shell_int.h"
#include "drivers/devices.h"
#include "shell/file.h"
#include "shell/menu.h"
#include "shell/rendmenu.h"
#include "shell/viewmenu.h"
#include "ui/promptline.h"
#include <initializer_list>

namespace facet {

// Which item codes have their command built. An item whose command is not here is shown
// greyed, and its key binding does nothing. Switch a line on when its command lands.
struct CmdReady {
    int16_t code;
    int16_t ready;
};
static const CmdReady readytab[] = {
    {MI_OPEN, 1},   // open a drawing: dirfile + fileoset
    {MI_SCRIPT, 1}, // run a script: script
    {MI_INFO, 1},   // program information: proginfo
    {MI_MANDEL, 1}, // Mandelbrot explorer: mandelset
    {MI_QUIT, 1},   // quit: quitcmd
    {MI_SHOT, 1},   // choose a shot: setshot
    {MI_ORBIT, 1},  // orbit the camera: orbit
    {MI_LIGHTS, 1}, // lights: chglights
    {MI_SHADING, 1}, // shading: shadespec
    {MI_EXPERT, 1}, // expert view settings: expert
    {MI_CLIP, 1},   // clipping: clipmenu
    {MI_STEREO, 1}, // stereo: stereomenu
    {MI_STATS, 1},  // statistics: stats
    {MI_PLAN, 1},   // plan view: planview
    {MI_WIRE, 1},   // wire frame: project(mode_wire)
    {MI_QUICK, 1},  // quick render: project(mode_quick)
    {MI_FULL, 1},   // full render: project(mode_full)
    {MI_REPLAY, 1}, // replay a render file: dirfile + replay
    {MI_SHOW, 1},   // slide show: attract
    {MI_HARD, 1},   // hard-copy toggle: rendshard / rendsdisp
    {MI_TOFILE, 1}, // render-to-file toggle
    {MI_SLIDE, 1},  // slide file: mslide
    {MI_DXB, 1},    // DXB file: makedxb
    {MI_LINES, 1},  // line-drawing toggle: rhardlines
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
    {0, MI_OPEN, "Open drawing..."},
    {0, MI_SCRIPT, "Run script..."},
    {ITEM_SEP, 0, nullptr},
    {0, MI_INFO, "About facet"},
    {0, MI_MANDEL, "Mandelbrot set..."},
    {ITEM_SEP, 0, nullptr},
    {0, MI_QUIT, "Quit"},
};
static MenuItem viewitems[] = {
    {0, MI_SHOT, "Shot..."},
    {0, MI_ORBIT, "Orbit camera"},
    {ITEM_SEP, 0, nullptr},
    {0, MI_LIGHTS, "Lights..."},
    {0, MI_SHADING, "Shading..."},
    {0, MI_EXPERT, "Expert view..."},
    {0, MI_CLIP, "Clipping..."},
    {0, MI_STEREO, "Stereo..."},
    {ITEM_SEP, 0, nullptr},
    {0, MI_STATS, "Statistics"},
};
static MenuItem renditems[] = {
    {0, MI_PLAN, "Plan view"},
    {0, MI_WIRE, "Wire frame"},
    {0, MI_QUICK, "Quick render"},
    {0, MI_FULL, "Full render"},
    {ITEM_SEP, 0, nullptr},
    {0, MI_REPLAY, "Replay file..."},
    {0, MI_SHOW, "Slide show..."},
    {ITEM_SEP, 0, nullptr},
    {0, MI_HARD, rendmstate.hardtext},
    {0, MI_TOFILE, rendmstate.filetext},
    {ITEM_SEP, 0, nullptr},
    {0, MI_SLIDE, "Slide file..."},
    {0, MI_DXB, "DXB file..."},
    {0, MI_LINES, rendmstate.linestext},
};

template <int N> static constexpr int16_t count(MenuItem (&)[N]) { return (int16_t)N; }

static ShellMenus st = {
    {"File", MENU_CENTRE | MENU_FRAME, MENU_FILE, -1, count(fileitems), nullptr, fileitems},
    {"Render", MENU_CENTRE | MENU_FRAME, MENU_REND, -1, count(renditems), rendm, renditems},
};

ShellMenus &shellmenus() { return st; }
static Menu viewm = {"View", MENU_CENTRE | MENU_FRAME, MENU_VIEW, -1, count(viewitems), nullptr, viewitems};

static BarEntry barentries[] = {
    {&st.filem, 1, 4},
    {&viewm, 8, 11},
    {&st.rendm_menu, 15, 20},
};

// Key bindings: F2..F4 the three pictures, F5 a shot, F6 orbit, F7 plan view, F10 quit.
KeyBinding keytab[20] = {
    {KEY_F2, MENU_REND, MI_WIRE},
    {KEY_F3, MENU_REND, MI_QUICK},
    {KEY_F4, MENU_REND, MI_FULL},
    {KEY_F5, MENU_VIEW, MI_SHOT},
    {KEY_F6, MENU_VIEW, MI_ORBIT},
    {KEY_F7, MENU_REND, MI_PLAN},
    {KEY_F10, MENU_FILE, MI_QUIT},
};
int16_t nkeys = 7;

void menuinit()
{
    menubar.nentries = (int16_t)(sizeof barentries / sizeof barentries[0]);
    menubar.entries = barentries;
    for (Menu *m : {&st.filem, &viewm, &st.rendm_menu})
        for (int16_t i = 0; i < m->nitems; i++)
            if (!(m->items[i].flags & ITEM_SEP))
                menable(m, m->items[i].code, (int16_t)cmdready(m->items[i].code));
}

int mcommand(int16_t id, int16_t code)
{
    ctxclear();   // what the last command wrote or warned of is stale now
    switch (id) {
    case MENU_FILE: return filemenu(code);
    case MENU_VIEW: return viewmenu(code);
    case MENU_REND: return rendmenu(code);
    default: return 2;
    }
}

}
