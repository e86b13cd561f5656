// notify.cpp -- the user notices of the deep modules, and the message log.
#include "base/notify.h"
#include <cstdio>
#include <cstdlib>
#include "base/flags.h"

namespace facet {

// Passes each notice to its hook, or to a fallback when that hook is unset. Since the hooks all
// start null, these calls work before any is installed.
Notify notify = {};

void notebatchline(const char *text)
{
    FILE *to = notify.promptstoerr ? stderr : stdout;
    std::fprintf(to, "%s\n", text);
    std::fflush(to);
}

void msglog(const char *text)
{
    const char *path = std::getenv("FACET_LOG");
    if (path == nullptr || *path == 0)
        return;
    // Opening and closing the file for each line puts the text on file at once, even if the
    // program stops soon after.
    if (FILE *fp = std::fopen(path, "a")) {
        std::fprintf(fp, "%s\n", text);
        std::fclose(fp);
    }
}

void notemsg(const char *text)
{
    msglog(text);
    // A hook that returns 0 has not shown the text, so it still goes to the error stream.
    if (notify.message && notify.message(text)) return;
    if (notify.beforestderr) notify.beforestderr();
    std::fprintf(stderr, "%s\n", text);
}

void notewarn(const char *text)
{
    if (notify.warning) {
        // Logged only in this branch, because notemsg logs for itself and the line would otherwise
        // appear twice.
        msglog(text);
        notify.warning(text);
    } else {
        notemsg(text);
    }
}

void noteprompt(const char *text)
{
    if (notify.prompt) {
        notify.prompt(text);
    } else if (batch) {
        notebatchline(text);
    }
}

void noteunprompt()
{
    if (notify.unprompt)
        notify.unprompt();
}

void notestatus(int16_t force)
{
    if (notify.status)
        notify.status(force);
}

void notenotice(const char *text, int16_t kind)
{
    if (notify.notice)
        notify.notice(text, kind);
    else
        noteprompt(text);
}

}
