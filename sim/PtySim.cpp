// Serving thread of the simulated converter on the master side of a pseudo-terminal.
#include "sim/PtySim.h"

#include <termios.h>

#include <algorithm>
#include <chrono>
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
    // Timers wake a little late; the last stretch before a reply is due is waited out actively,
    // so that the emulated line time stays exact.
    constexpr auto kSpin = std::chrono::microseconds(400);
    ServePty(
        pty_, stop_, trace_,
        [this](std::span<const std::uint8_t> got, Clock::time_point now) {
            std::vector<Reply> replies;
            std::uint32_t baud, turnaroundUs;
            {
                std::lock_guard lock(mutex_);
                // Only a converter with a rate of its own cares at which rate the client
                // sends; the terminal's settings are asked for only then.
                replies = converter_.Feed(got, converter_.OwnRate() != 0 ? ClientRate() : 0);
                baud = baud_;
                turnaroundUs = turnaroundUs_;
            }
            std::vector<TimedBytes> timed;
            for (Reply& r : replies) {
                std::uint64_t us = std::uint64_t{r.delayMs} * 1000;
                if (baud != 0) {
                    us += LineTimeUs(r.requestLength, baud) + turnaroundUs +
                          LineTimeUs(r.bytes.size(), baud);
                }
                timed.push_back({now + std::chrono::microseconds(us), std::move(r.bytes)});
            }
            return timed;
        },
        kSpin, precise_);
}

}  // namespace sim
