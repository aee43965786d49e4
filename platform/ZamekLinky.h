// One process at a time on a line that no device node stands for: a lock file held with flock.
#pragma once

#include <string>

namespace platform {

// The lock of one line: a LAN module's address and UDP port, a USB-7730 module's serial number, a
// PCI card's bus and slot. A serial port is locked on its own device node (SerialPort); these
// lines have none, so each is a file of its own in the lock folder, held open with flock for as
// long as the link is open: the kernel lets it go when the holder closes the link or dies.
class ZamekLinky {
  public:
    ZamekLinky() = default;
    ZamekLinky(const ZamekLinky&) = delete;
    ZamekLinky& operator=(const ZamekLinky&) = delete;
    ~ZamekLinky() { Uvolni(); }

    // Takes the lock of the line that key names (its canonical spelling, e.g. "udp 127.0.0.1
    // 5000"); a lock of the same key already held here is kept. False when another process (or
    // another link of this one) holds it, or the lock file cannot be used: Chyba() says why and
    // names the holder, "orva-cli (PID 1234) holds it".
    bool Zamkni(const std::string& key);
    // Lets the lock go (nothing when none is held).
    void Uvolni();
    bool Drzi() const { return fd_ >= 0; }
    const std::string& Chyba() const { return error_; }

  private:
    int fd_ = -1;
    std::string key_;
    std::string path_;
    std::string error_;
};

// The folder of the lock files: $ORVA_LOCK_DIR when set, else the first of /run/lock,
// $XDG_RUNTIME_DIR and /tmp that is a folder this process may create files in.
std::string SlozkaZamku();
// The lock file of a key in that folder: its spelling with anything but letters, digits, '.' and
// '-' as '_', and a hash of the key itself, so two keys never share a file.
std::string SouborZamku(const std::string& key);

}  // namespace platform
