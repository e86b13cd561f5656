// menu.cpp -- MENU: the menu bar on text row 0 and its pull-down menus, drawn through the
// display requests; hover and pick are the menu bar's operations called by event().
#include "shell/menu.h"
#include "drivers/keynames.h"
#include "shell/shell_int.h"
#include "shell/command.h"
#include "drivers/display.h"
#include "shell/event.h"
#include "base/switcher.h"
#include "drivers/devices.h"
#include <cctype>
#include <cstring>
#include <string>

namespace facet {

// Draws the menu bar and its pull-down menus, and turns pointer positions, picks and keys into
// menu commands. Pointer moves go through nearmbar, which records the title or item under the
// pointer; pickmbar then acts on that record, while mkey moves the same lit item from the
// keyboard. Both open menus through openentry, which pushes a Popup and has mpop fill and draw it,
// and both run items through runitem, which closes the menu before calling mcommand. The drawing
// routines work on the top popup, so it must be pushed and filled in before its items are drawn.
MenuBar menubar = {0, nullptr};
static Popup *popups = nullptr;   // top of the popup stack, null when no menu is open

bool menuopen() { return popups != nullptr; }
// For the first five, -1 means none: the title drawn lit, the title under the pointer, the title
// whose menu is open, the lit item, and the pointer's last text row. They differ at times: with
// one menu open the pointer may be over another title.
static int16_t barlit = -1, barhover = -1, baropen = -1, itemlit = -1, ptrrow = -1, inpopup = 0;
static const char *bartitle = "facet";   // shown centred on the bar (at most 9 characters)

static int16_t textlen(const char *s) { return s ? (int16_t)std::strlen(s) : 0; }

// The key bound to an item, as shown at the item's right ("F2"); empty when none.
static std::string keylabel(const Menu *m, int16_t code)
{
    // The first F1 to F10 binding in the table wins. An item bound only to other keys gets no
    // label.
    for (int16_t i = 0; i < nkeys; i++)
        if (keytab[i].menu == m->id && keytab[i].code == code && keytab[i].key >= KEY_F1 && keytab[i].key <= KEY_F10)
            return std::string(1, 'F').append(std::to_string(keytab[i].key - KEY_F1 + 1));
    return "";
}

// In a text attribute 2 is the greyed bit and 1 the lit bit, so the two can be combined.
static int16_t menuattr(const Menu *m) { return (m->flags & MENU_OFF) ? 2 : 0; }

// Has the menu a title line in its pull-down?
static int titled(const Menu *m) { return m->title && !(m->flags & MENU_NOTITLE); }

void mbaridrw(int16_t i, int16_t lit)
{
    if (i < 0 || i >= menubar.nentries)
        return;
    // At most one title is meant to be lit, so the earlier one is put out first. That inner call
    // passes lit 0 and so cannot recurse again.
    if (lit && barlit >= 0 && barlit != i)
        mbaridrw(barlit, 0);
    barlit = lit ? i : -1;
    const BarEntry &e = menubar.entries[i];
    disptext(e.first, 0, (int16_t)((lit ? 1 : 0) | menuattr(e.menu)), 0, e.menu->title);
}

void mbardraw()
{
    disptext(0, 0, 0, screen->cols, "");
    for (int16_t i = 0; i < menubar.nentries; i++)
        mbaridrw(i, (int16_t)(popups && popups->menu == menubar.entries[i].menu));
    if (popups == nullptr)
        barlit = -1;
    // On 80 columns the five letters start at column (80 - 5) / 2 = 37.
    disptext((int16_t)((screen->cols - textlen(bartitle)) / 2), 0, 0, 0, bartitle);
}

// The on mark of a toggle item: the font has no glyph for it, so a check is drawn into the
// item's first cell in the colour its text has (white, black when lit, grey when greyed).
static void mcheck(int16_t col, int16_t row, int16_t attr)
{
    // The check is a short stroke down and a long one up, each drawn twice, one pixel lower the
    // second time, for thickness. In an 8 by 16 cell it runs from (1,8) to (3,12) to (7,4). Grey
    // wins over lit when both bits are set.
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    int16_t colour = (attr & 2) ? 8 : (attr & 1) ? 0 : 7;
    int16_t x = (int16_t)(col * cw), y = (int16_t)(row * ch);
    int16_t x0 = (int16_t)(x + cw / 8), y0 = (int16_t)(y + ch / 2);
    int16_t x1 = (int16_t)(x + cw * 3 / 8), y1 = (int16_t)(y + ch * 3 / 4);
    int16_t x2 = (int16_t)(x + cw - 1), y2 = (int16_t)(y + ch / 4);
    for (int16_t t = 0; t < 2; t++) {
        displine(x0, (int16_t)(y0 + t), x1, (int16_t)(y1 + t), colour, 0xFFFF);
        displine(x1, (int16_t)(y1 + t), x2, (int16_t)(y2 + t), colour, 0xFFFF);
    }
}

void mdline(int16_t i, int16_t lit)
{
    Popup *p = popups;
    if (p == nullptr || i < 0 || i >= p->menu->nitems)
        return;
    const Menu *m = p->menu;
    const MenuItem &it = m->items[i];
    int16_t row = (int16_t)(p->firstrow + i);
    // Both columns are inclusive, hence the + 1. A menu with neither title nor item texts gets
    // width -1, which ends here as 0 or less and draws nothing.
    int16_t w = (int16_t)(p->right - p->left + 1);
    if (w <= 0)
        return;
    if (it.flags & ITEM_SEP) {
        disptext(p->left, row, lit ? 1 : 0, w, dispstate.dashline);
        return;
    }
    int16_t a = (int16_t)((((it.flags & ITEM_OFF) || (m->flags & MENU_OFF)) ? 2 : 0) | (lit ? 1 : 0));
    // One blank column on each side keeps the texts and keys off the frame.
    disptext(p->left, row, a, w, (std::string(1, ' ') + (it.text ? it.text : "")).c_str());
    std::string key = keylabel(m, it.code);
    // The label ends one column short of the right edge: with right at 20, "F2" takes columns 18
    // and 19. A label too long for the row is left out.
    if (!key.empty() && (int16_t)key.size() < w - 1)
        disptext((int16_t)(p->right - (int16_t)key.size()), row, a, (int16_t)key.size(), key.c_str());
    // The mark goes one column in, past the blank put before the text.
    if (it.text && (unsigned char)it.text[0] == ITEM_ONMARK)
        mcheck((int16_t)(p->left + 1), row, a);
    // The rule above the items lies on the top pixel row of item 0, so drawing that item's text
    // covers it and it must be drawn again each time.
    if (i == 0) {
        int16_t cw = screen->colwidth, ch = screen->rowheight;
        displine((int16_t)(p->left * cw - cw / 2), (int16_t)(p->firstrow * ch),
                 (int16_t)((p->right + 1) * cw + cw / 2), (int16_t)(p->firstrow * ch), 7, (int16_t)0xFFFF);
    }
}

// The frame of an open menu, in pixels, inside the rectangle saved under it.
static void mframe(int16_t x, int16_t w, int16_t y0, int16_t n)
{
    // The side lines run half a cell outside the text. With 8-pixel columns, x 5 and w 10, the
    // text covers pixels 40 to 119, L is 36 and R is 36 + 11 * 8 = 124. The extra lines below and
    // to the right thicken those two edges.
    int16_t cw = screen->colwidth, ch = screen->rowheight, gy = screen->gtop;
    int16_t L = (int16_t)(x * cw - cw / 2), R = (int16_t)(L + (w + 1) * cw);
    int16_t B = (int16_t)((y0 + n) * ch + ch / 2);
    const int16_t s = (int16_t)0xFFFF;
    displine(L, gy, L, B, 7, s);
    displine((int16_t)((x - 1) * cw), gy, L, gy, 7, s);
    displine(L, B, R, B, 7, s);
    displine((int16_t)(L + 4), (int16_t)(B + 1), R, (int16_t)(B + 1), 7, s);
    displine(R, B, R, gy, 7, s);
    displine((int16_t)(R + 1), (int16_t)(B + 1), (int16_t)(R + 1), (int16_t)(gy + 3), 7, s);
    displine((int16_t)(R + 2), (int16_t)(B + 1), (int16_t)(R + 2), (int16_t)(gy + 3), 7, s);
    displine((int16_t)(R + 1), gy, (int16_t)((x + w + 1) * cw), gy, 7, s);
}

static int16_t menuwidth(Menu *m)
{
    if (m->width > 0)
        return m->width;
    int16_t w = -1;
    if (m->title)
        w = textlen(m->title);
    for (int16_t i = 0; i < m->nitems; i++)
        if (!(m->items[i].flags & ITEM_SEP) && m->items[i].text) {
            std::string key = keylabel(m, m->items[i].code);
            // Two columns are for the side blanks and two more set the key apart: a four-letter
            // item bound to F2 needs 4 + 2 + 2 + 2 = 10.
            int16_t len = (int16_t)(textlen(m->items[i].text) + 2 + (key.empty() ? 0 : 2 + (int16_t)key.size()));
            if (len > w)
                w = len;
        }
    // A negative width is replaced by the result, so later openings take the early return and no
    // longer follow changed texts. A width of 0 stays 0 and is measured anew.
    if (m->width < 0)
        m->width = w;
    return w;
}

void mpop(Menu *menu, int16_t x, int16_t y)
{
    // The caller must have pushed the popup already. Its menu is set before onopen runs, so a
    // menable on the whole menu from there redraws the title as lit.
    Popup *p = popups;
    p->menu = menu;
    p->left = x;
    p->firstrow = y;
    int16_t a = menuattr(menu);
    int16_t f = (menu->flags & MENU_FRAME) ? 1 : 0;
    if (menu->onopen)
        menu->onopen(menu);
    // Measured after onopen, which may have changed the texts.
    int16_t w = menuwidth(menu);
    int16_t n = (int16_t)(menu->nitems + (titled(menu) ? 1 : 0));
    p->right = (int16_t)(x + w - 1);
    p->lastrow = (int16_t)(y + n - 1);
    // The screen under the menu is saved before anything is drawn on it; mdone brings it back with
    // dispop. A frame adds a column on each side and a row below.
    dispush((int16_t)(x - f), y, (int16_t)(w + 2 * f), (int16_t)(n + f));
    if (f)
        dispbox((int16_t)(x - f), y, (int16_t)(w + 2 * f), (int16_t)(n + f), 0);
    if (titled(menu)) {
        int16_t tl = textlen(menu->title);
        if (menu->flags & MENU_CENTRE) {
            // A 4-letter title in a menu 10 wide gets pad 3: three lit blanks, then the title in
            // the remaining 7 columns.
            int16_t pad = (int16_t)((w - tl) / 2);
            if (pad > 0)
                disptext(x, y, 1, pad, "");
            disptext((int16_t)(x + (pad > 0 ? pad : 0)), y, (int16_t)(a | 1), (int16_t)(w - (pad > 0 ? pad : 0)), menu->title);
        } else {
            disptext(x, y, (int16_t)(a | 1), 0, menu->title);
        }
        // The title takes the first row, so the items start one lower. This must precede the
        // mdline calls, which count rows from firstrow.
        p->firstrow = (int16_t)(y + 1);
    }
    for (int16_t i = 0; i < menu->nitems; i++)
        mdline(i, 0);
    if (f)
        mframe(x, w, y, n);
}

void mdone()
{
    Popup *p = popups;
    if (p == nullptr)
        return;
    dispop();
    popups = p->next;
    // The index belonged to the menu just closed and must not be applied to the next one.
    itemlit = -1;
    memfree(p);
}

void menuup()
{
    if (popups) {
        mdone();
        baropen = -1;
        if (barlit >= 0 && barlit != barhover)
            mbaridrw(barlit, 0);    // the closed menu's title is no longer lit
    }
}

// An item lit from the keyboard counts too, wherever the pointer is.
int menudown() { return (barhover >= 0 || itemlit >= 0) ? 1 : 0; }

static void openentry(int16_t e)
{
    // The new popup goes on the stack before mpop, which works on the top one. Row 1 is just below
    // the bar. Setting baropen is left to the caller.
    Popup *p = (Popup *)alloc(sizeof(Popup));
    std::memset(p, 0, sizeof(Popup));
    p->next = popups;
    popups = p;
    mpop(menubar.entries[e].menu, menubar.entries[e].first, 1);
}

void nearmbar(MenuBar *bar, void *pos)
{
    Point16 *pt = (Point16 *)pos;
    // Scales pixels to text cells: x 300 of 640 dots on 80 columns gives 300 * 80 / 640 = 37. The
    // product is taken in 32 bits because it can pass 32767.
    int16_t col = (int16_t)((int32_t)pt->x * screen->cols / screen->xdots);
    int16_t row = (int16_t)((int32_t)pt->y * screen->rows / screen->ydots);
    int16_t oldrow = ptrrow;
    ptrrow = row;
    int16_t old = barhover;
    barhover = -1;
    if (row == 0)
        for (int16_t i = 0; i < bar->nentries; i++)
            if (bar->entries[i].first <= col && col <= bar->entries[i].last) {
                barhover = i;
                break;
            }
    if (barhover != old) {
        if (old >= 0)
            mbaridrw(old, 0);
        if (barhover >= 0)
            mbaridrw(barhover, 1);
        else if (baropen >= 0)
            mbaridrw(baropen, 1);   // the open menu's title stays lit
    }
    if (row == 0) {
        if (itemlit >= 0)
            mdline(itemlit, 0);
        itemlit = -1;
        curobj = bar;
        return;
    }
    if (popups == nullptr) {
        itemlit = -1;
        curobj = nullptr;
        return;
    }
    int16_t wasin = inpopup;
    inpopup = (int16_t)(popups->left <= col && col <= popups->right);
    // Moves within the same row and on the same side of the menu's edges change nothing, so no
    // item is redrawn.
    if (row == oldrow && inpopup == wasin)
        return;
    if (itemlit >= 0)
        mdline(itemlit, 0);
    itemlit = -1;
    // Greyed items and separators light up as well; runitem is what refuses them. With firstrow 2,
    // row 4 is item 2.
    if (inpopup && popups->firstrow <= row && row <= popups->lastrow) {
        itemlit = (int16_t)(row - popups->firstrow);
        mdline(itemlit, 1);
        curobj = bar;
    } else {
        curobj = nullptr;
    }
}

// An item that can be picked: neither it nor its menu greyed, not a separator.
static bool offered(const Menu *m, const MenuItem &it)
{
    return !(m->flags & MENU_OFF) && !(it.flags & (ITEM_OFF | ITEM_SEP));
}

int mitemon(MenuBar *bar, int16_t id, int16_t code)
{
    for (int16_t i = 0; i < bar->nentries; i++) {
        Menu *m = bar->entries[i].menu;
        if (m->id != id)
            continue;
        if (m->onopen)
            m->onopen(m);
        // A greyed match does not end the search: a later item with the same code, or another menu
        // with the same id, can still answer 1.
        for (int16_t k = 0; k < m->nitems; k++)
            if (m->items[k].code == code && offered(m, m->items[k]))
                return 1;
    }
    return 0;
}

static int runitem(MenuBar *bar, int bykey);

int pickmbar(MenuBar *bar, void *)
{
    // Equal either because the open menu's own title was picked, which leaves it open, or because
    // both are -1 and there is nothing to pick or close.
    if (barhover == baropen)
        return 1;
    if (barhover < 0 && itemlit < 0) {
        menuup();
        return 1;
    }
    if (barhover >= 0) {
        if (popups)
            menuup();
        // Set after menuup, which resets baropen to -1.
        baropen = barhover;
        openentry(baropen);
        return 1;
    }
    return runitem(bar, 0);
}

// Runs the lit item of the open menu (a pick or Enter) and answers as a pick does.
static int runitem(MenuBar *bar, int bykey)
{
    if (popups == nullptr || itemlit < 0)
        return 1;
    Menu *m = popups->menu;
    const MenuItem &it = m->items[itemlit];
    if (!offered(m, it))
        return 1;
    // Copied because menuup clears both. The item reference stays valid, since it points into the
    // Menu and not into the freed Popup.
    int16_t open = baropen, lit = itemlit;
    mdline(itemlit, 0);
    menuup();
    int r = mcommand(m->id, it.code);
    // No real row is -1, so the next pointer move is worked out afresh even if the pointer has not
    // left its row.
    ptrrow = -1;
    curobj = nullptr;
    if (r == 2 || r == 3) {
        menuup();
        return r == 2 ? 2 : 1;
    }
    // Result 5 opens the same menu again, which runs onopen and so shows new toggle texts. After a
    // key the same item is lit again, so Enter can be repeated.
    if (r == 5 && open >= 0 && open < bar->nentries) {
        barhover = baropen = open;
        mbaridrw(open, 1);
        openentry(open);
        if (bykey) {
            barhover = -1;
            itemlit = lit;
            mdline(itemlit, 1);
        }
        return 1;
    }
    return r;
}

// ---- the keyboard

// The next item from the lit one in direction step (+1 down, -1 up) that can be picked, going
// round the ends; -1 when the menu offers none.
static int16_t nextoffered(int16_t step)
{
    const Menu *m = popups->menu;
    int16_t n = m->nitems;
    int16_t i = itemlit;
    for (int16_t k = 0; k < n; k++) {
        // Adding n keeps the remainder from going negative: with 5 items, up from 0 gives (0 - 1 +
        // 5) % 5 = 4. With nothing lit the search starts at the first or last item. The n-th step
        // comes back to the lit item, so a sole choice finds itself.
        i = (int16_t)(i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n);
        if (offered(m, m->items[i]))
            return i;
    }
    return -1;
}

static void lightitem(int16_t i)
{
    if (itemlit >= 0)
        mdline(itemlit, 0);
    itemlit = i;
    if (itemlit >= 0)
        mdline(itemlit, 1);
}

// Opens bar entry e from the keyboard, its first item that can be picked lit.
static void keyopen(int16_t e)
{
    menuup();
    // menuup leaves a title lit while the pointer is on it, so it is put out here. Clearing
    // barhover lets the keyboard take over until the pointer next moves.
    if (barhover >= 0)
        mbaridrw(barhover, 0);
    barhover = -1;
    baropen = e;
    mbaridrw(e, 1);
    openentry(e);
    lightitem(nextoffered(1));
}

// The bar entry whose title starts with the letter of an Alt key, or -1.
static int16_t altentry(MenuBar *bar, int16_t key)
{
    for (int16_t i = 0; i < bar->nentries; i++) {
        const char *t = bar->entries[i].menu->title;
        // When titles share a first letter, the leftmost entry gets the key. The cast is needed
        // because toupper is undefined for negative char values.
        if (t && t[0] && keyalt(std::toupper((unsigned char)t[0])) == key)
            return i;
    }
    return -1;
}

int mkey(MenuBar *bar, int16_t key)
{
    if (bar->nentries <= 0)
        return 0;
    int16_t alt = altentry(bar, key);
    if (popups == nullptr) {
        if (key != KEY_F9 && alt < 0)
            return 0;
        keyopen(alt >= 0 ? alt : 0);
        return 1;
    }
    int16_t open = baropen < 0 ? 0 : baropen;
    int16_t n = bar->nentries;
    if (alt >= 0) {
        // The Alt key of the menu already open is taken but changes nothing.
        if (alt != open)
            keyopen(alt);
        return 1;
    }
    switch (key) {
    case KEY_ESC:
    case KEY_F9:
        menuup();
        if (barhover != open)
            mbaridrw(open, 0);
        return 1;
    // Wraps round the bar: with 3 menus, left from entry 0 gives (0 + 3 - 1) % 3 = 2.
    case KEY_LEFT: keyopen((int16_t)((open + n - 1) % n)); return 1;
    case KEY_RIGHT: keyopen((int16_t)((open + 1) % n)); return 1;
    case KEY_UP: lightitem(nextoffered(-1)); return 1;
    case KEY_DOWN: lightitem(nextoffered(1)); return 1;
    case KEY_ENTER:
    case KEY_LF: return runitem(bar, 1);
    default: return 0;
    }
}

void menable(Menu *menu, int16_t code, int16_t on)
{
    if (code == -1) {
        if (on)
            menu->flags &= (int16_t)~MENU_OFF;
        else
            menu->flags |= MENU_OFF;
        for (int16_t i = 0; i < menubar.nentries; i++)
            if (menubar.entries[i].menu == menu)
                mbaridrw(i, (int16_t)(popups && popups->menu == menu));
        return;
    }
    // Changes every item with this code, but only its flag: an item already on screen keeps its
    // look until mdline draws it again.
    for (int16_t i = 0; i < menu->nitems; i++)
        if (menu->items[i].code == code && !(menu->items[i].flags & ITEM_SEP)) {
            if (on)
                menu->items[i].flags &= (int16_t)~ITEM_OFF;
            else
                menu->items[i].flags |= ITEM_OFF;
        }
}

void mchgtext(Menu *menu, int16_t code, const char *text)
{
    for (int16_t i = 0; i < menu->nitems; i++)
        if (menu->items[i].code == code && !(menu->items[i].flags & ITEM_SEP)) {
            // The text must outlive the menu's use of it. The owner may rewrite the buffer in
            // place without calling again, as rendm does with its toggle texts.
            menu->items[i].text = text;
            return;
        }
}

}
