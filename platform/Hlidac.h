// The serial devices as they come and go: inotify on /dev and /dev/serial/by-id.
#pragma once

#include <string>

namespace platform {

// Watches /dev (under $ORVA_SYSROOT) for serial device nodes and by-id names that appear or
// go, without opening any device. The folder /dev/serial/by-id comes and goes with the last USB
// serial device; it is watched again whenever it is back. /dev itself must stay: when it cannot
// be watched, or goes away, or the events cannot be read, Chyba says so.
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
    // Why the devices are no longer followed (e.g. "/dev went away"); empty while they are.
    const std::string& Chyba() const { return chyba_; }

  private:
    void WatchById();

    int fd_ = -1;
    int dev_ = -1;
    int byId_ = -1;
    std::string root_;
    std::string chyba_;
};

}  // namespace platform
