// Our serial-port layer over termios and poll: exclusive open, raw line set-up, byte transport.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Transport.h"

namespace platform {

enum class Parity { Even, Odd, None };

class SerialPort : public ByteTransport {
  public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort() override { Close(); }

    // Opens the device for reading and writing, exclusively. On failure LastError() says why.
    bool Open(const std::string& path);
    void Close();
    int Fd() const { return fd_; }

    enum class Config { Ok, GetFailed, SetFailed };
    // Fully raw line: 8 data bits, the parity, 2 stop bits, no flow control, the rate.
    Config Configure(std::uint32_t baud, Parity parity);
    // Raises DTR, then RTS; devices without modem lines (pseudo-terminals) ignore it.
    void RaiseDtrRts();

    Io Purge() override;
    Io Write(const std::uint8_t* data, std::size_t count, std::size_t* written) override;
    Io Drain() override;
    Io ReadByte(std::uint8_t* b, std::uint32_t waitMs) override;

    const std::string& LastError() const { return error_; }
    // Forgets the last failure's reason (before a transaction, so that one failing tells its own).
    void ClearError() { error_.clear(); }
    // The parity last asked for (a pseudo-terminal runs without one whatever is asked).
    Parity RequestedParity() const { return parity_; }
    bool IsPseudoTerminal() const { return pty_; }

  private:
    void Fail(const std::string& what, int err);

    int fd_ = -1;
    bool pty_ = false;
    Parity parity_ = Parity::Even;
    std::string path_;
    std::string error_;
    std::uint8_t buf_[512];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

}  // namespace platform
