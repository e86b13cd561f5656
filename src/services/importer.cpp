// importer.cpp -- IMPORTER: model files read with assimp into a Scene.
// The node tree is walked with each node's world transform; every triangle becomes a face
// coloured from its material; cameras and lights found at nodes become views and lights.
// Everything is first gathered in a scratch Scene, so a failure leaves the caller's alone.
#include "services/importer.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include "pipeline/colour.h"
#include "services/outname.h"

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

// A drawing coordinate that single precision holds as a finite number.
bool storable(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// False when a vertex cannot be stored (not a number, or too large once scaled).
bool addmesh(Walk &w, const aiMesh *mesh, const aiMatrix4x4 &world)
{
    int16_t colour = w.opt->colour >= 0 ? w.opt->colour
                     : mesh->mMaterialIndex < w.colours.size() ? w.colours[mesh->mMaterialIndex] : 7;
    std::vector<float> xyz;
    for (unsigned f = 0; f < mesh->mNumFaces; f++) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices < 3) continue;   // points and lines have no surface
        xyz.clear();
        for (unsigned i = 0; i < face.mNumIndices; i++) {
            double p[3];
            todrawing(w, world * mesh->mVertices[face.mIndices[i]], p);
            if (!storable(p[0]) || !storable(p[1]) || !storable(p[2])) return false;
            xyz.insert(xyz.end(), {(float)p[0], (float)p[1], (float)p[2]});
        }
        sceneaddface(*w.out, colour, xyz.data(), (int)face.mNumIndices);
    }
    return true;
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
    for (size_t f = 0; f < add.colours.size(); f++)
        sceneaddface(s, add.colours[f], &add.verts[3 * (size_t)add.starts[f]], add.starts[f + 1] - add.starts[f]);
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

int16_t meshimport(const char *path, const MeshOptions &opt, Scene &s, std::string &err)
{
    Assimp::Importer importer;
    const aiScene *ai = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!ai || !ai->mRootNode) {
        const char *why = importer.GetErrorString();
        err = why && *why ? why : "not a model file this program can read";
        return 0;
    }
    Scene add;
    std::string ext = lowerext(path);
    if (!ext.empty()) ext.erase(0, 1);   // without its dot
    Walk w{ai, &opt, opt.up ? opt.up == 'y' : !zupformat(ext), ext == "gltf" || ext == "glb", {}, &add};
    for (unsigned i = 0; i < ai->mNumMaterials; i++) w.colours.push_back(materialcolour(ai->mMaterials[i]));
    if (!walknode(w, ai->mRootNode, aiMatrix4x4())) {
        err = "a vertex is not a number or is too large (after scaling) to be stored";
        return 0;
    }
    double centre[3], diag;
    facebox(add, centre, &diag);
    addcameras(w, s, centre, diag);
    addlights(w, s, centre, diag);
    if (add.colours.empty() && add.views.empty() && add.lights.empty()) {
        err = "it holds no faces, cameras or lights";
        return 0;
    }
    append(s, add);
    return 1;
}

}
