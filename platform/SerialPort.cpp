// Serial ports on Linux: termios for the line, flock and TIOCEXCL for exclusive use, poll to wait.
#include "platform/SerialPort.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/Doktor.h"
#include "platform/Texty.h"

namespace platform {

namespace {

speed_t SpeedOf(std::uint32_t baud) {
    switch (baud) {
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return 0;
    }
}

// Asks the kernel to hand short replies over at once (USB adapters otherwise hold them back).
void RequestLowLatency(int fd) {
    struct serial_struct ss;
    if (ioctl(fd, TIOCGSERIAL, &ss) != 0) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    (void)ioctl(fd, TIOCSSERIAL, &ss);
}

}  // namespace

void SerialPort::Fail(const std::string& what, int err) {
    error_ = path_ + ": " + what;
    // The system's reason in words a user acts on, with the system's own text beside it.
    if (err == EIO || err == ENXIO || err == ENODEV)
        error_ += std::string(": ") + ORVA_TEXT("SerialPort", "device gone (unplugged?)") + ": " +
                  std::strerror(err);
    else if (err != 0)
        error_ += std::string(": ") + std::strerror(err);
    if (err == EACCES || err == EPERM)
        error_ += ORVA_TEXT("SerialPort",
                            " (is the user in the dialout group? Log in again after adding)");
}

bool SerialPort::Open(const std::string& path) {
    Close();
    path_ = path;
    error_.clear();
    // A program that holds the device without a lock (cat, a terminal program) would take the
    // converter's replies: it is named and the port refused before anything is opened.
    if (const auto holders = Drzitele(path); !holders.empty()) {
        Fail(std::string(ORVA_TEXT("SerialPort", "already in use by another program")) + ": " +
                 TextDrzitelu(holders),
             0);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const std::string advice = RadaProOtevreni(path, err);
        if (advice.empty()) {
            Fail(ORVA_TEXT("SerialPort", "cannot open"), err);
        } else {  // the doctor's finding in place of a guess
            const bool denied = err == EACCES || err == EPERM;  // the advice says so itself
            error_ = denied ? advice
                            : Vypln(ORVA_TEXT("SerialPort", "%1: cannot open: %2: %3"),
                                    {path_, std::strerror(err), advice});
        }
        return false;
    }
    if (!isatty(fd)) {
        ::close(fd);
        Fail(ORVA_TEXT("SerialPort", "not a serial device"), 0);
        return false;
    }
    // Exclusive use: an advisory lock that every opener of ours honours, and the terminal's
    // exclusive mode for other programs.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            Fail(ORVA_TEXT("SerialPort", "already in use by another program"), 0);
        else
            Fail(ORVA_TEXT("SerialPort", "cannot lock"), err);
        return false;
    }
    (void)ioctl(fd, TIOCEXCL);
    RequestLowLatency(fd);
    struct stat st;
    pty_ = fstat(fd, &st) == 0 && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
    fd_ = fd;
    pos_ = len_ = 0;
    return true;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    (void)ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // releases the lock too
    fd_ = -1;
    pos_ = len_ = 0;
}

SerialPort::Config SerialPort::Configure(std::uint32_t baud, Parity parity) {
    termios tio;
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) {
        Fail("cannot read the line settings", fd_ < 0 ? EBADF : errno);
        return Config::GetFailed;
    }
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    // A pseudo-terminal carries no parity bit and refuses the setting.
    parity_ = parity;
    if (parity != Parity::None && !pty_) tio.c_cflag |= PARENB;
    if (parity == Parity::Odd && !pty_) tio.c_cflag |= PARODD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(baud);
    if (speed == 0 || cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) {
        Fail("rate " + std::to_string(baud) + " Bd not supported", EINVAL);
        return Config::SetFailed;
    }
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
        Fail("cannot set the line settings", errno);
        return Config::SetFailed;
    }
    return Config::Ok;
}

void SerialPort::RaiseDtrRts() {
    if (fd_ < 0) return;
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    (void)ioctl(fd_, TIOCMBIS, &dtr);
    (void)ioctl(fd_, TIOCMBIS, &rts);
}

SerialPort::Io SerialPort::Purge() {
    pos_ = len_ = 0;
    if (fd_ < 0 || tcflush(fd_, TCIOFLUSH) != 0) {
        Fail("cannot discard pending data", fd_ < 0 ? EBADF : errno);
        return Io::Failed;
    }
    return Io::Ok;
}

SerialPort::Io SerialPort::Write(const std::uint8_t* data, std::size_t count,
                                 std::size_t* written) {
    *written = 0;
    if (fd_ < 0) return Io::Failed;
    // Bounded: a line that takes no data for two seconds is given up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (*written < count) {
        const ssize_t n = ::write(fd_, data + *written, count - *written);
        if (n > 0) {
            *written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            Fail("write failed", errno);
            return Io::Failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Io::Ok;  // short write: the caller reports it
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            Fail("write failed", errno);
            return Io::Failed;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            Fail("no longer answers", EIO);
            return Io::Failed;
        }
    }
    return Io::Ok;
}

SerialPort::Io SerialPort::Drain() {
    if (fd_ < 0) return Io::Failed;
    if (pty_) return Io::Ok;  // a pseudo-terminal has no line to wait for
    while (tcdrain(fd_) != 0) {
        if (errno == EINTR) continue;
        Fail("write failed", errno);
        return Io::Failed;
    }
    return Io::Ok;
}

SerialPort::Io SerialPort::ReadByte(std::uint8_t* b, std::uint32_t waitMs) {
    if (pos_ < len_) {
        *b = buf_[pos_++];
        return Io::Ok;
    }
    if (fd_ < 0) return Io::Failed;
    // Wait first, then read: a reply is rarely there before it is waited for, so a read ahead of
    // the wait would only cost a system call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (r < 0 && errno != EINTR) {
            Fail("read failed", errno);
            return Io::Failed;
        }
        if (r == 0) return Io::Timeout;
        if (r < 0) {
            if (left.count() <= 0) return Io::Timeout;
            continue;
        }
        if ((p.revents & (POLLERR | POLLNVAL)) ||
            ((p.revents & POLLHUP) && !(p.revents & POLLIN))) {
            Fail("no longer answers", EIO);
            return Io::Failed;
        }
        const ssize_t n = ::read(fd_, buf_, sizeof buf_);
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            pos_ = 1;
            *b = buf_[0];
            return Io::Ok;
        }
        // With VMIN and VTIME at 0 a terminal that woke the wait may still read 0 bytes; a
        // vanished one reports an error.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Fail("read failed", errno);
            return Io::Failed;
        }
        if (left.count() <= 0) return Io::Timeout;
    }
}

}  // namespace platform
