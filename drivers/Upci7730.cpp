// PCI-7730 card driver: card search and opening, the register protocol and the link operations.
#include "drivers/Upci7730.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "drivers/CardPoll.h"
#include "platform/CardLibrary.h"
#include "platform/Texty.h"

namespace Uxxx730_dekl {

namespace {
using namespace Upci7730;
constexpr TKod kOwnPCI7730[] = {
    {kLibNotFound, ORVA_TEXT("Kody", "Vextu_ox9162.dll library not found")},
    {kNoCard, ORVA_TEXT("Kody", "PCI-7730 card not found")},
    {kAlreadyOpen, ORVA_TEXT("Kody", "Interface already opened")},
    {kLibError, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error")},
    {kLibDid, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (Card_DID)")},
    {kLibBus, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (Card_BUS)")},
    {kLibSlot, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (Card_SLOT)")},
    {kLibCards, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (CardsInSystem)")},
    {kLibOpen, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (Open)")},
    {kLibClose, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (Close)")},
    {kLibBar4, ORVA_TEXT("Kody", "Vextu_ox9162.dll library error (BAR4_BaseAdr)")},
    {kCardError, ORVA_TEXT("Kody", "PCI-7730 card error")},
    {kCardReset, ORVA_TEXT("Kody", "PCI-7730 card error (reset)")},
    {kCardMode, ORVA_TEXT("Kody", "PCI-7730 card error (mode)")},
    {kCardRead, ORVA_TEXT("Kody", "PCI-7730 card error (read)")},
    {kCardWrite, ORVA_TEXT("Kody", "PCI-7730 card error (write)")},
    {kCardCommand, ORVA_TEXT("Kody", "PCI-7730 card error (command)")},
    {kFile, ORVA_TEXT("Kody", "File access error")},
};
static_assert(KodySouvisle(kOwnPCI7730));
}  // namespace

const TCodeBlock kBlockPCI7730{Uxxx730_dekl::pci7730::kBase, kOwnPCI7730};

}  // namespace Uxxx730_dekl

namespace Upci7730 {

using namespace Uxxx730_dekl;

namespace {

const TCodeBlock& kBlock = kBlockPCI7730;

// Line overhead in ms at each of the standard rates, in their order.
constexpr std::uint32_t kOverheads[] = {200, 100, 50, 25, 13, 7, 4, 3, 2};

constexpr std::uint32_t kResetPauseMs = 20;
constexpr std::uint32_t kModeLimitMs = 10;
constexpr std::uint32_t kIdentityLimitMs = 100;

// Register n is one byte of the mapped region, read and written with single-byte accesses. The
// accesses are atomic as well as volatile, so that the memory model knows the card may change
// them at any time. Without a mapping there is nothing to access: false.
volatile std::uint8_t* Register(std::uintptr_t baze, unsigned n) {
    return reinterpret_cast<volatile std::uint8_t*>(baze + 4u * n);
}

bool ReadReg(const TData& s, unsigned n, std::uint8_t* v) {
    if (!s.Baze) return false;
    *v = __atomic_load_n(Register(s.Baze, n), __ATOMIC_ACQUIRE);
    return true;
}

bool WriteReg(const TData& s, unsigned n, std::uint8_t v) {
    if (!s.Baze) return false;
    __atomic_store_n(Register(s.Baze, n), v, __ATOMIC_RELEASE);
    return true;
}

std::uint8_t Reg(const TData& s, unsigned n) {
    std::uint8_t v = 0;
    ReadReg(s, n, &v);
    return v;
}

// The timeout and rate registers, in the order the card takes them; false at the first write
// that fails.
bool WriteLineSettings(const TData& s) {
    const auto lo = static_cast<std::uint8_t>(s.Timeout & 0xFF);
    const auto hi = static_cast<std::uint8_t>((s.Timeout >> 8) & 0xFF);
    const std::uint8_t code = BaudCode(s.Baud);
    return WriteReg(s, reg::kBaud, code) && WriteReg(s, reg::kBaud + 1, code) &&
           WriteReg(s, reg::kTimeout, lo) && WriteReg(s, reg::kTimeout + 1, hi) &&
           WriteReg(s, reg::kTimeout + 2, lo) && WriteReg(s, reg::kTimeout + 3, hi);
}

std::uint32_t CardFind(TData* s) {
    const platform::TOX9162& lib = s->OX9162;
    std::uint32_t pocet = 0;
    if (lib.CardsInSystem(&pocet) != 0) return kBlock.Code(kLibCards);
    if (pocet == 0) return kBlock.Code(kNoCard);
    for (std::uint32_t i = 0; i < pocet; ++i) {
        std::uint32_t did = 0, bus = 0, slot = 0;
        if (lib.Card_DID(i, &did) != 0) return kBlock.Code(kLibDid);
        if (did != kDeviceId) continue;
        if (lib.Card_BUS(i, &bus) != 0) return kBlock.Code(kLibBus);
        if (lib.Card_SLOT(i, &slot) != 0) return kBlock.Code(kLibSlot);
        if (s->Par_Detekce != 0 && (bus != s->Par_BUS || slot != s->Par_SLOT)) continue;
        // One process at a time on a card: "the first found" is the first no other one holds.
        const std::string key =
            "pci7730 bus " + std::to_string(bus) + " slot " + std::to_string(slot);
        if (!s->zamek.Zamkni(key)) {
            s->Detail = "PCI-7730 card at bus " + std::to_string(bus) + " slot " +
                        std::to_string(slot) + ": " + s->zamek.Chyba();
            if (s->Par_Detekce == 0) continue;
            return kBlock.Code(kLibOpen);
        }
        s->Detail.clear();
        s->Par_BUS = bus;
        s->Par_SLOT = slot;
        s->Index = i;
        return kOK;
    }
    return s->Detail.empty() ? kBlock.Code(kNoCard) : kBlock.Code(kLibOpen);
}

void CardReset(const TData& s) {
    WriteReg(s, reg::kReset, 0);
    s.Hodiny->SleepMs(kResetPauseMs);
    WriteReg(s, reg::kReset, 8);
    s.Hodiny->SleepMs(kResetPauseMs);
}

// Writes a command and polls until the card has cleared it or the limit has passed; 0 or 529.
// An exchange brings its own poll, which learns when the card finished, and the stop it hears
// (kStopped; the card finishes the command on its own).
std::uint32_t CardCommand(const TData& s, std::uint8_t command, std::uint32_t limitMs,
                          pcikarta::CardPoll* exchangePoll = nullptr,
                          const TZastaveni* stop = nullptr) {
    Clock& clock = *s.Hodiny;
    WriteReg(s, reg::kCommand, command);
    const std::uint32_t start = clock.MsOfDay();
    std::optional<pcikarta::CardPoll> ownPoll;
    if (!exchangePoll) ownPoll.emplace(clock);
    pcikarta::CardPoll& poll = exchangePoll ? *exchangePoll : *ownPoll;
    std::uint8_t c = 1;
    std::uint32_t e = 0;
    // The time is taken before each look, so the last look comes after the limit has passed: a
    // program kept from running past the limit still sees a card that finished within it.
    for (;;) {
        e = MsSince(start, clock.MsOfDay());
        if (!ReadReg(s, reg::kCommand, &c)) c = 1;
        if (c == 0 || e >= limitMs) break;
        if (Zastaveno(stop)) return kStopped;
        poll.Pause();
    }
    return c == 0 ? kOK : kBlock.Code(kCardCommand);
}

std::uint32_t CardSetMode(const TData& s, std::uint8_t mode) {
    Clock& clock = *s.Hodiny;
    WriteReg(s, reg::kMode, mode);
    const std::uint32_t start = clock.MsOfDay();
    pcikarta::CardPoll poll(clock);
    std::uint8_t c = 1;
    std::uint32_t e = 0;
    do {
        poll.Pause();
        e = MsSince(start, clock.MsOfDay());
        if (!ReadReg(s, reg::kCommand, &c)) c = 1;
    } while (c != 0 && e < kModeLimitMs);
    std::uint8_t m = 0;
    if (c != 0 || !ReadReg(s, reg::kMode, &m) || m != mode) return kBlock.Code(kCardMode);
    return kOK;
}

std::uint32_t CardReadIdentity(const TData& s, TPole16* identity) {
    if (CardSetMode(s, 0) != kOK) return kBlock.Code(kCardMode);
    if (CardCommand(s, 1, kIdentityLimitMs) != kOK) return kBlock.Code(kCardCommand);
    for (unsigned i = 0; i < identity->size(); ++i)
        if (!ReadReg(s, reg::kRequest + i, &(*identity)[i])) return kBlock.Code(kCardRead);
    return kOK;
}

void CardWriteRequest(const TData& s, const std::uint8_t* request) {
    WriteLineSettings(s);
    for (unsigned i = 0; i < 8; ++i) WriteReg(s, reg::kRequest + i, request[i]);
    for (unsigned i = reg::kReply; i < reg::kControl; ++i) WriteReg(s, i, 0);
    WriteReg(s, reg::kControl, static_cast<std::uint8_t>(0x30 + (s.Opakovani & 15)));
    WriteReg(s, reg::kUsed, 0);
    WriteReg(s, reg::kStatusR, 0);
    WriteReg(s, reg::kResult, 0);
}

std::uint32_t CardOpen(TData* s) {
    std::uint32_t code = CardFind(s);
    if (code != kOK) return code;
    const platform::TOX9162& lib = s->OX9162;
    if (lib.Open(s->Index, 0) == 1) return kBlock.Code(kLibOpen);
    auto fail = [&](std::uint32_t c) {
        lib.Close(s->Index);
        s->Baze = 0;
        return c;
    };
    std::uintptr_t baze = 0;
    std::uint32_t rozsah = 0;
    if (lib.BAR4_BaseAdr(s->Index, &baze, &rozsah) != 0) return fail(kBlock.Code(kLibBar4));
    s->Baze = baze;
    CardReset(*s);
    TPole16 identity{};
    code = CardReadIdentity(*s, &identity);
    if (code != kOK) return fail(code);
    s->TypFW = identity;
    s->TypFW[10] = 'v';
    s->TypFW[11] = '.';
    code = CardSetMode(*s, 1);
    if (code != kOK) return fail(code);
    if (!WriteLineSettings(*s) || !WriteReg(*s, reg::kEnd, 0)) return fail(kBlock.Code(kCardWrite));
    s->Otevreno = 1;
    s->CasSpusteni = s->Hodiny->Now();
    return kOK;
}

// Closes the card; the state forgets it even when the library reports a failure (522).
std::uint32_t CardClose(TData* s) {
    if (!s || !s->Baze) return kBlock.Code(kHandleError);
    if (!WriteReg(*s, reg::kEnd, 0)) return kBlock.Code(kCardWrite);
    const bool closed = s->OX9162.Close(s->Index) == 0;
    s->Index = 0;
    s->Baze = 0;
    s->TypFW = TLinkState::Spaces16();
    s->Otevreno = 0;
    return closed ? kOK : kBlock.Code(kLibClose);
}

// Ends a transaction on a card that is not open: counted as an error, nothing logged.
// A transaction on a card that is not open: the log entry is finished with the failure.
std::uint32_t NotOpen(TData* s, std::uint8_t* reply, std::uint32_t* statusR,
                      std::uint32_t* result) {
    TExchange ex;
    ex.result = kBlock.Code(kCardError);
    std::memset(reply, 0, 16);
    return CloseLogEntry(*s, ex, reply, statusR, result);
}

}  // namespace

std::uint8_t BaudCode(std::uint32_t baud) {
    return RateCode(kStandardRates, baud);
}

std::uint32_t LineOverhead(std::uint32_t baud) {
    return kOverheads[BaudCode(baud)];  // any other rate: that of 9600 Bd
}

std::uint32_t WaitLimit(std::uint32_t timeout, std::uint32_t baud, std::uint32_t opakovani) {
    // x 1.1 in whole numbers, so that 702.9 is cut to 702 and no rounding creeps in
    const std::uint64_t ms =
        (static_cast<std::uint64_t>(timeout) + LineOverhead(baud)) * (opakovani + 1ull) * 11 / 10;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0xFFFFFFFF));
}

std::vector<Uxxx730_dekl::TPritomny> Karty(const Linka::TRozhrani& popis) {
    return pcikarta::Pritomne(&platform::LoadOX9162, &platform::ReleaseOX9162, kDeviceId, popis);
}

bool BaudSupported(std::uint32_t baud) {
    return StandardBaud(baud);
}

std::uint32_t LinkOpen(THandle* handle, const Linka::TPci7730& karta, std::string* detail,
                       std::shared_ptr<const TZastaveni> stop) {
    return OpenLink<TData>(kBlock, handle, karta, std::move(stop), detail, [&](TData& s) {
        s.Par_Detekce = static_cast<std::uint32_t>(karta.vyber);
        s.Par_BUS = karta.bus;
        s.Par_SLOT = karta.slot;
        return platform::OpenWithLibrary(
            platform::LoadOX9162, karta.knihovna, platform::ReleaseOX9162, &s.OX9162,
            kBlock.Code(kLibNotFound), kBlock.Code(kLibError), &s.Detail,
            [&] { return pcikarta::OtevriKartu(s, CardOpen); });
    });
}

std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions) {
    return SetupLink(Zaznam<TData>(handle), kBlock, BaudSupported, baud, timeout, repetitions);
}

std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result) {
    return TransactLink<TData>(kBlock, handle, request, reply, statusR, result, [&](TData& link) {
        TData* s = &link;
        Clock& clock = *s->Hodiny;
        OpenLogEntry(*s, clock, request);
        const std::uint32_t limit = WaitLimit(s->Timeout, s->Baud, s->Opakovani);
        if (!s->Baze) return NotOpen(s, reply, statusR, result);
        if (Reg(*s, reg::kMode) != 1) {
            // The card has left exchange mode (a reset of its own): open it afresh.
            CardClose(s);
            clock.SleepMs(1);
            CardOpen(s);
            if (!s->Baze) return NotOpen(s, reply, statusR, result);
        }
        const TZastaveni* stop = s->Zastaveni.get();
        TExchange ex;
        if (Zastaveno(stop)) {  // nothing goes to the card
            std::memset(reply, 0, 16);
            ex.result = kStopped;
            CloseLogEntry(*s, ex, reply, statusR, result);
            return kOK;
        }
        CardWriteRequest(*s, request);

        pcikarta::CardPoll poll(*s->Hodiny, s->Hint, s->Baud, s->Timeout, s->Opakovani, limit);
        const std::uint32_t command = CardCommand(*s, 1, limit, &poll, stop);
        if (command != kOK) {
            std::memset(reply, 0, 16);
            ex.result = command == kStopped ? kStopped : kBlock.Code(kCardCommand);
        } else {
            ex.doba485 = (Reg(*s, reg::kDobaHi) * 256u + Reg(*s, reg::kDobaLo)) * 10;
            ex.opak = Reg(*s, reg::kUsed) & 15;
            ex.result = Reg(*s, reg::kResult);
            ex.statusR = Reg(*s, reg::kStatusR);
            for (unsigned i = 0; i < 16; ++i) reply[i] = Reg(*s, reg::kReply + i);
            if (ex.result == kOK && ex.opak == 0)
                s->Hint.Learn(poll, s->Baud, s->Timeout, s->Opakovani);
        }
        ex.dobaRoz = ex.doba485;
        CloseLogEntry(*s, ex, reply, statusR, result);
        return kOK;
    });
}

std::uint32_t LinkClose(THandle* handle) {
    return CloseLink<TData>(kBlock, handle, [](TData& link) {
        TData* s = &link;
        CardClose(s);
        platform::ReleaseOX9162(&s->OX9162);
    });
}

namespace {
std::string Identity(THandle handle) {
    if (!handle) return {};
    const TData* s = Zaznam<TData>(handle);
    return "card: " + Text16(s->TypFW) + ", bus " + std::to_string(s->Par_BUS) + ", slot " +
           std::to_string(s->Par_SLOT);
}
}  // namespace

const TDriver kDriver{&kBlockPCI7730, OtevriPopis<Linka::TPci7730, &kBlockPCI7730, LinkOpen>,
                      LinkSetup,      LinkTransact,
                      LinkClose,      BaudSupported,
                      Identity,       Karty};

}  // namespace Upci7730
