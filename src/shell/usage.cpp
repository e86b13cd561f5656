// usage.cpp -- USAGE: the usage text as rows, printed for --help (wrapped to 79 columns) and as
// the manual page facet.1 (roff), so that the two never say different things.
#include "shell/usage.h"

#include <cstring>
#include <string>

namespace facet {

// Holds one table of usage rows and the two printers that walk it, each stopping at the row of
// kind 0. usageprint writes plain text: wrap breaks paragraphs and option descriptions into lines,
// and options stand in a column to the left. usageman writes the same rows as roff requests,
// passing table text through roff() so that dashes and backslashes survive. The order of the rows
// matters to both: the title, the synopsis rows and the opening paragraph come before the first
// heading, and usageman puts that paragraph under DESCRIPTION.
enum : char { USE_SYNOPSIS = 'S' };

// The rows of the text, ending with a row of kind 0.
static const UsageRow usagerows[] = {
    {USE_TITLE, "facet", "shaded pictures of 3-D scenes"},
    {USE_SYNOPSIS, "facet [switches] [DRAWING | MODEL]", nullptr},
    {USE_SYNOPSIS, "facet --render DRAWING | MODEL [options]", nullptr},
    {USE_TEXT, nullptr,
     "facet loads a drawing (faces, named cameras, lights and shots) or a model file that the "
     "model reader knows (OBJ, STL, PLY, glTF, Collada, 3DS and many more), shows it on a menu "
     "screen and renders wire frames and quick or exact shaded pictures to the screen, to PNG, "
     "SVG and PDF files and to render files. A drawing's extension .drw may be left out. A model "
     "file is read as a drawing of one mesh line: its own cameras and lights become shots, and "
     "when it has no camera it gets the shot DEFAULT, which looks at the whole model from the "
     "front-right above, fitted to the picture, lit from behind the camera."},
    {USE_HEAD, "Switches", nullptr},
    {USE_OPT, "-B", "batch: no screen; prompts go to the standard output and forms read one line "
                    "a field from the standard input"},
    {USE_OPT, "-R", "start with pictures going to image files (the hard-copy device)"},
    {USE_OPT, "-Sname, -S name", "run the script name.fsc at start-up"},
    {USE_OPT, "-?, -h, --help", "show this text"},
    {USE_OPT, "--version", "show the version"},
    {USE_TEXT, nullptr,
     "Switches may also start with '/' (/B /R /S /?) when no file of that name exists. An "
     "unknown switch or a second drawing is refused (exit code 1)."},
    {USE_HEAD, "Rendering from the command line", nullptr},
    {USE_TEXT, nullptr,
     "No window opens; the pictures go to files. Long options take their value as the next "
     "argument or after '='."},
    {USE_OPT, "--render", "render the drawing's shots instead of opening the menu screen"},
    {USE_OPT, "--shot NAME", "the shot to render (repeatable; * and ? match names, unless a shot "
                             "has that very name); --shot all or none: every shot, or the default "
                             "view when the drawing has none"},
    {USE_OPT, "--full, --quick", "exact (the default) or quick shaded pictures"},
    {USE_OPT, "--wire", "the wire frame as lines (SVG; PNG or PDF when -o names one)"},
    {USE_OPT, "--lines[=hidden]", "the visible edges of the faces as lines (hidden ones dashed)"},
    {USE_OPT, "--crease DEG", "line drawings: a side two faces share is drawn where they meet more "
                              "than DEG degrees off flat (default 40)"},
    {USE_OPT, "--line-width W[,C]", "line drawings: outlines W pixels wide, creases and hidden "
                                    "lines C (default 1.5,1; one number: both)"},
    {USE_OPT, "--dpi N", "PDF pictures: N pixels an inch (default 96)"},
    {USE_OPT, "--paper a4|a3|letter", "PDF pictures fitted on the sheet inside margins of 10 mm, "
                                      "upright or across as the picture is"},
    {USE_OPT, "-o PATH", "a file for one picture (.png, .svg or .pdf), or a directory for many "
                         "(named DRAWING-SHOT.png), made when missing; default: the current "
                         "directory"},
    {USE_OPT, "--fit F", "frame every shot: the scene fills the share F of the picture (0.9: nine "
                         "tenths; the shot DEFAULT of a model is framed at 0.9 without it)"},
    {USE_OPT, "--background COLOUR", "the pictures' background: a colour number from 0 to 255, a "
                                     "name (black, red, yellow, green, cyan, blue, magenta, "
                                     "white) or #RRGGBB (the nearest colour number)"},
    {USE_OPT, "--size WxH", "picture size in pixels (default 1600x1200, at most 8192x8192)"},
    {USE_OPT, "--turntable N", "N frames around each shot's target (DRAWING-SHOT-001.png ...)"},
    {USE_OPT, "--frame LIST", "only these frames of the turntable: K, K-L, separated by commas "
                              "(1-4,9); repeatable"},
    {USE_OPT, "--count", "say how many pictures the other options ask for, and make none"},
    {USE_OPT, "--task K", "make only the K-th of those pictures (from 1: a cluster's task "
                          "number)"},
    {USE_OPT, "--skip-existing", "make only the pictures whose files are not there yet (a picture "
                                 "gets its name only when it is complete)"},
    {USE_OPT, "--list-shots", "list the shots, one a line: name, camera, lights"},
    {USE_OPT, "--jobs N", "N pictures at once in parallel processes (default: one a core)"},
    {USE_OPT, "--quiet", "nothing on the standard error stream but errors"},
    {USE_HEAD, "Environment", nullptr},
    {USE_OPT, "FACET_PAGE, FACET_SCENE",
     "the directories of the work files facet-TAG-PID.pag and facet-TAG-PID.scn (default: "
     "$TMPDIR, else /tmp; TAG stands for the machine, so that machines sharing a folder never "
     "take each other's)"},
    {USE_OPT, "FACET_MEMORY", "memory budget in KiB (default 262144)"},
    {USE_OPT, "FACET_THREADS", "threads one picture uses (default: the processors it may run on)"},
    {USE_OPT, "FACET_IMPORT_SECONDS", "time limit of reading one model file in seconds (default 60)"},
    {USE_OPT, "FACET_IMPORT_MEMORY", "memory limit of reading one model file in MiB (default 4096)"},
    {USE_OPT, "FACET_HEADLESS", "1: no window, the screen lives in memory"},
    {USE_OPT, "FACET_LOG", "every message is also appended to this file"},
    {USE_HEAD, "Exit status", nullptr},
    {USE_TEXT, nullptr,
     "0 when everything asked for was done; 1 when a picture, a script command or the command "
     "line failed, or the drawing could not be read, or a break (Ctrl-C, SIGINT) stopped the "
     "run; 255 after a fatal error or when SIGTERM, SIGHUP or SIGQUIT stopped the run. A stopped "
     "run leaves no picture it had not finished; --jobs passes the signal on to its pictures. A "
     "signal that comes after the last picture is written still gives its code; the pictures "
     "stay."},
    {USE_HEAD, "Examples", nullptr},
    {USE_EXAMPLE, "facet --render town.drw -o out/", nullptr},
    {USE_EXAMPLE, "facet --render model.obj --size 800x600 -o model.png", nullptr},
    {USE_EXAMPLE, "facet --list-shots town", nullptr},
    {USE_EXAMPLE, "facet -B -Sjob town", nullptr},
    {0, nullptr, nullptr},
};

// ---- --help -------------------------------------------------------------------------------

constexpr size_t WIDTH = 79;       // the text's width
// Columns count from 0, so two blanks, the option and its padding fill the 20 places before the
// description.
constexpr size_t OPTCOL = 20;      // where an option's description starts

// Writes text from column `at` (the cursor is there), breaking at blanks before WIDTH; later
// lines start at column `indent`.
static void wrap(FILE *fp, const char *text, size_t at, size_t indent)
{
    // col counts the characters already on the current line; the caller must really have brought
    // the cursor to `at`, since nothing is written here to get there.
    size_t col = at;
    bool linestart = true;
    for (const char *p = text; *p;) {
        // The length of the next word, up to a blank or the end of the text.
        size_t n = std::strcspn(p, " ");
        // The 1 is the blank that would go before the word. At col 70 a word of 8 letters still
        // fits (70 + 1 + 8 = 79), one of 9 goes to the next line. The first word of a line is not
        // tested, so a word wider than the line is written whole and runs over instead of breaking
        // for ever.
        if (!linestart && col + 1 + n > WIDTH) {
            // An empty string padded to a width of indent gives the blanks; with indent 0 it gives
            // none.
            std::fprintf(fp, "\n%*s", (int)indent, "");
            col = indent;
            // Keeps the separating blank from being added to the indent, which would shift the
            // line by one.
            linestart = true;
        }
        // The blank is written only once the next word is known to fit, so no line ends in a
        // blank.
        if (!linestart) {
            std::fputc(' ', fp);
            col++;
        }
        // The word is not null-terminated, as the rest of the text follows it, hence a counted
        // write.
        std::fwrite(p, 1, n, fp);
        col += n;
        linestart = false;
        // Steps over the word; the loop after it skips the whole run of blanks, so several blanks
        // in the table print as one and blanks at the end print nothing.
        p += n;
        while (*p == ' ') p++;
    }
    // Breaks are written only before a word, so the last line still has to be ended here.
    std::fputc('\n', fp);
}

// Prints the rows in table order, one case for each kind, without keeping any state between rows.
void usageprint(FILE *fp)
{
    for (const UsageRow *r = usagerows; r->kind; r++) {
        switch (r->kind) {
        case USE_TITLE: std::fprintf(fp, "%s: %s\n", r->left, r->right); break;
        case USE_SYNOPSIS: std::fprintf(fp, "usage: %s\n", r->left); break;
        // The leading line end leaves a blank line between sections.
        case USE_HEAD: std::fprintf(fp, "\n%s:\n", r->left); break;
        case USE_TEXT: wrap(fp, r->right, 0, 0); break;
        case USE_EXAMPLE: std::fprintf(fp, "  %s\n", r->left); break;
        case USE_OPT:
            std::fprintf(fp, "  %s", r->left);
            // Two blanks of indent and at least one blank after the option must fit before OPTCOL,
            // so 17 characters is the longest option that shares its line. "--lines[=hidden]" (16)
            // does; "--background COLOUR" (19) gets its description on the next line.
            if (std::strlen(r->left) + 3 > OPTCOL) {
                std::fprintf(fp, "\n%*s", (int)OPTCOL, "");
            } else {
                // The test above keeps the length at 17 or less, so this unsigned subtraction
                // cannot go below 1: an option of 16 characters gets 20 - 2 - 16 = 2 blanks.
                std::fprintf(fp, "%*s", (int)(OPTCOL - 2 - std::strlen(r->left)), "");
            }
            // Both branches leave the cursor at OPTCOL, which is what wrap expects of its third
            // argument.
            wrap(fp, r->right, OPTCOL, OPTCOL);
            break;
        }
    }
}

// ---- The manual page ----------------------------------------------------------------------

// Text as roff reads it: backslashes and minus signs escaped, no line starting with a control
// character.
static std::string roff(const char *text)
{
    std::string s;
    // "\&" prints nothing but moves the dot or quote off the start of the line. Checking the first
    // character is enough because the rows contain no line ends.
    if (text[0] == '.' || text[0] == '\'') s = "\\&";
    for (const char *p = text; *p; p++) {
        // "\e" prints a backslash. An unescaped dash may be set as a hyphen, which would spoil
        // options copied from the page: "--jobs N" becomes "\-\-jobs N".
        if (*p == '\\') s += "\\e";
        else if (*p == '-') s += "\\-";
        else s += *p;
    }
    return s;
}

// Changes only the letters a to z, whatever the locale; other bytes pass through as they are.
static std::string upper(const char *text)
{
    std::string s = text;
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

void usageman(FILE *fp, const char *version, const char *date)
{
    // The quotes keep an argument with blanks in one piece. Date and version are written
    // unescaped, so neither may contain a double quote.
    std::fprintf(fp, ".TH FACET 1 \"%s\" \"facet %s\" \"User Commands\"\n", date, version);
    // These remember which section headings are out, since the table has no heading rows for
    // SYNOPSIS and DESCRIPTION.
    bool synopsis = false, description = false;
    for (const UsageRow *r = usagerows; r->kind; r++) {
        switch (r->kind) {
        case USE_TITLE:
            // The name, "\-" and a short description on one line is the form that manual page
            // indexers look for.
            std::fprintf(fp, ".SH NAME\n%s \\- %s\n", r->left, roff(r->right).c_str());
            break;
        case USE_SYNOPSIS:
            // The first synopsis row opens the section; each later one needs a break, or roff
            // would join it to the line before.
            if (!synopsis) std::fputs(".SH SYNOPSIS\n", fp);
            else std::fputs(".br\n", fp);
            synopsis = true;
            std::fprintf(fp, "%s\n", roff(r->left).c_str());
            break;
        case USE_HEAD:
            // Upper case comes first: done after roff() it would also change the letter in an
            // escape such as "\e".
            std::fprintf(fp, ".SH %s\n", roff(upper(r->left).c_str()).c_str());
            break;
        case USE_TEXT:
            // Only the first paragraph opens DESCRIPTION; later ones, such as that under
            // "Switches", stay in the section of their heading.
            if (synopsis && !description) std::fputs(".SH DESCRIPTION\n", fp);
            description = true;
            // The paragraph goes out as one long line, because roff fills and breaks lines itself.
            std::fprintf(fp, ".PP\n%s\n", roff(r->right).c_str());
            break;
        case USE_OPT:
            // .TP takes the next line as the tag and the one after it as the indented body, so the
            // option and its description must each stay on a single line.
            std::fprintf(fp, ".TP\n.B %s\n%s\n", roff(r->left).c_str(), roff(r->right).c_str());
            break;
        case USE_EXAMPLE:
            // .nf stops roff from filling the command line. It and .RS are undone straight away,
            // or the rest of the page would stay unfilled and indented.
            std::fprintf(fp, ".PP\n.RS\n.nf\n%s\n.fi\n.RE\n", roff(r->left).c_str());
            break;
        }
    }
}

}
