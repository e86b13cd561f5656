// peers_bench.cpp -- the full render beside what a user would pick instead, each a whole
// process on one core at 1600 x 1200: a plain depth-buffer render of the same triangles to
// PNG (OSMesa, libpng) and exact vector output by BSP sorting with back-face and occlusion
// culling (gl2ps). Prints the medians, each ratio (facet's time over the peer's), the peak
// memory of every run and the machine's core count, and the house once more with every core
// for both (the software renderer's threads and facet's).
// The peers live here only.
//   bench_peers_bench [FACET]      FACET: the program to time (default: facet beside this one)
// BENCH_RUNS sets the runs of each command (default 5).
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gl2ps.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "benchrun.h"
#include "pipeline/colour.h"
#include "pipeline/scenefile.h"
#include "scene/drwload.h"

using namespace facet;
using namespace benchrun;

namespace {

// Runs facet and its peers as separate processes on the same drawings and compares their medians.
// The program plays two parts: called with --zbuffer or --bsp it is a peer that loads a drawing,
// renders it and exits, and otherwise it is the driver, which writes the drawings to a temporary
// folder and starts facet and itself through median. Both peers go through peerload, peercontext
// and peerdraw in that order, since the camera is fitted to the loaded triangles and drawing needs
// a current context. This picture size sets the peers' buffer, viewport and aspect.
constexpr int W = 1600, H = 1200;

// ---- The peers -----------------------------------------------------------------------

struct Peer {
    std::vector<float> xyz, rgb;   // three corners a triangle; one colour a triangle
    double eye[3], target[3];
};

// The drawing's triangles (fans), each in its face's colour lit by a light at the eye, and
// its first camera.
bool peerload(const char *drawing, Peer &p)
{
    Scene s;
    sceneinit(s);
    std::string err;
    // A drawing that loads but has no view also fails, as the peers take their camera from the
    // first one; err is then empty and the message says "no camera".
    if (!drwread(drawing, s, err) || s.views.empty()) {
        std::fprintf(stderr, "bench: %s: %s\n", drawing, err.empty() ? "no camera" : err.c_str());
        return false;
    }
    for (int k = 0; k < 3; k++)
        p.eye[k] = s.views[0].camera[k], p.target[k] = s.views[0].target[k];
    // starts holds one entry more than there are faces: face f owns the vertices from starts[f] up
    // to starts[f + 1]. Adding to f rather than subtracting from the unsigned size keeps an empty
    // list from wrapping round.
    for (size_t f = 0; f + 1 < s.starts.size(); f++) {
        ColourSpec c;
        hsvtorgb(s.colours[f], &c);
        const float *v = &s.verts[3 * size_t(s.starts[f])];
        // A face of four corners gives the triangles 0 1 2 and 0 2 3; one of fewer than three
        // gives none.
        for (int k = 1; k + 1 < s.starts[f + 1] - s.starts[f]; k++) {
            const float *q[3] = {v, v + 3 * k, v + 3 * (k + 1)};
            double a[3], b[3], n[3], d[3];
            for (int i = 0; i < 3; i++)
                a[i] = q[1][i] - q[0][i], b[i] = q[2][i] - q[0][i], d[i] = p.eye[i] - q[0][i];
            n[0] = a[1] * b[2] - a[2] * b[1], n[1] = a[2] * b[0] - a[0] * b[2], n[2] = a[0] * b[1] - a[1] * b[0];
            double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) *
                         std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // The absolute cosine lights a face alike whichever way it is wound: 1.0 when square
            // to the eye, 0.65 at 60 degrees, 0.3 edge on. A triangle without area has len 0 and
            // takes 0.3 instead of dividing by zero.
            double lit = len > 0 ? 0.3 + 0.7 * std::fabs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len : 0.3;
            for (const float *c3 : q)
                p.xyz.insert(p.xyz.end(), c3, c3 + 3);
            p.rgb.insert(p.rgb.end(), {float(c.red * c.value * lit), float(c.green * c.value * lit),
                                       float(c.blue * c.value * lit)});
        }
    }
    return true;
}

// A context drawing into memory, with the camera of p (the view fitted round the scene).
struct Context {
    OSMesaContext ctx = nullptr;
    // OSMesa draws straight into this buffer, so it must outlive the context; the destructor's
    // body destroys the context before the members are released.
    std::vector<unsigned char> pixels = std::vector<unsigned char>(size_t(W) * H * 4);
    ~Context()
    {
        if (ctx)
            OSMesaDestroyContext(ctx);
    }
};

bool peercontext(Context &c, const Peer &p)
{
    // 24 bits of depth, with no stencil or accumulation buffer.
    c.ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!c.ctx || !OSMesaMakeCurrent(c.ctx, c.pixels.data(), GL_UNSIGNED_BYTE, W, H))
        return false;
    double r = 0, fwd[3], dist = 0;
    // r becomes the radius of the sphere round the target that holds all the corners; the clipping
    // planes and the opening of the view follow from it.
    for (size_t i = 0; i < p.xyz.size(); i += 3) {
        double d2 = 0;
        for (int k = 0; k < 3; k++)
            d2 += (p.xyz[i + k] - p.target[k]) * (p.xyz[i + k] - p.target[k]);
        r = std::max(r, std::sqrt(d2));
    }
    for (int k = 0; k < 3; k++)
        fwd[k] = p.target[k] - p.eye[k], dist += fwd[k] * fwd[k];
    dist = std::sqrt(dist);
    for (double &f : fwd)
        f /= dist;
    // Up is z unless the view is within about 8 degrees of vertical, where the cross product with
    // z would shrink towards zero; x serves there.
    double up[3] = {0, 0, 1}, side[3], u[3];
    if (std::fabs(fwd[2]) > 0.99)
        up[0] = 1, up[2] = 0;
    side[0] = fwd[1] * up[2] - fwd[2] * up[1], side[1] = fwd[2] * up[0] - fwd[0] * up[2],
    side[2] = fwd[0] * up[1] - fwd[1] * up[0];
    double sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    for (double &x : side)
        x /= sl;
    // side and fwd are unit vectors at right angles, so their product needs no scaling.
    u[0] = side[1] * fwd[2] - side[2] * fwd[1], u[1] = side[2] * fwd[0] - side[0] * fwd[2],
    u[2] = side[0] * fwd[1] - side[1] * fwd[0];
    // The depth range just encloses the sphere: distance 10 and radius 4 give 6 to 14. With the
    // eye inside the sphere the difference is not positive, so a thousandth of the distance keeps
    // the near plane in front of the eye, as glFrustum requires.
    double nearz = std::max(dist - r, dist * 1e-3), farz = dist + r;
    // Half the window's height at the near plane, from the angle the sphere fills. For distance 10
    // and radius 4 that is 6 * 0.436 * 0.8, about 2.1. The cap at 0.99 keeps asin and tan finite
    // when the eye is near or inside the sphere, and 0.8 draws the view in a little tighter.
    double half = nearz * std::tan(std::asin(std::min(r / dist, 0.99))) * 0.8;
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-half * W / H, half * W / H, -half, half, nearz, farz);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL reads matrices by column, so the rows are side, u and -fwd: the camera looks down its
    // negative z axis. The translation that follows is applied to the points first, which moves
    // the eye to the origin before the turn.
    double m[16] = {side[0], u[0], -fwd[0], 0, side[1], u[1], -fwd[1], 0, side[2], u[2], -fwd[2], 0, 0, 0, 0, 1};
    glLoadMatrixd(m);
    glTranslated(-p.eye[0], -p.eye[1], -p.eye[2]);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void peerdraw(const Peer &p)
{
    glBegin(GL_TRIANGLES);
    // Triangle t has its colour at 3 * t and its corners at 9 * t, the layout peerload appends.
    for (size_t t = 0; t < p.rgb.size() / 3; t++) {
        glColor3f(p.rgb[3 * t], p.rgb[3 * t + 1], p.rgb[3 * t + 2]);
        for (int k = 0; k < 3; k++)
            glVertex3f(p.xyz[9 * t + 3 * k], p.xyz[9 * t + 3 * k + 1], p.xyz[9 * t + 3 * k + 2]);
    }
    glEnd();
}

// The depth-buffer picture as a PNG with libpng's defaults.
int zbuffer(const char *drawing, const char *out)
{
    Peer p;
    Context c;
    if (!peerload(drawing, p) || !peercontext(c, p))
        return 1;
    peerdraw(p);
    // The picture is read from memory below, so the drawing has to be complete first.
    glFinish();
    FILE *fp = std::fopen(out, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero and ends
    // the peer with status 1. The tests before it make sure that png exists before its jump buffer
    // is used.
    if (!fp || !png || !info || setjmp(png_jmpbuf(png)))
        return 1;
    png_init_io(png, fp);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // OpenGL's first row is the bottom of the picture and PNG's is the top, so the rows go out in
    // reverse.
    for (int y = H - 1; y >= 0; y--)
        png_write_row(png, &c.pixels[size_t(y) * W * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may be written only here, so a failing close counts as a failed run.
    return std::fclose(fp) == 0 ? 0 : 1;
}

// The BSP-sorted vector picture, back faces and hidden primitives left out, as SVG.
int bsp(const char *drawing, const char *out)
{
    Peer p;
    Context c;
    if (!peerload(drawing, p) || !peercontext(c, p))
        return 1;
    glEnable(GL_CULL_FACE);
    FILE *fp = std::fopen(out, "wb");
    if (!fp)
        return 1;
    GLint viewport[4] = {0, 0, W, H}, state = GL2PS_OVERFLOW, size = 0;
    // gl2ps reports overflow when its buffer was too small for the page. The page is then begun
    // and drawn afresh with 64 Mi more, so the buffer goes 64, 128, 192 Mi; starting in the
    // overflow state makes the first round run.
    while (state == GL2PS_OVERFLOW) {
        size += 64 << 20;
        gl2psBeginPage("bench", "bench", viewport, GL2PS_SVG, GL2PS_BSP_SORT,
                       GL2PS_OCCLUSION_CULL | GL2PS_BEST_ROOT | GL2PS_USE_CURRENT_VIEWPORT, GL_RGBA, 0, nullptr, 0,
                       0, 0, size, fp, out);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        peerdraw(p);
        state = gl2psEndPage();
    }
    return std::fclose(fp) == 0 && state == GL2PS_SUCCESS ? 0 : 1;
}

// ---- Timing --------------------------------------------------------------------------

// Where the runs' messages go; the first line of the last run's is shown with a failure.
std::string errpath = "/dev/null";

// An absent or empty file gives an empty string, and a line is cut at 299 characters.
std::string firstline(const std::string &path)
{
    FILE *fp = std::fopen(path.c_str(), "r");
    char line[300] = "";
    if (fp) {
        if (!std::fgets(line, sizeof line, fp))
            line[0] = 0;
        std::fclose(fp);
    }
    std::string s = line;
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// Rounds up to whole KiB, so 1025 bytes count as 2; a file that cannot be measured gives -1.
long filekib(const std::string &path)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : long((n + 1023) / 1024);
}

}  // namespace

int main(int argc, char **argv)
{
    // The peer modes come first, since a child started by the driver must render one picture and
    // exit without timing anything.
    if (argc == 4 && std::strcmp(argv[1], "--zbuffer") == 0)
        return zbuffer(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--bsp") == 0)
        return bsp(argv[2], argv[3]);
    // The resolved path lets the driver start itself as a peer from any folder, as execv does not
    // search PATH.
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string facet = argc > 1 ? argv[1] : (std::filesystem::path(self).parent_path() / "facet").string();
    const char *runsenv = std::getenv("BENCH_RUNS");
    // At least one run, because median takes the middle of the list; text that is not a number
    // reads as 0 and so also gives one.
    int runs = runsenv ? std::max(1, std::atoi(runsenv)) : 5;
    const std::string models = "/usr/share/assimp/models/";
    if (access(facet.c_str(), X_OK) != 0 || access((models + "IFC/AC14-FZK-Haus.ifc").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "bench: needs %s and the assimp test models\n", facet.c_str());
        return 1;
    }
    char dirt[] = "/tmp/peersbenchXXXXXX";
    if (!mkdtemp(dirt))
        return 1;
    std::string dir = std::string(dirt) + "/";
    errpath = dir + "messages";
    struct Model {
        const char *name, *text;
    } modelset[] = {
        {"house", "mesh /usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc up y\ncamera main target 5 5 3 eye -20 -25 15\n"},
        {"duck", "mesh /usr/share/assimp/models/Collada/duck.dae\n"},
    };
    auto write = [](const std::string &path, const std::string &text) {
        FILE *fp = std::fopen(path.c_str(), "w");
        return fp && std::fputs(text.c_str(), fp) >= 0 && std::fclose(fp) == 0;
    };
    for (const Model &m : modelset) {
        std::string path = dir + m.name + ".drw", text = m.text;
        if (!write(path, text))
            return 1;
        // The house brings its own camera; the duck's drawing is loaded for its extent and then
        // written again with a camera line added.
        if (text.find("camera") != std::string::npos)
            continue;
        // A camera from the front left, above, at twice the model's extent.
        Scene s;
        sceneinit(s);
        std::string err;
        if (!drwread(path.c_str(), s, err))
            return 1;
        // The inverted limits make the first vertex set both ends on each axis.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30}, reach = 0;
        for (size_t i = 0; i < s.verts.size(); i++)
            lo[i % 3] = std::min(lo[i % 3], double(s.verts[i])), hi[i % 3] = std::max(hi[i % 3], double(s.verts[i]));
        for (int k = 0; k < 3; k++)
            reach = std::max(reach, hi[k] - lo[k]);
        char line[256];
        double c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
        // For a model centred on the origin with a largest extent of 10, the eye is at -12 -15 9.
        std::snprintf(line, sizeof line, "camera main target %g %g %g eye %g %g %g\n", c[0], c[1], c[2],
                      c[0] - 1.2 * reach, c[1] - 1.5 * reach, c[2] + 0.9 * reach);
        if (!write(path, text + line))
            return 1;
    }
    std::printf("%u cores; medians of %d runs, whole processes, %dx%d, one core each but where said\n",
                std::thread::hardware_concurrency(), runs, W, H);
    std::printf("%-24s %9s %9s %9s %7s %11s %11s\n", "work", "facet s", "peer s", "ratio", "", "facet peak",
                "peer peak");
    // A null peer means facet runs alone, and an empty memory leaves FACET_MEMORY as the driver
    // inherited it. The budget is in KiB: 16384 is 16 MiB.
    struct Work {
        const char *label, *model, *ext, *peer;
        const char *memory;
        bool allcores;
    } works[] = {
        {"house to PNG", "house", "png", "--zbuffer", "", false},
        {"house to SVG", "house", "svg", "--bsp", "", false},
        {"duck to PNG", "duck", "png", "--zbuffer", "", false},
        {"house PNG, 16 MiB budget", "house", "png", nullptr, "16384", false},
        {"house PNG, every core", "house", "png", "--zbuffer", "", true},
        {"house SVG, every core", "house", "svg", "--bsp", "", true},
    };
    bool ok = true;
    for (const Work &w : works) {
        Child child, peerchild;
        // Both sides get the same thread setting, so a row compares like with like; only facet is
        // given the memory budget.
        peerchild.onecore = child.onecore = !w.allcores;
        peerchild.err = child.err = errpath;
        child.memory = w.memory;
        std::string drw = dir + w.model + ".drw", out = dir + w.model + "-facet." + w.ext;
        Run f = median({facet, "--render", drw, "--shot", "main", "--jobs", "1", "--quiet", "-o", out}, runs, child);
        if (!w.peer) {
            std::printf("%-24s %9.3f %9s %9s %7s %8ld MiB\n", w.label, f.secs, "", "", "", f.peakkib / 1024);
            if (!f.ok)
                std::printf("  %s\n", firstline(errpath).c_str());
            continue;
        }
        std::string pout = dir + w.model + "-peer." + w.ext;
        // The peer's time covers loading the drawing, rendering and writing the file, as facet's
        // does.
        Run p = median({self, w.peer, drw, pout}, runs, peerchild);
        // A ratio below 1 means facet was faster: 1.5 s against 3 s prints 0.50.
        std::printf("%-24s %9.3f %9.3f %9.2f %7s %8ld MiB %7ld MiB%s\n", w.label, f.secs, p.secs, f.secs / p.secs,
                    "", f.peakkib / 1024, p.peakkib / 1024, f.ok && p.ok ? "" : "  (failed)");
        if (std::strcmp(w.ext, "svg") == 0)
            std::printf("%-24s %8ld KB %8ld KB\n", "  file sizes", filekib(out), filekib(pout));
        // One failed comparison is enough to make the driver exit with 1, though the remaining
        // rows still run.
        ok &= f.ok && p.ok;
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
