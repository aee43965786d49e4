// The links' failures by kind: every driver's result codes as named constants, and their kinds.
#pragma once

#include <cstdint>

namespace Uxxx730_dekl {

// What went wrong with a link, whichever interface it runs over. A caller that reacts to a
// failure compares its kind (or one driver's named code below), never the message's text: the
// texts are translated and may be reworded.
enum class TDruh {
    Ok,
    Baudrate,         // the rate is not one the interface has
    Timeout,          // the interface's own time-out could not be set or ran out
    Tx,               // the request did not go out
    NoReply,          // the converter does not answer
    Garbled,          // a reply came, but wrong: incomplete, cut short, parity, header, checksum
    Memory,           // no memory, an unknown interface or a link closed meanwhile
    Param,            // the link's parameters are refused
    Handle,           // the handle is no open link
    File,             // a file the driver needs cannot be read
    InterfaceAccess,  // the COM port, or the card's channel, cannot be reached
    ModuleSilent,     // the USB-7730 or KX-7730 module itself does not answer
    Network,          // the network does not take the request
    Library,          // a library call failed, or one of its entry points is missing
    LibraryNotFound,  // the library the interface needs is not there
    NotFound,         // no module or card (or none that matches the selection)
    NotOpen,          // the module is not open
    AlreadyOpen,      // the interface is open already
    ModbusReply,      // the Modbus envelope's reply is wrong
    Card,             // the PCI-7730 card does not do what it is told
    Stopped,          // a stop cut the transaction short (kStopped)
    Unknown,          // no code of the interface
};

// The kind of a result code of the interface typ (0 standard COM .. 5 PCI-7734U): the common codes
// 0..13, the code's own driver block, and kStopped. A code of another interface's block, and any
// code of an unknown interface but 0 and kStopped, is Unknown.
TDruh Druh(std::uint8_t typ, std::uint32_t code);

// Each driver's own codes, by name. The first code of a block repeats the common texts at base+1
// .. base+12 (kind by Druh); these are the codes from base+13 on.

namespace com {  // standard COM port, 100..120
inline constexpr std::uint32_t kBase = 100;
inline constexpr std::uint32_t InterfaceAccess = 113;
inline constexpr std::uint32_t PurgeComm = 114;
inline constexpr std::uint32_t WriteFile = 115;
inline constexpr std::uint32_t ReadFile = 116;
inline constexpr std::uint32_t GetCommState = 117;
inline constexpr std::uint32_t SetCommState = 118;
inline constexpr std::uint32_t SetCommTimeouts = 119;
inline constexpr std::uint32_t FileAccess = 120;
}  // namespace com

namespace mcom {  // Modbus COM port, 200..221
inline constexpr std::uint32_t kBase = 200;
inline constexpr std::uint32_t InterfaceAccess = 213;
inline constexpr std::uint32_t PurgeComm = 214;
inline constexpr std::uint32_t WriteFile = 215;
inline constexpr std::uint32_t ReadFile = 216;
inline constexpr std::uint32_t GetCommState = 217;
inline constexpr std::uint32_t SetCommState = 218;
inline constexpr std::uint32_t SetCommTimeouts = 219;
inline constexpr std::uint32_t ModbusReply = 220;
inline constexpr std::uint32_t FileAccess = 221;
}  // namespace mcom

namespace usb7730 {  // USB-7730 module, 300..332
inline constexpr std::uint32_t kBase = 300;
inline constexpr std::uint32_t EnumError = 313;
inline constexpr std::uint32_t NotFound = 314;
inline constexpr std::uint32_t NotOpen = 315;
inline constexpr std::uint32_t AlreadyOpen = 316;
inline constexpr std::uint32_t LibError = 317;
inline constexpr std::uint32_t CreateListError = 318;
inline constexpr std::uint32_t InfoDetailError = 319;
inline constexpr std::uint32_t OpenError = 320;
inline constexpr std::uint32_t ResetError = 321;
inline constexpr std::uint32_t PurgeError = 322;
inline constexpr std::uint32_t TimeoutsError = 323;
inline constexpr std::uint32_t CloseError = 324;
inline constexpr std::uint32_t WriteError = 325;
inline constexpr std::uint32_t QueueError = 326;
inline constexpr std::uint32_t ReadError = 327;
inline constexpr std::uint32_t NoReply = 328;  // "USB-7730 access error": no packet came back
inline constexpr std::uint32_t LibraryNotFound = 329;
inline constexpr std::uint32_t LibraryEntry = 330;
inline constexpr std::uint32_t FileAccess = 331;
}  // namespace usb7730

namespace kx7730 {  // KX-7730 LAN module, 400..415
inline constexpr std::uint32_t kBase = 400;
inline constexpr std::uint32_t NoReply = 413;  // "KX-7730 access error": no matching reply
inline constexpr std::uint32_t Network = 414;  // "Network access error": the send failed
inline constexpr std::uint32_t FileAccess = 415;
}  // namespace kx7730

namespace pci7730 {  // PCI-7730 card, 500..530
inline constexpr std::uint32_t kBase = 500;
inline constexpr std::uint32_t LibraryNotFound = 513;
inline constexpr std::uint32_t NoCard = 514;
inline constexpr std::uint32_t AlreadyOpen = 515;
inline constexpr std::uint32_t LibError = 516;
inline constexpr std::uint32_t LibDid = 517;
inline constexpr std::uint32_t LibBus = 518;
inline constexpr std::uint32_t LibSlot = 519;
inline constexpr std::uint32_t LibCards = 520;
inline constexpr std::uint32_t LibOpen = 521;
inline constexpr std::uint32_t LibClose = 522;
inline constexpr std::uint32_t LibBar4 = 523;
inline constexpr std::uint32_t CardError = 524;
inline constexpr std::uint32_t CardReset = 525;
inline constexpr std::uint32_t CardMode = 526;
inline constexpr std::uint32_t CardRead = 527;
inline constexpr std::uint32_t CardWrite = 528;
inline constexpr std::uint32_t CardCommand = 529;
inline constexpr std::uint32_t FileAccess = 530;
}  // namespace pci7730

namespace pci7734u {  // PCI-7734U card, 600..618
inline constexpr std::uint32_t kBase = 600;
inline constexpr std::uint32_t NoReply = 613;  // the card or its channel does not answer
inline constexpr std::uint32_t LibError = 614;
inline constexpr std::uint32_t NoCard = 615;
inline constexpr std::uint32_t NoMatchingCard = 616;
inline constexpr std::uint32_t LibraryNotFound = 617;
inline constexpr std::uint32_t FileAccess = 618;
}  // namespace pci7734u

}  // namespace Uxxx730_dekl
