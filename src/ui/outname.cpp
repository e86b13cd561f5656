// outname.cpp -- OUTNAME: the parts of file names and the base names of output files.
#include "ui/outname.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/strutil.h"
#include "render/render.h"
#include "services/drawdb.h"
#include "ui/forms.h"

namespace facet {

// Builds an output file's name in two steps: a base name put into the caller's buffer, then the
// whole name with its extension. outask starts from the drawing's name; scriptarg, when set, takes
// its place without a form, otherwise the user edits that default. outrendask offers the same
// steps as a table of functions. Names that do not fit are refused whole.
const char *scriptarg = nullptr;

// Stores the pointer only, so the text must stay alive while scriptarg refers to it.
void outsetarg(const char *arg) { scriptarg = arg; }

void outbase(char *base, size_t n)
{
    if (n == 0) return;
    base[0] = 0;
    const char *name = curdwg ? curdwg->name : nullptr;
    if (!name) return;
    // The dot is sought after the last slash, so dots in folder names do not count:
    // "a.b/town.v2.drw" has its slash at 3 and the next dot at 8, which leaves "a.b/town".
    const char *last = std::strrchr(name, '/');
    const char *dot = std::strchr(last ? last + 1 : name, '.');
    size_t len = dot ? size_t(dot - name) : std::strlen(name);
    if (len >= n) return;
    std::memcpy(base, name, len);
    base[len] = 0;
}

// Says that a name is too long for a buffer of n bytes.
static void toolong(std::string_view name, size_t n)
{
    char text[120];
    std::snprintf(text, sizeof text, "The name %.40s... is too long (at most %zu characters).",
                  std::string(name).c_str(), n - 1);
    message(text);
}

// Needs a non-null scriptarg, which outask checks first; success leaves it set.
int16_t outscriptbase(char *base, size_t n)
{
    if (std::strlen(scriptarg) >= n) {
        toolong(scriptarg, n);
        outsetarg(nullptr);
        return 0;
    }
    std::strcpy(base, scriptarg);
    return 1;
}

int16_t outfull(char *out, size_t n, const char *base, const char *ext)
{
    const std::string name = withext(base, ext);
    if (name.size() >= n) {
        toolong(name, n);
        return 0;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 1;
}

int outnameform(const char *prompt, char *base, int16_t size, int16_t width)
{
    FormItem items[2] = {
        fitem(FORM_LABEL, 0, 0, prompt),
        ftext(0, 1, nullptr, 0, int16_t(width - 2), base, size),
    };
    Form form = fform(nullptr, items, 2);
    form.width = width;
    return formrun(&form);
}

int16_t outask(char *base, size_t n, const char *prompt)
{
    outbase(base, n);
    if (scriptarg) return outscriptbase(base, n);
    return outnameform(prompt, base, int16_t(n), 50) != 0;
}

static int16_t outgiven() { return scriptarg != nullptr; }
static void outdrop() { outsetarg(nullptr); }

const RendAsk outrendask = {outbase, outgiven, outscriptbase, outdrop, outnameform, outfull};

}
