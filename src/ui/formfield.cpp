// formfield.cpp -- FORMS: the fields: which kinds are edited, parsing and checking typed text,
// storing into and loading from the variables.
#include "ui/forms.h"
#include "ui/forms_int.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace facet {

// ---- parsing

int formeditable(const FormItem *it)
{
    return it->kind == FORM_TEXT || it->kind == FORM_INT || it->kind == FORM_REAL || it->kind == FORM_ONOFF ||
           it->kind == FORM_CHOICE;
}

// Fields the user types into.
int formtyped(const FormItem *it)
{
    return it->kind == FORM_TEXT || it->kind == FORM_INT || it->kind == FORM_REAL;
}

int formfocusable(const FormItem *it)
{
    return formeditable(it) || it->kind == FORM_BUTTON || it->kind == FORM_SCROLL || it->kind == FORM_LIST;
}

const char *formlabel(const FormItem *it)
{
    if (it->label)
        return it->label;
    return it->name ? it->name : "Answer";
}

// The field's name in a message: its label without the closing colon (the message adds its own).
std::string formname(const FormItem *it)
{
    std::string n = formlabel(it);
    while (!n.empty() && (n.back() == ':' || n.back() == ' '))
        n.pop_back();
    return n.empty() ? "Answer" : n;
}

int textparse(FormItem *item, const char *text)
{
    size_t n = std::strlen(text);
    if (item->kind == FORM_TEXT && item->size > 0 && n > (size_t)item->size - 1) {
        char m[160];
        std::snprintf(m, sizeof m, "%s: at most %d characters, please.", formname(item).c_str(), item->size - 1);
        message(m);
        return 0;
    }
    for (const char *p = text; *p; p++)
        if ((unsigned char)*p < 0x20) {
            message("Only printable characters, please.");
            return 0;
        }
    return 1;
}

int intparse(FormItem *item, const char *text)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    while (end && *end == ' ')
        end++;
    int16_t lo = item->imin, hi = item->imax;
    if (lo == 0 && hi == 0)
        lo = INT16_MIN, hi = INT16_MAX;
    char m[160];
    if (end == text || *text == 0 || (end && *end) || errno) {
        std::snprintf(m, sizeof m, "%s: \"%s\" is not a whole number.", formname(item).c_str(), text);
        message(m);
        return 0;
    }
    if (v < lo || v > hi) {
        std::snprintf(m, sizeof m, "%s: %ld is out of range (%d to %d).", formname(item).c_str(), v, lo, hi);
        message(m);
        return 0;
    }
    item->value = (int16_t)v;
    return 1;
}

int realparse(FormItem *item, const char *text)
{
    char *end = nullptr;
    double v = std::strtod(text, &end);
    while (end && *end == ' ')
        end++;
    char m[160];
    if (end == text || *text == 0 || (end && *end) || !std::isfinite(v)) {
        std::snprintf(m, sizeof m, "%s: \"%s\" is not a number.", formname(item).c_str(), text);
        message(m);
        return 0;
    }
    if ((item->dmin != 0 || item->dmax != 0) && (v < item->dmin || v > item->dmax)) {
        std::snprintf(m, sizeof m, "%s: %g is out of range (%g to %g).", formname(item).c_str(), v, item->dmin, item->dmax);
        message(m);
        return 0;
    }
    item->real = v;
    return 1;
}

// Checks the typed text of one field: its own parser (which calls the standard one first),
// else the standard parser of its kind.
int fieldcheck(FormItem *it)
{
    if (!formeditable(it) || it->kind == FORM_ONOFF || it->kind == FORM_CHOICE)
        return 1;
    if (it->parse)
        return it->parse(it, it->edit.c_str()) != 0;
    switch (it->kind) {
    case FORM_INT: return intparse(it, it->edit.c_str());
    case FORM_REAL: return realparse(it, it->edit.c_str());
    default: return textparse(it, it->edit.c_str());
    }
}

// Stores a checked field into its variable.
void fieldstore(FormItem *it)
{
    switch (it->kind) {
    case FORM_TEXT:
        if (it->text && it->size > 0) {
            std::strncpy(it->text, it->edit.c_str(), (size_t)it->size - 1);
            it->text[it->size - 1] = 0;
        }
        break;
    case FORM_INT:
    case FORM_ONOFF:
    case FORM_CHOICE:
        if (it->ivalue)
            *it->ivalue = it->value;
        break;
    case FORM_REAL:
        if (it->dvalue)
            *it->dvalue = it->real;
        break;
    default: break;
    }
}

// Loads the field's edit text and value word from its variable.
void fieldreload(FormItem *it)
{
    it->edit.clear();
    char number[32];
    switch (it->kind) {
    case FORM_TEXT:
        if (it->text)
            it->edit = it->text;
        break;
    case FORM_INT:
        it->value = it->ivalue ? *it->ivalue : 0;
        it->edit = std::to_string(it->value);
        break;
    case FORM_REAL:
        it->real = it->dvalue ? *it->dvalue : 0;
        if (it->real == 0)
            it->real = 0;      // a negated zero shows as 0, not -0
        std::snprintf(number, sizeof number, "%.10g", it->real);
        it->edit = number;
        break;
    case FORM_ONOFF:
        it->value = (it->ivalue && *it->ivalue) ? 1 : 0;
        break;
    case FORM_CHOICE:
        it->value = it->ivalue ? *it->ivalue : 0;
        if (it->value < 0 || it->value >= it->nchoices)
            it->value = 0;
        break;
    default: break;
    }
}

// The text a field shows.
const char *fieldtext(const FormItem *it)
{
    switch (it->kind) {
    case FORM_ONOFF: return it->value ? onword : offword;
    case FORM_CHOICE: return (it->choices && it->nchoices > 0) ? it->choices[it->value] : "";
    default: return it->edit.c_str();
    }
}

// Characters a field's typed text may hold: a text field its variable's, a number enough.
size_t fieldroom(const FormItem *it)
{
    return it->kind == FORM_TEXT ? (size_t)(it->size > 0 ? it->size - 1 : 0) : 40;
}

}
