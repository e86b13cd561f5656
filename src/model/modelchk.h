// modelchk.h -- MODELCHK: what the model library is not trusted with. A PLY file whose header is
// cut short or claims more elements than its bytes can hold is refused with words a user reads
// (the library would hang on the one and run out of memory on the other); an OFF file is read
// here directly, since the library drops its polygons of ten or more corners without a word
// and reads no binary ones. IMPORTER calls both in its reading child, before the library sees
// the file.
#pragma once
#include <memory>
#include <string>

struct aiScene;

namespace facet {

// A damaged PLY header, in words; empty when the file is no PLY or nothing is wrong with it.
std::string mcplycheck(const char *path);

// An OFF file, text or binary, as a scene of one mesh (its polygons whole, their corners in file
// order; homogeneous vertices divided by their fourth coordinate). Null with err empty when the
// file is no OFF file; null with the reason in err when it is damaged or not three-dimensional.
std::unique_ptr<aiScene> mcoffread(const char *path, std::string &err);

}
