// PCI-7730 card driver: the card's registers through the OX9162 card library (interface type 4).
#pragma once

#include <cstdint>
#include <vector>

#include "drivers/CardPoll.h"
#include "link/Chyby.h"
#include "link/Driver.h"
#include "link/Engine.h"
#include "platform/KartyPci.h"
#include "platform/ZamekLinky.h"

namespace Upci7730 {

using Uxxx730_dekl::THandle;

// The codes by their public names (link/Chyby.h), which callers compare.
namespace kody = Uxxx730_dekl::pci7730;

// Offsets of this driver's own codes within its block (500..530).
inline constexpr std::uint32_t kLibNotFound =
    kody::LibraryNotFound - kody::kBase;                              // 513 library not found
inline constexpr std::uint32_t kNoCard = kody::NoCard - kody::kBase;  // 514 no (matching) card
inline constexpr std::uint32_t kAlreadyOpen =
    kody::AlreadyOpen - kody::kBase;  // 515 interface already opened
inline constexpr std::uint32_t kLibError = kody::LibError - kody::kBase;  // 516 entry point missing
inline constexpr std::uint32_t kLibDid = kody::LibDid - kody::kBase;  // 517 OX9162_Card_DID failed
inline constexpr std::uint32_t kLibBus = kody::LibBus - kody::kBase;  // 518 OX9162_Card_BUS failed
inline constexpr std::uint32_t kLibSlot =
    kody::LibSlot - kody::kBase;  // 519 OX9162_Card_SLOT failed
inline constexpr std::uint32_t kLibCards =
    kody::LibCards - kody::kBase;  // 520 OX9162_CardsInSystem failed
inline constexpr std::uint32_t kLibOpen = kody::LibOpen - kody::kBase;    // 521 OX9162_Open failed
inline constexpr std::uint32_t kLibClose = kody::LibClose - kody::kBase;  // 522 OX9162_Close failed
inline constexpr std::uint32_t kLibBar4 =
    kody::LibBar4 - kody::kBase;  // 523 OX9162_BAR4_BaseAdr failed
inline constexpr std::uint32_t kCardError =
    kody::CardError - kody::kBase;  // 524 card not open at a transaction
inline constexpr std::uint32_t kCardReset = kody::CardReset - kody::kBase;  // 525
inline constexpr std::uint32_t kCardMode =
    kody::CardMode - kody::kBase;  // 526 mode change not taken
inline constexpr std::uint32_t kCardRead =
    kody::CardRead - kody::kBase;  // 527 register read failed
inline constexpr std::uint32_t kCardWrite =
    kody::CardWrite - kody::kBase;  // 528 register write failed
inline constexpr std::uint32_t kCardCommand =
    kody::CardCommand - kody::kBase;  // 529 command not finished in time
inline constexpr std::uint32_t kFile = kody::FileAccess - kody::kBase;  // 530 file access error

inline constexpr std::uint32_t kDeviceId = 0x180;  // OX9162 device id of a PCI-7730

// Card registers (register n is the byte at Baze + 4 * n).
namespace reg {
inline constexpr unsigned kRequest = 0;    // 0..7 request bytes; identity 0..15 after command 1
inline constexpr unsigned kReply = 8;      // 8..23 reply data
inline constexpr unsigned kSpare = 24;     // 24..27 cleared before each command
inline constexpr unsigned kControl = 28;   // 0x30 + repetitions
inline constexpr unsigned kUsed = 29;      // repetitions used
inline constexpr unsigned kStatusR = 30;   // reply status byte
inline constexpr unsigned kResult = 31;    // the card's result code
inline constexpr unsigned kDobaLo = 224;   // duration in ms, low byte
inline constexpr unsigned kDobaHi = 225;   // high byte
inline constexpr unsigned kTimeout = 248;  // 248, 249 and again 250, 251: reply timeout in ms
inline constexpr unsigned kBaud = 252;     // 252 and again 253: baud code
inline constexpr unsigned kCommand = 254;  // command; 0 once finished
inline constexpr unsigned kMode = 255;     // 0 identity, 1 exchange
inline constexpr unsigned kReset = 256;
inline constexpr unsigned kEnd = 257;  // 0 at the end of opening and the start of closing
inline constexpr unsigned kCount = 258;
}  // namespace reg

// Link state record of a PCI-7730 link.
struct TData : Uxxx730_dekl::TLinkState {
    std::uintptr_t Baze = 0;        // mapped BAR4 region; 0 while the card is closed
    std::uint32_t Rozsah = 0;       // left 0
    std::uint32_t Par_Detekce = 0;  // word 0: 0 first card found, else the one at bus and slot
    std::uint32_t Par_BUS = 0;      // word 1 (first-found mode: the bus of the card found)
    std::uint32_t Par_SLOT = 0;     // word 2 (first-found mode: its slot)
    platform::TOX9162 OX9162;       // the loaded library and its entry points
    // The clock of every wait; tests put one of their own here after the open.
    Uxxx730_dekl::Clock* Hodiny = &Uxxx730_dekl::SystemClock::Instance();
    // When the last exchange that succeeded at once ended, for the next one's polls.
    pcikarta::PollHint Hint;
    // The card's place (and channel), locked while the link is open.
    platform::ZamekLinky zamek;
};

extern const Uxxx730_dekl::TDriver kDriver;

// Opens the card that the description chooses, carrying the stop (null: none).
std::uint32_t LinkOpen(THandle* handle, const Linka::TPci7730& karta, std::string* detail = nullptr,
                       std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop = nullptr);
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions);
std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(THandle* handle);

bool BaudSupported(std::uint32_t baud);

// The cards of this kind present now, by bus and slot, in the order that the first-found open
// takes them; none is opened. The block is not needed.
std::vector<Uxxx730_dekl::TPritomny> Karty(const Linka::TRozhrani& popis);

// The card's code of a rate: 600 .. 115200 Bd are 0 .. 8, any other rate 4.
std::uint8_t BaudCode(std::uint32_t baud);
// Line overhead of a rate in ms, for the wait limit.
std::uint32_t LineOverhead(std::uint32_t baud);
// How long a transaction waits for the card's command: (timeout + line overhead) x
// (repetitions + 1) x 1.1, cut to whole ms.
std::uint32_t WaitLimit(std::uint32_t timeout, std::uint32_t baud, std::uint32_t opakovani);

}  // namespace Upci7730
