// directry.cpp -- DIRECTRY: the file picker. The list holds the parent entry, the
// subdirectories and the files of one extension, in ascending byte order; names keep the case
// they have on disk and the extension is matched exactly (file names are case-sensitive here).
#include "scene/directry.h"
#include "scene/directry_int.h"
#include "scene/drwload.h"
#include "platform/dirsearch.h"
#include "scene/shot.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "drivers/display.h"
#include "base/flags.h"
#include "platform/sysroutines.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace facet {

static char dirsep[2] = "/";      // the path separator
static DirState st{.fileq = {&st.fileq, &st.fileq}, .filetop = &st.fileq};

DirState &dirstate() { return st; }

namespace {

const char *const batchprompt = "File name: ";
const char *const nosearch = "This directory cannot be read.";
const char *const toolong = "That path is too long (at most 65 characters in all).";
const char *const resulttoolong = "That path is longer than the system allows.";
const char *const emptyrow = "";
constexpr char shortmark = '*';        // first character of a shortened dirshow
constexpr int DIRCOLS = 16;             // columns of a list row
constexpr char dirclose = '>';         // closes a directory entry; '<' opens it

char dirfield[DIRPATHSIZE];            // the directory field's variable
char extbuf[16];                       // fileext without its dot
// The last name picked for each kind of file (by extension): a drawing's name is not offered
// when a render file or a script is asked for.
std::vector<std::pair<std::string, std::string>> lastnames;

std::string &lastname(const char *ext)
{
    for (auto &[kind, name] : lastnames)
        if (kind == ext)
            return name;
    return lastnames.emplace_back(ext, "").second;
}

// The picker form: name field, directory field, the eight-row list, four scroll controls,
// OK and Cancel. Rows and columns match dispscr.
constexpr int NAMEITEM = 0, DIRITEM = 1;
FormItem pickitems[10];
Form pickform;

int drawlist(FormState *)
{
    directry::dispscr();
    return 1;
}

void setupform(const char *title)
{
    std::snprintf(dirfield, sizeof dirfield, "%s", st.dirshow);
    FormItem *it = pickitems;
    *it++ = ftext(1, 1, "File name:", 12, 24, st.dirname, (int16_t)sizeof st.dirname);
    *it = ftext(1, 3, "Directory:", 12, 24, dirfield, (int16_t)sizeof dirfield);
    it->ends = END_STAY;       // Enter here enters the directory typed
    it++->parse = dirparser;
    *it++ = fitem(FORM_LABEL, 1, 5, "List:");
    *it = fitem(FORM_LIST, 8, 5, nullptr);
    it->width = 16;
    it->height = DIRROWS;
    it++->action = directry::filepick;
    const char *const scrolls[4] = {"Up", "Page up", "Page down", "Down"};
    const int16_t scrollrow[4] = {5, 6, 11, 12}, scrollcode[4] = {1, 3, 4, 2};
    for (int16_t k = 0; k < 4; k++)
        *it++ = fscroll(26, scrollrow[k], scrolls[k], scrollcode[k], directry::scrollpick);
    *it++ = fbutton(8, 14, "OK", END_ACCEPT);
    *it++ = fbutton(20, 14, "Cancel", END_CANCEL);
    pickform = fform(title, pickitems, (int16_t)(it - pickitems), drawlist);
    pickform.width = 38;
    pickform.height = 15;
}

// Shows a text field's new value while the form is open (the form loads its fields only
// when it starts); its variable takes it too, so that a refused edit goes back to it.
void showfield(FormItem *item, const char *text)
{
    item->edit = text;
    if (item->text && item->size > 0 && item->text != text)
        std::snprintf(item->text, (size_t)item->size, "%s", text);
}

int endsep(const char *path)
{
    size_t n = std::strlen(path);
    return n > 0 && path[n - 1] == dirsep[0];
}

// path = dir, separator unless dir ends with one, name; 0 (path untouched) when it does not fit.
int joinpath(char *path, size_t size, const char *dir, const char *name)
{
    std::string s = dir;
    if (!s.empty() && !endsep(dir))
        s += dirsep;
    s += name;
    if (s.size() + 1 > size)
        return 0;
    std::memcpy(path, s.c_str(), s.size() + 1);
    return 1;
}

FileEntry *entryof(Queue *q) { return reinterpret_cast<FileEntry *>(q); }

// Lists dirpath, or if it cannot be read says so and goes back to `previous` (also listed).
void rescan(const char *previous)
{
    if (directry::dirscan())
        return;
    message(nosearch);
    if (previous) {
        std::snprintf(st.dirpath, sizeof st.dirpath, "%s", previous);
        stdname();
        directry::dirscan();
    }
}

void redrawform()
{
    inredraw = 1;
    formredraw(curwin);
    inredraw = 0;
}

}  // namespace

void stdname()
{
    size_t n = std::strlen(st.dirpath);
    if (n < DIRSHOWSIZE) {
        std::memcpy(st.dirshow, st.dirpath, n + 1);
        return;
    }
    st.dirshow[0] = shortmark;
    std::memcpy(st.dirshow + 1, st.dirpath + n - (DIRSHOWSIZE - 2), DIRSHOWSIZE - 1);
}

void sortinsert(FileEntry *entry)
{
    int16_t lo = 1, hi = st.filenum, mid = (int16_t)((st.filenum + 1) / 2);
    int16_t pos = 0;
    Queue *cur = &st.fileq;
    auto walk = [&](int16_t to) {
        for (; pos < to; pos++) cur = cur->next;
        for (; pos > to; pos--) cur = cur->prev;
    };
    walk(mid);
    while (lo <= hi) {
        int c = std::strcmp(entry->text, entryof(cur)->text);
        if (c == 0)
            break;
        if (c > 0)
            lo = (int16_t)(mid + 1);
        else
            hi = (int16_t)(mid - 1);
        mid = (int16_t)(lo + (hi - lo) / 2);
        walk(mid);
    }
    Queue *e = &entry->link;
    e->next = cur;
    e->prev = cur->prev;
    cur->prev->next = e;
    cur->prev = e;
}

namespace directry {

std::string dirmove(std::string_view from, std::string_view typed)
{
    const char sep = dirsep[0];
    std::vector<std::string_view> parts;
    auto take = [&](std::string_view path) {
        while (!path.empty()) {
            size_t n = path.find(sep);
            std::string_view part = path.substr(0, n);
            path = n == std::string_view::npos ? std::string_view() : path.substr(n + 1);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();   // the parent of the root is the root
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
        }
    };
    char cwd[PLATPATHMAX];
    if (typed.empty() || typed[0] != sep) {
        if (from.empty() && curdir(curdrive(), cwd, sizeof cwd))
            from = cwd;
        take(from);
    }
    take(typed);
    std::string path;
    for (std::string_view part : parts) {
        path += sep;
        path += part;
    }
    return path.empty() ? std::string(1, sep) : path;
}

void filepurge()
{
    for (; st.filenum > 0; st.filenum--)
        if (void *e = qremove(&st.fileq))
            memfree(e);
    qinit(&st.fileq);
    st.filetop = &st.fileq;
}

int16_t dirscan()
{
    std::string suffix = std::string(".") + st.fileext;
    filepurge();
    std::vector<DirEntry> found;
    int16_t ok = dirsearch(st.dirpath, "*", 1, found);
    for (const DirEntry &d : found) {
        std::string text;
        if (d.isdir) {
            if (d.name == "." || (d.name[0] == '.' && d.name != ".."))
                continue;      // the directory itself and hidden directories
            text = "<" + d.name + dirclose;
        } else {
            if (d.name.size() <= suffix.size() || d.name[0] == '.' ||
                d.name.compare(d.name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            text = d.name.substr(0, d.name.size() - suffix.size());
        }
        if (text.size() >= FILETEXT)
            continue;          // could not be picked whole
        auto *e = static_cast<FileEntry *>(alloc(sizeof(FileEntry)));
        std::memcpy(e->text, text.c_str(), text.size() + 1);
        sortinsert(e);
        st.filenum++;
    }
    st.filetop = st.fileq.next;
    return ok ? 1 : 0;
}

void dispscr()
{
    if (curwin == nullptr)
        return;
    Queue *q = st.filetop;
    for (int16_t i = 0; i < DIRROWS; i++) {
        char text[DIRCOLS + 1];
        std::snprintf(text, sizeof text, "%s", emptyrow);
        if (q != &st.fileq) {
            const char *t = entryof(q)->text;
            std::snprintf(text, sizeof text, "%.*s", int(DIRCOLS), t);
            if (std::strlen(t) > DIRCOLS)        // cut: the end shows it goes on
                text[DIRCOLS - 1] = t[0] == '<' ? dirclose : '~';
            q = q->next;
        }
        disptext((int16_t)(curwin->wtcol + 8), (int16_t)(curwin->wtrow + 5 + i), 0, DIRCOLS, text);
    }
}

int filepick(FormState *state)
{
    Queue *q = st.filetop;
    for (int16_t r = 1; r < state->code && q != &st.fileq; r++)
        q = q->next;
    if (q == &st.fileq || state->code < 1)
        return 1;
    const char *text = entryof(q)->text;
    if (text[0] == '<') {
        char previous[DIRPATHSIZE];
        std::memcpy(previous, st.dirpath, sizeof previous);
        // the parent entry's name ".." leads up like any other name
        std::string moved = dirmove(st.dirpath, std::string_view(text + 1, std::strlen(text) - 2));
        if (moved.size() > DIRPATHMAX) {
            message(toolong);
            return 1;
        }
        std::memcpy(st.dirpath, moved.c_str(), moved.size() + 1);
        stdname();
        rescan(previous);
        dispscr();
        if (openform == &pickform)
            showfield(&pickitems[DIRITEM], st.dirshow);
        redrawform();
        return LIST_STAY;      // Enter on a directory enters it: the form stays open
    } else {
        std::snprintf(st.dirname, sizeof st.dirname, "%s", text);
        if (openform == &pickform)
            showfield(&pickitems[NAMEITEM], st.dirname);
    }
    redrawform();
    return 1;
}

int scrollpick(FormState *state)
{
    Queue *top = st.filetop;
    if (st.filenum == 0)
        return 1;
    switch (state->code) {
    case 1:
        if (top != st.fileq.next) top = top->prev;
        break;
    case 2:
        if (top != st.fileq.prev) top = top->next;
        break;
    case 3:
        for (int k = 0; k < DIRROWS && top != st.fileq.next; k++) top = top->prev;
        break;
    case 4: {
        Queue *q = top;
        int k = 0;
        while (k < DIRROWS && q->next != &st.fileq) {
            q = q->next;
            k++;
        }
        if (k == DIRROWS) top = q;
        break;
    }
    default: break;
    }
    if (top != st.filetop) {
        st.filetop = top;
        dispscr();
    }
    return 1;
}

}  // namespace directry

int dirparser(FormItem *field, const char *text)
{
    if (!textparse(field, text))
        return 0;
    if (std::strcmp(text, st.dirshow) == 0)
        return 1;              // not edited
    if (text[0] == 0) {
        message(nosearch);
        return 0;
    }
    std::string moved = directry::dirmove(st.dirpath, text);
    if (moved.size() > DIRPATHMAX) {
        message(toolong);
        return 0;
    }
    char previous[DIRPATHSIZE];
    std::memcpy(previous, st.dirpath, sizeof previous);
    std::memcpy(st.dirpath, moved.c_str(), moved.size() + 1);
    stdname();
    if (!directry::dirscan()) {
        message(nosearch);
        std::memcpy(st.dirpath, previous, sizeof previous);
        stdname();
        directry::dirscan();
        directry::dispscr();
        return 0;
    }
    directry::dispscr();
    showfield(field, st.dirshow);
    return 1;
}

// A typed name may carry the extension itself. It is returned without it only where the
// callers' withext gives the typed name back; otherwise (another case, "a.drw.drw") as typed,
// which withext keeps.
static void dropext(std::string &name, const char *ext)
{
    std::string dotted = std::string(".") + ext;
    if (!hasext(name, dotted) || name.size() <= dotted.size())
        return;
    std::string bare = name.substr(0, name.size() - dotted.size());
    if (bare.back() != dirsep[0] && withext(bare, dotted) == name)
        name = bare;       // ".drw" alone is a name, not an extension
}

// Reads the name from the standard input in batch mode: 1 with a name, 0 at the end of the
// input, for an empty line or a name too long for result.
static int16_t batchname(char *result, const char *ext)
{
    std::fputs(batchprompt, stderr);
    std::fflush(stderr);
    std::string line;
    formline(line);
    result[0] = 0;
    dropext(line, ext);
    if (line.size() > DIRRESULT - 1) {
        message(resulttoolong);
        return 0;
    }
    std::memcpy(result, line.c_str(), line.size() + 1);
    return line.empty() ? 0 : 1;
}

void dirsetname(const char *name)
{
    lastnames.clear();
    std::snprintf(st.dirname, sizeof st.dirname, "%s", name);
    lastname(DRAWEXT) = st.dirname;
}

void dirsuggest(const char *ext, const char *name)
{
    if (ext[0] == '.')
        ext++;
    std::string &last = lastname(ext);
    if (last.empty() && std::strlen(name) < sizeof st.dirname)   // a cut name would be another file
        last = name;
}

int16_t dirfile(char *result, const char *ext, const char *title)
{
    if (ext[0] == '.')
        ext++;
    if (batch && scriptarg == nullptr)
        return batchname(result, ext);
    directry::filepurge();
    std::snprintf(extbuf, sizeof extbuf, "%s", ext);
    st.fileext = extbuf;
    std::snprintf(st.dirname, sizeof st.dirname, "%s", lastname(st.fileext).c_str());
    dirsep[0] = switchchar() == '/' ? '\\' : '/';
    dirsep[1] = 0;
    if (st.dirpath[0] == 0 && !curdir(curdrive(), st.dirpath, DIRPATHMAX + 1))
        message(toolong);      // the current directory is too long to list; names can be typed
    stdname();
    int accepted;
    std::string typed;   // a script's name is taken whole, however long
    if (scriptarg) {
        typed = scriptarg;
        accepted = 1;
    } else {
        if (!directry::dirscan())
            message(nosearch);
        setupform(title);
        accepted = formrun(&pickform);
        typed = st.dirname;
    }
    directry::filepurge();
    dropext(typed, st.fileext);
    if (!scriptarg)
        std::snprintf(st.dirname, sizeof st.dirname, "%s", typed.c_str());
    if (!accepted || typed.empty())
        st.dirname[0] = 0;
    lastname(st.fileext) = st.dirname;
    if (!accepted || typed.empty())
        return 0;
    int fits = typed.find(dirsep[0]) != std::string::npos
                   ? joinpath(result, DIRRESULT, "", typed.c_str())
                   : joinpath(result, DIRRESULT, st.dirpath, typed.c_str());
    if (!fits) {
        message(resulttoolong);
        result[0] = 0;
        return 0;
    }
    return 1;
}

}
