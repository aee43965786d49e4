// Register map, derived timing values, the read and verified write sequences, the dialogs' checks.
#include "converters/Prevodnik.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "converters/Spojeni.h"
#include "data/Cp1250.h"
#include "link/Txxx730.h"
#include "platform/Texty.h"

namespace Prevodnik {

using Dekl::TORVA;

// ---- Derived values ----------------------------------------------------------------------------

float BitTime(const TORVA& r) {
    // Indexed by the Baud code, in µs per bit: code 4 is 9600 Bd, about 104.17 µs.
    static constexpr float kFixed[] = {1000000.0f / 600,   1000000.0f / 1200,  1000000.0f / 2400,
                                       1000000.0f / 4800,  1000000.0f / 9600,  1000000.0f / 19200,
                                       1000000.0f / 38400, 1000000.0f / 57600, 1000000.0f / 115200};
    // Every code from 9 up takes the custom rate, also one such as 251 that no dialog offers but a
    // converter may hold.
    if (r.Baud < 9) return kFixed[r.Baud];
    // A Volitelna of 0 gives infinity rather than a trap; ToUs16 then refuses whatever is derived
    // from it.
    return 1000000.0f / static_cast<float>(r.Volitelna);
}

// Rounds a time in µs for a register pair. The bound is 32767 although the target could hold
// 65535. On failure *us is left alone, and EncodeRegisters relies on that to get 0.
static bool ToUs16(float value, std::uint16_t* us) {
    if (!(value <= 32767.0f && value >= 0.0f)) return false;  // NaN fails too
    *us = static_cast<std::uint16_t>(std::nearbyint(value));  // halves to even
    return true;
}

bool CasZnaku(const TORVA& r, std::uint16_t* us) {
    // The fields hold list positions, not counts: 8 data bits (3), no parity (0) and 1 stop bit
    // (0) give 9.5 bits, which at 9600 Bd is 989.58 µs, stored as 990.
    const float bits = static_cast<float>(r.Delka + r.Parita + r.StopBity) + 6.5f;
    const float t = bits * BitTime(r);
    return ToUs16(t, us);
}

bool DobaPridrzeni(const TORVA& r, std::uint16_t* us) {
    // Half a bit is added to the hold time: 1500 µs at 9600 Bd gives 1552.08, stored as 1552.
    const float t = static_cast<float>(r.Presah) + 0.5f * BitTime(r);
    return ToUs16(t, us);
}

// Finds the largest Presah that DobaPridrzeni accepts at this record's bit time, trying values on
// a copy; -1 when not even 0 fits.
std::int32_t NejdelsiPresah(const TORVA& r) {
    TORVA zkouska = r;
    // From the bound that the half bit leaves, down to the first value that fits as the float
    // arithmetic of the derived value has it.
    const float hranice = 32767.0f - 0.5f * BitTime(r);
    // Half a bit alone is already too long, as at a custom rate of 15 Bd; a rate of 0 ends here
    // too, with minus infinity.
    if (!(hranice >= 0.0f)) return -1;
    std::uint16_t us = 0;
    // Starting one above the bound keeps float rounding from skipping the largest value. At 9600
    // Bd the bound is 32714.92, so 32715 is tried and fails, and 32714 is returned.
    for (auto presah = static_cast<std::int32_t>(std::min(hranice + 1.0f, 65535.0f)); presah >= 0;
         --presah) {
        zkouska.Presah = static_cast<std::uint32_t>(presah);
        if (DobaPridrzeni(zkouska, &us)) return presah;
    }
    return -1;
}

// ---- Register map ------------------------------------------------------------------------------

TRegistry EncodeRegisters(const TORVA& r) {
    // Starts from zeros, so a register that no line below sets is 0 in the image.
    TRegistry regs{};
    std::uint16_t cas = 0, pridrzeni = 0;
    // The results are ignored on purpose of the zeros above: a time that does not fit leaves its
    // pair of registers at 0. ZapisData refuses such a record before it gets here.
    CasZnaku(r, &cas);
    DobaPridrzeni(r, &pridrzeni);
    // Values of several bytes go low byte first: 990 becomes 0xDE, then 0x03.
    regs[kRegCasZnaku] = cas & 0xFF;
    regs[kRegCasZnaku + 1] = cas >> 8;
    regs[kRegPridrzeni] = pridrzeni & 0xFF;
    regs[kRegPridrzeni + 1] = pridrzeni >> 8;
    regs[kRegBaud] = r.Baud;
    regs[kRegDelka] = r.Delka;
    regs[kRegParita] = r.Parita;
    regs[kRegStopBity] = r.StopBity;
    // Only the low 24 bits have registers: 500000 goes out as 0x20, 0xA1, 0x07.
    for (int i = 0; i < 3; ++i) regs[kRegVolitelna + i] = (r.Volitelna >> (8 * i)) & 0xFF;
    regs[kRegPresah] = r.Presah & 0xFF;
    regs[kRegPresah + 1] = (r.Presah >> 8) & 0xFF;
    // The note goes out in Windows-1250; the checks of the dialog and of the files refuse a
    // character that the code page lacks before anything is sent, so '?' never reaches a line.
    for (int i = 0; i < kDelkaPoznamky; ++i)
        regs[kRegPoznamka + i] =
            i < r.Poznamka.size() ? Cp1250::Byte(r.Poznamka[i].unicode()).value_or('?') : ' ';
    // The bits that no field covers go back as they were read, so that a write keeps them.
    regs[kRegRezim] = static_cast<std::uint8_t>(((r.RX_Mode & 1) << 2) | (r.TX_Mode & 3) |
                                                (r.NevyuziteBity & kNevyuziteBity));
    return regs;
}

TORVA DecodeRegisters(const TRegistry& regs) {
    TORVA r;
    // One register holds three fields: 0x0E gives TX_Mode 2, RX_Mode 1 and 0x08 in NevyuziteBity.
    // EncodeRegisters must use the same layout.
    r.TX_Mode = regs[kRegRezim] & 3;
    r.RX_Mode = (regs[kRegRezim] >> 2) & 1;
    r.NevyuziteBity = regs[kRegRezim] & kNevyuziteBity;
    r.Baud = regs[kRegBaud];
    r.Delka = regs[kRegDelka];
    r.Parita = regs[kRegParita];
    r.StopBity = regs[kRegStopBity];
    r.Volitelna =
        regs[kRegVolitelna] + regs[kRegVolitelna + 1] * 256u + regs[kRegVolitelna + 2] * 65536u;
    // The note comes back with all its padding, so its length is the same whatever was typed.
    for (int i = 0; i < kDelkaPoznamky; ++i)
        r.Poznamka.append(Cp1250::Char(regs[kRegPoznamka + i]));
    // The derived timing registers are not decoded, since EncodeRegisters computes them anew from
    // the other fields.
    r.Presah = regs[kRegPresah] + regs[kRegPresah + 1] * 256u;
    return r;
}

std::vector<std::uint8_t> RozdilneRegistry(const TRegistry& a, const TRegistry& b) {
    std::vector<std::uint8_t> regs;
    // Goes by the write order, so the result can be handed straight to ZapisRegistry. Registers
    // outside that order are not compared; the derived ones are, so a new Baud can bring the
    // timing registers with it.
    for (const std::uint8_t reg : Poradi())
        if (a[reg] != b[reg]) regs.push_back(reg);
    return regs;
}

TORVA JakDrzi(const TORVA& r) {
    // The trip through the registers cuts each value to its width and cuts or pads the note: a
    // Presah of 65536 comes back as 0.
    return DecodeRegisters(EncodeRegisters(r));
}

// ---- Sequences ---------------------------------------------------------------------------------

// The registers in the order of the sequences: the 55 that a read takes, then the four derived
// ones that only a write sets.
std::span<const std::uint8_t> Poradi() {
    // Built once, on the first call; the array is static, so the spans handed out stay valid.
    static const auto order = [] {
        std::array<std::uint8_t, 59> o{};
        std::size_t n = 0;
        // The unary plus turns each constant into an int, so that the braced list has a single
        // element type; the "+ 0" below does the same.
        for (int reg : {+kRegRezim, +kRegBaud, +kRegDelka, +kRegParita, +kRegStopBity,
                        +kRegVolitelna, kRegVolitelna + 1, kRegVolitelna + 2})
            o[n++] = static_cast<std::uint8_t>(reg);
        for (int i = 0; i < kDelkaPoznamky; ++i)
            o[n++] = static_cast<std::uint8_t>(kRegPoznamka + i);
        // The derived registers must stay at the very end: PrectiData takes the first 55 (8
        // settings, the note's 45, 2 of Presah) and so leaves them out.
        for (int reg : {+kRegPresah, kRegPresah + 1, kRegCasZnaku + 0, kRegCasZnaku + 1,
                        kRegPridrzeni + 0, kRegPridrzeni + 1})
            o[n++] = static_cast<std::uint8_t>(reg);
        return o;
    }();
    return order;
}

namespace {

bool LinkReady(const Dekl::TData* dat) {
    return dat && dat->Init && dat->HNDL;
}

// A request on a closed link would leave its result as it was, so a sequence whose link goes
// (its device unplugged) stops with this instead.
const QString kLinkaZavrena =
    QString::fromUtf8(ORVA_TEXT("Prevodnik", " The link was closed: its device is gone."));

QString LinkMessage(std::uint8_t typ, std::int32_t code) {
    char buffer[128] = {};
    Txxx730::LinkErrorText(typ, static_cast<std::uint32_t>(code), buffer);
    return QLatin1Char(' ') + QString::fromStdString(Uxxx730_dekl::CharArrayToText(buffer));
}

QString Percent(const char* what, int percent) {
    return QStringLiteral(" %1 (%2 %)").arg(QLatin1String(what)).arg(percent);
}

// Reads one register; false with code on a link failure.
bool ReadRegister(const Dekl::TData* dat, std::uint8_t reg, std::uint8_t* value,
                  std::int32_t* code) {
    // The register number goes in both b4 and b5, and the answer is taken from b6. The value means
    // something only when the result is 0.
    std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::int32_t result = 0;
    Spojeni::Pozadavek(dat->HNDL, dat->Adresa, kFcCti, 0, b3, b4, b5, b6, b7, result, reply);
    *code = result;
    *value = b6;
    return result == 0;
}

// Writes one register at device address 0 and reads it back. On a link failure, answered tells
// whether the converter had answered the write, so that only the read back failed.
bool WriteVerifyRegister(Uxxx730_dekl::THandle h, std::uint8_t reg, std::uint8_t value,
                         bool* verified, std::int32_t* code, bool* answered) {
    *verified = false;
    *answered = false;
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = value, b7 = value;
    std::int32_t result = 0;
    // The register in flight goes out whole: a stop asked meanwhile is heard before the next one.
    const Txxx730::OdlozeneZastaveni odlozeno(h);
    // The value travels twice, in b6 and b7, where a read sends zeros.
    Spojeni::Pozadavek(h, 0, kFcZapis, 0, b3, b4, b5, b6, b7, result, reply);
    *code = result;
    // The write itself got no good answer: answered stays false, and the caller reports a plain
    // link failure.
    if (result != 0) return false;
    *answered = true;
    // b6 still holds the value just sent; it is cleared so that the comparison below sees what the
    // converter returns and not our own byte.
    b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
    Spojeni::Pozadavek(h, 0, kFcCti, 0, b3, b4, b5, b6, b7, result, reply);
    *code = result;
    if (result != 0) return false;
    *verified = b6 == value;
    // True says only that both requests went through; a value that did not stick shows in
    // verified.
    return true;
}

// How one register of a pass went.
enum class Krok { Hotov, ChybaLinky, Nejisty, Neoveren };

// The pass itself: krok does one register (its value in and out), the pass keeps the books.
Vysledek Projdi(
    const Dekl::TData* dat, std::span<const std::uint8_t> registry, const THlidac& hlidac,
    TPrubeh* prubeh,
    const std::function<Krok(std::uint8_t reg, std::uint8_t* hodnota, std::int32_t* kod)>& krok) {
    *prubeh = {};
    // Index of the first register not yet done. konec reads it at the moment of leaving, so it
    // decides what lands in Zbyle.
    std::size_t i = 0;
    auto konec = [&](Vysledek v) {
        prubeh->Zbyle.assign(registry.begin() + static_cast<std::ptrdiff_t>(i), registry.end());
        return v;
    };
    // Nothing has been sent, and Zbyle gets the whole list.
    if (!LinkReady(dat)) return konec(Vysledek::Neprobehlo);
    for (; i < registry.size(); ++i) {
        const std::uint8_t reg = registry[i];
        // The caller's stop is first asked after one register is done, so a stop asked earlier
        // does not prevent the first one.
        if (i > 0 && hlidac.Zastavit && hlidac.Zastavit()) return konec(Vysledek::Zastaveno);
        // Kod is still 0 from the register before, which ChybaLinkyText reads as a closed link.
        if (!LinkReady(dat)) return konec(Vysledek::ChybaLinky);  // closed between registers
        // The link's own stop (a signal): nothing more is sent, the first register included.
        if (Txxx730::LinkStopped(dat->HNDL)) return konec(Vysledek::Zastaveno);
        std::uint8_t hodnota = 0;
        const Krok k = krok(reg, &hodnota, &prubeh->Kod);
        // A stop can also end a request midway; its code then makes the pass stopped and not
        // failed. The value is used only in the link failure cases below.
        const Vysledek chyba = prubeh->Kod == static_cast<std::int32_t>(Uxxx730_dekl::kStopped)
                                   ? Vysledek::Zastaveno
                                   : Vysledek::ChybaLinky;
        switch (k) {
            case Krok::Hotov:
                break;
            case Krok::Nejisty:
                prubeh->Nejiste.push_back(reg);
                // Steps past the uncertain register, so that it is listed in Nejiste alone and not
                // in Zbyle as well.
                ++i;
                return konec(chyba);
            case Krok::ChybaLinky:
                return konec(chyba);
            case Krok::Neoveren:
                // The register that read back wrong is not counted as done: it stays first in
                // Zbyle.
                return konec(Vysledek::ChybaZapisu);
        }
        prubeh->Hotove.push_back(reg);
        // The callback gets a count from 1, not the index, and only for registers that succeeded.
        if (hlidac.Hotovo) hlidac.Hotovo(static_cast<int>(i + 1), reg, hodnota);
    }
    // Zbyle is empty here. An empty list of registers also ends as a success, provided the link is
    // ready.
    return konec(Vysledek::Uspech);
}

// The status text of a pass that did not succeed: the link's message, or that it was closed.
QString ChybaLinkyText(const Dekl::TData* dat, const TPrubeh& prubeh) {
    return prubeh.Kod == 0 ? kLinkaZavrena : LinkMessage(dat->Rozhrani, prubeh.Kod);
}

// Tells the sink that a pass failed on the link: its code, then its status text.
void ChybaLinky(Sink& sink, const Dekl::TData* dat, const TPrubeh& prubeh) {
    sink.LinkFailed(static_cast<std::uint32_t>(prubeh.Kod));
    sink.Status(ChybaLinkyText(dat, prubeh));
}

}  // namespace

Vysledek CtiRegistry(const Dekl::TData* dat, std::span<const std::uint8_t> registry,
                     TRegistry* hodnoty, const THlidac& hlidac, TPrubeh* prubeh) {
    return Projdi(dat, registry, hlidac, prubeh,
                  [&](std::uint8_t reg, std::uint8_t* hodnota, std::int32_t* kod) {
                      // A failed read leaves the register's entry in hodnoty as it was, so the
                      // caller's image mixes nothing half read into it.
                      if (!ReadRegister(dat, reg, hodnota, kod)) return Krok::ChybaLinky;
                      (*hodnoty)[reg] = *hodnota;
                      return Krok::Hotov;
                  });
}

Vysledek ZapisRegistry(const Dekl::TData* dat, std::span<const std::uint8_t> registry,
                       const TRegistry& hodnoty, const THlidac& hlidac, TPrubeh* prubeh) {
    return Projdi(dat, registry, hlidac, prubeh,
                  [&](std::uint8_t reg, std::uint8_t* hodnota, std::int32_t* kod) {
                      *hodnota = hodnoty[reg];
                      bool verified = false, answered = false;
                      // The answered flag separates a register that may already hold its new value
                      // from one whose write got no answer.
                      if (!WriteVerifyRegister(dat->HNDL, reg, *hodnota, &verified, kod, &answered))
                          return answered ? Krok::Nejisty : Krok::ChybaLinky;
                      return verified ? Krok::Hotov : Krok::Neoveren;
                  });
}

// Fills the record while the pass runs, so a stop or a failure leaves the fields read so far new
// and the others as they were. The count in precteno tells how far it got.
Vysledek PrectiData(const Dekl::TData* dat, TORVA* record, Sink& sink, int* precteno) {
    int unused = 0;
    int& n = precteno ? *precteno : unused;
    n = 0;
    if (!LinkReady(dat) || !record) return Vysledek::Neprobehlo;
    constexpr int kReads = kCtenychRegistru;
    sink.Status(Percent("Reading from device", 0));
    sink.Progress(0);

    // Each value goes into its field as it arrives.
    THlidac hlidac;
    hlidac.Zastavit = [&] { return sink.StopRequested(); };
    // Called after each good register, in the order of Poradi; the sums and the note below depend
    // on that order.
    hlidac.Hotovo = [&](int hotovo, std::uint8_t reg, std::uint8_t v) {
        n = hotovo;
        if (reg == kRegRezim) {
            record->TX_Mode = v & 3;
            record->RX_Mode = (v >> 2) & 1;
            record->NevyuziteBity = v & kNevyuziteBity;
        } else if (reg == kRegBaud) {
            record->Baud = v;
        } else if (reg == kRegDelka) {
            record->Delka = v;
        } else if (reg == kRegParita) {
            record->Parita = v;
        } else if (reg == kRegStopBity) {
            record->StopBity = v;
        } else if (reg == kRegVolitelna) {
            // The low byte replaces the old value and the next two are added: 0x20, 0xA1, 0x07
            // give 32 + 41216 + 458752 = 500000. Out of order, the assignment would wipe what was
            // added.
            record->Volitelna = v;
        } else if (reg == kRegVolitelna + 1) {
            record->Volitelna += v * 256u;
        } else if (reg == kRegVolitelna + 2) {
            record->Volitelna += v * 65536u;
        } else if (reg >= kRegPoznamka && reg < kRegPoznamka + kDelkaPoznamky) {
            // The old note goes only when the first new character is there, so a read that ends
            // earlier keeps it.
            if (reg == kRegPoznamka) record->Poznamka.clear();
            record->Poznamka.append(Cp1250::Char(v));
        } else if (reg == kRegPresah) {
            // Low byte first again: 0xDC, then 0x05, give 220 + 1280 = 1500.
            record->Presah = v;
        } else if (reg == kRegPresah + 1) {
            record->Presah += v * 256u;
        }
        const int percent = n * 100 / kReads;
        sink.Status(Percent("Reading from device", percent));
        sink.Progress(percent);
        // Pending events run between registers, except within the note.
        const bool inNote = reg >= kRegPoznamka && reg < kRegPoznamka + kDelkaPoznamky - 1;
        // The note's last register does pause, as the bound above leaves it out; after the last
        // register of all there is nothing left to wait for.
        if (n < kReads && !inNote) sink.Pause();
    };
    TRegistry regs{};
    TPrubeh prubeh;
    // The image is only what CtiRegistry needs to write into; the record has been filled by the
    // callback.
    const Vysledek v = CtiRegistry(dat, Poradi().first(kReads), &regs, hlidac, &prubeh);
    if (v == Vysledek::Zastaveno)
        sink.Status(
            QString::fromUtf8(ORVA_TEXT("Prevodnik", " Read stopped after register %1 of %2."))
                .arg(n)
                .arg(kReads));
    else if (v == Vysledek::ChybaLinky)
        ChybaLinky(sink, dat, prubeh);
    else if (v == Vysledek::Uspech)
        sink.Status(QString::fromUtf8(ORVA_TEXT("Prevodnik", " Completed successfully.")));
    return v;
}

QString ZastavenyZapis(int zapsano) {
    // The count covers confirmed registers only, so 0 does not prove that nothing was written.
    if (zapsano <= 0)
        return QStringLiteral(
            "Write stopped before the first register was confirmed: the "
            "converter may already hold its new value.");
    return QStringLiteral(
               "Write stopped after register %1 of %2: the converter now holds a mix "
               "of old and new values.")
        .arg(zapsano)
        .arg(kZapisovanychRegistru);
}

QString NejistyRegistr(int reg) {
    return QStringLiteral(
               "Register %1 may already hold the new value: the converter answered its write, "
               "but not the read that checks it.")
        .arg(reg);
}

Vysledek ZapisData(const Dekl::TData* dat, const TORVA& record, Sink& sink, int* zapsano,
                   int* nejisty) {
    // Both results are reset before the first return, so a refused write reports 0 registers and
    // -1, no uncertain one.
    if (zapsano) *zapsano = 0;
    if (nejisty) *nejisty = -1;
    const TORVA r = record;
    if (!LinkReady(dat)) return Vysledek::Neprobehlo;
    std::uint16_t cas = 0, pridrzeni = 0;
    // Both times must fit before anything is sent, because EncodeRegisters would turn a misfit
    // into 0 without a word. NejdelsiPresah gives the largest Presah that passes.
    if (!CasZnaku(r, &cas) || !DobaPridrzeni(r, &pridrzeni)) {
        sink.Status(QString::fromUtf8(ORVA_TEXT("Prevodnik", " Incorrect parameter.")));
        return Vysledek::NespravnyParametr;
    }
    return ZapisHodnoty(dat, EncodeRegisters(r), sink, zapsano, nejisty);
}

// Writes an image as it stands, derived registers included, without checking the timing; that
// check belongs to ZapisData.
Vysledek ZapisHodnoty(const Dekl::TData* dat, const TRegistry& regs, Sink& sink, int* zapsano,
                      int* nejisty) {
    int unused = 0, unusedReg = 0;
    int& t = zapsano ? *zapsano : unused;
    int& uncertain = nejisty ? *nejisty : unusedReg;
    t = 0;
    uncertain = -1;
    if (!LinkReady(dat)) return Vysledek::Neprobehlo;
    sink.Status(Percent("Writing to device", 0));
    sink.Progress(0);

    const std::span<const std::uint8_t> order = Poradi();
    const int total = static_cast<int>(order.size());  // 59
    THlidac hlidac;
    hlidac.Zastavit = [&] { return sink.StopRequested(); };
    // Counts only registers that read back correctly, which makes t the number that ZastavenyZapis
    // can name as written.
    hlidac.Hotovo = [&](int hotovo, std::uint8_t, std::uint8_t) {
        t = hotovo;
        const int percent = t * 100 / total;
        sink.Status(Percent("Writing to device", percent));
        sink.Progress(percent);
        if (t < total) sink.Pause();
    };
    TPrubeh prubeh;
    const Vysledek v = ZapisRegistry(dat, order, regs, hlidac, &prubeh);
    // There is at most one, since the pass ends at the first uncertain register.
    if (!prubeh.Nejiste.empty()) uncertain = prubeh.Nejiste.front();
    switch (v) {
        case Vysledek::Zastaveno:
            // This text is also usable by itself and has no leading space, unlike the other status
            // texts, so one is added.
            sink.Status(QLatin1Char(' ') + ZastavenyZapis(t));
            break;
        case Vysledek::ChybaLinky:
            ChybaLinky(sink, dat, prubeh);
            break;
        // The link worked, but a register read back another value than was written; the registers
        // before it keep their new ones.
        case Vysledek::ChybaZapisu:
            sink.Status(QString::fromUtf8(ORVA_TEXT("Prevodnik", " Write error.")));
            break;
        case Vysledek::Uspech:
            sink.Status(QString::fromUtf8(ORVA_TEXT("Prevodnik", " Completed successfully.")));
            break;
        default:
            break;
    }
    return v;
}

// ---- Controls ----------------------------------------------------------------------------------

QString FormatPresah(std::uint32_t presah, const QLocale& locale) {
    // Group separators are left out because PrectiOkno refuses them when it reads the text back.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // The field is in µs and the dialog in ms: 1500 shows as 1.500, or 1,500 where the locale has
    // a decimal comma.
    return l.toString(presah / 1000.0, 'f', 3);
}

TOkno ZapisOkno(const TORVA& r, const QLocale& locale) {
    TOkno o;
    o.TX_Mode = r.TX_Mode;
    o.RX_Mode = r.RX_Mode;
    o.Baud = r.Baud;
    o.Parita = r.Parita;
    o.Delka = r.Delka;
    o.StopBity = r.StopBity;
    // Plain digits without a locale, as ParseCardinalInRange reads them.
    o.Edit1 = QString::number(r.Volitelna);
    o.Edit2 = FormatPresah(r.Presah, locale);
    o.Edit3 = r.Poznamka;
    return o;
}

bool ParseCardinalInRange(const QString& text, std::uint32_t min, std::uint32_t max,
                          std::uint32_t* value) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);  // a 32-bit integer, as typed
    if (!ok) return false;
    // A negative number wraps to a huge one, "-1" to 4294967295, and so fails the upper bound.
    const auto u = static_cast<std::uint32_t>(v);
    if (u < min || u > max) return false;
    *value = u;
    return true;
}

// Checks in a fixed order and returns the first message; r is written only after the last check,
// so a refusal leaves it untouched. NevyuziteBity is never set here and keeps what r held.
QString PrectiOkno(const TOkno& okno, const QLocale& locale, bool withModes, TORVA* r) {
    const QString rateMessage = QString::fromUtf8(
        ORVA_TEXT("Prevodnik", " The Baud rate must be in the range 300-500000 Bd"));
    const QString holdMessage = QString::fromUtf8(ORVA_TEXT("Prevodnik", " Incorrect Hold time"));
    std::uint32_t volitelna = 0;
    // The custom rate must be valid even when Baud selects one of the fixed rates.
    if (okno.Edit1.isEmpty() || !ParseCardinalInRange(okno.Edit1, 300, 500000, &volitelna))
        return rateMessage;
    if (okno.Edit2.isEmpty()) return holdMessage;

    QLocale l = locale;
    // Without this, a locale's group separator could pass inside the number and change its size.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    QString text = okno.Edit2;
    const QString dp = l.decimalPoint();
    // Either sign is taken as the decimal point, so "1.5" and "1,5" both mean 1.5 ms in any
    // locale.
    text.replace(QLatin1Char('.'), dp).replace(QLatin1Char(','), dp);
    bool ok = false;
    const double parsed = l.toDouble(text, &ok);
    // Texts such as "inf" or "nan" can parse successfully, hence the second test.
    if (!ok || !std::isfinite(parsed)) return holdMessage;
    const float ms = static_cast<float>(parsed);  // the hold time is held as a 32-bit float
    // Truncates, does not round: "1.5" gives 1500, while "0.7", held as a float just below 0.7,
    // gives 699.
    const double us = std::trunc(static_cast<double>(ms) * 1000.0);
    // The range is tested after truncating, so 65.0009 ms still passes as 65000.
    if (!(us >= 0.0 && us <= 65000.0))
        return QString::fromUtf8(
            ORVA_TEXT("Prevodnik", " The Hold time must be in the range 0-65 ms"));

    // The converter holds 45 characters of its code page; spaces after them are only padding.
    QString note = okno.Edit3;
    while (note.size() > kDelkaPoznamky && note.endsWith(QLatin1Char(' '))) note.chop(1);
    const QString missing = Cp1250::FirstMissing(note);
    if (!missing.isNull()) {
        // The character may take two UTF-16 units; toUcs4 joins them into one code point. Short
        // codes are padded to four digits, 3A9 to 03A9.
        const QString hex =
            QString::number(missing.toUcs4().value(0), 16).toUpper().rightJustified(4, '0');
        return QStringLiteral(
                   " The Note cannot hold the character \"%1\" (U+%2): the converter "
                   "keeps its note in the Central European code page (Windows-1250)")
            .arg(missing, hex);
    }
    // By now each character is known to be in the code page, so the size in UTF-16 units equals
    // the number of registers needed.
    if (note.size() > kDelkaPoznamky)
        return QString::fromUtf8(
                   ORVA_TEXT("Prevodnik",
                             " The Note has %1 characters; the converter holds at most %2"))
            .arg(note.size())
            .arg(kDelkaPoznamky);

    // Keeps the low byte of a list position; -1 becomes 255.
    auto code = [](int position) { return static_cast<Dekl::Byte>(position & 0xFF); };
    // Without the mode lists the positions mean nothing, so the modes already in r are kept.
    if (withModes) {
        r->TX_Mode = code(okno.TX_Mode);
        r->RX_Mode = code(okno.RX_Mode);
    }
    r->Baud = code(okno.Baud);
    r->Parita = code(okno.Parita);
    r->Delka = code(okno.Delka);
    r->StopBity = code(okno.StopBity);
    r->Volitelna = volitelna;
    r->Presah = static_cast<std::uint32_t>(us);
    // With 50 spaces added, the note always covers all 45 registers. What EncodeRegisters cuts off
    // is only spaces, as the length check above has made sure.
    r->Poznamka = okno.Edit3 + QString(50, QLatin1Char(' '));
    // A single space is the success value; every refusal returns a longer text.
    return QStringLiteral(" ");
}

}  // namespace Prevodnik
