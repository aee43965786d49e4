// The connect procedure shared by the connection dialog and the command line.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "data/Dekl.h"
#include "link/Popis.h"

namespace Spojeni {

// Closes the open link of the record, if any, and forgets the identification.
void Odpoj(Dekl::TData* dat);

struct TVysledek {
    bool ok = false;
    std::uint32_t code = 0;  // the failing link code; 0 when the failure was no link code
    QString text;            // the status text for the dialog's status panel
    QString detail;          // the system's own reason for the failure, when it gave one
    bool otevreni = false;   // the link did not open (or its set-up was refused): no device asked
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

// Connects the record by the description: its interface fields and the description (Nastav), then
// opens and sets up the link (Vedeni::Otevri), identifies the device at the address with three
// requests and stores the outcome in the record (HNDL, Init, TypVerze, SPripojeni, link values).
// A link opened here is closed again on any later failure.
TVysledek Pripoj(Dekl::TData* dat, const Linka::TPopis& popis, std::uint32_t adresa);
// The same with the record's own interface (dat->Rozhrani) and its description (dat->Popis), or
// that interface's fields when the description is of another.
TVysledek Pripoj(Dekl::TData* dat, std::uint32_t adresa, std::uint32_t rate, std::uint32_t timeout,
                 std::uint32_t repetitions);

// The record's side of a description: the interface type, the interface's fields (as the settings
// file keeps them) and the description itself.
void Nastav(Dekl::TData* dat, const Linka::TRozhrani& rozhrani);
// The description that the record's fields of an interface type give (the settings file's and the
// connection dialog's side); none for a type that does not exist. No field keeps a serial device
// or a USB backend: the description has none.
std::optional<Linka::TRozhrani> PopisZaznamu(const Dekl::TData& dat, std::uint8_t typ);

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
