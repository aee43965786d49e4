// A small tmpfs mounted for one test and filled up on request: a real file system out of room.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

class SmallDisk {
  public:
    SmallDisk() {
        if (!dir_.isValid()) {
            unavailable_ = "no temporary folder to mount on";
            return;
        }
        if (::mount("tmpfs", Name().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            unavailable_ = std::string("mounting a small tmpfs is not permitted here: ") +
                           std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_ && ::umount(Name().constData()) != 0)
            ::umount2(Name().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why no disk is mounted (the test skips with it); empty when it is.
    const std::string& Unavailable() const { return unavailable_; }
    QString Path() const { return dir_.path(); }

    // Takes every byte of room that is left with a file "filler"; true when the disk is full.
    bool Fill() const {
        const QByteArray name = QFile::encodeName(QDir(Path()).filePath(QStringLiteral("filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        int err = 0;
        for (std::size_t size : {std::size_t{4096}, std::size_t{1}}) {
            for (;;) {
                const ssize_t n = ::write(fd, block.constData(), size);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    err = n < 0 ? errno : 0;
                    break;
                }
            }
        }
        ::close(fd);
        return err == ENOSPC;
    }

  private:
    QByteArray Name() const { return QFile::encodeName(dir_.path()); }

    QTemporaryDir dir_;
    std::string unavailable_;
    bool mounted_ = false;
};
