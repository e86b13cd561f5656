// formbatch.cpp -- FORMS: batch mode: the fields asked on the standard error stream and answered
// one line each on the standard input.
#include "ui/forms.h"
#include "ui/forms_int.h"
#include <cstdio>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace facet {

int16_t noanswer = 0;

// ---- batch mode: one line a field from the standard input

int formline(std::string &line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line += (char)c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Answers that do not come from a terminal are not echoed: the question's line is ended here,
    // showing the answer, so that what follows starts on a line of its own.
    if (!isatty(0)) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    if (c == EOF && line.empty()) {
        noanswer = 1;
        return 0;
    }
    return 1;
}

// Asks one field until a good answer, an empty line (keep) or the end of input (0).
static int askfield(FormItem *it)
{
    for (;;) {
        std::fprintf(stderr, "%s [%s]", formlabel(it), fieldtext(it));
        if (it->kind == FORM_CHOICE) {
            std::fputs(" (", stderr);
            for (int16_t i = 0; i < it->nchoices; i++)
                std::fprintf(stderr, "%s%s", i ? ", " : "", it->choices[i]);
            std::fputs(")", stderr);
        }
        std::fputs(": ", stderr);
        std::fflush(stderr);
        std::string line;
        if (!formline(line))
            return 0;
        if (line.empty())
            return 1;
        if (it->kind == FORM_ONOFF) {
            if (strcasecmp(line.c_str(), onword) == 0 || line == "1")
                it->value = 1;
            else if (strcasecmp(line.c_str(), offword) == 0 || line == "0")
                it->value = 0;
            else {
                message("Answer on or off, please.");
                continue;
            }
            return 1;
        }
        if (it->kind == FORM_CHOICE) {
            int16_t k = -1;
            for (int16_t i = 0; i < it->nchoices; i++)
                if (strcasecmp(line.c_str(), it->choices[i]) == 0)
                    k = i;
            if (k < 0) {
                message("Answer one of the choices shown, please.");
                continue;
            }
            it->value = k;
            return 1;
        }
        if (line.size() > fieldroom(it)) {
            char text[80];
            std::snprintf(text, sizeof text, "That answer is too long (at most %zu characters).",
                          fieldroom(it));
            message(text);
            continue;
        }
        it->edit = line;
        if (fieldcheck(it))
            return 1;
        fieldreload(it);       // asked again with its last good value
    }
}

int batchrun(Form *f)
{
    FormFrame frame(f, nullptr);
    if (f->title)
        std::fprintf(stderr, "-- %s --\n", f->title);
    int ok = 1;
    for (int16_t i = 0; i < f->nitems && ok; i++) {
        FormItem *it = &f->items[i];
        if (formeditable(it))
            ok = askfield(it);
    }
    if (ok) {
        for (int16_t i = 0; i < f->nitems && ok; i++)
            ok = fieldcheck(&f->items[i]);
        if (ok && f->check) {
            FormState st = {f, nullptr, 0};
            ok = f->check(&st) != 0;
        }
    }
    if (ok)
        formtake();
    return ok ? 1 : 0;
}

}
