// Which line a link's options reach, resolved without opening the link: two spellings of one line
// (a device and a link to it, a COM number mapped to it, a host name and its address, a module or
// card by number and "the first found") come out the same.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "converters/Volby.h"
#include "link/Linka.h"
#include "link/Popis.h"
#include "link/Uxxx730_dekl.h"
#include "platform/D2xx.h"

namespace Vedeni {

// One way of naming the line that the link reaches; two links whose keys share one reach the same
// line. text says it in words for the messages.
struct TKlic {
    QString klic;
    QString text;
};

// The keys of the line that the options reach. Device paths and COM numbers are resolved to the
// device node, host names to their addresses, a USB-7730 module or a PCI card chosen as "the
// first found" to the one that detection finds now (nothing is opened or sent). What cannot be
// resolved (a missing device, a name that does not resolve, no module) stays as it is spelled.
std::vector<TKlic> Klice(const Linka::TRozhrani& r);
// The keys of the line of the options' description (Volby::PopisLinky).
std::vector<TKlic> Klice(const Volby::Options& o);

// A description as its link opens it: what it leaves to the settings file worked out, so that the
// link reads no settings of its own. A COM number gets its serial device ([Ports], else the one
// Linux numbers so); a USB-7730 module without a backend the settings file's backend and, for
// FTDI's library, its file; a card its library's file. Given values stay as they are.
struct TVyreseno {
    Linka::TPopis popis;
    // Why a COM number reaches no device (its link then does not open); empty when it does.
    std::string problem;
};
TVyreseno Vyres(const Linka::TPopis& popis);

// Opens the link of a description as Vyres works it out (Linka::TLinka), set up or not: a COM
// number that reaches no device is the COM driver's access error with the reason, and nothing is
// opened. Every link the program opens is opened here.
Linka::TLinka Otevri(const Linka::TPopis& popis, bool nastavit = true);

// What an open link reached, in words: "serial device /dev/ttyUSB0 (188:0, by-id usb-FTDI_...,
// serial A1B2)", "USB-7730 module 18000043", "KX-7730 module 127.0.0.1 UDP port 5000", "PCI-7734U
// card at bus 2 slot 5 EUART2". Empty for a null handle.
QString Dosazeno(Uxxx730_dekl::THandle h);

// A USB-7730 module present now: its serial number, and whether a program (this one included)
// has it open.
struct TModulUsb {
    std::string serial;
    bool otevreny = false;
};
// The modules present now, through the backend that opening a link would load (none: the
// settings file's choice); listing opens none of them. Empty when the backend cannot be loaded.
std::vector<TModulUsb> ModulyUsb(std::optional<platform::D2xxBackend> backend = std::nullopt);
// What an open link reached, in a few words for the transaction log: the serial device's path
// ("/dev/ttyUSB0"), the LAN module's host and UDP port ("192.168.1.20:5000"), the USB-7730
// module's serial number, the PCI card's bus and slot ("1.4", with "/EUART2" for a PCI-7734U
// channel). "The first found" is told as the one that the link opened. Empty for no link. The
// link worked it out once, at its open.
QString Linka(Uxxx730_dekl::THandle handle);

}  // namespace Vedeni
