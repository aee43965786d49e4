// inotify on /dev, /dev/serial and /dev/serial/by-id, reduced to "the serial devices changed".
#include "platform/Hlidac.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Sysfs.h"

namespace platform {

namespace {

// The names in /dev that serial devices have (the list ListSerialDevices walks).
bool SerialName(const char* name) {
    // Prefixes suffice: "ttyUSB0" matches, "tty0" does not, nor does the empty name of an event on
    // a watched folder itself.
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// IN_ATTRIB is included so that a change of a node's owner or mode, which may decide who can open
// it, counts too.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

THlidac::THlidac() {
    root_ = SysRoot();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        chyba_ = std::string("inotify: ") + std::strerror(errno);
        return;
    }
    dev_ =
        ::inotify_add_watch(fd_, (root_ + "/dev").c_str(), kMask | IN_DELETE_SELF | IN_MOVE_SELF);
    if (dev_ < 0) chyba_ = "cannot watch " + root_ + "/dev: " + std::strerror(errno);
    (void)::inotify_add_watch(fd_, (root_ + "/dev/serial").c_str(), kMask);
    WatchById();
}

THlidac::~THlidac() {
    if (fd_ >= 0) ::close(fd_);
}

void THlidac::WatchById() {
    // Adding a watch for a folder already watched returns the same descriptor, so repeated calls
    // are harmless. A missing folder gives -1, which is a normal state and does not set chyba_.
    byId_ = ::inotify_add_watch(fd_, (root_ + "/dev/serial/by-id").c_str(), kMask);
}

// Can return false before waitMs is up, when a signal interrupts the wait or only unrelated names
// in /dev changed.
bool THlidac::Cekej(int waitMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready < 0 && errno != EINTR) chyba_ = std::string("poll: ") + std::strerror(errno);
    if (ready <= 0) return false;
    bool changed = false;
    alignas(inotify_event) char buf[8192];
    // Reads until the queue is empty, so a burst of events gives one true.
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            chyba_ = std::string("reading the events: ") + std::strerror(errno);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                changed = true;  // events were lost: the caller looks again at everything
                continue;
            }
            // Tested before the general IN_IGNORED case below, which would drop the loss of /dev
            // silently.
            if (e->wd == dev_ && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                if (chyba_.empty()) chyba_ = root_ + "/dev went away";
                continue;
            }
            if (e->mask & IN_IGNORED) {
                // Compared with byId_ because a late IN_IGNORED for an old watch must not clear a
                // newer one.
                if (e->wd == byId_) byId_ = -1;  // the folder went with its last name
                continue;
            }
            const char* name = e->len ? e->name : "";
            if (std::strcmp(name, "serial") == 0) {
                (void)::inotify_add_watch(fd_, (root_ + "/dev/serial").c_str(), kMask);
                // by-id may have been made before the watch on its parent was in place, and then
                // no event announces it.
                WatchById();
                changed = true;
            } else if (std::strcmp(name, "by-id") == 0) {
                WatchById();
                changed = true;
            } else if (e->wd == byId_ || SerialName(name)) {
                changed = true;
            }
        }
    }
    if (byId_ < 0 && chyba_.empty()) WatchById();
    return changed;
}

}  // namespace platform
