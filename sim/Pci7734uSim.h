// The simulated firmware of a PCI-7734U card: four EUART channel windows and the card window,
// acted on inside the library's memory calls, with a converter behind each channel.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "sim/ConverterSim.h"
#include "sim/PciSimConfig.h"

namespace sim {

class Pci7734uFirmware {
  public:
    static constexpr std::uint32_t kRegionSize = 1024;  // what OX952_BAR11_BaseAdr reports
    static constexpr unsigned kChannels = 4;

    explicit Pci7734uFirmware(const PciSimConfig& config);

    // A byte access at an offset of the card's memory (window u at u * 64, register k at 4 * k).
    void Write(std::uint32_t offset, std::uint8_t data);
    std::uint8_t Read(std::uint32_t offset);

    ConverterSim& Converter(unsigned channel) { return channels_[channel % kChannels].converter; }
    // Sets one of the texts of the card information area (at 944, 960, 976 or 992).
    void SetInfo(std::uint32_t position, std::string_view text);

  private:
    struct Port {
        std::array<std::uint8_t, 16> regs{};
        std::array<std::uint8_t, 1024> buffer{};
        std::uint16_t writePos = 0;
        std::uint16_t readPos = 0;
    };
    struct Channel : Port {
        std::chrono::steady_clock::time_point readyAt{};
        bool stuck = false;
        ConverterSim converter;
    };
    void Register(Port& p, unsigned k, std::uint8_t data);
    void Command(Channel& c, std::uint8_t command);

    PciSimConfig config_;
    std::array<Channel, kChannels> channels_;
    Port card_;  // window 12: its buffer is the card information area
};

}  // namespace sim
