// Descriptors shared by the simulators' serving threads: the stop pipe and the pseudo-terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sim {

void CloseFd(int& fd);                          // closes fd when open and sets it to -1
std::string SysError(const std::string& what);  // "what: <errno text>"

// The pipe a serving thread's poll watches, so that Stop can wake it.
class StopPipe {
  public:
    StopPipe() = default;
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;
    ~StopPipe() { Close(); }

    bool Open(std::string* error);
    int ReadFd() const { return read_; }
    void Signal();  // wakes the thread
    void Close();

  private:
    int read_ = -1;
    int write_ = -1;
};

// A pseudo-terminal for a simulator: the master side, non-blocking, that the simulator serves,
// and the slave that clients open by its path. The simulator keeps the slave open too, so that a
// client's close does not hang the master up. Both sides start raw; clients set their own line.
class PtyPair {
  public:
    PtyPair() = default;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair() { Close(); }

    bool Open(std::string* error);
    void Close();
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    const std::string& SlavePath() const { return slavePath_; }  // empty while closed

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// What a simulator sends on its line, and when it is due.
struct TimedBytes {
    std::chrono::steady_clock::time_point due;
    std::vector<std::uint8_t> bytes;
};

enum class LineDirection { Received, Sent };
// Called from the serving thread for every chunk read from and every reply written to the line.
using LineTrace = std::function<void(LineDirection, std::span<const std::uint8_t>)>;
// Answers what arrived at now with the replies to send, each with its due time.
using LineAnswer = std::function<std::vector<TimedBytes>(
    std::span<const std::uint8_t>, std::chrono::steady_clock::time_point now)>;

// Serves the master side of pty until stop is signalled: what arrives goes to answer, and the
// replies leave at their due time, in order (a later one never overtakes an earlier one).
// Sleeps end up to a timer's lateness after the due time; spin is the stretch before a due time
// that is waited out actively instead, and precise watches the line without sleeping at all
// (for benchmarks; it keeps one core busy).
void ServePty(const PtyPair& pty, const StopPipe& stop, const LineTrace& trace,
              const LineAnswer& answer, std::chrono::microseconds spin = {}, bool precise = false);

}  // namespace sim
