// Descriptors shared by the simulators' serving threads: the stop pipe and the pseudo-terminal.
#pragma once

#include <string>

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

}  // namespace sim
