// The description of a link: one small typed record per interface, mapped to the open-parameter
// block.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "link/Zastaveni.h"
#include "platform/D2xx.h"

namespace Uxxx730_dekl {
struct TPar;
struct TDosah;
}  // namespace Uxxx730_dekl

namespace Linka {

// How a module or card is chosen: the first one found, or the one named (by serial number, or by
// bus and slot). A settings file may hold any other number; it is kept as it is, and the drivers
// take every value but 0 as "named".
enum class TVyber : std::uint32_t { Prvni = 0, Podle = 1 };

// A serial port: the standard COM port, and the base of the Modbus COM port.
struct TSeriovy {
    std::uint32_t port = 1;  // COM number, 1 to 255 (the drivers refuse the others)
    // The serial device itself; empty: the one the COM number reaches (Vedeni::Vyres works it out
    // before the link opens: the link itself opens only a device it is given).
    std::string zarizeni;
    std::uint32_t parita = 0;    // parity code (Modbus: 0 even, 1 odd, 2 none)
    std::uint32_t prodleva = 0;  // the least pause in ms between two transactions
    bool operator==(const TSeriovy&) const = default;
};

struct TCom : TSeriovy {
    bool operator==(const TCom&) const = default;
};

// The COM port with the Modbus envelope.
struct TMcom : TSeriovy {
    bool operator==(const TMcom&) const = default;
};

struct TUsb7730 {
    TVyber vyber = TVyber::Prvni;
    std::uint32_t serial = 18000043;  // the module's serial number, when chosen by it
    std::uint32_t timeoutUsb = 2000;  // the module's own reply wait in ms; 0 gives 1500
    std::optional<platform::D2xxBackend> backend;  // none: the settings file's choice
    // FTDI's library, for the library backend; empty: the settings file's (Vedeni::Vyres).
    std::string knihovna = {};
    // Where the link takes its D2XX calls from instead of the backend (a simulated module); null:
    // the backend. Two descriptions share a loader only when they hold the same one.
    std::shared_ptr<const platform::D2xxLoader> nahravac = {};
    bool operator==(const TUsb7730&) const = default;
};

struct TKx7730 {
    std::string adresa = "192.168.0.99";  // host name or address (UTF-8)
    std::uint32_t portUdp = 5000;
    std::uint32_t timeoutLan = 2000;  // ms
    bool operator==(const TKx7730&) const = default;
};

// A PCI card: the PCI-7730, and the base of the PCI-7734U.
struct TKarta {
    TVyber vyber = TVyber::Prvni;
    std::uint32_t bus = 0, slot = 0;  // where the card is, when chosen by it
    // The card library's file; empty: the settings file's (Vedeni::Vyres).
    std::string knihovna = {};
    bool operator==(const TKarta&) const = default;
};

struct TPci7730 : TKarta {
    bool operator==(const TPci7730&) const = default;
};

struct TPci7734u : TKarta {
    std::uint32_t uart = 0;  // the EUART channel, 0 to 3
    bool operator==(const TPci7734u&) const = default;
};

// One alternative per interface, in the order of the interface types: the index is the type.
using TRozhrani = std::variant<TCom, TMcom, TUsb7730, TKx7730, TPci7730, TPci7734u>;

// A whole link: where it leads, and how its requests go (what the set-up takes).
struct TPopis {
    TRozhrani rozhrani;
    std::uint32_t rychlost = 9600;  // line rate in Bd
    std::uint32_t timeout = 200;    // reply time-out in ms
    std::uint32_t opakovani = 2;    // repetitions of a failed request
    // Who may stop the link's work (a signal, a Stop button); null: nothing does.
    std::shared_ptr<const Uxxx730_dekl::TZastaveni> zastaveni = nullptr;
    bool operator==(const TPopis&) const = default;
};

// The overloads of a visit of the alternatives, each its own function: Kazdy{[](const TCom&) ...}.
template <class... F>
struct Kazdy : F... {
    using F::operator()...;
};
// Spelled out for the compilers that do not deduce an aggregate's arguments yet.
template <class... F>
Kazdy(F...) -> Kazdy<F...>;

// The interface type of a description (Txxx730::TypRozhrani).
inline std::uint8_t Typ(const TRozhrani& r) {
    return static_cast<std::uint8_t>(r.index());
}
// The description of an interface type with its defaults; none for a type that does not exist.
std::optional<TRozhrani> Vychozi(std::uint8_t typ);

// The open-parameter block of a description (the open's outside form): the words of its type, the
// LAN module's address as the block's text, the serial device and the USB backend beside them.
// Library files have no place in it: a description from a block takes the libraries by their
// plain names.
Uxxx730_dekl::TPar Blok(const TRozhrani& r);
// The description of a block of a type: none for a type that does not exist. The words that the
// type does not use are left out (they are 0 in every block the program makes).
std::optional<TRozhrani> ZBloku(std::uint8_t typ, const Uxxx730_dekl::TPar& par);

// What an open link of the description reached (its identity at the open), in words:
// "serial device /dev/ttyUSB0 (188:0, by-id usb-FTDI_..., serial A1B2)", "USB-7730 module
// 18000043", "KX-7730 module 127.0.0.1 UDP port 5000", "PCI-7734U card at bus 2 slot 5 EUART2".
std::string Dosazeno(const TRozhrani& r, const Uxxx730_dekl::TDosah& d);
// The same in a few words, for the transaction log: the serial device's path, the LAN module's
// "192.168.1.20:5000" ("[::1]:5000"), the module's serial number, the card's "1.4" ("2.5/EUART2"
// for a PCI-7734U channel).
std::string Kratce(const TRozhrani& r, const Uxxx730_dekl::TDosah& d);

// The link as it is set, in words, before anything is opened: "COM3", "COM3 (Modbus)", "the first
// USB-7730 module found", "USB-7730 module 18000043", "KX-7730 module 192.168.0.99, UDP port
// 5000", "PCI-7730 card", "PCI-7734U card".
std::string Nastaveno(const TRozhrani& r);
// The line that a link of the description leads to, as the fleet names it before anything is
// resolved: "serial port COM3", "serial device /dev/ttyUSB0", "the first USB-7730 module",
// "USB-7730 module 18000043", "KX-7730 module 192.168.0.99 UDP port 5000", "the first PCI-7730
// card", "PCI-7734U card at bus 2 slot 5 EUART3".
std::string Vedeni(const TRozhrani& r);
// What failed when a link of the description does not open, by the kind of thing it opens: "COM
// port failure", "USB-7730 module failure", "KX-7730 module failure", "PCI-7730 card failure",
// "PCI-7734U card failure". Each is one whole text, as languages that inflect the name need it.
std::string Selhani(const TRozhrani& r);

}  // namespace Linka
