// Whole-file writes: temporary file, checked writes, fsync, rename over the name, folder fsync.
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

namespace platform {

namespace {

std::atomic<WriteCall> writeCall{nullptr};
std::atomic<SyncCall> syncCall{nullptr};

ssize_t WriteSome(int fd, const void* data, std::size_t size) {
    const WriteCall call = writeCall.load();
    return call ? call(fd, data, size) : ::write(fd, data, size);
}

int Sync(int fd) {
    const SyncCall call = syncCall.load();
    return call ? call(fd) : ::fsync(fd);
}

// What a temporary file adds to the name, before the process id and a number.
constexpr char kTempMark[] = ".tmp";
static_assert(sizeof kTempMark - 1 + 7 + 1 + std::numeric_limits<unsigned>::digits10 + 1 ==
              kPriponaDocasneho);

// Removes the temporary files that a write killed midway left beside the name: those whose
// process is gone.
void RemoveStaleTemporaries(const QByteArray& name) {
    const QFileInfo info(QFile::decodeName(name));
    const QString prefix = info.fileName() + QLatin1String(kTempMark);
    const QDir dir = info.absoluteDir();
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    for (const QString& stale : names) {
        const QStringList parts = stale.mid(prefix.size()).split(u'-');
        bool pidOk = false, numberOk = false;
        if (parts.size() != 2) continue;
        const qlonglong pid = parts[0].toLongLong(&pidOk, 10);
        parts[1].toUInt(&numberOk, 10);
        if (!pidOk || !numberOk || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(QFile::encodeName(dir.filePath(stale)).constData());
    }
}

// Every byte, or false with errno telling why.
bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = WriteSome(fd, p, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing would take nothing again.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString Failed(const char* what, int err) {
    return QStringLiteral("%1 failed: %2")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
}

}  // namespace

void SetWholeFileCalls(WriteCall write, SyncCall sync) {
    writeCall.store(write);
    syncCall.store(sync);
}

QString WriteWholeFile(const QString& path, const QByteArray& data, Inherit inherit) {
    const QByteArray name = QFile::encodeName(path);
    RemoveStaleTemporaries(name);

    // Threads of one process tell their files apart by the number.
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    QByteArray tempName;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = name + kTempMark + QByteArray::number(::getpid()) + '-' +
                   QByteArray::number(serial.fetch_add(1));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failed("creating a temporary file", errno);

    auto discard = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        return Failed(what, err);
    };

    struct stat old {};
    if (inherit == Inherit::ModeAndOwner && ::lstat(name.constData(), &old) == 0 &&
        S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return discard("keeping the file's mode");
        // Only root may give the file back to its owner; the group, anyone who is in it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    if (!WriteAll(fd, data)) return discard("writing the temporary file");
    if (Sync(fd) != 0) return discard("flushing the temporary file");
    // Linux has let go of the descriptor even when close reports a failure.
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ::unlink(tempName.constData());
        return Failed("closing the temporary file", err);
    }
    // rename replaces the name itself, a link too, and never what a link leads to.
    if (::rename(tempName.constData(), name.constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return Failed("replacing the old file", err);
    }
    // Make the rename itself durable; the new file is in place, so a folder that cannot be
    // flushed is no failure of the write.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace platform
