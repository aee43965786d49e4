// Descriptors shared by the simulators' serving threads: the stop pipe and the pseudo-terminal.
#include "sim/SimIo.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>  // posix_openpt, grantpt, unlockpt, ptsname_r
#include <cstring>

namespace sim {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string SysError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool StopPipe::Open(std::string* error) {
    Close();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = SysError("pipe");
        return false;
    }
    read_ = fds[0];
    write_ = fds[1];
    return true;
}

void StopPipe::Signal() {
    const std::uint8_t b = 1;
    while (::write(write_, &b, 1) < 0 && errno == EINTR) {
    }
}

void StopPipe::Close() {
    CloseFd(read_);
    CloseFd(write_);
}

bool PtyPair::Open(std::string* error) {
    Close();
    auto fail = [&](const char* what) {
        if (error) *error = SysError(what);
        Close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("posix_openpt");
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return fail("open slave");
    for (int fd : {slave_, master_}) {
        termios t{};
        if (::tcgetattr(fd, &t) != 0) return fail("tcgetattr");
        ::cfmakeraw(&t);
        if (::tcsetattr(fd, TCSANOW, &t) != 0) return fail("tcsetattr");
    }
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    slavePath_ = name;
    return true;
}

void PtyPair::Close() {
    CloseFd(slave_);
    CloseFd(master_);
    slavePath_.clear();
}

}  // namespace sim
