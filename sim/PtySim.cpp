// Serving thread of the simulated converter on the master side of a pseudo-terminal.
#include "sim/PtySim.h"

#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <vector>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtySim::PtySim(ConverterSim converter) : converter_(std::move(converter)) {}

PtySim::~PtySim() {
    Stop();
}

void PtySim::SetBaud(std::uint32_t baud) {
    std::lock_guard lock(mutex_);
    baud_ = baud;
}

void PtySim::SetTurnaroundUs(std::uint32_t us) {
    std::lock_guard lock(mutex_);
    turnaroundUs_ = us;
}

std::uint32_t PtySim::ClientRate() const {
    termios t{};
    if (pty_.Slave() < 0 || ::tcgetattr(pty_.Slave(), &t) != 0) return 0;
    switch (::cfgetospeed(&t)) {
        case B600:
            return 600;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        case B921600:
            return 921600;
        default:
            return 0;
    }
}

void PtySim::SetTrace(Trace trace) {
    trace_ = std::move(trace);
}

bool PtySim::Start(std::string* error) {
    if (Running()) return true;
    if (!pty_.Open(error)) return false;
    if (!stop_.Open(error)) {
        pty_.Close();
        return false;
    }
    thread_ = std::thread(&PtySim::Serve, this);
    return true;
}

void PtySim::Stop() {
    if (thread_.joinable()) {
        stop_.Signal();
        thread_.join();
    }
    pty_.Close();
    stop_.Close();
}

void PtySim::Serve() {
    struct Pending {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Pending> queue;      // replies waiting for their time
    std::vector<std::uint8_t> out;  // due bytes the line has not taken yet
    Clock::time_point lastDue{};
    std::uint8_t buf[4096];
    // Replies are timed to the microsecond; the default 50 us timer slack would add to each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    // Timers wake a little late; the last stretch before a reply is due is waited out actively,
    // so that the emulated line time stays exact.
    constexpr auto kSpin = std::chrono::microseconds(400);

    for (;;) {
        Clock::time_point now = Clock::now();
        if (!queue.empty() && queue.front().due > now && queue.front().due - now <= kSpin) {
            while (Clock::now() < queue.front().due) {
            }
            now = Clock::now();
        }
        while (!queue.empty() && queue.front().due <= now) {
            if (trace_) trace_(Direction::Sent, queue.front().bytes);
            out.insert(out.end(), queue.front().bytes.begin(), queue.front().bytes.end());
            queue.pop_front();
        }
        if (!out.empty()) {
            const ssize_t n = ::write(pty_.Master(), out.data(), out.size());
            if (n > 0) out.erase(out.begin(), out.begin() + n);
        }

        pollfd fds[2] = {
            {stop_.ReadFd(), POLLIN, 0},
            {pty_.Master(), static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0}};
        timespec wait{};
        timespec* timeout = precise_ ? &wait : nullptr;
        if (!queue.empty() && !precise_) {
            const auto left =
                std::max<Clock::duration>(Clock::duration::zero(), queue.front().due - now - kSpin);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
            timeout = &wait;
        }
        if (::ppoll(fds, 2, timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;  // stop requested

        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(pty_.Master(), buf, sizeof buf);
            if (n <= 0) continue;
            now = Clock::now();
            const std::span<const std::uint8_t> got(buf, static_cast<std::size_t>(n));
            if (trace_) trace_(Direction::Received, got);
            std::vector<Reply> replies;
            std::uint32_t baud, turnaroundUs;
            {
                std::lock_guard lock(mutex_);
                replies = converter_.Feed(got, ClientRate());
                baud = baud_;
                turnaroundUs = turnaroundUs_;
            }
            for (Reply& r : replies) {
                std::uint64_t us = std::uint64_t{r.delayMs} * 1000;
                if (baud != 0) {
                    us += LineTimeUs(r.requestLength, baud) + turnaroundUs +
                          LineTimeUs(r.bytes.size(), baud);
                }
                // Replies leave in order; a later one never overtakes an earlier one.
                lastDue = std::max(lastDue, now + std::chrono::microseconds(us));
                queue.push_back({lastDue, std::move(r.bytes)});
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The slave stays open on our side, so this should not last; do not spin on it.
            pollfd wakeOnly{stop_.ReadFd(), POLLIN, 0};
            if (::poll(&wakeOnly, 1, 10) > 0) return;
        }
    }
}

}  // namespace sim
