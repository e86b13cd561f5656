// platfile.cpp -- output files through a temporary name renamed into place, work files made new
// and exclusive with the process id in their names, and reading only regular files.
#include "platform/platfile.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/platio.h"
#include "base/flags.h"

namespace facet {

// ---- whose a name is ----

// This machine's boot and process-id namespace as twelve hex digits: equal process ids of two
// machines sharing a folder, of two boots or of two namespaces give different names.
static const std::string &hosttag()
{
    static std::string tag;
    if (!tag.empty()) return tag;
    std::string id;
    if (FILE *fp = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
        char b[64] = {};
        if (std::fgets(b, sizeof b, fp)) id = b;
        std::fclose(fp);
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) id += host;
    struct stat st;
    if (::stat("/proc/self/ns/pid", &st) == 0)
        id += "/" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    uint64_t h = 1469598103934665603ull;    // FNV-1a
    for (unsigned char c : id) h = (h ^ c) * 1099511628211ull;
    char text[16];
    std::snprintf(text, sizeof text, "%012llx", (unsigned long long)(h & 0xffffffffffffull));
    tag = text;
    return tag;
}

std::string platowner() { return hosttag() + "-" + std::to_string(long(::getpid())); }

// The process id of an owner text (TAG-PID) at s when TAG is this machine's; *end after it.
// 0 when the text is not one, or names another machine or namespace.
static long ownpid(const char *s, const char **end)
{
    const std::string &tag = hosttag();
    if (std::strncmp(s, tag.c_str(), tag.size()) != 0 || s[tag.size()] != '-') return 0;
    const char *digits = s + tag.size() + 1;
    if (*digits < '1' || *digits > '9') return 0;
    char *e = nullptr;
    long pid = std::strtol(digits, &e, 10);
    *end = e;
    return pid;
}

// Has the process of this machine with that id certainly ended? This process's own id counts
// as ended: a name holding it can only have been left by an earlier holder.
static bool ended(long pid) { return pid == long(::getpid()) || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH); }

FILE *platcreate(const char *path, const char *mode)
{
    int access = std::strchr(mode, '+') ? O_RDWR : O_WRONLY;
    int fd = ::open(path, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *fp = ::fdopen(fd, mode);
    if (!fp) {
        int e = errno;
        ::close(fd);
        ::unlink(path);
        errno = e;
        return nullptr;
    }
    platnew(fp);
    return fp;
}

FILE *platcreateown(const char *path, const char *mode)
{
    FILE *fp = platcreate(path, mode);
    if (fp || errno != EEXIST) return fp;
    // The name holds this process's id: what is there was left by a dead process of that id.
    ::unlink(path);
    return platcreate(path, mode);
}

// ---- output files ----

// Removes temporaries of path (path.TAG-PID.new) that ended processes of this machine left.
static void staletemps(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string base = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR *dp = ::opendir(dir.c_str());
    if (!dp) return;
    while (dirent *e = ::readdir(dp)) {
        if (std::strncmp(e->d_name, base.c_str(), base.size()) != 0) continue;
        const char *end = nullptr;
        long pid = ownpid(e->d_name + base.size(), &end);
        if (pid > 0 && std::strcmp(end, ".new") == 0 && pid != long(::getpid()) && ended(pid))
            ::unlink((dir + (dir.back() == '/' ? "" : "/") + e->d_name).c_str());
    }
    ::closedir(dp);
}

// Opens a FIFO or character device (or the standard output, fd >= 0) to be written as a stream.
// A FIFO that no program reads is refused instead of waited on.
static int openstream(PlatOut &o, int fd)
{
    o.stream = true;
    if (fd < 0) fd = ::open(o.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    else fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        o.err = errno;
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    o.fp = ::fdopen(fd, "wb");
    if (!o.fp) {
        o.err = errno;
        ::close(fd);
        return 0;
    }
    platnew(o.fp);
    return 1;
}

int platisstream(const char *path)
{
    struct stat st;
    if (std::strcmp(path, "-") == 0) return 1;
    return ::stat(path, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) ? 1 : 0;
}

int platoutopen(PlatOut &o, const char *path)
{
    platabandon(o);
    o = PlatOut{};
    o.path = path;
    if (o.path == "-") return openstream(o, 1);
    struct stat st, to;
    o.had = ::lstat(path, &st) == 0;
    if (o.had && S_ISDIR(st.st_mode)) {
        o.err = EISDIR;
        return 0;
    }
    // What is not a regular file is never replaced: a FIFO or a character device (or a link to
    // one) takes the bytes as they come, anything else but a link is refused.
    bool link = o.had && S_ISLNK(st.st_mode);
    if (link && ::stat(path, &to) == 0) st = to;
    if (o.had && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) return openstream(o, -1);
    if (o.had && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        o.special = true;
        return 0;
    }
    if (o.had && S_ISREG(st.st_mode) && !link) {
        o.keep = true;
        o.mode = st.st_mode & 07777;
        o.uid = st.st_uid;
        o.gid = st.st_gid;
    }
    o.temp = o.path + "." + platowner() + ".new";
    staletemps(o.path);
    o.fp = platcreateown(o.temp.c_str(), "wb");
    if (!o.fp) {
        o.err = errno;
        return 0;
    }
    return 1;
}

// The replaced file's mode, and its owner and group where this process may give them.
static void keepmode(const PlatOut &o)
{
    int fd = ::fileno(o.fp);
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_uid != o.uid || st.st_gid != o.gid))
        (void)!::fchown(fd, o.uid, o.gid);
    ::fchmod(fd, o.mode);
}

int platcommit(PlatOut &o)
{
    if (!o.fp) {
        if (!o.err) o.err = EBADF;
        return 0;
    }
    int e = platerror(o.fp);
    if (platflush(o.fp) != 0 && !e) e = errno;
    if (!e && o.keep) keepmode(o);
    if (platclose(o.fp) != 0 && !e) e = errno ? errno : EIO;
    o.fp = nullptr;
    if (o.stream) {
        o.err = e;
        return e ? 0 : 1;
    }
    if (!e && std::rename(o.temp.c_str(), o.path.c_str()) != 0) e = errno;
    if (e) {
        ::unlink(o.temp.c_str());
        o.err = e;
        return 0;
    }
    return 1;
}

void platabandon(PlatOut &o)
{
    if (!o.fp) return;
    if (!o.err) o.err = platerror(o.fp);
    int16_t was = diskerr;
    platclose(o.fp);
    diskerr = was;
    o.fp = nullptr;
    if (!o.stream) ::unlink(o.temp.c_str());
}

std::string platreason(const PlatOut &o)
{
    if (o.err == EINTR) return "the run was stopped";
    if (o.special) return "it is not a regular file, a FIFO or a character device (it is left as it is)";
    if (o.stream && o.err == ENXIO) return "it is a FIFO that no program reads";
    return o.err ? std::strerror(o.err) : "it was not finished";
}

std::string platnotwritten(const PlatOut &o, const char *kind)
{
    std::string s = std::string("The ") + kind + " file " + o.path + " was not written: " + platreason(o) + ".";
    if (o.had && !o.stream) s += " The older file of that name is kept.";
    return s;
}

std::string platnotcreated(const PlatOut &o, const char *kind)
{
    return std::string("Cannot create the ") + kind + " file " + o.path + ": " + platreason(o) + ".";
}

// ---- work files ----

static std::string joindir(const char *dir)
{
    std::string d = dir ? dir : "";
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

std::string platworkname(const char *dir, const char *stem, const char *ext)
{
    return joindir(dir) + stem + "-" + platowner() + ext;
}

std::string plattempdir()
{
    const char *t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// The process id in a work file's name of this machine (stem-TAG-PID.ext, or its temporary
// stem-TAG-PID.ext.TAG-PID.new), or 0 (another machine's, or not a work file).
static long workpid(const char *name, const std::string &stem, const std::string &ext)
{
    if (std::strncmp(name, stem.c_str(), stem.size()) != 0 || name[stem.size()] != '-') return 0;
    const char *end = nullptr, *tend = nullptr;
    long pid = ownpid(name + stem.size() + 1, &end);
    if (pid <= 0 || std::strncmp(end, ext.c_str(), ext.size()) != 0) return 0;
    end += ext.size();
    if (*end == 0) return pid;
    if (*end++ != '.' || ownpid(end, &tend) <= 0) return 0;
    return std::strcmp(tend, ".new") == 0 ? pid : 0;
}

void platworkclean(const char *dir, const char *stem, const char *ext)
{
    std::string d = joindir(dir);
    DIR *dp = ::opendir(d.empty() ? "." : d.c_str());
    if (!dp) return;
    while (dirent *e = ::readdir(dp)) {
        long pid = workpid(e->d_name, stem, ext);
        if (pid <= 0 || !ended(pid)) continue;
        std::string path = d + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dp);
}

// ---- reading ----

FILE *platopenread(const char *path, const char *mode, std::string *why)
{
    // Opened without waiting, so that a FIFO is found out instead of blocking for a writer.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        if (why) *why = "it is not a regular file";
        errno = EINVAL;
        return nullptr;
    }
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *fp = ::fdopen(fd, mode);
    if (!fp) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return fp;
}

int platmakedirs(const std::string &dir, std::string *why)
{
    std::error_code ec;
    if (dir.empty() || std::filesystem::is_directory(dir, ec)) return 1;
    std::filesystem::create_directories(dir, ec);
    if (!ec && std::filesystem::is_directory(dir, ec)) return 1;
    if (why) *why = ec ? ec.message() : "it is not a folder";
    return 0;
}

}
