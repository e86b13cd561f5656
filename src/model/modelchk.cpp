// modelchk.cpp -- MODELCHK: the PLY header's counts against the file's size, and a reader of
// OFF files, text or binary (the plain, coloured, normal, texture and homogeneous variants),
// into an assimp scene.
#include "model/modelchk.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>
#include <assimp/scene.h>
#include "base/strutil.h"

namespace facet {

// ---- PLY ----------------------------------------------------------------------------------

// Bytes one value of a PLY type takes in a binary file; 0 for an unknown type.
static int plysize(const std::string &t)
{
    static const struct { const char *name; int size; } types[] = {
        {"char", 1}, {"uchar", 1}, {"int8", 1}, {"uint8", 1}, {"short", 2}, {"ushort", 2},
        {"int16", 2}, {"uint16", 2}, {"int", 4}, {"uint", 4}, {"int32", 4}, {"uint32", 4},
        {"float", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};
    for (const auto &e : types)
        if (t == e.name) return e.size;
    return 0;
}

static std::string plural(const std::string &element)
{
    if (element == "vertex") return "vertices";
    if (element == "face") return "faces";
    return "'" + element + "' elements";
}

std::string mcplycheck(const char *path)
{
    FILE *fp = std::fopen(path, "rb");
    if (!fp) return "";
    char line[1024];
    bool ply = std::fgets(line, sizeof line, fp) && std::strncmp(line, "ply", 3) == 0 &&
               (line[3] == '\n' || line[3] == '\r');
    bool ascii = false, ended = false;
    struct Element { std::string name; unsigned long long count, least; };
    std::vector<Element> elements;
    while (ply && !ended && std::fgets(line, sizeof line, fp)) {
        std::istringstream in(line);
        std::string word, a, b;
        in >> word;
        if (word == "end_header") ended = true;
        else if (word == "format") ascii = (in >> a, a == "ascii");
        else if (word == "element") {
            unsigned long long n = 0;
            in >> a >> n;
            elements.push_back({a, n, 0});
        } else if (word == "property" && !elements.empty()) {
            in >> a;
            // The least an instance's property can take: a digit and a blank in text; its
            // size in binary (a list: its count alone).
            int size = a == "list" ? (in >> b, plysize(b)) : plysize(a);
            elements.back().least += ascii ? 2 : (size ? size : 1);
        }
    }
    long header = ply ? std::ftell(fp) : 0;
    std::fclose(fp);
    if (!ply) return "";
    if (!ended) return "its PLY header is cut short (it has no end_header line): the file is truncated or damaged";
    std::error_code ec;
    unsigned long long size = std::filesystem::file_size(path, ec), left = size - (unsigned long long)header;
    if (ec) return "";
    for (const Element &e : elements) {
        unsigned long long least = e.least ? e.least : 1;
        if (e.count > left / least)
            return "the PLY file claims " + grouped((long long)std::min(e.count, 1ull << 62)) + " " + plural(e.name) +
                   " but holds only " + grouped((long long)size) + " bytes: it is truncated or damaged";
        left -= e.count * least;
    }
    return "";
}

// ---- OFF ----------------------------------------------------------------------------------

namespace {

// The lines of a text file without comments (from '#') and blank lines, with their numbers.
struct Lines {
    FILE *fp;
    long no = 0;
    std::string text;
    bool next()
    {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, fp)) {
            no++;
            std::string s = buf;
            while (!s.empty() && s.back() != '\n' && std::fgets(buf, sizeof buf, fp)) s += buf;
            if (size_t hash = s.find('#'); hash != std::string::npos) s.resize(hash);
            if (s.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            text = s;
            return true;
        }
        return false;
    }
};

std::string at(long no) { return "line " + std::to_string(no) + ": "; }

// The values of a binary OFF file: big-endian 32-bit integers and singles.
struct Words {
    FILE *fp;
    bool next(uint32_t &u)
    {
        unsigned char b[4];
        if (std::fread(b, 1, 4, fp) != 4) return false;
        u = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    }
    bool num(long &v)
    {
        uint32_t u;
        if (!next(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool real(float &v)
    {
        uint32_t u;
        if (!next(u)) return false;
        std::memcpy(&v, &u, sizeof v);
        return true;
    }
};

}  // namespace

std::unique_ptr<aiScene> mcoffread(const char *path, std::string &err)
{
    err.clear();
    auto fail = [&](std::string why) {
        err = std::move(why);
        return std::unique_ptr<aiScene>();
    };
    FILE *fp = std::fopen(path, "rb");
    if (!fp) return nullptr;
    std::unique_ptr<FILE, int (*)(FILE *)> own(fp, std::fclose);
    Lines l{fp, 0, {}};
    if (!l.next()) return nullptr;
    std::istringstream head(l.text);
    std::string key;
    head >> key;
    // [ST][C][N][4][n]OFF, as text or binary: 4, each vertex has a fourth, homogeneous
    // coordinate (x y z w stand for x/w y/w z/w); n, the number of coordinates follows the
    // keyword (only three can be drawn).
    bool st = key.compare(0, 2, "ST") == 0;
    size_t k = st ? 2 : 0;
    bool coloured = key.compare(k, 1, "C") == 0;
    k += coloured;
    bool normals = key.compare(k, 1, "N") == 0;
    k += normals;
    bool four = key.compare(k, 1, "4") == 0;
    k += four;
    bool ndim = key.compare(k, 1, "n") == 0;
    k += ndim;
    if (key.substr(k) != "OFF") return nullptr;
    std::string rest;
    head >> rest;
    // A binary file's values start after its first line: the counts, then each vertex as its
    // singles (x y z [w], a normal, a colour of four, a texture point), then each face as its
    // corner count, the corners, and a colour of as many singles as the count before it says.
    bool binary = rest == "BINARY";
    Words w{fp};
    // The numbers before the vertices (the dimension of nOFF, the counts): in a text file on
    // the keyword's line or the lines after it.
    std::istringstream nums(rest.empty() || binary ? "" : l.text.substr(l.text.find(rest)));
    if (long probe; !(std::istringstream(nums.str()) >> probe)) nums.str("");   // words after the keyword
    auto headnum = [&](long &v, std::string &why) {
        if (binary) return w.num(v) || (why = "the OFF file ends before its counts", false);
        while (!(nums >> v)) {
            nums.clear();
            if (!(nums >> std::ws).eof())
                return why = at(l.no) + "the OFF file's vertex and face counts are not numbers", false;
            if (!l.next()) return why = "the OFF file ends before its counts", false;
            nums.clear(), nums.str(l.text);
        }
        return true;
    };
    long dims = 3, nv = -1, nf = -1, ne = 0;
    std::string why;
    if (ndim && !headnum(dims, why)) return fail(why);
    if (dims != 3)
        return fail("the vertices of the OFF file (" + key + ") have " + grouped(dims) +
                    " coordinates: only three-dimensional ones can be drawn");
    if (!headnum(nv, why) || !headnum(nf, why) || (binary && !headnum(ne, why))) return fail(why);
    int each = (four ? 4 : 3) + (normals ? 3 : 0) + (coloured ? 4 : 0) + (st ? 2 : 0);
    if (nv < 0 || nf < 0) return fail("the OFF file's counts are negative");
    std::error_code ec;
    unsigned long long size = std::filesystem::file_size(path, ec);
    if ((unsigned long long)nv > size / 6 || (unsigned long long)nf > size / 2)
        return fail("the OFF file claims " + grouped(nv) + " vertices and " + grouped(nf) + " faces but holds only " +
                     grouped((long long)size) + " bytes: it is truncated or damaged");
    auto cut = [&](long got, long of, const char *what) {
        return fail("the OFF file ends after " + grouped(got) + " of its " + grouped(of) + " " + what);
    };
    auto where = [&](long face) { return binary ? "face " + grouped(face + 1) + ": " : at(l.no); };
    std::vector<aiVector3D> verts;
    verts.reserve((size_t)nv);
    for (long i = 0; i < nv; i++) {
        double x, y, z, h = 1;
        if (binary) {
            float v[16];
            for (int j = 0; j < each; j++)
                if (!w.real(v[j])) return cut(i, nv, "vertices");
            x = v[0], y = v[1], z = v[2], h = four ? v[3] : 1;
        } else {
            if (!l.next()) return cut(i, nv, "vertices");
            std::istringstream v(l.text);
            if (!(v >> x >> y >> z) || (four && !(v >> h)))
                return fail(at(l.no) + (four ? "a vertex needs four numbers" : "a vertex needs three numbers"));
        }
        if (h != 1) {
            if (h == 0 || !std::isfinite(x / h) || !std::isfinite(y / h) || !std::isfinite(z / h))
                return fail((binary ? "vertex " + grouped(i + 1) + ": " : at(l.no)) +
                            "a vertex whose fourth coordinate is 0 lies at no place");
            x /= h, y /= h, z /= h;
        }
        verts.emplace_back((float)x, (float)y, (float)z);
    }
    std::vector<std::vector<unsigned>> faces;
    faces.reserve((size_t)nf);
    for (long i = 0; i < nf; i++) {
        auto ended = [&] { return cut(i, nf, "faces"); };
        if (!binary && !l.next()) return ended();
        std::istringstream f(binary ? "" : l.text);
        auto num = [&](long &v) { return binary ? w.num(v) : bool(f >> v); };
        long n = 0;
        if (!num(n)) return binary ? ended() : fail(where(i) + "a face starts with the number of its corners");
        if (n < 0 || n > 1000000) return fail(where(i) + "a face starts with the number of its corners");
        std::vector<unsigned> c((size_t)n);
        for (unsigned &v : c) {
            long idx = -1;
            if (!num(idx) && binary) return ended();
            if (idx < 0 || idx >= nv)
                return fail(where(i) + "a corner is not one of the " + grouped(nv) + " vertices");
            v = (unsigned)idx;
        }
        long shades = 0;
        float shade;
        if (binary && !w.num(shades)) return ended();
        if (shades < 0 || shades > 4) return fail(where(i) + "a face's colour has " + grouped(shades) + " values");
        for (long j = 0; j < shades; j++)
            if (!w.real(shade)) return ended();
        faces.push_back(std::move(c));
    }
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode();
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial *[1]{new aiMaterial()};
    aiMesh *mesh = new aiMesh();
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh *[1]{mesh};
    mesh->mNumVertices = (unsigned)verts.size();
    mesh->mVertices = new aiVector3D[verts.size() ? verts.size() : 1];
    std::copy(verts.begin(), verts.end(), mesh->mVertices);
    mesh->mNumFaces = (unsigned)faces.size();
    mesh->mFaces = new aiFace[faces.size() ? faces.size() : 1];
    for (size_t i = 0; i < faces.size(); i++) {
        aiFace &f = mesh->mFaces[i];
        f.mNumIndices = (unsigned)faces[i].size();
        f.mIndices = new unsigned[faces[i].size() ? faces[i].size() : 1];
        std::copy(faces[i].begin(), faces[i].end(), f.mIndices);
    }
    return scene;
}

}
