// The byte transport under the PC-side exchange: a serial port, a pseudo-terminal or a test pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ByteTransport {
  public:
    enum class Io { Ok, Timeout, Failed };
    virtual ~ByteTransport() = default;
    // Discards pending input and output.
    virtual Io Purge() = 0;
    // Writes the bytes; written receives how many went out.
    virtual Io Write(const std::uint8_t* data, std::size_t count, std::size_t* written) = 0;
    // Waits until the bytes written have left the device, where the device can tell; a device
    // that cannot (a pseudo-terminal, a test pipe) returns at once.
    virtual Io Drain() { return Io::Ok; }
    // Reads one byte, waiting at most waitMs for it to arrive.
    virtual Io ReadByte(std::uint8_t* b, std::uint32_t waitMs) = 0;
};

}  // namespace platform
