// The table of link interfaces: one row per interface with every name and limit the program uses.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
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
    std::uint8_t typ;       // the interface type of the record (Txxx730::TypRozhrani)
    const char* volba;      // the command line's and the inventory's name: "com"
    const char16_t* nazev;  // the connection dialog's list item and the link monitor's text
    const char16_t* sekce;  // the settings file's section; also [Connection] Interface
    const Uxxx730_dekl::TDriver* ovladac;  // its operations, result codes and accepted rates
    TRozsah nabidka;                       // the rate codes that the connection dialog lists
    unsigned volby;                        // Volba bits

    QString Nazev() const { return QString::fromUtf16(nazev); }
    QString Sekce() const { return QString::fromUtf16(sekce); }
    QString Jmeno() const { return QString::fromLatin1(volba); }
    // The rates its driver's set-up accepts, in the order of their codes.
    std::vector<std::uint32_t> Rychlosti() const;
};

// Every row, in the order of the interface types.
std::span<const TRadek> Vsechna();
// The row of an interface type, or of a command-line name; null when there is none.
const TRadek* Podle(std::uint8_t typ);
const TRadek* PodleJmena(const QString& jmeno);
// The row whose settings section is the name (letter case ignored); null when none is.
const TRadek* PodleSekce(const QString& sekce);
// The command-line names of the interfaces that take any of the options, e.g. {"pci7730",
// "pci7734u"} for kKarta.
QStringList JmenaS(unsigned volby);

}  // namespace Rozhrani
