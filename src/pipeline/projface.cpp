// projface.cpp -- PROJECT: the per-face and per-triangle steps of the pass: a face is taken to
// view space, clipped, shaded and fanned into triangles of the face store (or kept whole for a
// wire frame); then every triangle is projected and boxed. triout writes triangles back for
// the hidden-surface stages. Also the face entries of the work and page files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/clip3d.h"
#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "pipeline/trinormal.h"
#include "geometry/vgeom.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "platform/platio.h"
#include "drivers/devices.h"
#include "base/binio.h"
#include "base/notify.h"
#include "base/flags.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"

namespace facet {

// ---- Face entries ------------------------------------------------------------------------

FaceBlock *facerd(PassRecord &pass, FILE *fp, int16_t *status) {
    std::vector<uint8_t> &buf = pass.entry;
    uint8_t lw[2];
    *status = 0;
    if (std::fread(lw, 1, 2, fp) != 2) return nullptr;   // no more entries
    *status = -1;
    size_t L = uint16_t(binpeek16(lw));
    buf.resize(L);
    if (L < 4 || std::fread(buf.data(), 1, L, fp) != L) return nullptr;
    Bincursor c = binstart(buf.data(), L);
    int16_t colour, n;
    binget16(c, &colour);
    binget16(c, &n);
    if (n < 0 || n > FACE_MAXVERTS || 4 + 12 * size_t(n) > L) return nullptr;
    FaceBlock *b = static_cast<FaceBlock *>(alloc(faceblock_size(size_t(n))));
    b->colour = colour;
    b->nverts = n;
    for (int16_t i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) bingetf(c, &b->verts[i][k]);
    *status = 1;
    return b;
}

int16_t facewr(FILE *fp, const FaceBlock *block, int16_t withlength) {
    Binbuf b;
    int16_t n = block->nverts;
    if (withlength) binput16(b, int16_t(4 + 12 * n));
    binput16(b, block->colour);
    binput16(b, n);
    for (int16_t i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) binputf(b, block->verts[i][k]);
    diskerr = 0;
    size_t done = platwrite(fp, b.bytes.data(), b.bytes.size());
    return done == b.bytes.size() && !diskerr;
}

// ---- One face ------------------------------------------------------------------------------

void projpoint(double *x, double *y, double z) {
    if (viewing.perspective_on) perspective_transform(x, y, &z);
}

static inline void widen(double v, double &lo, double &hi) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
}

// A face too large to clip whole, cut into pieces that share vertex 0 (the face is freed).
static std::vector<FaceBlock *> facepieces(FaceBlock *block) {
    std::vector<FaceBlock *> pieces;
    int32_t n = block->nverts, room = n / 2 + 2;
    for (int32_t s = 1; s + 1 < n;) {
        int32_t e = face_piece_end(n, s, room);
        auto *p = static_cast<FaceBlock *>(alloc(faceblock_size(size_t(e - s + 2))));
        p->link.next = p->link.prev = nullptr;
        p->colour = block->colour;
        p->nverts = int16_t(e - s + 2);
        std::memcpy(p->verts[0], block->verts[0], 12);
        std::memcpy(p->verts[1], block->verts[s], 12 * size_t(e - s + 1));
        pieces.push_back(p);
        s = e;
    }
    memfree(block);
    return pieces;
}

// Which sides of a clipped piece of the face lie on a side of the face itself (not on a clip
// plane, nor a cut between pieces): both ends on that side's segment.
static std::vector<uint8_t> clippedsides(const PassRecord &pass, const FaceBlock *b) {
    const std::vector<std::array<float, 3>> &faceverts = pass.faceverts;
    size_t n = size_t(b->nverts), m = faceverts.size();
    std::vector<uint8_t> on(n, 0);
    double tol = 1e-5 * pass.facespan;
    auto near = [&](const float *a, const std::array<float, 3> &p, const std::array<float, 3> &q) {
        double d[3], e[3], dd = 0, de = 0;
        for (int k = 0; k < 3; k++) d[k] = double(q[k]) - p[k], e[k] = double(a[k]) - p[k];
        for (int k = 0; k < 3; k++) dd += d[k] * d[k], de += d[k] * e[k];
        double f = dd > 0 ? std::clamp(de / dd, 0.0, 1.0) : 0, r = 0;
        for (int k = 0; k < 3; k++) r += (e[k] - f * d[k]) * (e[k] - f * d[k]);
        return r <= tol * tol;
    };
    size_t j = 0;   // the face side the last match was on: pieces keep the face's order
    for (size_t i = 0; i < n; i++) {
        const float *a = b->verts[i], *c = b->verts[(i + 1) % n];
        for (size_t t = 0; t < m && !on[i]; t++) {
            size_t s = (j + t) % m;
            if (near(a, faceverts[s], faceverts[(s + 1) % m]) && near(c, faceverts[s], faceverts[(s + 1) % m]))
                on[i] = 1, j = s;
        }
    }
    return on;
}

// A block of three corners of a face, its colour kept.
static FaceBlock *faceblock3(int16_t colour, const float *a, const float *b, const float *c) {
    auto *t = static_cast<FaceBlock *>(alloc(faceblock_size(3)));
    t->link.next = t->link.prev = nullptr;
    t->colour = colour;
    t->nverts = 3;
    std::memcpy(t->verts[0], a, 12);
    std::memcpy(t->verts[1], b, 12);
    std::memcpy(t->verts[2], c, 12);
    return t;
}

// Stores the triangles of a face that the clipper cut: the fan of the face as it was, each
// clipped on its own, so that a face that is not flat and convex keeps the surface it has
// unclipped wherever a plane crosses it.
static void addclippedfan(PassRecord &pass, const std::vector<float> &corners, int16_t colour) {
    size_t n = corners.size() / 3;
    for (size_t k = 1; k + 1 < n; k++) {
        FaceBlock *t = polyclip(faceblock3(colour, &corners[0], &corners[3 * k], &corners[3 * (k + 1)]));
        if (t->nverts < 3) {
            memfree(t);
            continue;
        }
        std::vector<uint8_t> sides = clippedsides(pass, t);
        split_into_triangles(pass, t, pass.faceno, &sides);
    }
}

// Clips a face in view space and stores it; `depth` is the mean view z of the whole face.
static void addclipped(PassRecord &pass, int16_t mode, FaceBlock *block, double depth) {
    std::vector<float> corners(&block->verts[0][0], &block->verts[0][0] + 3 * size_t(block->nverts));
    FaceBlock *clipped = polyclip(block);
    if (!clipped) {
        for (FaceBlock *p : facepieces(block)) {
            if (pass.ioerror) memfree(p);
            else addclipped(pass, mode, p, depth);
        }
        return;
    }
    block = clipped;
    if (block->nverts < 3) {
        memfree(block);
        return;
    }
    if (mode == mode_wire || mode == mode_plan) {
        if (!pass.pagefp) {
            qinsert(&pass.faceq, block);
        } else {
            int16_t ok = facewr(pass.pagefp, block, 1);
            memfree(block);
            if (!ok) {
                notemsg("A face could not be written to the page file (is the disk full?).");
                pass.ioerror = 1;
                return;
            }
        }
        pass.ntris++;
        return;
    }
    if (current_shading.depth_cue)
        pass.faceshade = float(depth);
    else
        pass.faceshade = float(shadeface(block, pass.args.lights));
    if (pass.faceshade < pass.shademin) pass.shademin = pass.faceshade;
    if (pass.faceshade > pass.shademax) pass.shademax = pass.faceshade;
    bool cut = size_t(block->nverts) * 3 != corners.size() ||
               std::memcmp(&block->verts[0][0], corners.data(), corners.size() * sizeof(float)) != 0;
    if (cut) {
        int16_t colour = block->colour;
        memfree(block);
        addclippedfan(pass, corners, colour);
        return;
    }
    std::vector<uint8_t> sides = clippedsides(pass, block);
    split_into_triangles(pass, block, pass.faceno, &sides);
}

void add_face(PassRecord &pass, int16_t mode, FaceBlock *block) {
    double depth = 0;
    int16_t nbefore = block->nverts;
    for (int16_t i = 0; i < nbefore; i++) {
        float *v = block->verts[i];
        double x = v[0], y = v[1], z = v[2];
        widen(x, pass.wxmin, pass.wxmax);
        widen(y, pass.wymin, pass.wymax);
        widen(z, pass.wzmin, pass.wzmax);
        view_plane_transform(&x, &y, &z);
        widen(x, pass.vxmin, pass.vxmax);
        widen(y, pass.vymin, pass.vymax);
        widen(z, pass.vzmin, pass.vzmax);
        v[0] = float(x);
        v[1] = float(y);
        v[2] = float(z);
        depth += z;
    }
    pass.faceno++;
    std::vector<std::array<float, 3>> &faceverts = pass.faceverts;
    faceverts.resize(size_t(nbefore > 0 ? nbefore : 0));
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int16_t i = 0; i < nbefore; i++)
        for (int k = 0; k < 3; k++) {
            faceverts[i][k] = block->verts[i][k];
            widen(block->verts[i][k], lo[k], hi[k]);
        }
    pass.facespan = nbefore > 0 ? std::fmax(hi[0] - lo[0], std::fmax(hi[1] - lo[1], hi[2] - lo[2])) : 0;
    addclipped(pass, mode, block, nbefore > 0 ? depth / nbefore : 0.0);
}

// ---- Triangles -----------------------------------------------------------------------------

// The fan (P0, Pk, Pk+1) visits the same triangles as removing P1 after each step would.
void split_into_triangles(PassRecord &pass, FaceBlock *block, int32_t number, const std::vector<uint8_t> *sides) {
    int16_t n = block->nverts;
    auto side = [&](int k) { return !sides || (size_t(k) < sides->size() && (*sides)[k]); };
    for (int16_t k = 1; k + 1 < n; k++) {
        float c[9];
        std::memcpy(c, block->verts[0], 12);
        std::memcpy(c + 3, block->verts[k], 12);
        std::memcpy(c + 6, block->verts[k + 1], 12);
        if (in_a_line(pass.camera, c)) continue;
        TriItem *t = getatritem(pass);
        if (!t) break;
        t->triflags = 0;
        t->creases = 0;
        trisetedges(t, uint8_t((k == 1 && side(0)) | side(k) << 1 | (k + 2 == n && side(n - 1)) << 2));
        t->colour = block->colour;
        t->colcode = number;
        t->shade = pass.faceshade;
        for (int j = 0; j < 3; j++)
            for (int a = 0; a < 3; a++) t->proj[j][a] = c[j * 3 + a];
    }
    memfree(block);
}

int16_t in_a_line(const ViewParameters &v, const float *c) {
    if (c[6] == c[3] && c[7] == c[4] && c[8] == c[5]) return 1;   // repeated vertex
    if (v.proj_mode_a == 0) return 0;
    double a = (double(c[3]) - c[0]) * (double(c[7]) - c[1]) -
               (double(c[4]) - c[1]) * (double(c[6]) - c[0]);
    if (std::fabs(a) < v.proj_tolerance) return 0;                // edge-on: keep
    return v.proj_mode_b ? a < 0 : a >= 0;
}

static void resetext(PassRecord &pass) {
    pass.vxmin = pass.vymin = pass.vzmin = 1e300;
    pass.vxmax = pass.vymax = pass.vzmax = -1e300;
}

// Projects the corners of t from its view-space copy into proj, widening the pass extents.
static void projtri(PassRecord &pass, TriItem *t) {
    for (int k = 0; k < 3; k++) {
        double x = t->viewpts[k][0], y = t->viewpts[k][1], z = t->viewpts[k][2];
        projpoint(&x, &y, z);
        t->proj[k][0] = float(x);
        t->proj[k][1] = float(y);
        t->proj[k][2] = float(z);
        widen(x, pass.vxmin, pass.vxmax);
        widen(y, pass.vymin, pass.vymax);
        widen(z, pass.vzmin, pass.vzmax);
    }
}

void apply_projection(PassRecord &pass) {
    char text[80];
    std::snprintf(text, sizeof text, "Projecting the triangles (%s view)...",
                  viewing.perspective_on ? "perspective" : "parallel");
    noteprompt(text);
    resetext(pass);
    int32_t n = tricount(pass);
    for (int32_t i = 0; i < n; i++) {
        if (pass.ioerror || (i % 16 == 0 && passbrk())) {
            noteunprompt();
            return;
        }
        TriItem *t = gettaddr(pass, i, 1);
        if (!t) continue;
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++) t->viewpts[k][a] = t->proj[k][a];
        t->triflags |= TRI_VIEWCOPY;
        projtri(pass, t);
        if (pass.stereomode != 0 && i == pass.firstcount - 1) {
            const double e[6] = {pass.vxmin, pass.vymin, pass.vxmax, pass.vymax, pass.vzmin, pass.vzmax};
            std::memcpy(pass.firstext, e, sizeof e);
            resetext(pass);
        }
        compute_plane_normal(t);
    }
    // With one image of a pair chosen, the picture is fitted to that image alone.
    if (pass.stereomode == 1) {
        const double *e = pass.firstext;
        pass.vxmin = e[0], pass.vymin = e[1], pass.vxmax = e[2], pass.vymax = e[3], pass.vzmin = e[4], pass.vzmax = e[5];
    }
    noteunprompt();
}

static inline int16_t boxval(double v, double lo, double hi) {
    if (!(hi > lo)) return 0;
    double q = (v - lo) / (hi - lo) * boxscale;
    if (!(q > 0)) return 0;                 // also NaN
    if (q > boxscale) return int16_t(boxscale);
    return int16_t(q);
}

void triextents(const PassRecord &pass, TriItem *t) {
    if (!t) return;
    const double lo[3] = {pass.vxmin, pass.vymin, pass.vzmin}, hi[3] = {pass.vxmax, pass.vymax, pass.vzmax};
    int16_t l[3], h[3];
    for (int a = 0; a < 3; a++) {
        float mn = t->proj[0][a], mx = mn;
        for (int k = 1; k < 3; k++) {
            float v = t->proj[k][a];
            if (v < mn) mn = v;
            if (v > mx) mx = v;
        }
        l[a] = boxval(mn, lo[a], hi[a]);
        h[a] = boxval(mx, lo[a], hi[a]);
    }
    const int16_t box[6] = {l[0], l[1], h[0], h[1], l[2], h[2]};
    std::memcpy(t->box, box, sizeof box);
}

// Projection of triout's corners without touching the pass extents.
static void projcorners(const PassRecord &pass, TriItem *t, double shift) {
    int sidebyside = pass.stereomode == 3 && curdev && !(uint16_t(curdev->cmapsize) & 0x8000);
    for (int k = 0; k < 3; k++) {
        double x = t->viewpts[k][0], y = t->viewpts[k][1], z = t->viewpts[k][2];
        projpoint(&x, &y, z);
        if ((t->triflags & TRI_SECOND) && sidebyside) x += shift;
        t->proj[k][0] = float(x);
        t->proj[k][1] = float(y);
        t->proj[k][2] = float(z);
    }
}

uint32_t triout(PassRecord &pass, int32_t h, int16_t replace, int16_t flags, const double *c0, const double *c1,
                const double *c2, double shift, int edges) {
    TriItem *t;
    uint32_t result;
    if (replace == 1) {
        t = gettaddr(pass, h, 1);
        if (!t) return 0;
        result = gethandle(pass, h);
    } else {
        // Copy the source first: making the new item may push the source's page out.
        TriItem src;
        TriItem *s = gettaddr(pass, h, 0);
        if (!s) return 0;
        std::memcpy(&src, s, sizeof src);
        t = getatritem(pass);
        if (!t) return 0;
        std::memcpy(t, &src, sizeof src);
        result = uint32_t(pass.ntris);
    }
    t->triflags |= uint8_t(flags) | TRI_VIEWCOPY;
    if (edges >= 0) trisetedgekinds(t, uint8_t(edges));
    const double *c[3] = {c0, c1, c2};
    for (int k = 0; k < 3; k++)
        for (int a = 0; a < 3; a++) t->viewpts[k][a] = float(c[k][a]);
    projcorners(pass, t, shift);
    triextents(pass, t);
    t->triflags &= uint8_t(~TRI_HASNORMAL);
    compute_plane_normal(t);
    return result;
}

}
