// scenefile.h -- SCENEFILE: the scene work file on disk. Encodes and decodes its records
// field by field (through binio) and writes a whole file from a Scene. The drawing loader
// builds the Scene and calls scenewrite; SHOT and the rendering pass decode with sceneget*.
//
// Layout: a 42-byte header, viewcount 78-byte views, lightcount 74-byte lights, shotcount
// entries (16-bit length, then name, view, nlights, indices) and from faceoffset the faces
// (16-bit length, then colour, nverts, x y z singles a vertex) up to the end of the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "pipeline/shading.h"
#include "base/binio.h"
#include "base/switcher.h"

namespace facet {

// Fixed sizes of the records in the work file, in bytes.
constexpr int kSceneHeaderSize = 42;
constexpr int kViewRecordSize = 78;
constexpr int kLightRecordSize = 74;
constexpr int kShotHeadSize = 13;      // name, view, nlights; the light indices follow
constexpr int kFaceHeadSize = 4;       // colour, nverts; 12 bytes a vertex follow
constexpr int kNameSize = 9;           // name fields: at most 8 characters and the NUL
constexpr int kMaxEntry = 65518;       // largest shot or face entry (its length word)
constexpr int kMaxShotEntry = 32767;   // largest shot entry: SHOT reads its length word signed

// The fixed text that opens a scene work file (fits 31 characters).
extern const char scenesig[];

// The first 42 bytes of the work file.
struct SceneHeader {
    char signature[32];   // scenesig when the file is a scene work file
    int16_t viewcount;    // ViewRecords in the view table
    int16_t lightcount;   // LightRecords in the light table (none when <= 0)
    int16_t shotcount;    // entries of the shot section
    int32_t faceoffset;   // byte offset of the face section from the start of the file
};

// A view whose note is this frames the scene when taken (SHOT sets the picture's fill).
constexpr const char *kViewFitted = "FIT";

// One named camera (78 bytes in the file; the last 12 are not read).
struct ViewRecord {
    char name[kNameSize];   // camera name, upper case
    char note[kNameSize];   // text kept in the file: kViewFitted, or not read by the program
    double target[3];       // point looked at
    double camera[3];       // eye position
};

// One shot: a view and a list of lights. In memory `light` points at the nlights indices
// stored directly behind the record in the same block.
struct ShotRecord {
    char name[kNameSize];   // shot name, upper case
    int16_t view;           // index into view_table, from 0
    int16_t nlights;        // number of light indices
    int16_t *light;         // indices into light_table, from 0
};

// Largest tables the file holds: each table is read as one block of at most allocmax bytes.
constexpr int kMaxViews = (int)allocmax / kViewRecordSize;     // 840
constexpr int kMaxLights = (int)allocmax / kLightRecordSize;   // 885

// The work file's faces, set by its writer (the loader), read by the pass: one global, since
// the loader and the pass are far apart and neither calls the other.
struct SceneWork {
    int32_t facecount = 0;        // faces in the work file
    int32_t faceoffset = 0;       // offset of its face section
};
extern SceneWork scenework;

// Largest magnitude of a coordinate a drawing may hold (faces, cameras, lights). The faces are
// kept in single precision; the hidden-surface stages multiply coordinates in pairs (areas,
// planes) and spread the screen over a grid. 1e15 keeps every such square (1e30) inside the
// single range (3.4e38) with room to spare, and is far beyond any real model's extent.
constexpr double kCoordMax = 1e15;

// A shot of a Scene being built.
struct SceneShot {
    char name[kNameSize];       // upper case, unique in the scene
    int16_t view;               // index into Scene::views
    std::vector<int16_t> lights; // indices into Scene::lights
};

// A whole scene in memory, as the drawing loader and the importer build it.
struct Scene {
    std::vector<ViewRecord> views;
    std::vector<LightRecord> lights;
    std::vector<SceneShot> shots;
    std::vector<int16_t> colours;   // colour number of each face
    std::vector<int32_t> starts;    // first vertex of each face in verts (vertex count), and
                                    // one entry past the last face
    std::vector<float> verts;       // x, y, z of every vertex, face after face
};

// Faces of a Scene
void sceneinit(Scene &s);                                   // empties s
void sceneaddface(Scene &s, int16_t colour, const float *xyz, int n);  // one face of n vertices
// One face of n vertices of any size: one larger than a face may be becomes pieces sharing
// its first vertex, whose fans are the triangles of the whole face's fan.
void sceneaddfan(Scene &s, int16_t colour, const float *xyz, int32_t n);
int32_t scenefaces(const Scene &s);                         // number of faces
// Makes a stored name (kNameSize bytes) in out: name upper-cased, blanks turned to '_', cut
// to 8 characters, and given a numbered ending when it would equal one of the n names
// already taken (the name fields of a table: first at `taken`, `stride` bytes apart).
void scenename(char *out, const char *name, const char *taken, size_t stride, size_t n);

// Writes the whole work file at path, through a temporary file renamed into place. 1 on
// success; 0 when it could not be written or the scene exceeds the file's limits (the reason in
// err; a file already at path is kept).
// *offset, when given, receives the face section's offset.
int16_t scenewrite(const char *path, const Scene &s, std::string &err, int32_t *offset = nullptr);
// Reads a work file scenewrite wrote back into s (the processes of a run share the scene so,
// the model imported once). 1 ok; 0 with the reason in err.
int16_t sceneread(const char *path, Scene &s, std::string &err);
int16_t scenefile(const char *path);        // 1 when the file at path begins as a work file

// Record codecs. The put* add one record to a buffer; the get* take one from a cursor and
// return 0 when the bytes run out.
void sceneputhead(Binbuf &b, const SceneHeader &h);
int16_t scenegethead(Bincursor &c, SceneHeader *h);
int16_t sceneheadread(FILE *fp, SceneHeader *h);  // the header from fp's position; 1 when it is
                                                  // a scene work file's (fp left after it)
void sceneputview(Binbuf &b, const ViewRecord &v);
int16_t scenegetview(Bincursor &c, ViewRecord *v);
void sceneputlight(Binbuf &b, const LightRecord &l);
int16_t scenegetlight(Bincursor &c, LightRecord *l);
// A shot entry's body: name, view, nlights (the indices follow as 16-bit words).
int16_t scenegetshot(Bincursor &c, ShotRecord *head);

}
