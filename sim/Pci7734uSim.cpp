// The simulated PCI-7734U firmware: channel ports and positions, commands, the status block.
#include "sim/Pci7734uSim.h"

#include <algorithm>

#include "sim/CardLine.h"

namespace sim {

namespace {

// Emulates the card as a byte-wide register file: Write and Read split an offset into a 64-byte
// window and a register at every fourth byte, and act at once. A client fills a channel's buffer
// through a position and an advancing data port, then writes the command register, which runs the
// exchange inside that Write and puts the result into the same buffer. Completion can be reported
// later than that, through readyAt and stuck. Nothing here locks, so concurrent callers must
// serialize their accesses.
constexpr unsigned kWrite = 0, kWritePosLo = 1, kWritePosHi = 2, kRead = 4, kReadPosLo = 5,
                   kReadPosHi = 6, kCommand = 14;
constexpr std::uint32_t kCardWindow = 12;
// The settings bytes used below, 2 to 7, lie at 1016 to 1021: inside the 1024-byte buffer and
// clear of the result block at its start.
constexpr std::uint32_t kSettings = 0x3F6;

}  // namespace

Pci7734uFirmware::Pci7734uFirmware(const PciSimConfig& config) : config_(config) {
    for (Channel& c : channels_) {
        PrepareCardConverter(c.converter, config.converterSilent);
        c.converter.SetOwnRate(config.converterRate);
    }
    SetInfo(944, "00012345");
    SetInfo(960, "PCI-7734U");
    SetInfo(976, "EP2C5 1.02");
    SetInfo(992, "1.10");
}

void Pci7734uFirmware::SetInfo(std::uint32_t position, std::string_view text) {
    // Longer texts are cut at 16 characters and shorter ones padded with blanks, without a
    // terminator. The position is not checked and must be at most 1008.
    for (std::uint32_t i = 0; i < 16; ++i)
        card_.buffer[position + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

void Pci7734uFirmware::Register(Port& p, unsigned k, std::uint8_t data) {
    switch (k) {
        case kWrite:
            // Just the index wraps, not the stored position: after 1023 the next byte lands at 0.
            p.buffer[p.writePos++ % p.buffer.size()] = data;
            break;
        case kWritePosLo:
            p.writePos = static_cast<std::uint16_t>((p.writePos & 0xFF00) | data);
            break;
        case kWritePosHi:
            p.writePos = static_cast<std::uint16_t>((p.writePos & 0x00FF) | data << 8);
            break;
        case kReadPosLo:
            p.readPos = static_cast<std::uint16_t>((p.readPos & 0xFF00) | data);
            break;
        case kReadPosHi:
            p.readPos = static_cast<std::uint16_t>((p.readPos & 0x00FF) | data << 8);
            break;
        default:
            break;
    }
    p.regs[k] = data;
}

void Pci7734uFirmware::Command(Channel& c, std::uint8_t command) {
    const auto now = std::chrono::steady_clock::now();
    c.readyAt = now;
    c.stuck = false;
    if (command != 1) return;  // 254 (prepare) and anything else finish at once
    // The buffer stays untouched here, and the channel reads as busy until another command is
    // written.
    if (config_.neverFinish) {
        c.stuck = true;
        return;
    }
    const std::uint8_t* b = c.buffer.data();
    const std::uint8_t* settings = b + kSettings;
    const std::uint32_t baud = RateOfCode(settings[2]);
    const std::uint32_t timeout = settings[6] | settings[7] << 8;
    std::uint8_t request[8];
    std::copy_n(b, 8, request);
    const CardExchange x =
        RunCardExchange(c.converter, baud, timeout, settings[4], request, config_.turnaroundUs);
    std::array<std::uint8_t, 32> block{};
    block[0] = x.result;
    block[1] = x.status;
    block[2] = x.repetitions;
    // Rounds to the nearest 100 us: 1049 gives 10, 1050 gives 11.
    const auto tenths = static_cast<std::uint32_t>((x.timeUs + 50) / 100);
    for (int i = 0; i < 4; ++i) block[8 + i] = static_cast<std::uint8_t>(tenths >> (8 * i));
    std::copy(x.data.begin(), x.data.end(), block.begin() + 16);
    std::copy(block.begin(), block.end(), c.buffer.begin());
    if (config_.lineTime) c.readyAt = now + std::chrono::microseconds(x.timeUs);
}

void Pci7734uFirmware::Write(std::uint32_t offset, std::uint8_t data) {
    if (offset % 4 != 0) return;
    const std::uint32_t window = offset / 64;
    const unsigned k = (offset % 64) / 4;
    if (window < kChannels) {
        Channel& c = channels_[window];
        Register(c, k, data);
        // Register has stored the command by now, which Read returns while the channel is busy.
        if (k == kCommand) Command(c, data);
    } else if (window == kCardWindow) {
        Register(card_, k, data);
    }
}

std::uint8_t Pci7734uFirmware::Read(std::uint32_t offset) {
    if (offset % 4 != 0) return 0xFF;
    const std::uint32_t window = offset / 64;
    const unsigned k = (offset % 64) / 4;
    Port* p = window < kChannels ? &channels_[window] : window == kCardWindow ? &card_ : nullptr;
    if (!p) return 0xFF;
    if (k == kRead) return p->buffer[p->readPos++ % p->buffer.size()];
    if (k == kCommand && window < kChannels) {
        const Channel& c = channels_[window];
        const bool busy = c.stuck || std::chrono::steady_clock::now() < c.readyAt;
        return busy ? c.regs[kCommand] : 0;
    }
    return p->regs[k];
}

}  // namespace sim
