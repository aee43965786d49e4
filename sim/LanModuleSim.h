// A simulated KX-7730 LAN module: request texts in, reply texts out, a simulated converter behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ConverterSim.h"

namespace sim {

// Misbehaviour of the module to inject. The defaults describe a healthy module.
struct LanFaults {
    bool silent = false;             // answers nothing, not even the identification texts
    std::uint32_t lateMs = 0;        // data replies leave this much later
    int lateCount = -1;              // only the first N data replies are late (negative: all)
    bool foreignCopy = false;        // a second socket first sends a copy with other data
    bool lowerCaseChecksum = false;  // checksum digits in lower case (with a letter among them)
    bool lowerCaseFields = false;    // the other hexadecimal digits in lower case
    bool nonHexStatus = false;       // the status pair is no hexadecimal number; checksum right
    bool badChecksum = false;        // the checksum is one too high
};

// One datagram to send back.
struct LanDatagram {
    std::string bytes;              // exactly as sent
    std::uint32_t delayMs = 0;      // extra delay before sending
    bool fromSecondSocket = false;  // sent by another socket than the one the request came to
};

class LanModuleSim {
  public:
    static constexpr std::size_t kTypeLength = 8;
    static constexpr std::size_t kVersionLength = 4;

    explicit LanModuleSim(ConverterSim converter = ConverterSim());

    ConverterSim& Converter() { return converter_; }
    const ConverterSim& Converter() const { return converter_; }

    // Up to 8 characters (padded with spaces) and up to 4; false and nothing changed when longer.
    bool SetType(std::string_view type);
    bool SetVersion(std::string_view version);

    const LanFaults& Faults() const { return faults_; }
    void SetFaults(const LanFaults& f) { faults_ = f; }

    // Takes one received datagram and returns the datagrams it calls for. Texts that are no
    // request of the module (wrong form or checksum) are not answered.
    std::vector<LanDatagram> Answer(std::span<const std::uint8_t> datagram);

    // Message ids of the data requests taken so far, in order.
    const std::vector<std::uint32_t>& Ids() const { return ids_; }

  private:
    struct Exchange {
        std::uint8_t result = 0;
        std::uint32_t timeMs = 0;
        std::uint8_t repetitions = 0;
        std::uint8_t status = 0;
        std::uint8_t data[16] = {};
    };
    Exchange RunOnLine(std::uint32_t baud, std::uint32_t timeout, std::uint8_t repetitions,
                       const std::uint8_t* request);
    std::string ReplyText(std::string_view id, const Exchange& x, bool lowerChecksum) const;

    ConverterSim converter_;
    std::string type_ = "KX-7730 ";
    std::string version_ = "1.00";
    LanFaults faults_;
    std::vector<std::uint32_t> ids_;
    std::size_t dataReplies_ = 0;
};

}  // namespace sim
