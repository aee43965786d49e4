// Serves a simulated converter on a pseudo-terminal, in a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "sim/ConverterSim.h"
#include "sim/SimIo.h"

namespace sim {

class PtySim {
  public:
    using Direction = LineDirection;
    using Trace = LineTrace;

    explicit PtySim(ConverterSim converter = ConverterSim());
    ~PtySim();
    PtySim(const PtySim&) = delete;
    PtySim& operator=(const PtySim&) = delete;

    // Opens the pseudo-terminal and starts serving. False with a message when it cannot.
    bool Start(std::string* error = nullptr);
    // Stops serving, joins the thread and closes the pseudo-terminal. Safe to call twice.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // The path that clients open (/dev/pts/N); empty before Start.
    const std::string& SlavePath() const { return pty_.SlavePath(); }

    // Line-time emulation: baud 0 sends replies as soon as they are due otherwise; any other
    // rate holds each reply until its last byte would have arrived on a real line.
    void SetBaud(std::uint32_t baud);
    void SetTurnaroundUs(std::uint32_t us);  // converter's pause between request and reply
    // The rate the client has set on the terminal, in Bd (0 when unknown).
    std::uint32_t ClientRate() const;
    // Watches the line without sleeping, so that a request is seen the moment it arrives (for
    // benchmarks; it keeps one core busy). Set before Start.
    void SetPrecise(bool precise) { precise_ = precise; }
    void SetTrace(Trace trace);  // set before Start

    // Runs f with the converter under the lock, so that its state can be changed or inspected
    // between requests. The result is returned by value: nothing escapes the lock.
    template <class F>
    auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(converter_);
    }

  private:
    void Serve();

    std::mutex mutex_;  // guards converter_, baud_ and turnaroundUs_
    ConverterSim converter_;
    std::uint32_t baud_ = 0;
    std::uint32_t turnaroundUs_ = 1000;
    bool precise_ = false;
    Trace trace_;

    PtyPair pty_;
    StopPipe stop_;
    std::thread thread_;
};

}  // namespace sim
