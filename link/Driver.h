// The operations that every link driver offers the dispatcher, as one record per driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/Popis.h"
#include "link/Uxxx730_dekl.h"

namespace Uxxx730_dekl {

// A module or card that an interface finds present, as its driver lists it without opening it.
struct TPritomny {
    std::string serial;               // a USB-7730 module's serial number; empty for a card
    bool otevreny = false;            // a module that a program (this one included) has open
    std::uint32_t bus = 0, slot = 0;  // a card's place: its PCI bus and slot
    bool operator==(const TPritomny&) const = default;
};

struct TDriver {
    const TCodeBlock* block;  // the driver's result codes and their messages
    // Opens a link of the description, which is of the driver's own interface (any other gives
    // the driver's parameter error), carrying the stop (null: none). On failure *detail (when
    // given) receives the system's own reason, if it gave one.
    std::uint32_t (*LinkOpen)(THandle* handle, const Linka::TRozhrani& popis,
                              std::shared_ptr<const TZastaveni> zastaveni, std::string* detail);
    std::uint32_t (*LinkSetup)(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                               std::uint32_t repetitions);
    std::uint32_t (*LinkTransact)(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                                  std::uint32_t* statusR, std::uint32_t* result);
    std::uint32_t (*LinkClose)(THandle* handle);
    bool (*BaudSupported)(std::uint32_t baud);  // the rates that LinkSetup accepts
    // The interface module's or card's own identity as the driver read it at the open, in words
    // ("module: ...", "card: ...") in UTF-8; null for links without one of their own.
    std::string (*Identity)(THandle handle);
    // The modules or cards of the interface present now, in the order the driver's "first found"
    // takes them; opens none of them. The description gives what the open would load them through
    // (the USB-7730 backend). Null for interfaces without modules or cards of their own.
    std::vector<TPritomny> (*Pritomne)(const Linka::TRozhrani& popis);
};

// The open of a driver record for a driver whose own open takes its interface's alternative A:
// the description's alternative goes to it, any other is the block's parameter error.
template <class A, const TCodeBlock* B,
          std::uint32_t (*Open)(THandle*, const A&, std::string*,
                                std::shared_ptr<const TZastaveni>)>
std::uint32_t OtevriPopis(THandle* handle, const Linka::TRozhrani& popis,
                          std::shared_ptr<const TZastaveni> zastaveni, std::string* detail) {
    if (!handle) return B->Code(kHandleError);
    const A* a = std::get_if<A>(&popis);
    if (!a) return B->Code(kParamError);
    return Open(handle, *a, detail, std::move(zastaveni));
}

}  // namespace Uxxx730_dekl
