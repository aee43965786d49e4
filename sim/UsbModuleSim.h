// A simulated USB-7730 module: the firmware's side of the packet protocol in front of a simulated
// converter, without any I/O or clock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim/ConverterSim.h"

namespace sim {

// Misbehaviour of the module itself. The defaults describe a healthy module. All but silent
// spoil the replies to data commands only, so that the module still answers the identify
// command with which every transaction begins.
struct UsbFaults {
    bool silent = false;       // answers no command at all
    bool wrongId = false;      // data replies carry the command's message id plus one
    bool malformed = false;    // the payload check of data replies is wrong
    std::uint32_t lateMs = 0;  // data replies leave this much later
    std::uint32_t result = 0;  // non-zero: the result code that data commands report (e.g. 4)
};

// One reply packet to send, after its delay.
struct UsbReply {
    std::vector<std::uint8_t> bytes;
    std::uint32_t delayMs = 0;
};

class UsbModuleSim {
  public:
    static constexpr std::size_t kTypeLength = 12;
    static constexpr std::size_t kVersionLength = 4;

    explicit UsbModuleSim(ConverterSim converter = ConverterSim());

    ConverterSim& Converter() { return converter_; }
    const ConverterSim& Converter() const { return converter_; }

    // Up to 12 and 4 characters, padded with spaces; false (nothing changed) when longer.
    bool SetType(std::string_view type);
    bool SetVersion(std::string_view version);

    const UsbFaults& Faults() const { return faults_; }
    UsbFaults& MutableFaults() { return faults_; }
    void SetFaults(const UsbFaults& f) { faults_ = f; }

    // Takes bytes from the host and returns the reply packets they call for. Bytes that do not
    // begin a well-formed command packet are dropped; an incomplete packet waits for more.
    std::vector<UsbReply> Feed(std::span<const std::uint8_t> bytes);
    // Forgets a half-received packet (the host purged, or the module was replugged).
    void Reset() { buffer_.clear(); }

    std::uint32_t DataCommands() const { return dataCommands_; }
    std::uint16_t LastMessageId() const { return lastId_; }

  private:
    std::size_t PacketAt(std::size_t pos) const;  // its length, or 0 when none starts there
    void Handle(const std::uint8_t* packet, std::vector<UsbReply>& out);
    std::array<std::uint8_t, 25> RunData(const std::uint8_t* payload);
    UsbReply Reply(std::uint16_t id, std::uint8_t command, std::span<const std::uint8_t> payload,
                   bool data);

    ConverterSim converter_;
    std::array<std::uint8_t, kTypeLength> type_{};
    std::array<std::uint8_t, kVersionLength> version_{};
    UsbFaults faults_;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t dataCommands_ = 0;
    std::uint16_t lastId_ = 0;
};

}  // namespace sim
