// KX-7730 LAN module driver: request and reply texts over UDP (interface type 3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/Chyby.h"
#include "link/Driver.h"
#include "link/Engine.h"
#include "platform/UdpClient.h"
#include "platform/ZamekLinky.h"

namespace Ukx7730u {

using Uxxx730_dekl::THandle;

// The codes by their public names (link/Chyby.h), which callers compare.
namespace kody = Uxxx730_dekl::kx7730;

// Offsets of this driver's own codes within its block (400..415).
inline constexpr std::uint32_t kKxAccess =
    kody::NoReply - kody::kBase;  // 413 "KX-7730 access error": no matching reply
inline constexpr std::uint32_t kKxNetwork =
    kody::Network - kody::kBase;  // 414 "Network access error": the send failed
inline constexpr std::uint32_t kKxFile = kody::FileAccess - kody::kBase;  // 415 "File access error"

// Link state record of a LAN module link.
struct TData : Uxxx730_dekl::TLinkState {
    std::uint32_t ZpravaID = 0;  // message id of the next request text
    std::uint32_t DobaUDP = 0;   // last wait in ms, then the last transaction's time in 0.1 ms
    bool PrijatoLAN = false;
    std::string OdpovedLAN;
    std::string Par_IP;             // the module's address or host name
    std::uint32_t Par_Port = 0;     // its UDP port (low 16 bits)
    std::uint32_t Par_Timeout = 0;  // ms to wait for a matching reply
    platform::UdpClient IdUDPClient1;
    platform::ZamekLinky zamek;  // the module's address and port, while the link is open
};

extern const Uxxx730_dekl::TDriver kDriver;

// Opens the link to the module at the description's address and UDP port, carrying the stop
// (null: none).
std::uint32_t LinkOpen(THandle* handle, const Linka::TKx7730& lan, std::string* detail = nullptr,
                       std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop = nullptr);
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions);
std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(THandle* handle);

bool BaudSupported(std::uint32_t baud);

// ---- The module's texts, without any I/O ----------------------------------------------------

inline constexpr std::size_t kRequestLength = 42;  // data request text
inline constexpr std::size_t kReplyLength = 68;    // characters of a data reply that are read
inline constexpr std::size_t kDataMatch = 16;      // characters a data reply repeats
inline constexpr std::size_t kIdentMatch = 5;      // characters an identification reply repeats

// The module's code of a line rate: 600 .. 460800 Bd are 0 .. 10, any other rate 4.
std::uint8_t LanBaudCode(std::uint32_t baud);

// H((0 - s) mod 256), s the sum of the character codes at positions first..last (from 1).
std::uint8_t LanChecksum(std::string_view text, std::size_t first, std::size_t last);

// The 42-character request text of a data transaction: message id, line rate, the module's
// reply timeout and repetitions, request bytes 0..7 and the checksum.
std::string LanBuildRequest(std::uint32_t id, std::uint32_t baud, std::uint32_t timeout,
                            std::uint32_t repetitions, const std::uint8_t* request);

// The datagram of a text: CR LF, NUL characters up to a multiple of 4, one more NUL.
std::string LanDatagram(std::string_view text);

// The text of a received datagram: one character per byte, without the trailing CR, LF and NUL
// characters of its framing.
std::string LanText(std::span<const std::uint8_t> datagram);

// What a data reply text carries.
struct TLanReply {
    std::uint32_t result = 0;   // the module's result code of the serial-line exchange
    std::uint32_t status = 0;   // reply status byte
    std::uint32_t doba485 = 0;  // exchange time, 0.1 ms
    std::uint32_t opak = 0;     // repetitions used
    Uxxx730_dekl::TPole16 data{};
};

// Checks a data reply text and reads it into out: 0, or 9 when its checksum (upper-case digits,
// positions 67-68) is wrong or it is shorter than 68 characters, or 5 when a field it reads is not
// a hexadecimal pair (either case). out is filled only when the result is 0.
std::uint32_t LanCheckReply(std::string_view text, TLanReply* out);

}  // namespace Ukx7730u
