// The shared data record of the program, the converter configuration records and their defaults.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "link/Popis.h"
#include "link/Uxxx730_dekl.h"

namespace Dekl {

using Byte = std::uint8_t;
using Cardinal = std::uint32_t;

// Configuration of one converter; the index fields hold positions in the dialogs' value lists.
struct TORVA {
    Byte TX_Mode = 0;           // 0 ORVA, 1 ON, 2 DTR, 3 RTS
    Byte RX_Mode = 0;           // 0 RS-485, 1 RS-422
    Byte Baud = 4;              // 0..8 fixed rates, 9 custom rate in Volitelna
    Byte Parita = 1;            // 0 no parity bit, 1 parity bit
    Byte Delka = 3;             // 0..3 = 5..8 data bits
    Byte StopBity = 0;          // 0 one, 1 two stop bits
    Cardinal Volitelna = 9600;  // custom rate in Bd
    Cardinal Presah = 200;      // hold time in microseconds
    QString Poznamka;           // free note stored in the converter
    // Bits 3..7 of the mode register (59) as the converter holds them, in place (bits 0..2 are
    // 0): no field covers them, and a write puts them back as they were read.
    Byte NevyuziteBity = 0;

    bool operator==(const TORVA&) const = default;
};

struct TKX {
    Byte Adresa = 1;
    Byte Rychlost = 4;
    bool operator==(const TKX&) const = default;
};

// The note a converter carries by default: the maker's web address.
inline const QString kDefaultPoznamka = QStringLiteral("www.kx-converters.example");

// The one record that every window of the program shares.
struct TData {
    QString NazevCFM;
    Byte Rozhrani = 0;
    Byte Adresa = 0;
    Cardinal Rychlost = 9600;
    Cardinal Timeout = 200;
    Cardinal Opakovani = 2;
    Byte Protokol = 0;
    Byte COM_Port = 1;
    Byte MCOM_Port = 1;
    Byte MCOM_Parita = 0;
    Cardinal USB7730_Detekce = 0;
    Cardinal USB7730_VyrobniCislo = 18000043;
    Cardinal USB7730_TimeoutUSB = 2000;
    QString KX7730_AdresaIP;
    Cardinal KX7730_PortUDP = 5000;
    Cardinal KX7730_TimeoutLAN = 2000;
    Cardinal PCI7730_Detekce = 0;
    Cardinal PCI7730_BUS = 0;
    Cardinal PCI7730_SLOT = 0;
    Cardinal PCI7734U_Detekce = 0;
    Cardinal PCI7734U_BUS = 0;
    Cardinal PCI7734U_SLOT = 0;
    Cardinal PCI7734U_EUART = 0;
    QString SPripojeni;
    bool Ztracena = false;  // the open link's last request failed on the link: SPripojeni says how
    Uxxx730_dekl::THandle HNDL = nullptr;  // the open link, null when none
    bool Init = false;
    QString TypVerze;
    // The description of the record's link as the connect procedure set it (Spojeni::Nastav): the
    // interface fields above are its view, and it also keeps what no field does (a serial device,
    // a USB-7730 backend). None until a link is set.
    std::optional<Linka::TRozhrani> Popis;
    TKX CFGKX;
    TORVA CFGKX3916;
    TORVA CFGKX4916;
    TORVA CFGKX4958;
};

// Fills the record with its defaults, leaving NazevCFM and TypVerze as they are. Null does nothing.
void SetDefaults(TData* d);
TKX DefaultKX();
TORVA DefaultKX3916();
TORVA DefaultKX4916();
TORVA DefaultKX4958();

inline constexpr std::array<const char*, 2> StatusText = {"OK", "Program failure"};

// Settings file "ORVA.ini", beside the executable or in the user's folder (platform/Paths.h).
bool LoadSettings(TData* d);
bool SaveSettings(TData* d);

// The settings file's path; tests and tools may point it elsewhere (empty restores the default).
QString SettingsPath();
void SetSettingsPath(const QString& path);
// The path for people to read: an installed program that still reads the file an older version
// left beside it says so.
QString SettingsDescription();

}  // namespace Dekl
