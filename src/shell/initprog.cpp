// initprog.cpp -- INITPROG: the command line (switches, the file argument, the work-file paths),
// the usage text, the drawing objects' operation table and the small string routines.
#include "shell/initprog.h"
#include "platform/platfile.h"
#include "platform/threads.h"
#include "scene/directry.h"
#include "scene/id.h"
#include "scene/drwload.h"
#include "script/script.h"
#include "services/drawdb.h"
#include "model/importer.h"
#include "ui/outname.h"
#include "shell/cmdrender.h"
#include "shell/usage.h"
#include "shell/globals.h"
#include "drivers/present.h"
#include "base/notify.h"
#include "base/switcher.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace facet {

// Start-up texts: each failure message is one format with one string argument (the ones without
// a line end are followed by the system's reason).
static const char *const noscriptmsg = "facet: cannot open the script file %s";
static const char *const nofilemsg = "facet: cannot open the drawing %s";
static const char *const pagefailmsg = "facet: cannot create the page work file %s";
static const char *const scenefailmsg = "facet: cannot create the scene work file %s";
static const char *const badswitchmsg = "facet: unknown switch %s (facet --help lists them)\n";
static const char *const twofilesmsg =
    "facet: one drawing at a time: %s and %s were both named (facet --help)\n";
static const char *const toolongmsg = "facet: the name %s is too long (at most %d characters)\n";
static const char *const nodisplaymsg =
    "facet: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set);\n"
    "       use -B for batch mode, --render for pictures from the command line, or set FACET_HEADLESS=1\n";
static const char *const pagevar = "FACET_PAGE";
static const char *const scenevar = "FACET_SCENE";
static const char *const workstem = "facet";     // work files: facet-PID.pag, facet-PID.scn
static const char *const pageext = ".pag";
static const char *const sceneext = ".scn";

// Queues the start-up and message services keep (nothing is queued on them so far).
static Queue startq[3];

namespace cmdline {

void help() { usageprint(stdout); }

}

static int exists(const std::string &p)
{
    std::error_code ec;
    return std::filesystem::exists(p, ec) ? 1 : 0;
}

// Does the name end with the default extension (any case)?
int isswitch(const char *arg)
{
    if (arg[0] == '-')
        return arg[1] != 0;
    if (arg[0] != '/')
        return 0;
    char c = (char)std::toupper((unsigned char)arg[1]);
    if (c != '?' && c != 'B' && c != 'R' && c != 'S')
        return 0;
    return !exists(arg) && !exists(withext(arg, std::string(DRAWSEP) + DRAWEXT));
}

// Stops the start: the message, then the system's reason.
[[noreturn]] static void fail(const char *fmt, const char *arg, const char *why)
{
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, ": %s\n", why);
    std::exit(1);
}

[[noreturn]] static void badswitch(const char *arg)
{
    std::fprintf(stderr, badswitchmsg, arg);
    std::exit(1);
}

static void toolong(const char *what, int most)
{
    std::fprintf(stderr, toolongmsg, what, most);
    std::exit(1);
}

static void openscript(const char *name)
{
    std::string full = withext(name, SCRIPTEXT);
    if (full.size() > 4000)
        toolong(full.c_str(), 4000);
    std::string why;
    FILE *fp = platopenread(full.c_str(), "r", &why);
    if (fp == nullptr)
        fail(noscriptmsg, full.c_str(), why.c_str());
    notify.promptstoerr = scripttostdout(fp);       // its pictures' bytes alone reach the standard output
    scriptsetfile(fp);
    runscript = 1;
}

static void takefile(const char *arg, int16_t *nofile)
{
    // The file picker's name field starts with the name when it has room for it.
    if (std::strlen(arg) < sizeof dirstate().dirname) dirsetname(arg);
    std::string full = drwpath(arg);
    argfile = (char *)alloc(full.size() + 1);
    std::memcpy(argfile, full.c_str(), full.size() + 1);
    std::string why;
    FILE *fp = platopenread(argfile, "r", &why);
    if (fp == nullptr)
        fail(nofilemsg, arg, why.c_str());
    std::fclose(fp);
    *nofile = 0;
}

// Builds this process's work-file path in the directory the variable names (else the temporary
// folder), removes work files that ended processes of this machine left there, proves the file
// can be created, and removes the trial file.
static void workpath(const char *var, const char *ext, char *out, size_t n, const char *failmsg)
{
    const char *set = std::getenv(var);
    std::string dir = set ? set : plattempdir();
    std::string path = platworkname(dir.c_str(), workstem, ext);
    if (path.size() > n - 1)
        toolong(path.c_str(), (int)n - 1);
    platworkclean(dir.c_str(), workstem, ext);
    FILE *fp = platcreateown(path.c_str(), "wb");
    if (fp == nullptr) {
        std::string why = std::string(std::strerror(errno)) + " (set " + var +
                          " to a directory that can be written)";
        fail(failmsg, path.c_str(), why.c_str());
    }
    std::strcpy(out, path.c_str());
    std::fclose(fp);
    std::remove(path.c_str());
}

void initprog(int argc, char **argv, int16_t *nofile)
{
    *nofile = 1;
    const char *first = nullptr;     // the file argument, once given
    membudget();    // a bad FACET_MEMORY or FACET_THREADS stops the start here, before anything is made
    std::string badlimit;
    if (!meshlimitsok(badlimit)) {   // and so does a bad limit of the model reader
        std::fprintf(stderr, "facet: %s\n", badlimit.c_str());
        std::exit(1);
    }
    platthreads();
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
            cmdline::help();
            std::exit(0);
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("facet %s\n", idversion);
            std::exit(0);
        }
        if (cmdlong(argc, argv, &i))
            continue;
        if (isswitch(a)) {
            char c = (char)std::toupper((unsigned char)a[1]);
            if (c != 'S' && a[2] != 0) badswitch(a);
            switch (c) {
            case '?':
                cmdline::help();
                std::exit(0);
            case 'B': batch = 1; break;
            case 'R': rswitch = 1; break;
            case 'S':
                // "-S job" names the script in the next argument, as "-Sjob" does.
                if (a[2] == 0 && i + 1 < argc)
                    openscript(argv[++i]);
                else
                    openscript(a + 2);
                break;
            default: badswitch(a);
            }
        } else if (!first) {
            first = a;
            takefile(a, nofile);
        } else {
            std::fprintf(stderr, twofilesmsg, first, a);
            std::exit(1);
        }
    }
    if (!batch && !cmdwanted() && !preshasscreen()) {
        std::fputs(nodisplaymsg, stderr);
        std::exit(1);
    }
    initmeth();
    for (Queue &q : startq)
        qinit(&q);
    workpath(pagevar, pageext, pagepath, sizeof pagepath, pagefailmsg);
    workpath(scenevar, sceneext, scenepath, sizeof scenepath, scenefailmsg);
}

// The object types' operation providers, by type 0..16; only windows (11) have one here.
using Provider = int (*)(Proc **vec);
static const Provider providers[17] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, entwindow, nullptr, nullptr, nullptr, nullptr, nullptr,
};

void initmeth()
{
    for (auto &row : methods)
        for (Proc &p : row)
            p = (Proc)undmeth;
    for (int t = 0; t <= 16; t++) {
        if (providers[t] == nullptr)
            continue;
        Proc *vec = nullptr;
        providers[t](&vec);
        for (int m = 0; vec && m < 16; m++)
            if (vec[m])
                methods[m + 1][t] = vec[m];
    }
}

}
