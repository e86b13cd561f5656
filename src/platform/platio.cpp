// platio.cpp -- writes that set diskerr when they fail, with a countdown hook to fail one on purpose.
#include "platform/platio.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include "base/flags.h"

namespace facet {

// Writes still to go before the disk is "full": -1 not read from the environment yet, 0 off.
static long failcount = -1;
static bool diskfull = false;
static std::map<FILE *, int> failures;   // open streams whose writing failed: the first errno

static void failed(FILE *fp)
{
    diskerr = 1;
    failures.try_emplace(fp, errno ? errno : EIO);
}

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
        errno = ENOSPC;
        failed(fp);
        return 0;
    }
    errno = 0;
    std::size_t done = n ? std::fwrite(data, 1, n, fp) : 0;
    if (done != n) failed(fp);
    return done;
}

int platflush(FILE *fp)
{
    errno = 0;
    int r = std::fflush(fp);
    if (r != 0) failed(fp);
    return r;
}

int platclose(FILE *fp)
{
    failures.erase(fp);
    int r = std::fclose(fp);
    if (r != 0) diskerr = 1;
    return r;
}

void platnew(FILE *fp) { failures.erase(fp); }

int platerror(FILE *fp)
{
    auto it = failures.find(fp);
    return it == failures.end() ? 0 : it->second;
}

void platfailafter(long n)
{
    failcount = n > 0 ? n : 0;
    diskfull = false;
}

int16_t binwrite(FILE *fp, const Binbuf &b)
{
    if (b.bytes.empty()) return 1;
    return platwrite(fp, b.bytes.data(), b.bytes.size()) == b.bytes.size();
}

}
