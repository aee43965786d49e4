// The connect procedure shared by the connection dialog and the command line.
#pragma once

#include <QString>
#include <cstdint>

#include "data/Dekl.h"

namespace Spojeni {

// Closes the open link of the record, if any, and forgets the identification.
void Odpoj(Dekl::TData* dat);

struct TVysledek {
    bool ok = false;
    std::uint32_t code = 0;  // the failing link code; 0 when the failure was no link code
    QString text;            // the status text for the dialog's status panel
    QString detail;          // the system's own reason for the failure, when it gave one
};

// One register request through an open link, as Txxx730::LinkRequest makes it (bytes 3..7 go out
// and come back as reply bytes 3..7). Every request of the converters' sequences and of the
// command line goes through here, and so into the process's transaction log when it has one
// (Denik::Nastav).
void Pozadavek(Uxxx730_dekl::THandle h, std::uint8_t adresa, std::uint8_t fc, std::uint8_t b2,
               std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5, std::uint8_t& b6,
               std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply);

// Identifies the device at an address of an open link with the three requests of function 200;
// on success stores "TYPE v.VERSION" in typVerze. Returns 0 or the failing request's code.
std::uint32_t Identifikuj(Uxxx730_dekl::THandle h, std::uint8_t adresa, QString* typVerze);

// Opens the link of dat->Rozhrani with dat->Par, sets it up, identifies the device with three
// requests and stores the outcome in the record (HNDL, Init, TypVerze, SPripojeni, link values).
// A link opened here is closed again on any later failure.
// The Modbus COM link's parity travels in the open-parameter block (NastavCOM).
TVysledek Pripoj(Dekl::TData* dat, std::uint32_t adresa, std::uint32_t rate, std::uint32_t timeout,
                 std::uint32_t repetitions);

// Fills the record's fields and open-parameter block for a COM or Modbus COM link.
void NastavCOM(Dekl::TData* dat, std::uint8_t typ, std::uint32_t port, std::uint32_t parita);

// Fills the record's fields and open-parameter block for a KX-7730 LAN module link: the address
// travels as the block's text, the UDP port and the LAN timeout in words 1 and 2.
void NastavKX7730(Dekl::TData* dat, const QString& adresaIP, std::uint32_t portUDP,
                  std::uint32_t timeoutLAN);
// Fills the record's fields and open-parameter block for a USB-7730 link: selection (0 the first
// module found, 1 by serial number), serial number and USB timeout in ms (0 gives 1500).
void NastavUSB7730(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t vyrobniCislo,
                   std::uint32_t timeoutUSB);

// Fills the record's fields and open-parameter block for a PCI-7730 card link: the selection
// (0 the first card found, 1 the card at bus and slot), the bus and the slot in words 0 to 2.
void NastavPCI7730(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t bus, std::uint32_t slot);

// The same for a PCI-7734U card link, with its EUART channel (0 to 3) in word 3.
void NastavPCI7734U(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t bus, std::uint32_t slot,
                    std::uint32_t euart);

// ---- Texts of the link's log entries, for the link monitor and orva-cli --trace --------------

// The first count bytes as two-digit upper-case hexadecimal numbers separated by spaces.
QString Hex(const Uxxx730_dekl::TPole16& bytes, int count = 16);
// A duration in units of 0.1 ms as milliseconds with one decimal, e.g. "12.5".
QString Ms(std::uint32_t tenths);
// The driver's message for a result code of the interface type.
QString CodeText(std::uint8_t typ, std::uint32_t code);
// The interface type's name as the connection dialog and the settings file give it.
QString InterfaceName(std::uint8_t typ);

}  // namespace Spojeni
