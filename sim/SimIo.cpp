// Descriptors shared by the simulators' serving threads: the stop pipe and the pseudo-terminal.
#include "sim/SimIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>  // posix_openpt, grantpt, unlockpt, ptsname_r
#include <cstring>
#include <deque>

namespace sim {

// Provides the descriptors and the loop for a simulator that answers over a pseudo-terminal.
// StopPipe and PtyPair mark a closed descriptor with -1, so their Close can be repeated. ServePty
// reads requests from the master, gives them to answer, queues the timed replies and writes them
// when due, until the stop pipe turns readable. Both Open calls must succeed before it starts, and
// it must have returned before either object is closed.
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
    // Non-blocking, so Signal cannot hang on a full pipe; a full pipe is readable anyway and wakes
    // the poll.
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
        // The message is built before Close, whose system calls could change errno.
        if (error) *error = SysError(what);
        Close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("posix_openpt");
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    if (::grantpt(master_) != 0) return fail("grantpt");
    if (::unlockpt(master_) != 0) return fail("unlockpt");
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return fail("open slave");
    // With the default line settings the terminal would echo replies back to the master, where
    // they would be taken for new requests.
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

void ServePty(const PtyPair& pty, const StopPipe& stop, const LineTrace& trace,
              const LineAnswer& answer, std::chrono::microseconds spin, bool precise) {
    using Clock = std::chrono::steady_clock;
    std::deque<TimedBytes> queue;   // replies waiting for their time
    std::vector<std::uint8_t> out;  // due bytes the line has not taken yet
    Clock::time_point lastDue{};
    std::uint8_t buf[4096];
    // Replies are timed to the microsecond; the default 50 us timer slack would add to each.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    for (;;) {
        Clock::time_point now = Clock::now();
        // With a spin of 400 us, a reply due in 1000 us is slept on for about 600 us and the rest
        // is waited out here.
        if (!queue.empty() && queue.front().due > now && queue.front().due - now <= spin) {
            while (Clock::now() < queue.front().due) {
            }
            now = Clock::now();
        }
        while (!queue.empty() && queue.front().due <= now) {
            if (trace) trace(LineDirection::Sent, queue.front().bytes);
            out.insert(out.end(), queue.front().bytes.begin(), queue.front().bytes.end());
            queue.pop_front();
        }
        if (!out.empty()) {
            // The line may take just a part, or nothing when it is full; the remainder stays in
            // out for the next round.
            const ssize_t n = ::write(pty.Master(), out.data(), out.size());
            if (n > 0) out.erase(out.begin(), out.begin() + n);
        }

        // POLLOUT is asked for only while bytes are left over. An idle line is writable, so ppoll
        // would otherwise return at once every time.
        pollfd fds[2] = {
            {stop.ReadFd(), POLLIN, 0},
            {pty.Master(), static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0}};
        timespec wait{};
        // A null timeout sleeps until a descriptor is ready; the zero one makes ppoll return
        // immediately.
        timespec* timeout = precise ? &wait : nullptr;
        if (!queue.empty() && !precise) {
            // The clamp to zero matters because ppoll refuses a negative timeout.
            const auto left =
                std::max<Clock::duration>(Clock::duration::zero(), queue.front().due - now - spin);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
            timeout = &wait;
        }
        if (::ppoll(fds, 2, timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Replies still queued are dropped on a stop.
        if (fds[0].revents) return;  // stop requested

        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(pty.Master(), buf, sizeof buf);
            if (n <= 0) continue;
            const std::span<const std::uint8_t> got(buf, static_cast<std::size_t>(n));
            if (trace) trace(LineDirection::Received, got);
            for (TimedBytes& r : answer(got, Clock::now())) {
                // Due times never decrease along the queue: after a reply due at 15 ms, one due at
                // 10 ms is held until 15 ms.
                lastDue = std::max(lastDue, r.due);
                queue.push_back({lastDue, std::move(r.bytes)});
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The slave stays open on our side, so this should not last; do not spin on it.
            pollfd wakeOnly{stop.ReadFd(), POLLIN, 0};
            if (::poll(&wakeOnly, 1, 10) > 0) return;
        }
    }
}

}  // namespace sim
