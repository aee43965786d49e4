// The converters' register map and the read and verified write sequences shared by all models.
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "data/Dekl.h"

namespace Prevodnik {

// Register numbers (decimal); multi-byte fields are addressed as first register plus offset.
enum Registr : std::uint8_t {
    kRegCasZnaku = 0,   // character time, 16 bit, low byte first (derived at write)
    kRegPridrzeni = 2,  // driver hold time, 16 bit (derived at write)
    kRegBaud = 4,
    kRegDelka = 5,
    kRegParita = 6,
    kRegStopBity = 7,
    kRegVolitelna = 8,  // 24 bit
    kRegPresah = 11,    // 16 bit
    kRegPoznamka = 13,  // 45 characters
    kRegRezim = 59,     // bits 0-1 TX mode, bit 2 RX mode, bits 3-7 covered by no field
};
// The bits of the mode register that no field covers (TORVA::NevyuziteBity).
inline constexpr std::uint8_t kNevyuziteBity = 0xF8;
inline constexpr int kDelkaPoznamky = 45;
inline constexpr int kPocetRegistru = 60;
using TRegistry = std::array<std::uint8_t, kPocetRegistru>;

inline constexpr std::uint8_t kFcCti = 102;    // read a register
inline constexpr std::uint8_t kFcZapis = 103;  // write a register
inline constexpr std::uint8_t kFcIdent = 200;  // identification part

// Derived timing values; false when a value lies outside 0..32767.
bool CasZnaku(const Dekl::TORVA& r, std::uint16_t* us);
bool DobaPridrzeni(const Dekl::TORVA& r, std::uint16_t* us);
float BitTime(const Dekl::TORVA& r);
// The longest hold time [µs] whose derived value (DobaPridrzeni) fits with the record's line
// parameters; -1 when not even 0 does.
std::int32_t NejdelsiPresah(const Dekl::TORVA& r);

// The registers that a record is written as (registers 0..3 hold the derived values, or 0 when
// they do not fit); and the record that registers read back as.
TRegistry EncodeRegisters(const Dekl::TORVA& r);
Dekl::TORVA DecodeRegisters(const TRegistry& regs);

// The registers in the order of the write: the 55 that a read takes, then the four derived ones
// that only a write sets.
std::span<const std::uint8_t> Poradi();

// What a running sequence reports to the window or program that runs it.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void Status(const QString& text) = 0;  // the status text, painted at once
    virtual void Progress(int /*percent*/) {}      // 0..100 while the sequence runs
    virtual void Pause() = 0;                      // let pending events run, then pause 1 ms
    // Asked between two registers of a read or write: true stops it there, after the register in
    // flight.
    virtual bool StopRequested() { return false; }
    // A read or write that failed on the link, before its status text: the link's result code, by
    // which the caller tells the kind of failure (Uxxx730_dekl::Druh); 0 when the link was closed
    // meanwhile.
    virtual void LinkFailed(std::uint32_t /*code*/) {}
};

enum class Vysledek { Neprobehlo, Uspech, ChybaLinky, ChybaZapisu, NespravnyParametr, Zastaveno };

// Reads the configuration (55 registers) into record. precteno receives how many registers were
// read, also when the read stops early; a read stops after the register in flight when the sink
// asks (Zastaveno).
Vysledek PrectiData(const Dekl::TData* dat, Dekl::TORVA* record, Sink& sink,
                    int* precteno = nullptr);
inline constexpr int kCtenychRegistru = 55;
// Writes the record (59 registers, each verified by reading it back). zapsano receives how many
// registers were written and verified, also when the write stops early; nejisty the register
// whose write the converter answered but whose read back failed (it may hold the new value), or
// -1.
Vysledek ZapisData(const Dekl::TData* dat, const Dekl::TORVA& record, Sink& sink,
                   int* zapsano = nullptr, int* nejisty = nullptr);
// The same for register values as they are, without the record's checks: registers 0..3 as
// given too (EncodeRegisters makes them 0 when the derived values do not fit).
Vysledek ZapisHodnoty(const Dekl::TData* dat, const TRegistry& regs, Sink& sink,
                      int* zapsano = nullptr, int* nejisty = nullptr);
inline constexpr int kZapisovanychRegistru = 59;
// What a write that stopped after zapsano registers has left on the converter, in words.
QString ZastavenyZapis(int zapsano);
// "Register 23 may already hold the new value: ...", for a register whose write was answered and
// whose read back failed.
QString NejistyRegistr(int reg);
// The registers in whose values two register sets differ, in the order of Poradi.
std::vector<std::uint8_t> RozdilneRegistry(const TRegistry& a, const TRegistry& b);
// The record as the converter keeps it once written: through its registers and back (the note
// cut or padded to its 45 characters, each code to the bits its register holds).
Dekl::TORVA JakDrzi(const Dekl::TORVA& r);

// ---- One pass over a list of registers, for the sequences above and the fleet ------------------

// What a pass got done, register by register.
struct TPrubeh {
    std::vector<std::uint8_t> Hotove;   // read; or written and verified
    std::vector<std::uint8_t> Nejiste;  // its write answered, its read back not: it may hold the
                                        // new value or the old one (one at most)
    std::vector<std::uint8_t> Zbyle;    // the rest of the list: not read, not written (one that
                                        // reads back otherwise is among them)
    std::int32_t Kod = 0;  // the link's result code when the link failed; 0 when the link was
                           // closed between two registers
};

// Who follows a pass; either may be left empty.
struct THlidac {
    // Asked before each register after the first: true stops the pass there (Zastaveno).
    std::function<bool()> Zastavit;
    // Told after each register: how many are done, which register and its value.
    std::function<void(int hotovo, std::uint8_t reg, std::uint8_t hodnota)> Hotovo;
};

// Reads the listed registers, in the list's order, at the record's address into hodnoty.
// Neprobehlo when the link is not open; ChybaLinky when a request fails or the link is closed
// between registers; Zastaveno when the watcher asks.
Vysledek CtiRegistry(const Dekl::TData* dat, std::span<const std::uint8_t> registry,
                     TRegistry* hodnoty, const THlidac& hlidac, TPrubeh* prubeh);
// Writes the listed registers of hodnoty, in the list's order, at address 0 (which every
// converter of the line takes), each verified by reading it back; ChybaZapisu when one reads back
// otherwise. The rest as CtiRegistry.
Vysledek ZapisRegistry(const Dekl::TData* dat, std::span<const std::uint8_t> registry,
                       const TRegistry& hodnoty, const THlidac& hlidac, TPrubeh* prubeh);

// ---- The dialogs' controls, shared with the command line ---------------------------------------

// The state of a converter dialog's controls: list positions (-1 = no selection) and edit texts.
struct TOkno {
    int TX_Mode = 0, RX_Mode = 0, Baud = 4, Parita = 1, Delka = 3, StopBity = 0;
    QString Edit1, Edit2, Edit3;  // custom rate, hold time [ms], note
};

// Record to controls (modes too when withModes).
TOkno ZapisOkno(const Dekl::TORVA& r, const QLocale& locale);
// Controls to record with the dialog's checks; returns the status text, " " on success, and
// stores into r only then. withModes is false for the repeater, which keeps r's modes.
QString PrectiOkno(const TOkno& okno, const QLocale& locale, bool withModes, Dekl::TORVA* r);
bool ParseCardinalInRange(const QString& text, std::uint32_t min, std::uint32_t max,
                          std::uint32_t* value);
QString FormatPresah(std::uint32_t presah, const QLocale& locale);

}  // namespace Prevodnik
