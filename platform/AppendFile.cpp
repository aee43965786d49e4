// Appending to files: opened without following links or waiting, pieces taken back when cut short.
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

namespace {

QString SystemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Why what stands at a name (mode as lstat or fstat gives it) is not a file to append to.
QString NotAFile(mode_t mode) {
    if (S_ISLNK(mode)) return QStringLiteral("a symbolic link, which is not followed");
    if (S_ISDIR(mode)) return SystemText(EISDIR);
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

int Open(const QByteArray& name, int access) {
    int fd = -1;
    do {
        fd = ::open(name.constData(),
                    access | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int OpenForAppend(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    // What is known not to be a file is not opened at all: opening a device can already act on it.
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = NotAFile(st.st_mode);
        return -1;
    }
    // Read too, to see the file's last byte; a file that may only be written is written.
    int fd = Open(name, O_RDWR);
    if (fd < 0 && errno == EACCES) fd = Open(name, O_WRONLY);
    if (fd < 0) {
        // What came to stand at the name after the look above.
        const int err = errno;
        *why = err == ELOOP   ? NotAFile(S_IFLNK)
               : err == ENXIO ? NotAFile(S_IFIFO)
                              : SystemText(err);
        return -1;
    }
    const bool seen = ::fstat(fd, &st) == 0;
    if (!seen || !S_ISREG(st.st_mode)) {
        *why = seen ? NotAFile(st.st_mode) : SystemText(errno);
        ::close(fd);
        return -1;
    }
    // The open alone was not to wait; the writes are a file's, which never wait for a reader.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

AppendLock::AppendLock(int fd) : fd_(fd), held_(false) {
    // A writer holds the lock for one write; a holder that keeps it longer than this (anyone who
    // may read the file may lock it) does not stop the writers, who then go on without it.
    constexpr auto kMost = std::chrono::seconds(1);
    const auto until = std::chrono::steady_clock::now() + kMost;
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

AppendLock::~AppendLock() {
    if (held_) ::flock(fd_, LOCK_UN);
}

QString AppendWhole(int fd, const QByteArray& data, Piece piece) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return SystemText(errno);
    QByteArray out = data;
    if (piece == Piece::Line && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out.prepend('\n');
    }
    // A write past the limit would be cut at it (and SIGXFSZ sent): the piece is not begun.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) + static_cast<rlim_t>(out.size()) > limit.rlim_cur)
        return SystemText(EFBIG);

    // Where the piece's bytes lie: [start, end). Appended writes land one after the other while
    // the lock keeps other writers out; together says that no other bytes came between them.
    off_t start = -1, end = -1;
    bool together = true;
    qsizetype done = 0;
    int err = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::write(fd, out.constData() + done, static_cast<std::size_t>(out.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing would take nothing again.
            err = n < 0 ? errno : EIO;
            break;
        }
        // With O_APPEND the offset is left just past the bytes that this write put at the end.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < n) {
            together = false;
        } else if (done == 0) {
            start = at - n;
        } else if (at - n != end) {
            together = false;
        }
        end = at;
        done += n;
    }
    if (done == out.size()) return {};
    const QString why = SystemText(err);
    if (done == 0) return why;
    // Taken back only while the part is the file's end: never a byte of another writer.
    int r = -1;
    if (together && ::fstat(fd, &st) == 0 && st.st_size == end) {
        do {
            r = ::ftruncate(fd, start);
        } while (r != 0 && errno == EINTR);
    }
    return r == 0 ? why : why + QStringLiteral("; a part of it stays at the end of the file");
}

}  // namespace platform
