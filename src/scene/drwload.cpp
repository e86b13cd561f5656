// drwload.cpp -- DRWLOAD: the drawing reader and the named-file service.
// A drawing is parsed line by line into a Scene; names of cameras and lights are resolved
// when the whole file is read, so shots may name what comes later. Only a drawing read
// without error reaches the work file, which is written beside its final place and renamed.
#include "scene/drwload.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "platform/platfile.h"
#include "scene/shot.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "model/importer.h"
#include "ui/promptline.h"
#include "base/flags.h"

namespace facet {

namespace {

// A shot statement kept until every camera and light is known.
struct PendingShot {
    // The line of the shot statement, kept because resolve runs after the whole text is read and
    // its messages must still name the line where the shot stands.
    int line;
    std::string name;
    std::string camera;
    std::vector<std::string> lights;
};

struct Parser {
    const char *file;              // name used in messages
    std::string dir;               // directory of mesh files ("" or ending in '/')
    Scene *scene;
    std::string *err;
    int line = 0;
    std::vector<std::string> tok;  // tokens of the line
    size_t at = 0;                 // next token
    std::map<std::string, int> views, lights, shots;   // full upper-case name -> index/line
    std::vector<PendingShot> pending;
    int meshes = 0, faces = 0, cameras = 0;   // mesh, face and camera statements read
};

// Changes only ASCII a to z. Names and keywords pass through here before they are compared, which
// is what makes their matching ignore case.
std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// Builds the message from the current p.line and returns 0, so a caller can report and give up in
// one return statement.
int16_t fail(Parser &p, const std::string &what)
{
    *p.err = std::string(p.file) + " line " + std::to_string(p.line) + ": " + what;
    return 0;
}

// Splits a line into tokens separated by blanks or commas; "..." keeps blanks; '#' starts
// a comment.
int16_t tokenize(Parser &p, std::string_view text)
{
    p.tok.clear();
    p.at = 0;
    // A NUL byte would end a number or name early where the C library reads it.
    if (text.find('\0') != std::string_view::npos) return fail(p, "the line holds a NUL byte (a drawing is text)");
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            i++;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return fail(p, "a quoted name has no closing '\"'");
            p.tok.emplace_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = text.find_first_of(" \t\r,#", i);
            if (end == std::string_view::npos) end = text.size();
            p.tok.emplace_back(text.substr(i, end - i));
            i = end;
        }
    }
    return 1;
}

bool more(const Parser &p)
{
    return p.at < p.tok.size();
}

// Describes the token at p.at without taking it. A caller that has already taken the offending
// token steps p.at back first.
std::string found(const Parser &p)
{
    return more(p) ? "found '" + p.tok[p.at] + "'" : "the line ends";
}

int16_t word(Parser &p, const char *what, std::string *out)
{
    if (!more(p)) return fail(p, std::string("expected ") + what + ", but the line ends");
    *out = p.tok[p.at++];
    return 1;
}

// Takes the token only on a match; otherwise p.at stays on it so that found can quote it.
int16_t keyword(Parser &p, const char *kw)
{
    if (more(p) && upper(p.tok[p.at]) == upper(kw)) {
        p.at++;
        return 1;
    }
    return fail(p, std::string("expected '") + kw + "', " + found(p));
}

int16_t number(Parser &p, const char *what, double *v)
{
    if (!more(p)) return fail(p, std::string("expected a number (") + what + "), but the line ends");
    const std::string &t = p.tok[p.at];
    char *end = nullptr;
    errno = 0;
    double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d))
        return fail(p, std::string("expected a number (") + what + "), found '" + t + "'");
    p.at++;
    *v = d;
    return 1;
}

// A number that is a coordinate: refused beyond kCoordMax.
int16_t coordinate(Parser &p, const char *what, double *v)
{
    if (!number(p, what, v)) return 0;
    if (std::fabs(*v) <= kCoordMax) return 1;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", kCoordMax);
    // number has already moved past the token, so the one to quote is at p.at - 1.
    return fail(p, "'" + p.tok[p.at - 1] + "' is too large for the " + what + ": coordinates lie within -" +
                       limit + " to " + limit);
}

// Reads three coordinates into xyz, which must have room for three. On failure the axes read
// before the bad one are already written.
int16_t point(Parser &p, const char *what, double *xyz)
{
    static const char *const axes[] = {"x of ", "y of ", "z of "};
    for (int i = 0; i < 3; i++)
        if (!coordinate(p, (std::string(axes[i]) + what).c_str(), &xyz[i])) return 0;
    return 1;
}

int16_t colournum(Parser &p, int16_t *colour)
{
    double c;
    if (!number(p, "colour number 0 to 255", &c)) return 0;
    // Tested as a double before the cast, so the value surely fits int16_t: 7 and 7.0 pass, 7.5
    // and 256 do not.
    if (c < 0 || c > 255 || c != std::floor(c))
        return fail(p, "the colour number must be a whole number from 0 to 255, found '" + p.tok[p.at - 1] + "'");
    *colour = (int16_t)c;
    return 1;
}

int16_t endofline(Parser &p)
{
    if (!more(p)) return 1;
    return fail(p, "unexpected '" + p.tok[p.at] + "' at the end of the statement");
}

// A new name of a table: refused when the drawing already declared it.
int16_t newname(Parser &p, std::map<std::string, int> &names, const char *kind, const std::string &name)
{
    // Compares in upper case, so Key and KEY are the same name. This only looks; the caller enters
    // the name once its statement has been accepted.
    auto it = names.find(upper(name));
    if (it != names.end())
        return fail(p, std::string(kind) + " '" + name + "' is declared twice");
    return 1;
}

// ---- Statements -------------------------------------------------------------------------

int16_t stmesh(Parser &p)
{
    std::string file;
    if (!word(p, "the model file name", &file)) return 0;
    MeshOptions opt;
    while (more(p)) {
        std::string kw = upper(p.tok[p.at++]);
        double v;
        if (kw == "COLOUR" || kw == "COLOR") {
            if (!colournum(p, &opt.colour)) return 0;
        } else if (kw == "SCALE") {
            if (!number(p, "scale factor", &v)) return 0;
            if (v <= 0) return fail(p, "the scale factor must be above 0");
            opt.scale = v;
        } else if (kw == "UP") {
            std::string axis;
            if (!word(p, "the up axis y or z", &axis)) return 0;
            axis = upper(axis);
            if (axis != "Y" && axis != "Z") return fail(p, "expected the up axis y or z, found '" + axis + "'");
            opt.up = (char)(axis[0] - 'A' + 'a');
        } else {
            p.at--;
            return fail(p, "expected colour, scale or up after the model file, " + found(p));
        }
    }
    std::string path = (!file.empty() && file[0] == '/') ? file : p.dir + file;
    size_t nviews = p.scene->views.size(), nlights = p.scene->lights.size();
    std::string why;
    if (!meshimport(path.c_str(), opt, *p.scene, why))
        return fail(p, "cannot import the model file '" + file + "': " + why);
    p.meshes++;
    // The model's cameras and lights can be named by shots with their stored names.
    for (size_t i = nviews; i < p.scene->views.size(); i++) p.views[p.scene->views[i].name] = (int)i;
    for (size_t i = nlights; i < p.scene->lights.size(); i++) p.lights[p.scene->lights[i].name] = (int)i;
    return 1;
}

int16_t stface(Parser &p)
{
    int16_t colour;
    if (!colournum(p, &colour)) return 0;
    std::vector<float> xyz;
    while (more(p)) {
        double v;
        if (!coordinate(p, "vertex coordinate", &v)) return 0;
        xyz.push_back((float)v);
    }
    size_t n = xyz.size() / 3;
    if (xyz.size() % 3 != 0)
        return fail(p, "the vertex coordinates do not come in threes (X Y Z): found " +
                    std::to_string(xyz.size()) + " numbers");
    if (n < 3) return fail(p, "a face needs at least three vertices, found " + std::to_string(n));
    if (n > INT32_MAX / 3) return fail(p, "a face has too many vertices");
    sceneaddfan(*p.scene, colour, xyz.data(), (int32_t)n);
    p.faces++;
    return 1;
}

// Makes the name a record is stored under, given the names already in the table: the first
// record's name and the record size let scenename step through them. An empty table has no first
// record, hence the null pointer. Call it before the record is pushed.
template <class T>
void storename(char *out, const std::string &name, const std::vector<T> &table)
{
    scenename(out, name.c_str(), table.empty() ? nullptr : table.data()->name, sizeof(T), table.size());
}

// Stores a camera or light under its scene name and indexes it by both the name as written
// (upper case) and the stored name.
template <class T>
void addnamed(std::map<std::string, int> &index, std::vector<T> &table, T &rec, const std::string &name)
{
    storename(rec.name, name, table);
    // The size before push_back is the index the record is about to get: with two records stored,
    // the new one is number 2.
    index[upper(name)] = (int)table.size();
    index[rec.name] = (int)table.size();
    table.push_back(rec);
}

// Exact comparison without a tolerance: it catches only points that coincide, which give no
// direction to look or shine in.
bool samepoint(const double *a, const double *b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

int16_t stcamera(Parser &p)
{
    std::string name;
    ViewRecord v{};
    if (!word(p, "the camera name", &name) || !newname(p, p.views, "camera", name)) return 0;
    if (!keyword(p, "target") || !point(p, "the target", v.target)) return 0;
    if (!keyword(p, "eye") || !point(p, "the eye", v.camera) || !endofline(p)) return 0;
    if (samepoint(v.target, v.camera))
        return fail(p, "the eye and the target of camera '" + name + "' are the same point");
    addnamed(p.views, p.scene->views, v, name);
    p.cameras++;
    return 1;
}

int16_t stlight(Parser &p)
{
    std::string name, kind;
    LightRecord l{};
    // Stands when the statement has no intensity clause.
    l.intensity = 1.0;
    if (!word(p, "the light name", &name) || !newname(p, p.lights, "light", name)) return 0;
    if (!word(p, "the kind of light, point or distant", &kind)) return 0;
    kind = upper(kind);
    if (kind == "POINT") {
        if (!keyword(p, "at") || !point(p, "the light", l.position)) return 0;
        std::snprintf(l.kind, sizeof l.kind, "POINT");
    } else if (kind == "DISTANT") {
        if (!keyword(p, "from") || !point(p, "the light", l.position)) return 0;
        if (!keyword(p, "to") || !point(p, "the aim", l.aim)) return 0;
        if (samepoint(l.aim, l.position))
            return fail(p, "a distant light needs two different points (from and to)");
        // Only a distant light reads an aim; for a point light it stays zero from the
        // initialisation above.
        std::snprintf(l.kind, sizeof l.kind, "%s", distant_kind_a);
    } else {
        p.at--;
        return fail(p, "expected the kind of light, point or distant, " + found(p));
    }
    if (more(p)) {
        if (!keyword(p, "intensity") || !number(p, "intensity", &l.intensity)) return 0;
        // Zero is accepted.
        if (l.intensity < 0) return fail(p, "the intensity must not be negative");
    }
    if (!endofline(p)) return 0;
    addnamed(p.lights, p.scene->lights, l, name);
    return 1;
}

int16_t stshot(Parser &p)
{
    PendingShot s;
    s.line = p.line;
    // Shots have a name table of their own, so a shot may be called the same as a camera or light,
    // but not the same as another shot.
    if (!word(p, "the shot name", &s.name) || !newname(p, p.shots, "shot", s.name)) return 0;
    if (!word(p, "the name of the shot's camera", &s.camera)) return 0;
    while (more(p)) s.lights.push_back(p.tok[p.at++]);
    // Only the key matters to newname. The camera and light names are not looked up yet, and all
    // remaining tokens were taken as lights, so no endofline check is needed.
    p.shots[upper(s.name)] = p.line;
    p.pending.push_back(s);
    return 1;
}

int16_t statement(Parser &p)
{
    static const struct {
        const char *word;
        int16_t (*run)(Parser &);
    } table[] = {{"MESH", stmesh}, {"FACE", stface}, {"CAMERA", stcamera}, {"LIGHT", stlight}, {"SHOT", stshot}};
    // Blank lines and lines holding only a comment have no tokens and count as success.
    if (p.tok.empty()) return 1;
    // Moves past the statement word, so each handler starts at its first argument.
    std::string w = upper(p.tok[p.at++]);
    for (const auto &t : table)
        if (w == t.word) return t.run(p);
    return fail(p, "unknown statement '" + p.tok[0] + "' (expected mesh, face, camera, light or shot)");
}

// ---- After the last line ----------------------------------------------------------------

int16_t resolve(Parser &p)
{
    Scene &s = *p.scene;
    for (const PendingShot &ps : p.pending) {
        // fail reports p.line, which by now is the last line of the text; this points it back to
        // the shot's own statement.
        p.line = ps.line;
        SceneShot sh{};
        auto v = p.views.find(upper(ps.camera));
        if (v == p.views.end()) return fail(p, "shot '" + ps.name + "' names the camera '" + ps.camera + "', which the drawing does not declare");
        sh.view = (int16_t)v->second;
        // Lights are stored in the order written, and a light named twice is entered twice. A shot
        // that names none gets an empty list.
        for (const std::string &ln : ps.lights) {
            auto l = p.lights.find(upper(ln));
            if (l == p.lights.end()) return fail(p, "shot '" + ps.name + "' names the light '" + ln + "', which the drawing does not declare");
            sh.lights.push_back((int16_t)l->second);
        }
        // Each light index takes two bytes after the fixed head. The limit given in the message is
        // this same condition solved for the number of lights.
        if (kShotHeadSize + 2 * sh.lights.size() > (size_t)kMaxShotEntry)
            return fail(p, "shot '" + ps.name + "' names " + std::to_string(sh.lights.size()) + " lights; a shot holds at most " +
                               std::to_string((kMaxShotEntry - kShotHeadSize) / 2));
        // Done before push_back, so the name is compared with the shots already stored and not
        // with itself.
        storename(sh.name, ps.name, s.shots);
        s.shots.push_back(sh);
    }
    if (p.pending.empty()) {
        // No shot declared: every camera is a shot of its own name with all lights.
        for (size_t i = 0; i < s.views.size(); i++) {
            SceneShot sh{};
            storename(sh.name, s.views[i].name, s.shots);
            sh.view = (int16_t)i;
            // With two cameras and three lights this gives two shots, each with lights 0, 1 and 2.
            // Without cameras the scene ends up with no shots.
            for (size_t l = 0; l < s.lights.size(); l++) sh.lights.push_back((int16_t)l);
            s.shots.push_back(sh);
        }
    }
    return 1;
}

std::string dirof(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    // The slash is kept: "a/b.drw" gives "a/", and a bare file name gives an empty string.
    return slash ? std::string(path, slash + 1 - path) : std::string();
}

// The diagonal of a box (1 for a point).
double boxdiag(const float *lo, const float *hi)
{
    double d = std::sqrt(std::pow(hi[0] - lo[0], 2) + std::pow(hi[1] - lo[1], 2) + std::pow(hi[2] - lo[2], 2));
    return d > 0 ? d : 1;
}

// The default camera frames the drawing: it looks at the centre of the faces' box from
// the south-west, above, at twice the box's diagonal.
void framedefault(const float *lo, const float *hi)
{
    double diag = boxdiag(lo, hi);
    static const double dir[3] = {-0.48, -0.72, 0.5};   // unit length near enough
    double target[3], camera[3];
    for (int a = 0; a < 3; a++) {
        target[a] = (lo[a] + hi[a]) / 2;
        camera[a] = target[a] + 2 * diag * dir[a];
    }
    setdefcamera(target, camera, 0);
}

// The box of every vertex; 0 when the scene has no faces.
int16_t scenebox(const Scene &s, float *lo, float *hi)
{
    if (s.verts.empty()) return 0;
    // Starts from the first vertex, not from zero, so a drawing far from the origin does not get a
    // box stretched to it.
    for (int a = 0; a < 3; a++) lo[a] = hi[a] = s.verts[a];
    for (size_t i = 0; i < s.verts.size(); i++) {
        // verts is a flat run of x, y, z: element 7 is the y of the third vertex, as 7 % 3 is 1.
        int a = (int)(i % 3);
        lo[a] = std::fmin(lo[a], s.verts[i]);
        hi[a] = std::fmax(hi[a], s.verts[i]);
    }
    return 1;
}

// A drawing of model files alone: the models' cameras frame the scene when taken, and when they
// bring none, the shot DEFAULT does: a camera from the front-right above and (unless the models
// bring lights) a distant light from behind the camera, a little to its left and above.
void defaultshot(Parser &p)
{
    Scene &s = *p.scene;
    float lo[3], hi[3];
    if (p.meshes == 0 || p.faces + p.cameras > 0 || !p.pending.empty() || !scenebox(s, lo, hi)) return;
    // The models' own cameras frame them too (a camera line is taken as it is written).
    for (ViewRecord &v : s.views) std::snprintf(v.note, sizeof v.note, "%s", kViewFitted);
    if (!s.views.empty()) return;
    double diag = boxdiag(lo, hi);
    static const double eye[3] = {-0.48, -0.72, 0.5}, sun[3] = {-0.7, -0.58, 0.8};
    ViewRecord v{};
    LightRecord l{};
    for (int a = 0; a < 3; a++) {
        v.target[a] = l.aim[a] = (lo[a] + hi[a]) / 2.0;
        v.camera[a] = v.target[a] + 2 * diag * eye[a];
        l.position[a] = v.target[a] + 4 * diag * sun[a];
    }
    std::snprintf(v.note, sizeof v.note, "%s", kViewFitted);
    SceneShot sh{};
    storename(sh.name, DEFSHOT, s.shots);
    sh.view = (int16_t)s.views.size();
    addnamed(p.views, s.views, v, DEFSHOT);
    if (s.lights.empty()) {
        l.intensity = 1.0;
        std::snprintf(l.kind, sizeof l.kind, "%s", distant_kind_a);
        addnamed(p.lights, s.lights, l, DEFSHOT);
    }
    for (size_t i = 0; i < s.lights.size(); i++) sh.lights.push_back((int16_t)i);
    s.shots.push_back(sh);
}

// The drawing header: file name and extents (the plan of the faces' box).
void setheader(const char *path, const float *lo, const float *hi, int16_t havebox)
{
    dbempty();
    dwgname(path);
    // Without faces lo and hi hold no box, so the extents are left alone. Only x and y are used,
    // as the header keeps a plan.
    if (curdwg && havebox) {
        curdwg->dxmin = lo[0];
        curdwg->dymin = lo[1];
        curdwg->dxmax = hi[0];
        curdwg->dymax = hi[1];
    }
    changewin();
}

std::string loadedpath;   // the drawing last loaded, kept for a failed open

}  // namespace

// A parser for the drawing `name` with its model files in dir, over an emptied s.
static void parsestart(Parser &p, const char *name, const char *dir, Scene &s, std::string &err)
{
    p.file = name;
    p.dir = dir ? dir : "";
    if (!p.dir.empty() && p.dir.back() != '/') p.dir += '/';
    p.scene = &s;
    p.err = &err;
    sceneinit(s);
}

int16_t drwparse(std::string_view text, const char *name, const char *dir, Scene &s, std::string &err)
{
    Parser p;
    parsestart(p, name, dir, s, err);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        p.line++;
        if (!tokenize(p, text.substr(pos, end - pos)) || !statement(p)) return 0;
        pos = end + 1;
    }
    if (!resolve(p)) return 0;
    defaultshot(p);
    return 1;
}

// A model file read as the drawing of one mesh line naming it.
static int16_t drwmodel(const char *path, Scene &s, std::string &err)
{
    Parser p;
    std::string dir = dirof(path);
    parsestart(p, path, dir.c_str(), s, err);
    std::string why;
    if (!meshimport(path, MeshOptions{}, s, why)) {
        err = std::string("Cannot read the model file ") + path + ": " + why;
        return 0;
    }
    p.meshes = 1;
    if (!resolve(p)) return 0;
    defaultshot(p);
    return 1;
}

std::string drwpath(const char *name)
{
    std::string drw = withext(name, std::string(DRAWSEP) + DRAWEXT);
    std::error_code ec;
    if (drw == name || std::filesystem::exists(drw, ec) || !std::filesystem::exists(name, ec)) return drw;
    return name;
}

int16_t drwread(const char *path, Scene &s, std::string &err)
{
    if (scenefile(path)) return sceneread(path, s, err);   // a run's processes share the scene
    if (!hasext(path, std::string(DRAWSEP) + DRAWEXT) && meshknown(path)) return drwmodel(path, s, err);
    std::string why;
    FILE *fp = platopenread(path, "rb", &why);
    if (!fp) {
        err = std::string("Cannot open the drawing ") + path + ": " + why;
        return 0;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    bool bad = std::ferror(fp) != 0;
    std::fclose(fp);
    if (bad) {
        err = std::string("Cannot read the drawing ") + path;
        return 0;
    }
    std::string dir = dirof(path);
    return drwparse(text, path, dir.c_str(), s, err);
}

int16_t drwload(const char *path, const char *workpath)
{
    Scene s;
    std::string err;
    int32_t offset = 0;
    int16_t ok = drwread(path, s, err) && scenewrite(workpath, s, err, &offset);
    if (!ok) {
        message(err.c_str());
        // The drawing's name goes back to the one still loaded (File Open set the new one).
        if (curdwg) {
            dwgname(loadedpath.empty() ? nullptr : loadedpath.c_str());
            upcmdl();
        }
        return 0;
    }
    scenework.facecount = scenefaces(s);
    scenework.faceoffset = offset;
    float lo[3] = {}, hi[3] = {};
    int16_t havebox = scenebox(s, lo, hi);
    if (havebox) framedefault(lo, hi);
    loadedpath = path;
    setheader(path, lo, hi, havebox);
    setpurge();
    setdefault();
    upcmdl();
    return 1;
}

int16_t loadnamed()
{
    // File Open names the drawing in the header; at start-up it is the command line's.
    std::string path = curdwg && curdwg->name ? curdwg->name : argfile ? argfile : "";
    // The path is a copy, so drwload can rename the drawing in the header while still using it.
    // With no name at all the answer is 0 and no message appears.
    return !path.empty() && drwload(path.c_str(), scenepath);
}

// Drops the answer so that the function has the form nextcmd takes.
void loaddrawing() { loadnamed(); }

}
