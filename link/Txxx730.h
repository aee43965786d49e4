// The interface dispatcher: the six link operations by interface type, and register access.
#pragma once

#include <cstdint>
#include <string>

#include "link/Popis.h"
#include "link/Uxxx730_dekl.h"

namespace Uxxx730_dekl {
struct TLinkState;
}

namespace Txxx730 {

using Uxxx730_dekl::THandle;
using Uxxx730_dekl::TPar;

enum TypRozhrani : std::uint8_t {
    COM = 0,
    MCOM = 1,
    USB7730 = 2,
    KX7730 = 3,
    PCI7730 = 4,
    PCI7734U = 5
};

// The time-out that an identification request (function 200) needs at baud Bd: the request and
// its reply on the line, in the longer Modbus form, and kIdentMarginMs for the converter to turn
// round. At 2400 Bd and below the two frames alone take longer than the margin.
inline constexpr std::uint32_t kIdentMarginMs = 50;
std::uint32_t IdentificationTimeoutMs(std::uint32_t baud);
// How long an identification request that nobody answers takes at baud Bd with a time-out of
// timeoutMs: the request on the line, then the time-out.
std::uint32_t SilentIdentificationMs(std::uint32_t baud, std::uint32_t timeoutMs);

// On failure *detail (when given) receives the system's own reason for it, if it gave one. The
// block goes to the driver as its description (Linka::ZBloku).
std::uint32_t LinkOpen(std::uint8_t typ, THandle* handle, const TPar* par,
                       std::string* detail = nullptr);
// Opens a link of a description, of the interface its alternative names, carrying the stop
// (null: none); the same codes and reason as above.
std::uint32_t LinkOpen(THandle* handle, const Linka::TRozhrani& popis,
                       std::shared_ptr<const Uxxx730_dekl::TZastaveni> zastaveni = nullptr,
                       std::string* detail = nullptr);
std::uint32_t LinkSetup(std::uint8_t typ, THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions, std::uint32_t parity);
std::uint32_t LinkTransact(std::uint8_t typ, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(std::uint8_t typ, THandle* handle);
std::uint32_t LinkErrorText(std::uint8_t typ, std::uint32_t code, char* buffer);
const char* LinkErrorMessage(std::uint8_t typ, std::uint32_t code);

// Whether this build has a driver for the interface type, and whether that driver's LinkSetup
// accepts the rate (false for a type without a driver).
bool Served(std::uint8_t typ);
bool BaudSupported(std::uint8_t typ, std::uint32_t baud);

std::uint32_t BaudCodeToRate(std::uint8_t code);
std::uint8_t BaudRateToCode(std::uint32_t rate);

// One eight-byte request through the link: bytes 3..7 go out and come back with reply bytes
// 3..7 (status byte and the four data bytes); zero after a failure. A null handle changes nothing.
void LinkRequest(std::uint8_t typ, THandle handle, std::uint8_t adresa, std::uint8_t fc,
                 std::uint8_t b2, std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5,
                 std::uint8_t& b6, std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply);

// The same operations on an open link, which knows its interface: no type is passed. A null
// handle changes nothing and gives kMemoryError, as an unknown type does; LinkRequest then
// gives it as the result, with bytes 3..7 zero, so that a sequence whose link was closed
// meanwhile cannot take its own request bytes for a reply.
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions);
std::uint32_t LinkClose(THandle* handle);
void LinkRequest(THandle handle, std::uint8_t adresa, std::uint8_t fc, std::uint8_t b2,
                 std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5, std::uint8_t& b6,
                 std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply);
std::string LinkIdentity(THandle handle);
const Uxxx730_dekl::TLinkState* LinkState(THandle handle);
// The system's own reason for the open link's last failure (a set-up or a transaction), empty
// when it gave none or the handle is null. It belongs to the link: threads never share it.
std::string LinkDetail(THandle handle);
// Whether the stop that the open link carries has been asked; false for a null
// handle or a link without one. Its transactions then end with Uxxx730_dekl::kStopped.
bool LinkStopped(THandle handle);
// While one lives, the open link's transactions do not hear the stop it carries: a register's
// write and the read that checks it go out whole, the stop is heard before the next request.
class OdlozeneZastaveni {
  public:
    explicit OdlozeneZastaveni(THandle handle);
    ~OdlozeneZastaveni();
    OdlozeneZastaveni(const OdlozeneZastaveni&) = delete;
    OdlozeneZastaveni& operator=(const OdlozeneZastaveni&) = delete;

  private:
    const Uxxx730_dekl::TZastaveni* zastaveni_;
};
// The interface type of an open link; 0xFF for a null handle.
std::uint8_t LinkType(THandle handle);

// The statistics and logs of an open link: the part of its state that every driver shares. Null
// for a null handle or a type without a driver in this build. Valid until the link closes.
// The interface module's or card's own identity as its driver read it at the open, in words
// ("module: KX-7730  v. 1.00", "card: PCI-7730  v.1.00, bus 1, slot 4") in UTF-8; empty for the
// COM links.
std::string LinkIdentity(std::uint8_t typ, THandle handle);
const Uxxx730_dekl::TLinkState* LinkState(std::uint8_t typ, THandle handle);

// An observer called after every transaction that a driver logged, with the new log entry (the
// command line's --trace). One per process; null (the default) for none.
using TTrace = void (*)(std::uint8_t typ, const Uxxx730_dekl::TZprava& entry);
void SetTrace(TTrace trace);

}  // namespace Txxx730
