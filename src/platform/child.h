// child.h -- work done in a child process of its own, for readers of outside libraries that
// may crash or never end on a broken file: the child runs the job and hands its answer back
// through a pipe; the parent waits with a time limit and a cancel poll, and survives the child.
// IMPORTER calls platchild once per model file.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace facet {

// How a child's work ended.
enum ChildEnd : int16_t {
    CHILD_DONE,        // it finished; out holds its answer
    CHILD_CRASHED,     // it died (signal, abort, sanitizer stop) before finishing
    CHILD_TIMEOUT,     // it took longer than the time limit and was killed
    CHILD_CANCELLED,   // the cancel poll answered true and it was killed
    CHILD_NOSTART,     // no pipe or no process could be made
    CHILD_MEMORY,      // its resident size grew past the memory limit and it was killed
};

// Runs job in a forked child and returns how it ended; the child's answer (job's bytes) goes
// to out. cancelled is polled about every 20 ms while the parent waits, and so is the child's
// resident size: it may grow by maxbytes (0: no limit) past this process's own. The parent
// watches it so that the bound holds under the sanitizers too (an address-space limit does not). The child ends with _exit,
// so it never runs the parent's exit handlers or flushes its streams.
ChildEnd platchild(const std::function<std::vector<uint8_t>()> &job, double seconds,
                   const std::function<bool()> &cancelled, std::vector<uint8_t> &out,
                   int64_t maxbytes = 0);

}
