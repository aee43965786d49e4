// The standard descriptors kept taken: /dev/null onto those that a program was started without.
#include "platform/Standardni.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool ObsadStandardni() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself, as those below it are taken by now.
        const int n = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (n < 0) return false;
        if (n != fd) {
            const bool moved = ::dup2(n, fd) == fd;
            ::close(n);
            if (!moved) return false;
        }
    }
    return true;
}

}  // namespace platform
