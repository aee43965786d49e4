// The serial-line exchange that a simulated PCI card runs with the converter behind it.
#pragma once

#include <array>
#include <cstdint>

#include "sim/ConverterSim.h"

namespace sim {

struct CardExchange {
    std::uint8_t result = 0;              // the card's result code (0, 4, 8 or 9)
    std::uint8_t status = 0;              // reply status byte
    std::uint8_t repetitions = 0;         // repetitions used
    std::array<std::uint8_t, 16> data{};  // reply bytes 4 onwards
    std::uint64_t timeUs = 0;             // how long it takes on the line
};

// Frames request bytes 0..7 with their checksum, sends them to the converter and checks its
// reply, repeating a failed attempt up to repetitions (AND 15) times. Each character takes 12 bit
// times at baud; an answered attempt adds turnaroundUs and the converter's own delay, an
// unanswered one the reply timeout.
CardExchange RunCardExchange(ConverterSim& converter, std::uint32_t baud, std::uint32_t timeoutMs,
                             std::uint32_t repetitions, const std::uint8_t* request,
                             std::uint32_t turnaroundUs);

// Sets up the converter behind a simulated card as orva-sim's: a KX-3916 "KX-3916 1.00" with its
// default configuration, answering unless silent.
void PrepareCardConverter(ConverterSim& converter, bool silent);

// The rate of a rate code 0..13 (600 .. 1382400 Bd); 9600 for any other code.
std::uint32_t RateOfCode(std::uint8_t code);

}  // namespace sim
