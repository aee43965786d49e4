// Line locks: a lock file per line in a shared folder, opened without following links, held with
// flock.
#include "platform/ZamekLinky.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Doktor.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"

namespace platform {

namespace {

bool UsableFolder(const char* path) {
    struct stat st {};
    return path && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path, W_OK | X_OK) == 0;
}

// The holder that the lock file names ("1234 orva-cli"), if that process still runs (this one
// included: another of its links).
bool HolderOfFile(int fd, TDrzitel* holder) {
    char text[128] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (pid <= 0 || end == text) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    holder->pid = static_cast<int>(pid);
    // The running process's own name; the file's only when that cannot be read.
    char comm[64] = {};
    const std::string commPath = "/proc/" + std::to_string(pid) + "/comm";
    if (FILE* f = std::fopen(commPath.c_str(), "re")) {
        if (std::fgets(comm, sizeof comm, f)) holder->name = comm;
        std::fclose(f);
    }
    if (holder->name.empty() && end && *end == ' ') holder->name = end + 1;
    while (!holder->name.empty() && (holder->name.back() == '\n' || holder->name.back() == '\r'))
        holder->name.pop_back();
    holder->name = Tisknutelne(std::string_view(holder->name));
    return true;
}

}  // namespace

std::string SlozkaZamku() {
    if (const char* own = std::getenv("ORVA_LOCK_DIR"); own && *own) return own;
    const char* const folders[] = {"/run/lock", std::getenv("XDG_RUNTIME_DIR"), "/tmp"};
    for (const char* folder : folders)
        if (UsableFolder(folder)) return folder;
    return "/tmp";
}

std::string SouborZamku(const std::string& key) {
    std::string name = "orva-";
    for (const char c : key.substr(0, 96))
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "-%016llx.lock", static_cast<unsigned long long>(hash));
    return SlozkaZamku() + "/" + name + tail;
}

bool ZamekLinky::Zamkni(const std::string& key) {
    if (fd_ >= 0 && key == key_) return true;
    Uvolni();
    error_.clear();
    const std::string path = SouborZamku(key);
    // The folder may be writable by everyone: a link planted at the name is never followed, a
    // file of another kind never used, and an existing file never created over.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    bool writable = true;
    // A holder removes the file as it lets go: a file locked after that is no longer at the
    // name, and is opened afresh.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | kFlags);
        if (fd < 0 && errno == EACCES) {  // another user's lock file: flock needs no writing
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd < 0 && errno == ENOENT) {
            writable = true;
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
            if (fd < 0 && errno == EEXIST) continue;  // another process made it meanwhile
        }
        if (fd < 0) break;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
            ::close(fd);
            error_ = Vypln(ORVA_TEXT("ZamekLinky", "cannot use the lock file %1: %2"),
                           {path, ORVA_TEXT("ZamekLinky", "it is no plain regular file")});
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) break;  // held, or unusable: told below
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        const int err = errno;
        error_ = Vypln(ORVA_TEXT("ZamekLinky", "cannot use the lock file %1: %2"),
                       {path, err == ELOOP ? ORVA_TEXT("ZamekLinky", "it is a symbolic link")
                                           : std::strerror(err)});
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // not held by this descriptor after the loop
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            error_ =
                Vypln(ORVA_TEXT("ZamekLinky", "cannot lock %1: %2"), {path, std::strerror(err)});
            return false;
        }
        // Who holds it: the process the file names, else the processes that have it open.
        TDrzitel holder;
        std::vector<TDrzitel> holders;
        if (HolderOfFile(fd, &holder))
            holders.push_back(holder);
        else
            holders = Drzitele(path);
        ::close(fd);
        if (holders.size() == 1 && holders.front().pid == ::getpid()) {
            error_ = ORVA_TEXT("ZamekLinky", "already in use by another link of this program");
            return false;
        }
        std::string who;
        for (const TDrzitel& h : holders) {
            if (!who.empty()) who += ", ";
            who += (h.name.empty() ? std::string("a process") : h.name) + " (PID " +
                   std::to_string(h.pid) + ")";
        }
        error_ = who.empty()
                     ? Vypln(ORVA_TEXT("ZamekLinky",
                                       "already in use by another program (it holds the lock "
                                       "file %1)"),
                             {path})
                     : Vypln(ORVA_TEXT("ZamekLinky",
                                       "already in use by another program: %1 holds it; wait "
                                       "for it to end, or end it (`kill %2`)"),
                             {who, std::to_string(holders.front().pid)});
        return false;
    }
    // The holder's number and name, for the next process that finds the line taken.
    if (writable && ::ftruncate(fd, 0) == 0) {
        const std::string me =
            std::to_string(::getpid()) + " " + program_invocation_short_name + "\n";
        (void)!::pwrite(fd, me.data(), me.size(), 0);
    }
    fd_ = fd;
    key_ = key;
    path_ = path;
    return true;
}

void ZamekLinky::Uvolni() {
    if (fd_ < 0) return;
    // Removed while still held, so that lock files do not pile up; one that another user made
    // stays (a sticky folder lets only its owner remove it), emptied where it may be written.
    struct stat opened {
    }, named{};
    if (::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::unlink(path_.c_str()) != 0)
        (void)!::ftruncate(fd_, 0);
    ::close(fd_);  // lets the lock go
    fd_ = -1;
    key_.clear();
    path_.clear();
}

}  // namespace platform
