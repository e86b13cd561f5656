// platio.cpp -- writes that set diskerr when they fail, with a countdown hook to fail one on purpose.
#include "platform/platio.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include "shell/globals.h"

namespace facet {

// Writes still to go before the disk is "full": -1 not read from the environment yet, 0 off.
static long failcount = -1;
static bool diskfull = false;

static bool failnow()
{
    if (failcount < 0) {
        const char *s = std::getenv("FACET_FAILWRITE");
        failcount = s ? std::max(0L, std::atol(s)) : 0;
    }
    if (!diskfull && failcount > 0 && --failcount == 0) diskfull = true;
    return diskfull;
}

std::size_t platwrite(FILE *fp, const void *data, std::size_t n)
{
    if (failnow()) {
        diskerr = 1;
        errno = ENOSPC;
        return 0;
    }
    std::size_t done = n ? std::fwrite(data, 1, n, fp) : 0;
    if (done != n) diskerr = 1;
    return done;
}

int platflush(FILE *fp)
{
    int r = std::fflush(fp);
    if (r != 0) diskerr = 1;
    return r;
}

int platclose(FILE *fp)
{
    int r = std::fclose(fp);
    if (r != 0) diskerr = 1;
    return r;
}

void platfailafter(long n)
{
    failcount = n > 0 ? n : 0;
    diskfull = false;
}

}
