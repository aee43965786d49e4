// PCI-7734U card driver: card search and opening, the channel exchange and the link operations.
#include "drivers/Upci7734u.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "drivers/CardPoll.h"
#include "platform/CardLibrary.h"
#include "platform/Texty.h"

namespace Uxxx730_dekl {

namespace {
using namespace Upci7734u;
// Drives one channel of a PCI card through register reads and writes made by a loaded card
// library. Opening finds and locks a card, prepares the channel and reads the card's identity
// texts; only then does the link record get its base address, which every exchange needs. An
// exchange writes the request and line settings into the channel's buffer, starts a command, polls
// until it clears or a limit passes, then reads status and reply. The record carries the settings,
// timing hint and stop between these calls. Closing gives up the card before the library.
constexpr TKod kOwnPCI7734U[] = {
    {kAccess, ORVA_TEXT("Kody", "Interface access error")},
    {kLibError, ORVA_TEXT("Kody", "Vextu_ox952.dll library error")},
    {kNoCard, ORVA_TEXT("Kody", "PCI-7734U card not found")},
    {kNoMatchingCard, ORVA_TEXT("Kody", "Selected PCI-7734U card not found")},
    {kLibNotFound, ORVA_TEXT("Kody", "Vextu_ox952.dll library not found")},
    {kFile, ORVA_TEXT("Kody", "File access error")},
};
static_assert(KodySouvisle(kOwnPCI7734U));
}  // namespace

const TCodeBlock kBlockPCI7734U{Uxxx730_dekl::pci7734u::kBase, kOwnPCI7734U};

}  // namespace Uxxx730_dekl

namespace Upci7734u {

using namespace Uxxx730_dekl;

namespace {

const TCodeBlock& kBlock = kBlockPCI7734U;

constexpr std::uint32_t kPrepareLimitMs = 100;
constexpr std::uint32_t kSpinMs = 16;  // the last ms before the limit are polled without a pause

// The base is passed separately because opening uses these helpers before s.Baze is set. Channel
// 2, register 14 lies at 2 * 64 + 4 * 14 = 184.
void Wr(const TData& s, std::uintptr_t baze, std::uint32_t u, unsigned k, std::uint8_t v) {
    s.OX952.MemWrite(baze, Offset(u, k), v);
}

std::uint8_t Rd(const TData& s, std::uintptr_t baze, std::uint32_t u, unsigned k) {
    return s.OX952.MemRead(baze, Offset(u, k));
}

void Copy16(const std::uint8_t* from, TPole16* to) {
    std::memcpy(to->data(), from, to->size());
}

// Needs the library's entry points loaded in s->OX952. Walks the cards by library index until one
// is chosen, and sets Baze and Otevreno only after the channel has answered and the card
// information has been read, so a failed open leaves Otevreno at 0.
std::uint32_t UartOpenCard(TData* s) {
    if (!s) return kBlock.Code(kHandleError);
    s->Otevreno = 0;
    const platform::TOX952& lib = s->OX952;
    std::uint32_t count = 0;
    if (lib.CardsInSystem(&count) != 0) return kBlock.Code(kLibError);
    if (count == 0) return kBlock.Code(kNoCard);
    bool chosen = false;
    std::uintptr_t baze = 0;
    std::uint32_t rozsah = 0;
    for (std::uint32_t i = 0; i < count && !chosen; ++i) {
        std::uint32_t did = 0, bus = 0, slot = 0;
        if (lib.Card_DID(i, &did) != 0 || lib.Card_BUS(i, &bus) != 0 ||
            lib.Card_SLOT(i, &slot) != 0)
            return kBlock.Code(kLibError);
        // One process at a time on a channel of a card: "the first found" is the first card
        // whose channel no other one holds.
        if (did == kDeviceId &&
            (s->Par_Detekce == 0 || (bus == s->Par_BUS && slot == s->Par_SLOT))) {
            // The channel is part of the key, so different channels of one card can be held
            // separately. Bus 3, slot 5, Par_UART 0 gives "pci7734u bus 3 slot 5 uart 1".
            const std::string key = "pci7734u bus " + std::to_string(bus) + " slot " +
                                    std::to_string(slot) + " uart " +
                                    std::to_string(s->Par_UART + 1);
            if (!s->zamek.Zamkni(key)) {
                s->Detail = "PCI-7734U card at bus " + std::to_string(bus) + " slot " +
                            std::to_string(slot) + " EUART" + std::to_string(s->Par_UART + 1) +
                            ": " + s->zamek.Chyba();
                // This card has not been opened here, so the jump also passes over the Close at
                // the end of the loop body. Detail stays set and tells the check after the loop
                // that a card was there but held.
                if (s->Par_Detekce == 0) continue;
                return kBlock.Code(kAccess);
            }
        }
        if (did == kDeviceId) {
            const std::uint32_t st = lib.OpenMulti(i, 0);
            // Two statuses count as opened: 0 and kOpenAlso. Anything else ends the whole search,
            // even if further cards remain.
            if (st != 0 && st != kOpenAlso) {
                // The library's own status means nothing among our codes: it goes to the detail.
                char detail[64];
                std::snprintf(detail, sizeof detail, "OX952_OpenMulti status 0x%X", st);
                s->Detail = detail;
                return kBlock.Code(kLibError);
            }
            if (lib.BAR11_BaseAdr(i, &baze, &rozsah) != 0) {
                lib.Close(i);
                return kBlock.Code(kLibError);
            }
            // In first-found mode the location is written back into the parameters, so that
            // Identity can report which card was taken.
            if (s->Par_Detekce == 0) {
                s->Par_BUS = bus;
                s->Par_SLOT = slot;
                chosen = true;
            } else {
                chosen = bus == s->Par_BUS && slot == s->Par_SLOT;
            }
        }
        if (chosen)
            s->Index = i;
        else if (lib.Close(i) != 0)
            return kBlock.Code(kLibError);
    }
    // A text in Detail here means that a first-found search met a card whose channel was held,
    // which gives kAccess; with no text, no card fitted at all.
    if (!chosen) return s->Detail.empty() ? kBlock.Code(kNoMatchingCard) : kBlock.Code(kAccess);
    // An earlier held card may have left its text although a later one was taken; a successful
    // open must not carry it.
    s->Detail.clear();

    // Prepare the channel; the card answers at once, so it is polled without pauses.
    const std::uint32_t u = s->Par_UART;
    Wr(*s, baze, u, reg::kPrepare, 1);
    Wr(*s, baze, u, reg::kCommand, 254);
    Clock& clock = *s->Hodiny;
    const std::uint32_t start = clock.MsOfDay();
    while (Rd(*s, baze, u, reg::kCommand) != 0 &&
           MsSince(start, clock.MsOfDay()) <= kPrepareLimitMs) {
    }
    // The register is read once more, so a command that finishes just after the loop's last look
    // still counts. On failure the card is closed here, because Otevreno is still 0 and
    // UartCloseCard would not do it.
    if (Rd(*s, baze, u, reg::kCommand) != 0) {
        lib.Close(s->Index);
        return kBlock.Code(kAccess);
    }

    // The card information area.
    Wr(*s, baze, kCardWindow, reg::kClear, 1);
    // The read position is set to 0, low byte then high byte, before the area is read through the
    // port.
    Wr(*s, baze, kCardWindow, reg::kReadPos, 0);
    Wr(*s, baze, kCardWindow, reg::kReadPos + 1, 0);
    Wr(*s, baze, kCardWindow, reg::kAccessMode, 3);
    std::uint8_t info[kInfoSize];
    // Every pass reads the same port register, and the card supplies the next byte. The area must
    // therefore be read in order from its start, although only bytes 944 to 1007 are kept.
    for (std::uint8_t& b : info) b = Rd(*s, baze, kCardWindow, reg::kRead);
    Copy16(info + 944, &s->VyrCislo);
    Copy16(info + 960, &s->TypKarty);
    Copy16(info + 976, &s->TypFPGA);
    Copy16(info + 992, &s->TypFW);

    s->Baze = baze;
    s->Rozsah = rozsah;
    s->Otevreno = 1;
    s->CasSpusteni = clock.Now();
    return kOK;
}

// Otevreno guards the library call, so a record whose open failed, or a second close, only resets
// the fields. The identity texts go back to spaces.
std::uint32_t UartCloseCard(TData* s) {
    if (!s) return kBlock.Code(kHandleError);
    if (s->Otevreno == 1) s->OX952.Close(s->Index);
    s->Index = 0;
    s->TypFW = s->TypFPGA = s->TypKarty = s->VyrCislo = TLinkState::Spaces16();
    s->Otevreno = 0;
    return kOK;
}

// The exchange in the chosen channel; fills reply bytes 0..15 (cleared after a failure).
TExchange UartExchange(TData& s, const std::uint8_t* request, std::uint8_t* reply) {
    TExchange ex;
    std::memset(reply, 0, 16);
    // This result stands unless something replaces it, so both a closed card and a command that
    // runs past its limit report kAccess.
    ex.result = kBlock.Code(kAccess);
    if (!s.Baze) return ex;
    const TZastaveni* stop = s.Zastaveni.get();
    if (Zastaveno(stop)) {  // nothing goes to the card
        ex.result = kStopped;
        return ex;
    }
    const std::uintptr_t b = s.Baze;
    const std::uint32_t u = s.Par_UART;
    Wr(s, b, u, reg::kWritePos, 0);
    Wr(s, b, u, reg::kWritePos + 1, 0);
    Wr(s, b, u, reg::kAccessMode, 3);
    for (int i = 0; i < 8; ++i) Wr(s, b, u, reg::kWrite, request[i]);
    // The position goes out low byte first: 0x3F6 is written as 0xF6, then 0x03. The eight
    // settings bytes then follow through the same write port as the request.
    Wr(s, b, u, reg::kWritePos, kSettingsPos & 0xFF);
    Wr(s, b, u, reg::kWritePos + 1, kSettingsPos >> 8);
    // Only the low 8 bits of the repetitions and the low 16 bits of the timeout reach the card,
    // the timeout low byte first: 1000 ms is sent as 0xE8, 0x03.
    const std::uint8_t settings[8] = {0,
                                      0,
                                      BaudCode(s.Baud),
                                      0,
                                      static_cast<std::uint8_t>(s.Opakovani & 0xFF),
                                      0,
                                      static_cast<std::uint8_t>(s.Timeout & 0xFF),
                                      static_cast<std::uint8_t>((s.Timeout >> 8) & 0xFF)};
    for (std::uint8_t v : settings) Wr(s, b, u, reg::kWrite, v);
    Wr(s, b, u, reg::kClear, 0);
    Wr(s, b, u, reg::kClear + 1, 0);
    // Written last, because it starts the exchange: the request and settings must already be in
    // the buffer.
    Wr(s, b, u, reg::kCommand, 1);

    Clock& clock = *s.Hodiny;
    const std::uint32_t start = clock.MsOfDay();
    const std::uint32_t limit = WaitLimit(s.Timeout, s.Baud, s.Opakovani);
    pcikarta::CardPoll poll(clock, s.Hint, s.Baud, s.Timeout, s.Opakovani, limit);
    std::uint8_t c = 0;
    std::uint32_t e = 0;
    // The time is taken before each look, so the last look comes after the limit has passed.
    // A stop leaves the card to finish the exchange on its own.
    do {
        e = MsSince(start, clock.MsOfDay());
        c = Rd(s, b, u, reg::kCommand);
        if (c != 0 && Zastaveno(stop)) {
            ex.result = kStopped;
            return ex;
        }
        // Pauses stop near the limit so that a late finish is not slept through. With a limit of
        // 349 ms, pauses are allowed up to e = 332, and from 333 the register is read back to
        // back.
        if (c != 0 && e + kSpinMs < limit) poll.Pause();
    } while (c != 0 && e <= limit);
    if (c != 0) return ex;

    Wr(s, b, u, reg::kReadPos, 0);
    Wr(s, b, u, reg::kReadPos + 1, 0);
    Wr(s, b, u, reg::kAccessMode, 3);
    std::uint8_t status[16];
    // The 16 status bytes come first and the reply follows from the same port, so all of them must
    // be read even though only some are used.
    for (std::uint8_t& x : status) x = Rd(s, b, u, reg::kRead);
    for (int i = 0; i < 16; ++i) reply[i] = Rd(s, b, u, reg::kRead);
    // The card's own code is passed on as it is, without the block's base added.
    ex.result = status[0];
    ex.statusR = status[1];
    ex.opak = status[2];
    // Four bytes, lowest first, in tenths of a millisecond, the unit LinkTransact compares it in:
    // 0x10, 0x27, 0, 0 is 10000, or 1000 ms.
    ex.doba485 =
        static_cast<std::uint32_t>(status[8]) | static_cast<std::uint32_t>(status[9]) << 8 |
        static_cast<std::uint32_t>(status[10]) << 16 | static_cast<std::uint32_t>(status[11]) << 24;
    // Only a success without repetitions teaches the hint; repeated attempts would make the
    // learned time too long for the next exchange's polls.
    if (ex.result == kOK && ex.opak == 0) s.Hint.Learn(poll, s.Baud, s.Timeout, s.Opakovani);
    return ex;
}

}  // namespace

std::uint8_t BaudCode(std::uint32_t baud) {
    return RateCode(kRychlosti, baud);
}

// The listed values are close to 125 bit times: 125 / 19200 s is 6.5 ms, given as 7. The default
// serves 9600 Bd and unlisted lower rates with 13, and 115200 Bd and above with 2.
std::uint32_t LineOverhead(std::uint32_t baud) {
    switch (baud) {
        case 600:
            return 208;
        case 1200:
            return 104;
        case 2400:
            return 52;
        case 4800:
            return 26;
        case 19200:
            return 7;
        case 38400:
            return 4;
        case 57600:
            return 3;
        default:
            return baud >= 115200 ? 2 : 13;
    }
}

// At 9600 Bd, a timeout of 100 ms and 2 repetitions give (13 + 100) * 3 + 10 = 349 ms. The sum and
// the added 1 are computed in 64 bits so they do not wrap at 32, and a larger result is cut to
// 0xFFFFFFFF.
std::uint32_t WaitLimit(std::uint32_t timeout, std::uint32_t baud, std::uint32_t opakovani) {
    const std::uint64_t ms =
        (static_cast<std::uint64_t>(LineOverhead(baud)) + timeout) * (opakovani + 1ull) + 10;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0xFFFFFFFF));
}

std::vector<Uxxx730_dekl::TPritomny> Karty(const Linka::TRozhrani& popis) {
    return pcikarta::Pritomne(&platform::LoadOX952, &platform::ReleaseOX952, kDeviceId, popis);
}

bool BaudSupported(std::uint32_t baud) {
    return RateIn(kRychlosti, baud);
}

std::uint32_t LinkOpen(THandle* handle, const Linka::TPci7734u& karta, std::string* detail,
                       std::shared_ptr<const TZastaveni> stop) {
    return OpenLink<TData>(kBlock, handle, karta, std::move(stop), detail, [&](TData& s) {
        s.Par_Detekce = static_cast<std::uint32_t>(karta.vyber);
        s.Par_BUS = karta.bus;
        s.Par_SLOT = karta.slot;
        s.Par_UART = karta.uart;
        // Checked before the library is loaded. The channel number selects a register window, so a
        // larger one would address registers outside the four channels.
        if (s.Par_UART > 3) return kBlock.Code(kParamError);
        return platform::OpenWithLibrary(
            platform::LoadOX952, karta.knihovna, platform::ReleaseOX952, &s.OX952,
            kBlock.Code(kLibNotFound), kBlock.Code(kLibError), &s.Detail,
            [&] { return pcikarta::OtevriKartu(s, UartOpenCard); });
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
        RunLogged(*s, clock, request, reply, statusR, result, [&] {
            TExchange ex = UartExchange(*s, request, reply);
            // Time since the mark in the current diagnostic record, turned from milliseconds into
            // tenths: 25 ms becomes 250. It is 0 when the card is not open.
            const std::uint32_t measured =
                s->Baze ? MsSince(s->Diag_AktualniZ.Znacka, clock.MsOfDay()) * 10 : 0;
            // The longer time wins, so the reported duration is never below what the card itself
            // measured.
            ex.dobaRoz = std::max(ex.doba485, measured);
            return ex;
        });
        // The exchange's own outcome travels in the TExchange given to RunLogged, so a failed
        // exchange still ends here with kOK.
        return kOK;
    });
}

std::uint32_t LinkClose(THandle* handle) {
    return CloseLink<TData>(kBlock, handle, [](TData& link) {
        TData* s = &link;
        // The card must be closed first, since that call goes through an entry point of the
        // library released next.
        UartCloseCard(s);
        platform::ReleaseOX952(&s->OX952);
    });
}

namespace {
// A null handle gives an empty string. The channel is shown counted from 1, while Par_UART counts
// from 0.
std::string Identity(THandle handle) {
    if (!handle) return {};
    const TData* s = Zaznam<TData>(handle);
    return "card: " + Text16(s->TypKarty) + ", serial " + Text16(s->VyrCislo) + ", FPGA " +
           Text16(s->TypFPGA) + ", firmware " + Text16(s->TypFW) + ", bus " +
           std::to_string(s->Par_BUS) + ", slot " + std::to_string(s->Par_SLOT) + ", EUART" +
           std::to_string(s->Par_UART + 1);
}
}  // namespace

// The entries are matched by position, so their order must follow the fields of TDriver.
const TDriver kDriver{&kBlockPCI7734U, OtevriPopis<Linka::TPci7734u, &kBlockPCI7734U, LinkOpen>,
                      LinkSetup,       LinkTransact,
                      LinkClose,       BaudSupported,
                      Identity,        Karty};

}  // namespace Upci7734u
