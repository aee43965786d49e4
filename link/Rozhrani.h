// The table of link interfaces: one row per interface with every name and limit the program uses.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/Driver.h"

namespace Rozhrani {

// The command-line options (and inventory link keys) that an interface takes besides the
// common --interface, --address, --baud, --timeout and --repetitions.
enum Volba : unsigned {
    kZarizeni = 1u << 0,  // --port, --device: a serial device
    kParita = 1u << 1,    // --parity
    kLan = 1u << 2,       // --ip (needed), --udp-port, --lan-timeout
    kUsb = 1u << 3,       // --usb-backend, --serial, --usb-timeout
    kKarta = 1u << 4,     // --bus, --slot
    kEuart = 1u << 5,     // --uart
};

// A range of rate codes, both ends included.
struct TRozsah {
    std::uint8_t od;
    std::uint8_t po;
};

struct TRadek {
    std::uint8_t typ;   // the interface type of the record (Txxx730::TypRozhrani)
    const char* volba;  // the command line's and the inventory's name: "com"
    const char* nazev;  // the connection dialog's list item and the link monitor's text (UTF-8)
    const char* sekce;  // the settings file's section; also [Connection] Interface (ASCII)
    const Uxxx730_dekl::TDriver* ovladac;  // its operations, result codes and accepted rates
    TRozsah nabidka;                       // the rate codes that the connection dialog lists
    unsigned volby;                        // Volba bits

    std::string Nazev() const { return nazev; }
    std::string Sekce() const { return sekce; }
    std::string Jmeno() const { return volba; }
    // The rates its driver's set-up accepts, in the order of their codes.
    std::vector<std::uint32_t> Rychlosti() const;
    // The modules or cards of the interface present now, listed by its driver through what the
    // description chooses (the USB-7730 backend); opens none. Empty for the interfaces without
    // any (COM ports, the LAN module), for a description of another interface, and when none is
    // found or their library does not load.
    std::vector<Uxxx730_dekl::TPritomny> Pritomne(const Linka::TRozhrani& popis) const;
};

// Every row, in the order of the interface types.
std::span<const TRadek> Vsechna();
// The row of an interface type, or of a command-line name; null when there is none.
const TRadek* Podle(std::uint8_t typ);
const TRadek* PodleJmena(std::string_view jmeno);
// The row whose settings section is the name in UTF-8 (letter case ignored, as Unicode folds
// it); null when none is.
const TRadek* PodleSekce(std::string_view sekce);
// The command-line names of the interfaces that take any of the options, e.g. {"pci7730",
// "pci7734u"} for kKarta.
std::vector<std::string> JmenaS(unsigned volby);

}  // namespace Rozhrani
