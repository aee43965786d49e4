// PCI-7734U card driver: one EUART channel of the card through the OX952 card library
// (interface type 5).
#pragma once

#include <cstdint>
#include <vector>

#include "drivers/CardPoll.h"
#include "link/Chyby.h"
#include "link/Driver.h"
#include "link/Engine.h"
#include "platform/KartyPci.h"
#include "platform/ZamekLinky.h"

namespace Upci7734u {

using Uxxx730_dekl::THandle;

// The codes by their public names (link/Chyby.h), which callers compare.
namespace kody = Uxxx730_dekl::pci7734u;

// Offsets of this driver's own codes within its block (600..618).
inline constexpr std::uint32_t kAccess =
    kody::NoReply - kody::kBase;  // 613 card or channel does not answer
inline constexpr std::uint32_t kLibError =
    kody::LibError - kody::kBase;  // 614 library call failed, entry missing
inline constexpr std::uint32_t kNoCard =
    kody::NoCard - kody::kBase;  // 615 no card of the bridge type
inline constexpr std::uint32_t kNoMatchingCard =
    kody::NoMatchingCard - kody::kBase;  // 616 no PCI-7734U (at the location)
inline constexpr std::uint32_t kLibNotFound =
    kody::LibraryNotFound - kody::kBase;                                // 617 library not found
inline constexpr std::uint32_t kFile = kody::FileAccess - kody::kBase;  // 618 file access error

inline constexpr std::uint32_t kDeviceId = 0x401;    // OX952 device id of a PCI-7734U
inline constexpr std::uint32_t kOpenAlso = 0x40000;  // OX952_OpenMulti status taken as success
inline constexpr std::uint32_t kCardWindow = 12;     // the window of the whole card

// Register k of window u is the byte at offset u * 64 + 4 * k.
namespace reg {
inline constexpr unsigned kWrite = 0;       // data write port
inline constexpr unsigned kWritePos = 1;    // 1, 2: write position, low byte first
inline constexpr unsigned kRead = 4;        // data read port
inline constexpr unsigned kReadPos = 5;     // 5, 6: read position
inline constexpr unsigned kAccessMode = 7;  // 3 before using the ports
inline constexpr unsigned kClear = 8;       // 8, 9 cleared before a start; window 12: 8 := 1
inline constexpr unsigned kCommand = 14;    // 1 start, 254 prepare; 0 once finished
inline constexpr unsigned kPrepare = 15;    // 1 at opening
}  // namespace reg
inline constexpr std::uint32_t Offset(std::uint32_t u, unsigned k) {
    return u * 64 + 4 * k;
}
inline constexpr std::uint32_t kSettingsPos = 0x3F6;  // channel buffer: line settings
inline constexpr std::uint32_t kInfoSize = 1024;      // card information area

// Link state record of a PCI-7734U link.
struct TData : Uxxx730_dekl::TLinkState {
    std::uintptr_t Baze = 0;  // base for the memory calls, from OX952_BAR11_BaseAdr
    std::uint32_t Rozsah = 0;
    std::uint32_t Par_Detekce = 0;  // word 0: 0 first card found, else the one at bus and slot
    std::uint32_t Par_BUS = 0;      // word 1
    std::uint32_t Par_SLOT = 0;     // word 2
    std::uint32_t Par_UART = 0;     // word 3: the EUART channel, 0..3
    platform::TOX952 OX952;         // the loaded library and its entry points
    // The clock of every wait; tests put one of their own here after the open.
    Uxxx730_dekl::Clock* Hodiny = &Uxxx730_dekl::SystemClock::Instance();
    // When the last exchange that succeeded at once ended, for the next one's polls.
    pcikarta::PollHint Hint;
    // The card's place (and channel), locked while the link is open.
    platform::ZamekLinky zamek;
};

extern const Uxxx730_dekl::TDriver kDriver;

// Opens the card's channel that the description chooses, carrying the stop (null: none).
std::uint32_t LinkOpen(THandle* handle, const Linka::TPci7734u& karta,
                       std::string* detail = nullptr,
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

// The channel's code of a rate: the rate codes 0..13 (600..1382400 Bd), any other rate 4.
std::uint8_t BaudCode(std::uint32_t baud);
// Line overhead of a rate in ms, for the wait limit.
std::uint32_t LineOverhead(std::uint32_t baud);
// How long a transaction waits for the channel: (line overhead + timeout) x (repetitions + 1)
// + 10 ms.
std::uint32_t WaitLimit(std::uint32_t timeout, std::uint32_t baud, std::uint32_t opakovani);

}  // namespace Upci7734u
