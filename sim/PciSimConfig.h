// What a simulated PCI card library presents: its cards, their timing and their faults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct PciCardPlace {
    std::uint32_t did = 0;  // device id: 0x180 a PCI-7730, 0x401 a PCI-7734U
    std::uint32_t bus = 0;
    std::uint32_t slot = 0;
    bool operator==(const PciCardPlace&) const = default;
};

struct PciSimConfig {
    std::vector<PciCardPlace> cards;
    bool lineTime = false;              // exchanges take the time they would take on the line
    std::uint32_t turnaroundUs = 1000;  // the converter's turnaround in each answered attempt
    bool neverFinish = false;           // exchange commands never finish
    int modeDropAfter = -1;             // PCI-7730: the mode register falls back to 0 once, after
                                        // this many exchanges (negative: never)
    std::uint32_t openStatus = 0;       // what a successful OX9162_Open / OX952_OpenMulti returns
    int openFailFrom = 0;               // the open calls from the N-th on (from 1) fail (0: none)
    std::string identity = "PCI-7730  v.1.00";  // PCI-7730: the 16 identity characters
    bool converterSilent = false;               // the converter behind the card never answers
    std::uint32_t converterRate = 0;  // the converter listens at this rate only (0: every rate)
};

// Reads items separated by ';' or line ends, blanks around them ignored, '#' starting a comment:
//   card=DID@BUS:SLOT   a card (repeatable; numbers decimal or 0x-hex), e.g. card=0x180@1:4
//   line-time           exchanges take their line time
//   turnaround=US       the converter's turnaround in microseconds (default 1000)
//   never-finish        exchange commands never finish
//   mode-drop=N         (PCI-7730) the mode register falls back to 0 after N exchanges
//   open-status=N       status of a successful open call (e.g. 2, or 0x40000)
//   open-fail-from=N    open calls fail from the N-th on
//   identity=TEXT       (PCI-7730) the card's identity, up to 16 characters
//   silent              the converter never answers
//   own-rate=BD         the converter listens at this rate only, as a real one
// Starts from *config (so defaults stay unless changed); the cards given replace its cards.
// false with a message for an item it does not know.
bool ParsePciSimConfig(std::string_view text, PciSimConfig* config, std::string* error);

// The configuration from the environment variable: its text, or with a leading '@' the text of
// the file it names; defaults when the variable is not set. false with a message when it cannot
// be read.
bool PciSimConfigFromEnvironment(const char* variable, PciSimConfig* config, std::string* error);

}  // namespace sim
