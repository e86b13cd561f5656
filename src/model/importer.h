// importer.h -- IMPORTER: model files read with assimp into a Scene, for the drawing's
// `mesh` statement. Each polygon of the file stays one face where it is planar and convex,
// else it becomes planar convex pieces; a material's diffuse colour becomes the nearest
// colour number unless a colour is given; y-up files are turned z-up; the file's cameras
// and lights become views and lights of the scene.
#pragma once
#include <cstdint>
#include <string>
#include "pipeline/scenefile.h"

namespace facet {

constexpr double kImportSeconds = 60;   // time limit of one model file (FACET_IMPORT_SECONDS)
constexpr double kImportSecondsMax = 1e6;
constexpr double kImportMiB = 4096;     // memory limit of its reader in MiB (FACET_IMPORT_MEMORY)
constexpr double kImportMiBMax = 1 << 24;

// Options of one mesh statement.
struct MeshOptions {
    int16_t colour = -1;   // colour number of every face; -1: from the materials
    double scale = 1.0;    // factor on every coordinate
    char up = 0;           // 'y' or 'z' forces the up axis; 0: what the file says
};

// Appends the faces, cameras and lights of the model file at path to s. 1 ok; 0 with the
// reason in err (the scene is then left as it was): not a regular file, not readable, the
// reader crashed or took longer than the time limit, or Ctrl-C cancelled it.
int16_t meshimport(const char *path, const MeshOptions &opt, Scene &s, std::string &err);

// 1 when FACET_IMPORT_SECONDS and FACET_IMPORT_MEMORY, where set, are limits this reader takes;
// 0 with the message in err (the start-up checks them, as every import does).
int16_t meshlimitsok(std::string &err);

// 1 when the file's extension is one of the model formats the reader knows (the file itself
// is not looked at).
int16_t meshknown(const char *path);

// The colour number (1..255) whose full colour is nearest to r, g, b (each 0..1).
int16_t nearestcolour(double r, double g, double b);

}
