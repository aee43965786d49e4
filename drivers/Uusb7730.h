// USB-7730 module driver (interface type 2): command and reply packets over the D2XX calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/Chyby.h"
#include "link/Driver.h"
#include "link/Engine.h"
#include "platform/D2xx.h"
#include "platform/ZamekLinky.h"

namespace Uusb7730 {

using Uxxx730_dekl::THandle;

// The codes by their public names (link/Chyby.h), which callers compare.
namespace kody = Uxxx730_dekl::usb7730;

// The driver's own codes.
inline constexpr std::uint32_t kBase = kody::kBase;
inline constexpr std::uint32_t kEnumError = kody::EnumError;
inline constexpr std::uint32_t kNotFound = kody::NotFound;
inline constexpr std::uint32_t kNotOpen = kody::NotOpen;
inline constexpr std::uint32_t kAlreadyOpen = kody::AlreadyOpen;
inline constexpr std::uint32_t kLibError = kody::LibError;
inline constexpr std::uint32_t kCreateListError = kody::CreateListError;
inline constexpr std::uint32_t kInfoDetailError = kody::InfoDetailError;
inline constexpr std::uint32_t kOpenError = kody::OpenError;
inline constexpr std::uint32_t kResetError = kody::ResetError;
inline constexpr std::uint32_t kPurgeError = kody::PurgeError;
inline constexpr std::uint32_t kTimeoutsError = kody::TimeoutsError;
inline constexpr std::uint32_t kCloseError = kody::CloseError;
inline constexpr std::uint32_t kWriteError = kody::WriteError;
inline constexpr std::uint32_t kQueueError = kody::QueueError;
inline constexpr std::uint32_t kReadError = kody::ReadError;  // also: a malformed reply packet
inline constexpr std::uint32_t kNoPacket = kody::NoReply;
inline constexpr std::uint32_t kLibraryNotFound = kody::LibraryNotFound;
inline constexpr std::uint32_t kLibraryEntry = kody::LibraryEntry;
inline constexpr std::uint32_t kFileError = kody::FileAccess;

// Module commands.
inline constexpr std::uint8_t kCmdIdentify = 0;
inline constexpr std::uint8_t kCmdData = 10;
inline constexpr std::size_t kIdentifyReplyLength = 50;  // 16 + 2 * 16 + 2
inline constexpr std::size_t kDataReplyLength = 68;      // 16 + 2 * 25 + 2
inline constexpr std::size_t kDataPayload = 12;
inline constexpr std::size_t kOutputArea = 100;
inline constexpr std::size_t kReceiveArea = 1024;
inline constexpr std::uint32_t kDefaultUsbTimeout = 1500;
inline constexpr char kDescription[] = "USB-7730";

// A packet of either direction: FF FF, message id, 0, 0, command, argument, nibble count, header
// check, then each payload byte as low and high nibble and the payload check.
std::vector<std::uint8_t> BuildCommandPacket(std::uint16_t messageId, std::uint8_t command,
                                             std::uint8_t argument,
                                             std::span<const std::uint8_t> payload);

// Checks a reply packet as received (bytes unmasked) against the message id of its command and
// decodes it into out (kOutputArea bytes, cleared first): the 16 header bytes, then the payload
// from byte 0 on over them (at most kOutputArea bytes of it). Returns 0, or kReadError for a short,
// malformed or foreign packet. payloadBytes receives the payload's length in bytes.
std::uint32_t CheckReplyPacket(const std::uint8_t* bytes, std::size_t length,
                               std::uint16_t messageId, std::uint8_t* out,
                               std::size_t* payloadBytes = nullptr);

// 600..115200 Bd as the codes 0..8; any other rate 4.
std::uint8_t UsbBaudCode(std::uint32_t baud);
// The 12 payload bytes of a data command.
std::array<std::uint8_t, kDataPayload> DataPayload(std::uint32_t baud, std::uint32_t timeout,
                                                   std::uint32_t opakovani,
                                                   const std::uint8_t* request);
// "TTTTTTTTT v.VVVV" from the 16 payload bytes of an identify reply.
std::array<std::uint8_t, 16> IdentityText(const std::uint8_t* payload);

// Link state record of a USB-7730 link.
struct TData : Uxxx730_dekl::TLinkState {
    // The module's serial number, locked while the link is open (let go after the device).
    platform::ZamekLinky zamek;
    std::string zamekChyba;  // why the module chosen was refused: another process holds it
    // The common Index field is 32 bits wide and cannot hold a D2XX handle, which is a pointer
    // here; the handle of the open device is kept beside it (Index stays 0).
    platform::D2xx::Handle IndexFT = nullptr;
    std::uint32_t ZpravaID = 0;
    std::uint32_t DobaUSB = 0;
    std::uint32_t Par_Detekce = 0;
    std::string Par_Serial;
    std::uint32_t Par_USBTimeout = kDefaultUsbTimeout;
    std::unique_ptr<platform::D2xx> FT;  // the loaded D2XX calls (library or tty backend)
    std::array<std::uint8_t, kOutputArea> Vystup{};  // output area of the last exchange
};

bool BaudSupported(std::uint32_t baud);

// The modules present now as the D2XX calls list them (serial number, and whether a program has
// it open), through the backend that LinkOpen would load for the description (its backend; none
// for the settings file's choice); listing opens none of them (the tty backend reads sysfs).
// Empty when the backend cannot be loaded, or the description is not of a USB-7730 module.
std::vector<Uxxx730_dekl::TPritomny> Moduly(const Linka::TRozhrani& popis);

// Opens the module that the description chooses, carrying the stop (null: none).
std::uint32_t LinkOpen(THandle* handle, const Linka::TUsb7730& usb, std::string* detail = nullptr,
                       std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop = nullptr);
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions);
std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(THandle* handle);

// The module's identity as the dispatcher gives it: "module: " and its identity text (TypFW),
// in UTF-8.
std::string Identity(THandle handle);

extern const Uxxx730_dekl::TDriver kDriver;

}  // namespace Uusb7730
