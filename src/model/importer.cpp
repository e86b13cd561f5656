// importer.cpp -- IMPORTER: model files read with assimp into a Scene.
// The node tree is walked with each node's world transform; every polygon becomes a face
// coloured from its material (or planar convex pieces, POLYSPLIT, where the pass could not
// draw it whole), and neighbouring faces of one mesh that lie flat side by side are joined
// where the joined face is still convex; cameras and lights found at nodes become views and
// lights.
// Everything is first gathered in a scratch Scene, so a failure leaves the caller's alone.
// The library reads the file in a child process (CHILD): a file that crashes it or never ends
// becomes a reason, and the scratch Scene comes back through a pipe as one record.
#include "model/importer.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include "pipeline/colour.h"
#include "platform/breaks.h"
#include "platform/child.h"
#include "base/strutil.h"
#include "model/modelchk.h"
#include "ui/outname.h"
#include "model/polysplit.h"
#include "geometry/faceblock.h"
#include "base/flags.h"
#include "platform/sysroutines.h"
#include "drivers/keyboard.h"

namespace facet {

namespace {

// What one import needs while walking the node tree.
struct Walk {
    const aiScene *ai;
    const MeshOptions *opt;
    bool yup;                     // turn y-up coordinates to z-up
    bool camorigin;               // cameras sit at their node's origin (glTF: the reader
                                  // also copies the node's translation into the camera)
    std::vector<int16_t> colours; // colour number of each material
    Scene *out;
};

// Formats whose coordinates are z-up as assimp delivers them (CAD, print and z-up modelling
// formats, as their test models show); the others are taken as y-up, as glTF, Collada
// (assimp turns it y-up), IFC (assimp's reader turns it y-up), PLY, OFF and most OBJ files are.
bool zupformat(const std::string &ext)
{
    static const char *const zup[] = {"stl", "3ds", "dxf", "nff", "3mf", "amf", "blend", "cob",
                                      "q3o", "q3s", "smd"};
    for (const char *e : zup)
        if (ext == e) return true;
    return false;
}

// A point of the file in drawing coordinates: up axis turned, then scaled.
void todrawing(const Walk &w, const aiVector3D &p, double *xyz)
{
    double x = p.x, y = p.y, z = p.z;
    if (w.yup) {
        xyz[0] = x;
        xyz[1] = -z;
        xyz[2] = y;
    } else {
        xyz[0] = x;
        xyz[1] = y;
        xyz[2] = z;
    }
    for (int i = 0; i < 3; i++) xyz[i] *= w.opt->scale;
}

int16_t materialcolour(const aiMaterial *m)
{
    aiColor4D c;
    if (m->Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS || m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        return nearestcolour(c.r, c.g, c.b);
    return 7;
}

// A drawing coordinate within the drawing's bound (which single precision holds).
bool storable(double v) { return std::isfinite(v) && std::fabs(v) <= kCoordMax; }

bool pointstorable(const double *p) { return storable(p[0]) && storable(p[1]) && storable(p[2]); }

// False when a camera or light of the model lies beyond the drawing's bound.
bool placesstorable(const Scene &add)
{
    for (const ViewRecord &v : add.views)
        if (!pointstorable(v.camera) || !pointstorable(v.target)) return false;
    for (const LightRecord &l : add.lights)
        if (!pointstorable(l.position) || !pointstorable(l.aim)) return false;
    return true;
}

// The faces of one mesh as they are gathered: the corners of its polygons (drawing coordinates
// rounded to singles), and the faces as lists of those corners.
struct MeshFaces {
    std::vector<float> xyz;
    PolyPieces faces;
};

// Adds one polygon of the file, whose n corners are the last of m.xyz: whole when the pass's
// fan from its first corner draws it, else in planar convex pieces.
void addpolygon(MeshFaces &m, int32_t n, PolyPieces &pieces)
{
    int32_t base = (int32_t)(m.xyz.size() / 3) - n;
    if (n == 3) {
        m.faces.corners.insert(m.faces.corners.end(), {base, base + 1, base + 2});
        m.faces.starts.push_back((int32_t)m.faces.corners.size());
        return;
    }
    std::vector<double> at(m.xyz.end() - 3 * n, m.xyz.end());
    polysplit(at.data(), n, pieces);
    for (size_t p = 0; p + 1 < pieces.starts.size(); p++) {
        for (int32_t k = pieces.starts[p]; k < pieces.starts[p + 1]; k++) m.faces.corners.push_back(base + pieces.corners[k]);
        m.faces.starts.push_back((int32_t)m.faces.corners.size());
    }
}

// The mesh's faces joined where they lie flat side by side, then added to the scene.
void addfaces(Scene &s, int16_t colour, MeshFaces &m)
{
    std::vector<double> at(m.xyz.begin(), m.xyz.end());
    polyjoin(at.data(), (int32_t)(at.size() / 3), m.faces, FACE_MAXVERTS);
    std::vector<float> face;
    for (size_t p = 0; p + 1 < m.faces.starts.size(); p++) {
        face.clear();
        for (int32_t k = m.faces.starts[p]; k < m.faces.starts[p + 1]; k++) {
            const float *v = &m.xyz[3 * (size_t)m.faces.corners[k]];
            face.insert(face.end(), v, v + 3);
        }
        sceneaddfan(s, colour, face.data(), m.faces.starts[p + 1] - m.faces.starts[p]);
    }
}

// False when a vertex cannot be stored (not a number, or too large once scaled).
bool addmesh(Walk &w, const aiMesh *mesh, const aiMatrix4x4 &world)
{
    int16_t colour = w.opt->colour >= 0 ? w.opt->colour
                     : mesh->mMaterialIndex < w.colours.size() ? w.colours[mesh->mMaterialIndex] : 7;
    MeshFaces m;
    m.faces.starts.assign(1, 0);
    PolyPieces pieces;
    for (unsigned f = 0; f < mesh->mNumFaces; f++) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices < 3) continue;   // points and lines have no surface
        for (unsigned i = 0; i < face.mNumIndices; i++) {
            double p[3];
            todrawing(w, world * mesh->mVertices[face.mIndices[i]], p);
            if (!pointstorable(p)) return false;
            m.xyz.insert(m.xyz.end(), {(float)p[0], (float)p[1], (float)p[2]});
        }
        addpolygon(m, (int32_t)face.mNumIndices, pieces);
    }
    addfaces(*w.out, colour, m);
    return true;
}

// The faces and corners of the meshes the tree places (points and lines too, which makes it
// an upper bound), so that the scene has room for them before they are added.
void countfaces(const aiScene *ai, const aiNode *node, size_t &faces, size_t &corners)
{
    for (unsigned i = 0; i < node->mNumMeshes; i++) {
        const aiMesh *mesh = ai->mMeshes[node->mMeshes[i]];
        faces += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; f++) corners += mesh->mFaces[f].mNumIndices;
    }
    for (unsigned i = 0; i < node->mNumChildren; i++) countfaces(ai, node->mChildren[i], faces, corners);
}

bool walknode(Walk &w, const aiNode *node, const aiMatrix4x4 &parent)
{
    aiMatrix4x4 world = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; i++)
        if (!addmesh(w, w.ai->mMeshes[node->mMeshes[i]], world)) return false;
    for (unsigned i = 0; i < node->mNumChildren; i++)
        if (!walknode(w, node->mChildren[i], world)) return false;
    return true;
}

const aiNode *findnode(const aiScene *ai, const aiString &name, aiMatrix4x4 *world)
{
    const aiNode *n = ai->mRootNode->FindNode(name);
    if (!n) return nullptr;
    *world = n->mTransformation;
    for (const aiNode *p = n->mParent; p; p = p->mParent) *world = p->mTransformation * *world;
    return n;
}

// The world box of the faces gathered so far: centre and diagonal (1 when empty).
void facebox(const Scene &s, double *centre, double *diag)
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < s.verts.size(); i++) {
        int a = (int)(i % 3);
        lo[a] = i < 3 ? s.verts[i] : std::min(lo[a], (double)s.verts[i]);
        hi[a] = i < 3 ? s.verts[i] : std::max(hi[a], (double)s.verts[i]);
    }
    double d2 = 0;
    for (int a = 0; a < 3; a++) {
        centre[a] = (lo[a] + hi[a]) / 2;
        d2 += (hi[a] - lo[a]) * (hi[a] - lo[a]);
    }
    *diag = d2 > 0 ? std::sqrt(d2) : 1;
}

// A direction of the file (no translation, no scale) in drawing coordinates, unit length.
bool todirection(const Walk &w, const aiMatrix4x4 &world, const aiVector3D &d, double *out)
{
    aiMatrix3x3 rot(world);
    aiVector3D v = rot * d;
    MeshOptions unit = *w.opt;
    unit.scale = 1;
    Walk plain = w;
    plain.opt = &unit;
    todrawing(plain, v, out);
    double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len <= 0) return false;
    for (int i = 0; i < 3; i++) out[i] /= len;
    return true;
}

template <class T>
void storename(char *out, const aiString &name, const char *fallback, const std::vector<T> &table)
{
    const char *n = name.length > 0 ? name.C_Str() : fallback;
    scenename(out, n, table.empty() ? nullptr : table.data()->name, sizeof(T), table.size());
}

// Cameras look from their node along their look-at direction; the target is placed where
// the line of sight passes nearest the centre of the model.
void addcameras(Walk &w, const Scene &all, const double *centre, double diag)
{
    for (unsigned i = 0; i < w.ai->mNumCameras; i++) {
        const aiCamera *cam = w.ai->mCameras[i];
        aiMatrix4x4 world;
        if (!findnode(w.ai, cam->mName, &world)) continue;
        ViewRecord v{};
        double dir[3];
        todrawing(w, world * (w.camorigin ? aiVector3D() : cam->mPosition), v.camera);
        if (!todirection(w, world, cam->mLookAt, dir)) continue;
        double t = 0;
        for (int a = 0; a < 3; a++) t += (centre[a] - v.camera[a]) * dir[a];
        if (t <= diag * 1e-3) t = diag;
        for (int a = 0; a < 3; a++) v.target[a] = v.camera[a] + t * dir[a];
        std::vector<ViewRecord> taken = all.views;
        taken.insert(taken.end(), w.out->views.begin(), w.out->views.end());
        storename(v.name, cam->mName, "CAMERA", taken);
        w.out->views.push_back(v);
    }
}

// Directional lights become distant lights shining from outside the model toward its
// centre; point and spot lights shine from their place. Ambient and area lights are left
// out (the shading has an ambient term of its own).
void addlights(Walk &w, const Scene &all, const double *centre, double diag)
{
    for (unsigned i = 0; i < w.ai->mNumLights; i++) {
        const aiLight *light = w.ai->mLights[i];
        aiMatrix4x4 world;
        if (!findnode(w.ai, light->mName, &world)) continue;
        LightRecord l{};
        l.intensity = 1.0;
        if (light->mType == aiLightSource_DIRECTIONAL) {
            double dir[3];
            if (!todirection(w, world, light->mDirection, dir)) continue;
            for (int a = 0; a < 3; a++) {
                l.aim[a] = centre[a];
                l.position[a] = centre[a] - 2 * diag * dir[a];
            }
            std::snprintf(l.kind, sizeof l.kind, "%s", distant_kind_a);
        } else if (light->mType == aiLightSource_POINT || light->mType == aiLightSource_SPOT) {
            todrawing(w, world * light->mPosition, l.position);
            std::snprintf(l.kind, sizeof l.kind, "POINT");
        } else {
            continue;
        }
        std::vector<LightRecord> taken = all.lights;
        taken.insert(taken.end(), w.out->lights.begin(), w.out->lights.end());
        storename(l.name, light->mName, "LIGHT", taken);
        w.out->lights.push_back(l);
    }
}

void append(Scene &s, const Scene &add)
{
    if (!add.colours.empty()) {   // the faces at once: colours, vertices, starts after s's own
        if (s.starts.empty()) s.starts.push_back(0);
        int32_t base = s.starts.back();
        s.colours.insert(s.colours.end(), add.colours.begin(), add.colours.end());
        s.verts.insert(s.verts.end(), add.verts.begin(), add.verts.end());
        for (size_t f = 1; f < add.starts.size(); f++) s.starts.push_back(base + add.starts[f]);
    }
    s.views.insert(s.views.end(), add.views.begin(), add.views.end());
    s.lights.insert(s.lights.end(), add.lights.begin(), add.lights.end());
}

}  // namespace

int16_t nearestcolour(double r, double g, double b)
{
    static double table[256][3];
    static bool made = false;
    if (!made) {
        for (int n = 0; n < 256; n++) {
            ColourSpec c;
            hsvtorgb((int16_t)n, &c);
            table[n][0] = c.red * c.value;
            table[n][1] = c.green * c.value;
            table[n][2] = c.blue * c.value;
        }
        made = true;
    }
    int16_t best = 0;
    double bestd = 1e30;
    for (int n = 0; n < 256; n++) {
        double d = (table[n][0] - r) * (table[n][0] - r) + (table[n][1] - g) * (table[n][1] - g) +
                   (table[n][2] - b) * (table[n][2] - b);
        if (d < bestd) {
            bestd = d;
            best = (int16_t)n;
        }
    }
    return best;
}

int16_t meshknown(const char *path)
{
    std::string ext = lowerext(path);
    return !ext.empty() && Assimp::Importer().IsExtensionSupported(ext) ? 1 : 0;
}

namespace {

// Some readers deliver points and lines in a mesh whose primitive types do not say so, which the
// library's validation refuses whole; the walk leaves them out face by face, so the types are
// made to tell what the faces are before the scene is validated.
void notepoints(const aiScene *ai)
{
    for (unsigned m = 0; m < ai->mNumMeshes; m++) {
        aiMesh *mesh = ai->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; f++) {
            unsigned n = mesh->mFaces[f].mNumIndices;
            if (n == 1) mesh->mPrimitiveTypes |= aiPrimitiveType_POINT;
            if (n == 2) mesh->mPrimitiveTypes |= aiPrimitiveType_LINE;
        }
    }
}

// Reads the model file into add, naming its cameras and lights apart from those of s. Runs in
// the child process.
int16_t gather(const char *path, const MeshOptions &opt, const Scene &s, Scene &add, std::string &err)
{
    std::string ext = lowerext(path);
    err = mcplycheck(path);
    std::unique_ptr<aiScene> off;
    if (err.empty() && ext == ".off") off = mcoffread(path, err);
    if (!err.empty()) return 0;
    // Kept to the end of the child process, which ends without freeing the reader's scene
    // piece by piece.
    static Assimp::Importer importer;
    // Each mesh of the file stays one (its triangles and polygons together, so that they may
    // join); its points and lines are left out face by face.
    const aiScene *ai = off ? off.get() : importer.ReadFile(path, 0);
    if (ai && ai->mRootNode && !off) {
        notepoints(ai);
        ai = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
    }
    if (!ai || !ai->mRootNode) {
        const char *why = importer.GetErrorString();
        err = why && *why ? why : "not a model file this program can read";
        return 0;
    }
    if (!ext.empty()) ext.erase(0, 1);   // without its dot
    Walk w{ai, &opt, opt.up ? opt.up == 'y' : !zupformat(ext), ext == "gltf" || ext == "glb", {}, &add};
    for (unsigned i = 0; i < ai->mNumMaterials; i++) w.colours.push_back(materialcolour(ai->mMaterials[i]));
    size_t faces = 0, corners = 0;
    countfaces(ai, ai->mRootNode, faces, corners);
    add.colours.reserve(faces);
    add.starts.reserve(faces + 1);
    add.verts.reserve(3 * corners);
    if (!walknode(w, ai->mRootNode, aiMatrix4x4())) {
        err = "a vertex is not a number or is too large (after scaling) to be stored";
        return 0;
    }
    double centre[3], diag;
    facebox(add, centre, &diag);
    addcameras(w, s, centre, diag);
    addlights(w, s, centre, diag);
    if (!placesstorable(add)) {
        err = "a camera or light lies too far out (after scaling) to be stored";
        return 0;
    }
    if (add.colours.empty() && add.views.empty() && add.lights.empty()) {
        err = "it holds no faces, cameras or lights";
        return 0;
    }
    return 1;
}

// ---- The answer of the child --------------------------------------------------------------
// One record: a status byte; 0 then the reason (32-bit length, text); 1 then the faces (count;
// each colour, vertex count, x y z singles), the views and the lights (count, then each as the
// scene work file holds it).

std::vector<uint8_t> putanswer(int16_t ok, const Scene &add, const std::string &err)
{
    Binbuf b;
    binput8(b, ok ? 1 : 0);
    if (!ok) {
        binput32(b, (int32_t)err.size());
        binputbytes(b, err.data(), err.size());
        return b.bytes;
    }
    binput32(b, scenefaces(add));
    for (size_t f = 0; f < add.colours.size(); f++) {
        int32_t n = add.starts[f + 1] - add.starts[f];
        binput16(b, add.colours[f]);
        binput32(b, n);
        for (int32_t i = 0; i < 3 * n; i++) binputf(b, add.verts[3 * (size_t)add.starts[f] + (size_t)i]);
    }
    binput32(b, (int32_t)add.views.size());
    for (const ViewRecord &v : add.views) sceneputview(b, v);
    binput32(b, (int32_t)add.lights.size());
    for (const LightRecord &l : add.lights) sceneputlight(b, l);
    return b.bytes;
}

// A count of records that the bytes left can hold, each at least `each` bytes.
bool getcount(Bincursor &c, size_t each, int32_t *n)
{
    return binget32(c, n) && *n >= 0 && (size_t)*n <= (size_t)(c.end - c.p) / each;
}

// 1 with the model in add, 0 with the child's reason in err; -1 when the answer is damaged.
int16_t getanswer(const std::vector<uint8_t> &bytes, Scene &add, std::string &err)
{
    Bincursor c = binstart(bytes.data(), bytes.size());
    uint8_t ok = 0;
    int32_t n = 0;
    if (!binget8(c, &ok)) return -1;
    if (!ok) {
        if (!getcount(c, 1, &n)) return -1;
        err.assign((const char *)c.p, (size_t)n);
        return 0;
    }
    if (!getcount(c, 6, &n)) return -1;
    add.colours.reserve((size_t)n);
    add.starts.reserve((size_t)n + 1);
    add.verts.reserve((size_t)(c.end - c.p) / 4);   // at most the bytes left over 4
    std::vector<float> xyz;
    for (int32_t f = 0; f < n; f++) {
        int16_t colour = 0;
        int32_t nv = 0;
        if (!binget16(c, &colour) || !getcount(c, 12, &nv) || nv < 3) return -1;
        xyz.resize(3 * (size_t)nv);
        for (float &v : xyz) bingetf(c, &v);
        sceneaddface(add, colour, xyz.data(), nv);
    }
    if (!getcount(c, kViewRecordSize, &n)) return -1;
    add.views.resize((size_t)n);
    for (ViewRecord &v : add.views) scenegetview(c, &v);
    if (!getcount(c, kLightRecordSize, &n)) return -1;
    add.lights.resize((size_t)n);
    for (LightRecord &l : add.lights) scenegetlight(c, &l);
    return c.ok && c.p == c.end ? 1 : -1;
}

// A limit from the environment: the default when unset; -1 when set to anything but a number
// above 0 and at most most (whole when whole).
double envlimit(const char *name, double fallback, double most, bool whole)
{
    const char *s = std::getenv(name);
    if (!s) return fallback;
    char *end = nullptr;
    double v = std::strtod(s, &end);
    bool ok = end != s && *end == 0 && std::isfinite(v) && v > 0 && v <= most && (!whole || v == std::floor(v));
    return ok ? v : -1;
}

double importseconds() { return envlimit("FACET_IMPORT_SECONDS", kImportSeconds, kImportSecondsMax, false); }

int64_t importbytes() { return int64_t(envlimit("FACET_IMPORT_MEMORY", kImportMiB, kImportMiBMax, true)) << 20; }

// Test hook, only for the child path's tests: FACET_IMPORT_TEST=crash or hang makes the child
// die or never end before it reads the file.
void testhook()
{
    const char *t = std::getenv("FACET_IMPORT_TEST");
    if (!t) return;
    if (std::strcmp(t, "crash") == 0) std::abort();
    if (std::strcmp(t, "hang") == 0)
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

// What a limit setting is, for the message that refuses its value.
static std::string badlimit(const char *name, const char *what, double most)
{
    return std::string(name) + " is the " + what + " limit of reading one model file" +
           (most == kImportSecondsMax ? ", in seconds: a number above 0 and at most " : ", in MiB: a whole number from 1 to ") +
           grouped((long long)most) + "; '" + std::getenv(name) + "' is not one";
}

int16_t meshlimitsok(std::string &err)
{
    if (importseconds() < 0) err = badlimit("FACET_IMPORT_SECONDS", "time", kImportSecondsMax);
    else if (importbytes() < 0) err = badlimit("FACET_IMPORT_MEMORY", "memory", kImportMiBMax);
    else return 1;
    return 0;
}

int16_t meshimport(const char *path, const MeshOptions &opt, Scene &s, std::string &err)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        err = "there is no such file";
        return 0;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        err = "it is not a regular file";
        return 0;
    }
    if (!meshlimitsok(err)) return 0;
    double seconds = importseconds();
    int64_t bytes = importbytes();
    auto job = [&] {
        testhook();
        Scene add;
        std::string why;
        int16_t ok = 0;
        try {
            ok = gather(path, opt, s, add, why);
        } catch (const std::bad_alloc &) {
            sceneinit(add);
            why = "reading it needs more memory than there is";
        }
        return putanswer(ok, add, why);
    };
    std::vector<uint8_t> answer;
    // A break or a stop signal cancels (usrbrk would end the program on a stop signal while
    // the child still runs, so the flags are looked at first).
    clrbreak();
    ChildEnd end = platchild(job, seconds, [] { return breakflag || platstopsig || usrbrk(); }, answer, bytes);
    Scene add;
    int16_t got = end == CHILD_DONE ? getanswer(answer, add, err) : -1;
    if (got == 1) {
        append(s, add);
        return 1;
    }
    if (end == CHILD_DONE && got == 0) return 0;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    switch (end) {
    case CHILD_TIMEOUT: err = std::string("the model reader took longer than ") + limit + " s (FACET_IMPORT_SECONDS)"; break;
    case CHILD_CANCELLED: err = "the import was cancelled"; break;
    case CHILD_NOSTART: err = "no process could be started to read it"; break;
    case CHILD_MEMORY:
        err = "the model reader needed more than " + grouped(bytes >> 20) + " MiB (FACET_IMPORT_MEMORY)";
        break;
    default: err = "the model reader crashed on it"; break;
    }
    return 0;
}

}
