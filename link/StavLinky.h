// The state every open link keeps, as its callers read it: parameters, identity, statistics, logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/Popis.h"
#include "link/Uxxx730_dekl.h"

namespace Rozhrani {
struct TRadek;
}

namespace Uxxx730_dekl {

// What an open link reached, as its driver found it at the open: a module or card chosen as "the
// first found" is the one found, a host name its address. Fields that the interface lacks stay
// empty or 0.
struct TDosah {
    std::string zarizeni;  // the device opened (COM links): the path as given, e.g. /dev/ttyUSB0
    std::string uzel;      // the device node it leads to, and that node's device number
    std::uint32_t major = 0, minor = 0;
    std::string byId;    // its /dev/serial/by-id name, when it has one
    std::string serial;  // the USB-7730 module's serial number, or the USB adapter's
    std::string adresa;  // the LAN module's address as resolved, and its UDP port
    std::uint32_t portUdp = 0;
    bool karta = false;  // a PCI card, at this bus and slot
    std::uint32_t bus = 0, slot = 0;
};

// Fields that every driver's link state record carries, with their defaults.
struct TLinkState {
    std::uint32_t VerzeDLL = 300;
    std::uint32_t Index = 0;
    std::uint32_t Baud = 9600;
    std::uint32_t Timeout = 200;
    std::uint32_t Opakovani = 2;
    TPole16 TypFW = Spaces16();
    TPole16 TypFPGA = Spaces16();
    TPole16 TypKarty = Spaces16();
    TPole16 VyrCislo = Spaces16();
    void* Handle = nullptr;
    std::uint32_t Otevreno = 0;
    std::uint32_t Status = 0;
    std::optional<WallTime> CasSpusteni;  // when the link was opened; none before
    std::uint32_t CasPredchozi = 0;
    // The description the link was opened from (its interface's alternative), and the stop it
    // hears while it works (null: none).
    Linka::TRozhrani Popis;
    std::shared_ptr<const TZastaveni> Zastaveni;
    TDosah Dosah;  // what the link reached
    // What it reached in a few words, for the transaction log (Linka::Kratce), set at the open.
    std::string Kratce;
    // The system's own reason for the link's last failure ("/dev/ttyUSB0: device gone ..."),
    // empty when it gave none; each transaction starts it afresh.
    std::string Detail;
    std::uint32_t Diag_CelkemSend = 0;
    std::uint32_t Diag_SendSek = 0;
    std::uint32_t Diag_SendSek1 = 0;
    std::uint32_t Diag_CelkemChyb = 0;
    double Diag_Chybovost = 0.0;
    TZprava Diag_AktualniZ;
    TLog200 Diag_PosledniZ;
    TLog200 Diag_ChyboveZ;
    // The interface whose driver opened the link: the dispatcher reaches the driver, and the
    // callers the interface's type and names, through the link itself.
    const Rozhrani::TRadek* Radek = nullptr;

    static TPole16 Spaces16() {
        TPole16 p;
        p.fill(' ');
        return p;
    }
};

}  // namespace Uxxx730_dekl
