// The kinds of the links' result codes, driver block by driver block.
#include "link/Chyby.h"

#include <iterator>
#include <span>

#include "link/Zastaveni.h"

namespace Uxxx730_dekl {

namespace {

using enum TDruh;

// The common codes 0..13, which every block repeats at base+1 .. base+12.
constexpr TDruh kSpolecne[] = {Ok,      Baudrate, Timeout, Tx,     NoReply, Garbled, Garbled,
                               Garbled, Garbled,  Garbled, Memory, Param,   Handle,  File};

// One of a driver's own codes with its kind. Druh picks the entry by position and does not read
// kod, which is there for the compile-time check in Souvisle.
struct TVlastni {
    std::uint32_t kod;
    TDruh druh;
};

constexpr TVlastni kCom[] = {
    {com::InterfaceAccess, InterfaceAccess},
    {com::PurgeComm, Library},
    {com::WriteFile, Library},
    {com::ReadFile, Library},
    {com::GetCommState, Library},
    {com::SetCommState, Library},
    {com::SetCommTimeouts, Library},
    {com::FileAccess, File},
};
constexpr TVlastni kMcom[] = {
    {mcom::InterfaceAccess, InterfaceAccess},
    {mcom::PurgeComm, Library},
    {mcom::WriteFile, Library},
    {mcom::ReadFile, Library},
    {mcom::GetCommState, Library},
    {mcom::SetCommState, Library},
    {mcom::SetCommTimeouts, Library},
    {mcom::ModbusReply, ModbusReply},
    {mcom::FileAccess, File},
};
// The driver gives ReadError for a malformed reply packet as well, so that case also counts as
// Library. Only a reply that does not come in time is ModuleSilent.
constexpr TVlastni kUsb[] = {
    {usb7730::EnumError, InterfaceAccess},
    {usb7730::NotFound, NotFound},
    {usb7730::NotOpen, NotOpen},
    {usb7730::AlreadyOpen, AlreadyOpen},
    {usb7730::LibError, Library},
    {usb7730::CreateListError, Library},
    {usb7730::InfoDetailError, Library},
    {usb7730::OpenError, Library},
    {usb7730::ResetError, Library},
    {usb7730::PurgeError, Library},
    {usb7730::TimeoutsError, Library},
    {usb7730::CloseError, Library},
    {usb7730::WriteError, Library},
    {usb7730::QueueError, Library},
    {usb7730::ReadError, Library},
    {usb7730::NoReply, ModuleSilent},
    {usb7730::LibraryNotFound, LibraryNotFound},
    {usb7730::LibraryEntry, Library},
    {usb7730::FileAccess, File},
};
constexpr TVlastni kKx[] = {
    {kx7730::NoReply, ModuleSilent},
    {kx7730::Network, Network},
    {kx7730::FileAccess, File},
};
constexpr TVlastni kPci7730[] = {
    {pci7730::LibraryNotFound, LibraryNotFound},
    {pci7730::NoCard, NotFound},
    {pci7730::AlreadyOpen, AlreadyOpen},
    {pci7730::LibError, Library},
    {pci7730::LibDid, Library},
    {pci7730::LibBus, Library},
    {pci7730::LibSlot, Library},
    {pci7730::LibCards, Library},
    {pci7730::LibOpen, Library},
    {pci7730::LibClose, Library},
    {pci7730::LibBar4, Library},
    {pci7730::CardError, Card},
    {pci7730::CardReset, Card},
    {pci7730::CardMode, Card},
    {pci7730::CardRead, Card},
    {pci7730::CardWrite, Card},
    {pci7730::CardCommand, Card},
    {pci7730::FileAccess, File},
};
// The first entry is InterfaceAccess in spite of its name, unlike the NoReply codes of kUsb and
// kKx. Both codes for a missing card share one kind.
constexpr TVlastni kPci7734u[] = {
    {pci7734u::NoReply, InterfaceAccess},
    {pci7734u::LibError, Library},
    {pci7734u::NoCard, NotFound},
    {pci7734u::NoMatchingCard, NotFound},
    {pci7734u::LibraryNotFound, LibraryNotFound},
    {pci7734u::FileAccess, File},
};

// Whether a block's own codes run from base+13 without a gap and in order, as the drivers' message
// tables do: a code the drivers give then has a kind here.
template <std::size_t N>
consteval bool Souvisle(std::uint32_t base, const TVlastni (&kody)[N]) {
    // The first entry must be base+13, the second base+14 and so on; a gap or a swap would shift
    // the kinds of the codes after it.
    for (std::size_t i = 0; i < N; ++i)
        if (kody[i].kod != base + 13 + i) return false;
    return true;
}
static_assert(Souvisle(com::kBase, kCom) && Souvisle(mcom::kBase, kMcom) &&
              Souvisle(usb7730::kBase, kUsb) && Souvisle(kx7730::kBase, kKx) &&
              Souvisle(pci7730::kBase, kPci7730) && Souvisle(pci7734u::kBase, kPci7734u));

// The span refers to one of the tables above without copying it, which lets tables of different
// lengths stand in one array.
struct TBlok {
    std::uint32_t base;
    std::span<const TVlastni> vlastni;
};

const TBlok* Blok(std::uint8_t typ) {
    // In the order of the interface numbers (checked where they are defined, in the dispatcher).
    static constexpr TBlok kBloky[] = {
        {com::kBase, kCom},   {mcom::kBase, kMcom},       {usb7730::kBase, kUsb},
        {kx7730::kBase, kKx}, {pci7730::kBase, kPci7730}, {pci7734u::kBase, kPci7734u},
    };
    // Type 2 gives the USB-7730 block; a type from 6 up has no block and gives null.
    return typ < std::size(kBloky) ? &kBloky[typ] : nullptr;
}

}  // namespace

// A stop and success have a kind for every typ, even an unknown one, because they are decided
// before the block is looked up.
TDruh Druh(std::uint8_t typ, std::uint32_t code) {
    if (code == kStopped) return Stopped;
    if (code == 0) return Ok;
    const TBlok* b = Blok(typ);
    if (b == nullptr) return Unknown;
    // A common code may also come without a base, as 0 to 13.
    if (code < std::size(kSpolecne)) return kSpolecne[code];
    // Keeps the unsigned subtraction below from wrapping round.
    if (code < b->base) return Unknown;
    const std::uint32_t offset = code - b->base;
    // Only 13 offsets are common here. Offset 13 is already the block's first own code, so the
    // File entry at index 13 is reached just by the bare code 13.
    if (offset < 13) return kSpolecne[offset];
    // For typ 2, base+28 has offset 28 and picks entry 15 of kUsb, which is ModuleSilent. Beyond
    // the end of the table the kind is Unknown.
    if (offset - 13 < b->vlastni.size()) return b->vlastni[offset - 13].druh;
    return Unknown;
}

}  // namespace Uxxx730_dekl
