// rendname.cpp -- the output name negotiation: the render file's name, then the device's own
// question. The user's side (default name, a script's name, the form) is the hook record rendask.
#include "render/render.h"
#include "render/render_int.h"

#include <cstring>

#include "base/flags.h"
#include "base/notify.h"
#include "platform/platfile.h"

namespace facet {

char outname[OUTNAMELEN];
RendAsk rendask;

// Base name of the render file, no extension.
static char rendbase[RENDBASELEN];

static const char FILEPROMPT[] = "Render file name (without extension):";
static const char DEVPROMPT[] = "Output file name:";
static const char UNRECORDED[] = "No render file: the picture is drawn without being recorded.";

// The user's side, as if no hook answered where none is installed.
static bool given() { return rendask.given && rendask.given(); }
static int16_t take() { return rendask.take ? rendask.take(rendbase, RENDBASELEN) : 0; }
static void drop() { if (rendask.drop) rendask.drop(); }
static int ask(const char *prompt, int16_t width)
{
    return rendask.form ? rendask.form(prompt, rendbase, RENDBASELEN, width) : 0;
}
static int16_t full() { return rendask.full ? rendask.full(outname, OUTNAMELEN, rendbase, RENDEXT) : 0; }

// Phase 1: the render file. 0 when a script's name could not be created.
static int16_t choosefile()
{
    if (!tofile) return 1;
    if (given() && !take()) return 0;
    for (;;) {
        bool fromscript = given();
        if (!fromscript && !ask(FILEPROMPT, 50)) {
            // In batch mode only the end of the input cancels, and that fails the command.
            if (!batch) notenotice(UNRECORDED, NOTE_RENDFILE);
            return 1;
        }
        if (!full()) {
            if (!fromscript) continue;
            drop();
            return 0;
        }
        renddrop(false);
        if (platoutopen(rendin.rendout, outname)) {
            rendfp = rendin.rendout.fp;
            reqput16(&rendin.rendreq, FNOFF_FLAGS, FN_FILE);
            drop();
            return 1;
        }
        notemsg(platnotcreated(rendin.rendout, "render").c_str());
        if (fromscript) {
            drop();
            return 0;
        }
    }
}

static int16_t askdevice();

// A picture abandoned after its render file was made leaves no empty file behind.
static int16_t abandon()
{
    renddrop(false);
    return 0;
}

int16_t rendfname()
{
    rendbase[0] = 0;
    if (rendask.base) rendask.base(rendbase, RENDBASELEN);
    reqput16(&rendin.rendreq, FNOFF_FLAGS, 0);
    if (!choosefile()) return 0;
    return askdevice() ? 1 : abandon();
}

// Phase 2: the device's own name question. 0 when the device refused.
static int16_t askdevice()
{
    reqputptr(&rendin.rendreq, FNOFF_BASE, rendbase);
    reqputptr(&rendin.rendreq, FNOFF_PROMPT, const_cast<char *>(DEVPROMPT));
    reqput16(&rendin.rendreq, FNOFF_FLAGS, int16_t(reqget16(&rendin.rendreq, FNOFF_FLAGS) | FN_FIRST));
    rendsend(REQ_FNAME);
    while (reqget16(&rendin.rendreq, FNOFF_FLAGS) & FN_ASK) {
        if (!(reqget16(&rendin.rendreq, FNOFF_FLAGS) & FN_FIRST)) reqputptr(&rendin.rendreq, FNOFF_PROMPT, const_cast<char *>(DEVPROMPT));
        int16_t f = rendfp ? FN_FILE : 0;
        const char *prompt = static_cast<const char *>(reqgetptr(&rendin.rendreq, FNOFF_PROMPT));
        if (!prompt) prompt = DEVPROMPT;
        size_t len = std::strlen(prompt);
        if (len > 70) {
            len = 48;
            prompt = DEVPROMPT;
        } else if (len < 48) {
            len = 48;
        }
        if (given()) {
            if (!take()) return 0;
        } else if (!ask(prompt, int16_t(len + 2))) {
            f |= FN_CANCEL;
        }
        reqput16(&rendin.rendreq, FNOFF_FLAGS, f);
        rendsend(REQ_FNAME);
        drop();
        if (reqget16(&rendin.rendreq, FNOFF_FLAGS) & FN_REFUSE) {
            const char *why = static_cast<const char *>(reqgetptr(&rendin.rendreq, FNOFF_REFUSAL));
            notemsg(why ? why : "The output device refused the name.");
            break;
        }
    }
    return (reqget16(&rendin.rendreq, FNOFF_FLAGS) & FN_REFUSE) ? 0 : 1;
}

void rendnamereset() { outname[0] = rendbase[0] = 0; }

}
