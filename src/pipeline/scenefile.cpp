// scenefile.cpp -- SCENEFILE: record codecs and the writer of the scene work file.
#include "pipeline/scenefile.h"
#include "platform/platio.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <vector>
#include "geometry/faceblock.h"
#include "platform/platfile.h"

namespace facet {

// The readers compare this text up to its NUL, so changing any character, the final digit
// included, makes them reject files written before the change.
const char scenesig[] = "facet scene work file 1";
SceneWork scenework;

// With 4 + 12 * n bytes per face this allows at most 5459 vertices (65512 bytes), which keeps the
// length word within 16 unsigned bits.
static_assert(kFaceHeadSize + 12 * FACE_MAXVERTS <= kMaxEntry, "the largest face fits one work-file entry");

// ---- Scenes in memory ---------------------------------------------------------------------

void sceneinit(Scene &s)
{
    s = Scene{};
}

// starts holds one entry more than colours: faces of 3 and 4 vertices give 0, 3, 7. The leading 0
// is pushed with the first face, so starts[f + 1] exists for every face f, and an empty scene has
// no entries at all.
void sceneaddface(Scene &s, int16_t colour, const float *xyz, int n)
{
    if (s.starts.empty()) s.starts.push_back(0);
    s.colours.push_back(colour);
    s.verts.insert(s.verts.end(), xyz, xyz + 3 * n);
    s.starts.push_back(s.starts.back() + n);
}

void sceneaddfan(Scene &s, int16_t colour, const float *xyz, int32_t n)
{
    std::vector<float> piece;
    // The next piece starts at the vertex where the last one ended, so the cut from vertex 0 to
    // that vertex lies in both and no triangle is lost. If six vertices were cut at 3, the pieces
    // would be 0 1 2 3 and 0 3 4 5. Fewer than three vertices add nothing.
    for (int32_t start = 1, end; start + 1 < n; start = end) {
        end = face_piece_end(n, start, FACE_MAXVERTS);
        piece.assign(xyz, xyz + 3);
        piece.insert(piece.end(), xyz + 3 * start, xyz + 3 * (end + 1));
        sceneaddface(s, colour, piece.data(), (int)(piece.size() / 3));
    }
}

int32_t scenefaces(const Scene &s)
{
    return (int32_t)s.colours.size();
}

static int nametaken(const char *name, const char *taken, size_t stride, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (std::strncmp(name, taken + i * stride, kNameSize) == 0) return 1;
    return 0;
}

// out must not be one of the n taken entries, or it would keep matching itself. "Front view"
// becomes FRONT_VI; if that is taken, FRONT_V1 is tried, then FRONT_V2. An empty name becomes "_".
void scenename(char *out, const char *name, const char *taken, size_t stride, size_t n)
{
    char base[kNameSize] = {};
    size_t len = 0;
    for (; name[len] && len < kNameSize - 1; len++) {
        // isspace and toupper are undefined for negative values, which a plain char above 127 can
        // have.
        unsigned char c = (unsigned char)name[len];
        base[len] = std::isspace(c) ? '_' : (char)std::toupper(c);
    }
    if (len == 0) base[len++] = '_';
    std::memcpy(out, base, kNameSize);
    for (int k = 1; nametaken(out, taken, stride, n); k++) {
        char suffix[12];
        int sl = std::snprintf(suffix, sizeof suffix, "%d", k);
        // The number replaces the tail only when there is no room behind it: CAM becomes CAM1,
        // while an eight-letter name keeps 7 letters for k = 1 and 6 for k = 10. Each try starts
        // from base, so endings don't pile up.
        size_t keep = len + sl > kNameSize - 1 ? kNameSize - 1 - sl : len;
        std::memcpy(out, base, keep);
        std::memcpy(out + keep, suffix, sl + 1);
    }
}

// ---- Record codecs ------------------------------------------------------------------------

// Text fields hold at most width - 1 characters and always end in a NUL.
static void puttext(Binbuf &b, const char *s, size_t width)
{
    // Stopping at width - 1 leaves at least one zero byte of padding, even when s fills its array
    // without a NUL.
    size_t len = strnlen(s, width - 1);
    binputbytes(b, s, len);
    b.bytes.insert(b.bytes.end(), width - len, 0);
}

static int16_t gettext(Bincursor &c, char *s, size_t width)
{
    int16_t ok = bingetbytes(c, s, width);
    // The terminator is forced because the bytes come from disk and may lack one; later string
    // calls rely on it.
    s[width - 1] = 0;
    return ok;
}

static void putpoint(Binbuf &b, const double *p)
{
    for (int i = 0; i < 3; i++) binputd(b, p[i]);
}

static int16_t getpoint(Bincursor &c, double *p)
{
    // Single results are not tested here; a read past the end shows in c.ok, which the caller
    // gets.
    for (int i = 0; i < 3; i++) bingetd(c, &p[i]);
    return c.ok;
}

// Field order and widths must match scenegethead: 32 + 3 * 2 + 4 = 42 bytes, kSceneHeaderSize.
void sceneputhead(Binbuf &b, const SceneHeader &h)
{
    puttext(b, h.signature, sizeof h.signature);
    binput16(b, h.viewcount);
    binput16(b, h.lightcount);
    binput16(b, h.shotcount);
    binput32(b, h.faceoffset);
}

int16_t scenegethead(Bincursor &c, SceneHeader *h)
{
    gettext(c, h->signature, sizeof h->signature);
    binget16(c, &h->viewcount);
    binget16(c, &h->lightcount);
    binget16(c, &h->shotcount);
    binget32(c, &h->faceoffset);
    return c.ok;
}

void sceneputview(Binbuf &b, const ViewRecord &v)
{
    puttext(b, v.name, kNameSize);
    puttext(b, v.note, kNameSize);
    putpoint(b, v.target);
    putpoint(b, v.camera);
    // 66 is the two 9-byte texts plus two points of 24 bytes; 12 zero bytes fill the record to 78,
    // and scenegetview skips the same number.
    b.bytes.insert(b.bytes.end(), kViewRecordSize - 66, 0);
}

int16_t scenegetview(Bincursor &c, ViewRecord *v)
{
    gettext(c, v->name, kNameSize);
    gettext(c, v->note, kNameSize);
    getpoint(c, v->target);
    getpoint(c, v->camera);
    binskip(c, kViewRecordSize - 66);
    return c.ok;
}

void sceneputlight(Binbuf &b, const LightRecord &l)
{
    puttext(b, l.name, kNameSize);
    puttext(b, l.kind, kNameSize);
    putpoint(b, l.aim);
    putpoint(b, l.position);
    binputd(b, l.intensity);
}

int16_t scenegetlight(Bincursor &c, LightRecord *l)
{
    gettext(c, l->name, kNameSize);
    gettext(c, l->kind, kNameSize);
    getpoint(c, l->aim);
    getpoint(c, l->position);
    bingetd(c, &l->intensity);
    return c.ok;
}

// Takes 13 bytes. The caller must have consumed the length word already and reads the nlights
// indices afterwards; head->light is left untouched.
int16_t scenegetshot(Bincursor &c, ShotRecord *head)
{
    gettext(c, head->name, kNameSize);
    binget16(c, &head->view);
    binget16(c, &head->nlights);
    return c.ok;
}

// ---- The writer ---------------------------------------------------------------------------

// The limits of the file and of the readers' 16-bit blocks, as a reason text or null.
static const char *scenelimits(const Scene &s)
{
    if (s.views.size() > (size_t)kMaxViews) return "too many cameras";
    if (s.lights.size() > (size_t)kMaxLights) return "too many lights";
    // shotcount is a signed 16-bit field.
    if (s.shots.size() > 32767) return "too many shots";
    for (const SceneShot &sh : s.shots)
        if (kShotHeadSize + 2 * sh.lights.size() > (size_t)kMaxShotEntry) return "a shot with too many lights";
    for (size_t f = 0; f < s.colours.size(); f++)
        if (s.starts[f + 1] - s.starts[f] > FACE_MAXVERTS)
            return "a face with too many vertices";
    return nullptr;
}

static void putshot(Binbuf &b, const SceneShot &sh)
{
    // The length word doesn't count itself: a shot with three lights stores 19 and takes 21 bytes.
    binput16(b, (int16_t)(kShotHeadSize + 2 * sh.lights.size()));
    puttext(b, sh.name, kNameSize);
    binput16(b, sh.view);
    binput16(b, (int16_t)sh.lights.size());
    for (int16_t i : sh.lights) binput16(b, i);
}

static void putface(Binbuf &b, const Scene &s, size_t f)
{
    int32_t first = s.starts[f], n = s.starts[f + 1] - first;
    // A triangle stores 40. A length above 32767 turns negative in the cast but keeps its 16 bits,
    // and facerd reads it back as unsigned.
    binput16(b, (int16_t)(kFaceHeadSize + 12 * n));
    binput16(b, s.colours[f]);
    binput16(b, (int16_t)n);
    for (int32_t i = 3 * first; i < 3 * (first + n); i++) binputf(b, s.verts[i]);
}

// Writes the buffer when it has grown past a flush size (always when `all`); whole records only.
static int16_t flush(FILE *fp, Binbuf &b, bool all)
{
    // Below the threshold nothing is written and the records stay in b for a later call, so 1
    // doesn't mean they reached the file.
    if (!all && b.bytes.size() < 65536) return 1;
    int16_t ok = binwrite(fp, b);
    binclear(b);
    return ok;
}

int16_t scenewrite(const char *path, const Scene &s, std::string &err, int32_t *offset)
{
    // Checked before the output is opened, so a scene over the limits leaves the disk untouched.
    if (const char *why = scenelimits(s)) {
        err = std::string("The scene has ") + why + " for the scene work file";
        return 0;
    }
    PlatOut out;
    if (!platoutopen(out, path)) {
        err = platnotcreated(out, "scene work");
        return 0;
    }
    FILE *fp = out.fp;
    Binbuf b;
    SceneHeader h{};
    std::snprintf(h.signature, sizeof h.signature, "%s", scenesig);
    h.viewcount = (int16_t)s.views.size();
    h.lightcount = (int16_t)s.lights.size();
    h.shotcount = (int16_t)s.shots.size();
    // The header comes first in the file, so the face offset is computed from the record sizes
    // before anything is encoded. One view, one light and one shot with two lights give 42 + 78 +
    // 74 + 2 + 13 + 4 = 213. Any change to a record's size must be made here too.
    int32_t off = kSceneHeaderSize + kViewRecordSize * h.viewcount + kLightRecordSize * h.lightcount;
    for (const SceneShot &sh : s.shots) off += 2 + kShotHeadSize + 2 * (int32_t)sh.lights.size();
    h.faceoffset = off;
    sceneputhead(b, h);
    for (const ViewRecord &v : s.views) sceneputview(b, v);
    for (const LightRecord &l : s.lights) sceneputlight(b, l);
    int16_t ok = 1;
    for (const SceneShot &sh : s.shots) {
        putshot(b, sh);
        // After a failed write ok stays 0 and flush is not called again.
        ok = ok && flush(fp, b, false);
    }
    for (size_t f = 0; f < s.colours.size() && ok; f++) {
        putface(b, s, f);
        ok = flush(fp, b, false);
    }
    ok = ok && flush(fp, b, true);
    // A failed write abandons the output, and the next test then stops at !ok, so platcommit runs
    // only after every write succeeded.
    if (!ok) platabandon(out);
    if (!ok || !platcommit(out)) {
        err = platnotwritten(out, "scene work");
        return 0;
    }
    if (offset) *offset = off;
    return 1;
}

// ---- The reader ---------------------------------------------------------------------------

// The file at path, or its first `most` bytes and a little more.
static int16_t readall(const char *path, std::vector<uint8_t> &bytes, size_t most)
{
    FILE *fp = platopenread(path, "rb");
    if (!fp) return 0;
    uint8_t buf[65536];
    size_t n;
    while (bytes.size() < most && (n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // The loop ends alike at end of file and on an error; ferror tells them apart and must be
    // asked before fclose. A file shorter than `most` still counts as read.
    bool bad = std::ferror(fp) != 0;
    std::fclose(fp);
    return !bad;
}

// The header, when it is a work file's.
static int16_t signedhead(Bincursor &c, SceneHeader &h)
{
    return scenegethead(c, &h) && std::strncmp(h.signature, scenesig, sizeof h.signature) == 0;
}

int16_t sceneheadread(FILE *fp, SceneHeader *h)
{
    uint8_t raw[kSceneHeaderSize];
    size_t n = std::fread(raw, 1, sizeof raw, fp);
    Bincursor c = binstart(raw, n);
    // The size test comes first, so a short read is refused without decoding the header.
    return n == sizeof raw && signedhead(c, *h);
}

int16_t scenefile(const char *path)
{
    std::vector<uint8_t> bytes;
    SceneHeader h{};
    if (!readall(path, bytes, kSceneHeaderSize)) return 0;
    Bincursor c = binstart(bytes.data(), bytes.size());
    return signedhead(c, h);
}

// The sections are read in sequence, so faceoffset isn't consulted. s is emptied first and, on
// failure, may hold the part read so far.
int16_t sceneread(const char *path, Scene &s, std::string &err)
{
    std::vector<uint8_t> bytes;
    SceneHeader h{};
    sceneinit(s);
    // Set in advance for all the failure returns below and cleared only on success.
    err = std::string("Cannot read the scene work file ") + path;
    if (!readall(path, bytes, SIZE_MAX)) return 0;
    Bincursor c = binstart(bytes.data(), bytes.size());
    if (!signedhead(c, h)) return 0;
    s.views.resize(size_t(std::max<int16_t>(h.viewcount, 0)));
    for (ViewRecord &v : s.views) scenegetview(c, &v);
    s.lights.resize(size_t(std::max<int16_t>(h.lightcount, 0)));
    for (LightRecord &l : s.lights) scenegetlight(c, &l);
    for (int16_t k = 0; k < h.shotcount && c.ok; k++) {
        int16_t len;
        ShotRecord head{};
        // Read only to step over it; nlights decides how many indices follow.
        binget16(c, &len);
        scenegetshot(c, &head);
        SceneShot sh{};
        std::memcpy(sh.name, head.name, sizeof sh.name);
        sh.view = head.view;
        sh.lights.resize(size_t(std::max<int16_t>(head.nlights, 0)));
        for (int16_t &i : sh.lights) binget16(c, &i);
        s.shots.push_back(sh);
    }
    std::vector<float> xyz;
    // The header has no face count, so faces are read until the bytes end exactly at an entry's
    // end; a file cut inside an entry clears c.ok and fails.
    while (c.ok && c.p < c.end) {
        int16_t len, colour, n;
        binget16(c, &len);
        binget16(c, &colour);
        binget16(c, &n);
        xyz.resize(3 * size_t(std::max<int16_t>(n, 0)));
        for (float &v : xyz) bingetf(c, &v);
        if (c.ok) sceneaddface(s, colour, xyz.data(), n);
    }
    if (!c.ok) return 0;
    err.clear();
    return 1;
}

}
