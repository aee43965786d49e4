// The serial devices as they come and go: inotify on /dev and /dev/serial/by-id.
#pragma once

#include <string>

namespace platform {

// Watches /dev (under $ORVA_SYSROOT) for serial device nodes and by-id names that appear or
// go, without opening any device. The folder /dev/serial/by-id comes and goes with the last USB
// serial device; it is watched again whenever it is back.
class THlidac {
  public:
    THlidac();
    ~THlidac();
    THlidac(const THlidac&) = delete;
    THlidac& operator=(const THlidac&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }  // readable when something changed, for a caller's poll
    // Waits up to waitMs for a change among the serial devices; true when one came.
    bool Cekej(int waitMs);

  private:
    void WatchById();

    int fd_ = -1;
    int byId_ = -1;
    std::string root_;
};

}  // namespace platform
