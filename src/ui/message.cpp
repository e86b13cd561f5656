// message.cpp -- FORMS: messages (through the notices) and the message box on the screen.
#include "ui/forms.h"
#include "ui/forms_int.h"
#include "base/flags.h"
#include "base/notify.h"
#include "drivers/display.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "platform/input.h"
#include "ui/cursor.h"
#include <algorithm>
#include <string>
#include <vector>

namespace facet {

// ---- the message box

int formonscreen() { return !batch && dispstate.dispon && screen != nullptr; }

// Splits a text into lines of at most w columns, breaking at blanks where it can.
static std::vector<std::string> wrap(const char *text, size_t w)
{
    std::vector<std::string> lines;
    std::string cur;
    for (const char *p = text;; p++) {
        if (*p == '\n' || *p == 0 || cur.size() >= w) {
            if (cur.size() >= w && *p != '\n' && *p != 0) {
                size_t cut = cur.rfind(' ');
                std::string rest;
                if (cut != std::string::npos && cut > 0) {
                    rest = cur.substr(cut + 1);
                    cur.resize(cut);
                }
                lines.push_back(cur);
                cur = rest;
                p--;
                continue;
            }
            lines.push_back(cur);
            cur.clear();
            if (*p == 0)
                break;
            continue;
        }
        cur += *p;
    }
    return lines;
}

// The pixel frame around the cells (col, row) .. (col + w - 1, row + h - 1).
void formframe(int16_t col, int16_t row, int16_t w, int16_t h)
{
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    int16_t L = (int16_t)(col * cw + cw / 2), R = (int16_t)((col + w) * cw - cw / 2);
    int16_t T = (int16_t)(row * ch + ch / 2), B = (int16_t)((row + h) * ch - ch / 2);
    const uint16_t s = 0xFFFF;
    displine(L, T, R, T, 7, s);
    displine(R, T, R, B, 7, s);
    displine(R, B, L, B, 7, s);
    displine(L, B, L, T, 7, s);
}

// Waits for a key or a click (or the end of the run).
static void waitdismiss()
{
    for (;;) {
        if (quitflag)
            return;
        int16_t key;
        if (keyprobe(&key))
            return;
        PtrEvent pe;
        if (ptrprobe(&pe) && pe.buttons > 0) {
            // wait for the release, so that the click does not reach what lies below
            return;
        }
    }
}

void message(const char *text) { notemsg(text); }

int messagebox(const char *text)
{
    if (!formonscreen())
        return 0;
    int16_t cols = screen->cols, rows = screen->rows;
    auto lines = wrap(text, (size_t)(cols - 8));
    lines.push_back("");
    lines.push_back("(press a key or click)");
    int16_t w = 0;
    for (auto &l : lines)
        w = (int16_t)std::max<size_t>(w, l.size());
    w = (int16_t)(w + 4);
    int16_t h = (int16_t)(lines.size() + 2);
    if (h > rows - 2)
        h = (int16_t)(rows - 2);
    int16_t col = (int16_t)((cols - w) / 2), row = (int16_t)((rows - h) / 2);
    int16_t cur = dispstate.curson;
    if (cur)
        clrcurs();
    dispush(col, row, w, h);
    dispbox(col, row, w, h, 0);
    formframe(col, row, w, h);
    for (int16_t i = 0; i < (int16_t)lines.size() && i < h - 2; i++)
        disptext((int16_t)(col + 2), (int16_t)(row + 1 + i), i >= (int16_t)lines.size() - 1 ? 2 : 0, 0,
                 lines[i].c_str());
    waitdismiss();
    dispop();
    if (cur)
        drawcurs(&curpos);
    return 1;
}

}
