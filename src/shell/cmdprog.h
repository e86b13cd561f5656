// cmdprog.h -- CMDPROG: the progress of the command line's render loop on the standard error
// stream. On a terminal one line that is rewritten (picture k of n, the stage, a percentage,
// the time left); elsewhere one plain line a picture; nothing with --quiet. Failure lines are
// always written. CMDRENDER calls these; while a picture is made here the stages reach the line
// through the prompt and progress watchers.
#pragma once
#include <cstdint>
#include <string>

namespace facet {

void cpstart(int total, bool quiet, bool term, int columns);  // the run of total pictures begins
void cpbegin(int k, const std::string &label);  // picture k (from 1) starts in this process
void cprunning(int running);                    // pictures being made by other processes
void cpdone(const std::string &label, const std::string &file, int64_t since = -1);
                                                // a picture was written; since: its start (ms
                                                // of platmillis; -1: the one cpbegin began)
void cpfail(const std::string &line);           // a line naming what failed, always shown
void cpstopped(int written, const char *signame);  // a break stopped the run: one line saying
                                                // how many were written and by what (null: a key)
void cpend();                                   // the run ends: the line is finished

}
