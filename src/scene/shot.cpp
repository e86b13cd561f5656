// shot.cpp -- SHOT: reading the scene work file's tables and taking a shot.
// setload decodes the tables into vectors of this module and the shots into nodes of shotq;
// setshot sets the old tables aside, loads fresh ones, lets a script argument or the shot
// form choose (a shot naming a camera or light the tables lack is refused alone), and either
// commits (frees the old) or puts the old state back.
#include "scene/shot.h"
#include "scene/shot_int.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "drivers/display.h"
#include "pipeline/scenefile.h"
#include "base/flags.h"
#include "base/strutil.h"
#include "base/switcher.h"

namespace facet {


ViewRecord *view_table = nullptr;
LightRecord *light_table = nullptr;
// The decoded tables behind view_table and light_table. The light table the file allows is
// larger in memory than one alloc block, so both live here.
static std::vector<ViewRecord> views;
static std::vector<LightRecord> lights;
int16_t viewcount = 0;
int16_t lightcount = 0;
ShotRecord *curshot = nullptr;
static ShotState st{.shotq = {&st.shotq, &st.shotq}};

ShotState &shotstate() { return st; }
static double defeyedist = 0;     // default eye distance; 0: derived from the two points

void setdefcamera(const double target[3], const double camera[3], double eyedist)
{
    for (int i = 0; i < 3; i++) {
        st.deftarget[i] = target[i];
        st.defcamera[i] = camera[i];
    }
    defeyedist = eyedist;
}

// A shot node: the queue link, the record, then its nlights indices.
struct ShotNode {
    Queue link;
    ShotRecord shot;
};

static ShotRecord *nodeshot(Queue *q)
{
    return &reinterpret_cast<ShotNode *>(q)->shot;
}

static void shotmsg(const char *fmt, const char *arg)
{
    char text[1400];
    std::snprintf(text, sizeof text, fmt, arg);
    message(text);
}

// ---- Reading the work file ----------------------------------------------------------------

// Reads n bytes from fp into buf; 0 when the file ends first.
static int16_t readbytes(FILE *fp, std::vector<uint8_t> &buf, size_t n)
{
    buf.resize(n);
    return n == 0 || std::fread(buf.data(), 1, n, fp) == n;
}

static int16_t readtables(FILE *fp, const SceneHeader &h)
{
    std::vector<uint8_t> buf;
    if (!readbytes(fp, buf, (size_t)kViewRecordSize * h.viewcount)) return 0;
    Bincursor c = binstart(buf.data(), buf.size());
    views.assign(size_t(h.viewcount > 0 ? h.viewcount : 1), ViewRecord{});
    view_table = views.data();
    viewcount = h.viewcount;
    for (int i = 0; i < h.viewcount; i++) scenegetview(c, &view_table[i]);
    if (h.lightcount <= 0) return 1;
    if (!readbytes(fp, buf, (size_t)kLightRecordSize * h.lightcount)) return 0;
    c = binstart(buf.data(), buf.size());
    lights.assign(size_t(h.lightcount), LightRecord{});
    light_table = lights.data();
    lightcount = h.lightcount;
    for (int i = 0; i < h.lightcount; i++) scenegetlight(c, &light_table[i]);
    return 1;
}

// One shot entry at the tail of shotq. 0: the file ends inside it or the entry is malformed.
static int16_t readshot(FILE *fp)
{
    std::vector<uint8_t> buf;
    if (!readbytes(fp, buf, 2)) return 0;
    int16_t len = binpeek16(buf.data());
    if (len < kShotHeadSize || !readbytes(fp, buf, (size_t)len)) return 0;
    Bincursor c = binstart(buf.data(), buf.size());
    ShotRecord head{};
    scenegetshot(c, &head);
    if (head.nlights < 0 || kShotHeadSize + 2 * head.nlights > len) return 0;
    size_t n = head.nlights > 0 ? head.nlights : 1;
    ShotNode *node = static_cast<ShotNode *>(alloc(sizeof(ShotNode) + 2 * n));
    node->shot = head;
    node->shot.light = reinterpret_cast<int16_t *>(node + 1);
    for (int i = 0; i < head.nlights; i++) binget16(c, &node->shot.light[i]);
    qinsert(&st.shotq, node);
    st.shotnum++;
    return 1;
}

// A shot whose indices lie outside the tables cannot be taken; the file's other shots can.
static bool badshot(const ShotRecord *s)
{
    if (s->view < 0 || s->view >= viewcount) return true;
    for (int i = 0; i < s->nlights; i++)
        if (s->light[i] < 0 || s->light[i] >= lightcount) return true;
    return false;
}

// Exchanges the places of two nodes of one list.
static void unlink(Queue *e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

static void linkbefore(Queue *e, Queue *at)
{
    e->prev = at->prev;
    e->next = at;
    at->prev->next = e;
    at->prev = e;
}

static void swapnodes(Queue *a, Queue *b)
{
    if (a->next == b) {
        unlink(b);
        linkbefore(b, a);
    } else if (b->next == a) {
        unlink(a);
        linkbefore(a, b);
    } else {
        Queue *an = a->next, *bn = b->next;
        unlink(a);
        unlink(b);
        linkbefore(a, bn);
        linkbefore(b, an);
    }
}

// Exchange sort by name: the node at each position is compared with every node after it
// and swapped into place when it sorts later; equal names keep their order.
static void sortshots()
{
    for (Queue *pi = st.shotq.next; pi != &st.shotq && pi->next != &st.shotq; pi = pi->next) {
        for (Queue *pj = pi->next; pj != &st.shotq; pj = pj->next) {
            if (std::strcmp(nodeshot(pi)->name, nodeshot(pj)->name) > 0) {
                swapnodes(pi, pj);
                std::swap(pi, pj);
            }
        }
    }
}

static int16_t loadfail(FILE *fp, const char *fmt)
{
    std::fclose(fp);
    shot::filepurge();
    shotmsg(fmt, scenepath);
    return 0;
}

int16_t setload()
{
    FILE *fp = std::fopen(scenepath, "rb");
    if (!fp) {
        shotmsg("Cannot open the scene work file %s. Load a drawing first (File, Open).", scenepath);
        return 0;
    }
    SceneHeader h{};
    if (!sceneheadread(fp, &h))
        return loadfail(fp, "%s is not a scene work file.");
    if (h.shotcount == 0) return loadfail(fp, "The scene in %s has no shots.");
    if (h.viewcount < 0 || h.viewcount > kMaxViews || h.lightcount > kMaxLights || h.shotcount < 0)
        return loadfail(fp, "The scene work file %s is damaged: its table sizes are out of range.");
    int16_t ok = readtables(fp, h);
    shot::filepurge();
    for (int i = 0; ok && i < h.shotcount; i++) ok = readshot(fp);
    if (!ok) return loadfail(fp, "The scene work file %s ends too early or is damaged.");
    std::fclose(fp);
    sortshots();
    st.shottop = st.shotq.next;
    return 1;
}

// ---- Taking a shot ------------------------------------------------------------------------

void setpurge()
{
    views.clear();
    lights.clear();
    if (curshot) memfree(curshot);
    view_table = nullptr;
    light_table = nullptr;
    curshot = nullptr;
    viewcount = 0;
    lightcount = 0;
}

// The scene state a shot command replaces, kept until it commits.
struct SceneState {
    std::vector<ViewRecord> views;
    std::vector<LightRecord> lights;
    ViewRecord *viewp;
    LightRecord *lightp;
    ShotRecord *shot;
    int16_t nviews, nlights;
};

static SceneState setaside()
{
    SceneState s{std::move(views), std::move(lights), view_table, light_table, curshot,
                 viewcount, lightcount};
    views.clear();
    lights.clear();
    view_table = nullptr;
    light_table = nullptr;
    curshot = nullptr;
    viewcount = lightcount = 0;
    return s;
}

static void putback(SceneState &s)
{
    setpurge();
    views = std::move(s.views);
    lights = std::move(s.lights);
    view_table = s.viewp;
    light_table = s.lightp;
    curshot = s.shot;
    viewcount = s.nviews;
    lightcount = s.nlights;
}

static void dropstate(const SceneState &s)
{
    if (s.shot) memfree(s.shot);
}

static void copyshot(const ShotRecord *from)
{
    int n = from->nlights > 0 ? from->nlights : 1;
    curshot = static_cast<ShotRecord *>(alloc(sizeof(ShotRecord) + 2 * n));
    *curshot = *from;
    curshot->light = reinterpret_cast<int16_t *>(curshot + 1);
    std::memcpy(curshot->light, from->light, 2 * (size_t)from->nlights);
}

// A fitted view (the default shot of a model) frames the scene at this fill when the user has
// not asked for a fit of his own; taking another view puts the film back.
static int16_t fitbyview;   // proj_limit holds VIEWFIT because a fitted view was taken

static void viewfit(const ViewRecord *v)
{
    double &fill = current_view.proj_limit;
    if (v && std::strcmp(v->note, kViewFitted) == 0) {
        if (fill == 0) {
            fill = VIEWFIT;
            fitbyview = 1;
        }
        return;
    }
    if (fitbyview && fill == VIEWFIT) fill = 0;
    fitbyview = 0;
}

void setdefault()
{
    viewfit(nullptr);
    for (int i = 0; i < 3; i++) {
        current_view.target[i] = st.deftarget[i];
        current_view.camera[i] = st.defcamera[i];
    }
    compute_rotation_angles(&current_view);
    if (defeyedist == 0)
        compute_view_distance(&current_view);
    else
        current_view.eye_distance = -defeyedist;
    ViewParameters &v = current_view;
    v.perspective = v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = 0;
    v.clip_front_on = v.clip_back_on = v.auto_front = 0;
}

static int16_t byscript()
{
    std::strncpy(st.shotname, scriptarg, sizeof st.shotname);
    st.shotname[sizeof st.shotname - 1] = 0;
    if (st.shotname[0] == 0) {
        st.pickedshot = nullptr;   // an empty name takes the default view
        return 1;
    }
    if (findset(st.shotname)) return 1;
    shotmsg("There is no shot named %s in this scene.", st.shotname);
    return 0;
}

static int16_t byform();

int16_t setshot()
{
    shot::filepurge();
    picchanged();
    SceneState old = setaside();
    if (!setload()) {
        putback(old);
        return 0;
    }
    st.pickedshot = nullptr;
    st.shotname[0] = 0;
    if (old.shot) {
        char name[kNameSize];
        std::memcpy(name, old.shot->name, kNameSize);
        if (!findset(name)) st.shotname[0] = 0;
    }
    int16_t result = scriptarg ? byscript() : byform();
    if (result && st.pickedshot && badshot(st.pickedshot)) {
        message((std::string("The shot ") + st.pickedshot->name + " names a camera or light that the "
                 "scene work file " + scenepath + " does not hold; it cannot be taken.").c_str());
        result = 0;
    }
    if (!result) {
        putback(old);
    } else {
        dropstate(old);
        if (st.pickedshot)
            copyshot(st.pickedshot);
        else
            setdefault();
    }
    shot::filepurge();
    if (result) use_set();
    return result;
}

void use_set()
{
    if (!curshot) return;
    const ViewRecord &v = view_table[curshot->view];
    viewfit(&v);
    ViewParameters &cv = current_view;
    for (int i = 0; i < 3; i++) {
        cv.target[i] = v.target[i];
        cv.camera[i] = v.camera[i];
    }
    compute_rotation_angles(&cv);
    // A fitted view shows the whole scene, not what its film holds.
    int16_t sides = std::strcmp(v.note, kViewFitted) != 0;
    cv.perspective = 1;
    cv.clip_left_on = cv.clip_right_on = cv.clip_top_on = cv.clip_bottom_on = sides;
    cv.clip_front_on = cv.auto_front = 1;
    cv.clip_back_on = 0;
    compute_view_distance(&cv);
    compute_window(&cv);
    test_view_parameters(&cv);
}

int16_t findset(char *name)
{
    ucase(name);
    Queue *q = st.shotq.next;
    for (int i = 0; i < st.shotnum && q != &st.shotq; i++, q = q->next) {
        if (std::strcmp(nodeshot(q)->name, name) == 0) {
            if (name != st.shotname) std::snprintf(st.shotname, sizeof st.shotname, "%s", name);
            st.pickedshot = nodeshot(q);
            return 1;
        }
    }
    return 0;
}

// ---- The shot form ------------------------------------------------------------------------

int setparser(FormItem *field, const char *text)
{
    if (!textparse(field, text)) return 0;
    char name[sizeof st.shotname];
    std::snprintf(name, sizeof name, "%s", text);
    if (name[0] == 0) {
        st.pickedshot = nullptr;
        return 1;
    }
    if (findset(name)) return 1;
    shotmsg("There is no shot named %s in this scene.", name);
    return 0;
}

static int drawlist(FormState *)
{
    shot::dispscr();
    return 1;
}

// The shot form: a name field, the five-line pick list at column 8 from row 3, four
// scroll controls and the two buttons.
// In batch mode the form asks its field on the standard error stream: the shots are
// listed there first, so that the user sees what to answer.
static void batchlist()
{
    std::fputs("Shots:", stderr);
    for (Queue *q = st.shotq.next; q != &st.shotq; q = q->next) std::fprintf(stderr, " %s", nodeshot(q)->name);
    std::fputs("\n(an empty name takes the default view)\n", stderr);
}

static int16_t byform()
{
    if (batch) batchlist();
    FormItem items[9] = {
        ftext(1, 1, "Shot name", 11, 19, st.shotname, sizeof st.shotname),
        fitem(FORM_LABEL, 1, 3, "Shots"),
        fitem(FORM_LIST, 8, 3, nullptr),
        fscroll(26, 3, "Up", 1, shot::scrollpick),
        fscroll(26, 4, "Page up", 3, shot::scrollpick),
        fscroll(26, 6, "Page down", 4, shot::scrollpick),
        fscroll(26, 7, "Down", 2, shot::scrollpick),
        fbutton(4, 9, "OK", END_ACCEPT),
        fbutton(14, 9, "Cancel", END_CANCEL),
    };
    items[0].parse = setparser;
    items[2].width = 16;
    items[2].height = 5;
    items[2].action = shot::filepick;
    Form form = fform("Take a shot", items, 9, drawlist);
    form.width = 38;
    form.height = 10;
    return formrun(&form) != 0;
}

namespace shot {

void filepurge()
{
    for (; st.shotnum > 0; st.shotnum--) {
        void *node = qremove(&st.shotq);
        if (node) memfree(node);
    }
    // Nodes left by a list that was never counted (none in normal use) go too.
    while (void *node = qremove(&st.shotq)) memfree(node);
    st.shotnum = 0;
    st.shottop = nullptr;
}

int filepick(FormState *state)
{
    Queue *q = st.shottop;
    for (int k = 1; q && q != &st.shotq && k < state->code; k++) q = q->next;
    if (!q || q == &st.shotq || state->code < 1) return 1;
    std::snprintf(st.shotname, sizeof st.shotname, "%s", nodeshot(q)->name);
    st.pickedshot = nodeshot(q);
    // The name field shows (and on acceptance checks) the picked name.
    Form *f = state->form ? state->form : openform;
    for (int16_t i = 0; f && i < f->nitems; i++)
        if (f->items[i].text == st.shotname)
            f->items[i].edit = st.shotname;
    inredraw = 1;
    formredraw(curwin);
    inredraw = 0;
    return 1;
}

int scrollpick(FormState *state)
{
    if (!st.shottop) return 1;
    Queue *top = st.shottop;
    switch (state->code) {
    case 1:
        if (top->prev != &st.shotq) top = top->prev;
        break;
    case 2:
        if (top->next != &st.shotq) top = top->next;
        break;
    case 3:
        for (int k = 0; k < 5 && top->prev != &st.shotq; k++) top = top->prev;
        break;
    case 4: {
        Queue *q = top;
        int k = 0;
        for (; k < 5 && q->next != &st.shotq; k++) q = q->next;
        if (k == 5) top = q;
        break;
    }
    default:
        break;
    }
    st.shottop = top;
    dispscr();
    return 1;
}

void dispscr()
{
    if (!curwin) return;
    Queue *q = st.shottop;
    for (int16_t k = 0; k < 5; k++) {
        bool shown = q && q != &st.shotq;
        disptext(curwin->wtcol + 8, curwin->wtrow + 3 + k, 0, 16, shown ? nodeshot(q)->name : "");
        if (shown) q = q->next;
    }
}

}

}

namespace facet {

const ShotRecord *shotnth(int16_t i)
{
    for (Queue *q = st.shotq.next; q != &st.shotq; q = q->next)
        if (i-- == 0) return nodeshot(q);
    return nullptr;
}

}
