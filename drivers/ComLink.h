// The COM port link shared by the standard and the Modbus COM port drivers; they differ in data
// only.
#pragma once

#include <cstdint>

#include "link/Driver.h"
#include "link/Engine.h"
#include "platform/SerialPort.h"

namespace ComLink {

using Uxxx730_dekl::THandle;

// What tells the two COM port drivers apart.
struct TVariant {
    Uxxx730_dekl::TComVariant com;  // frame form and the driver's code block
    platform::Parity (*parity)(std::uint32_t selector);
};

// Link state record of a COM port link.
struct TData : Uxxx730_dekl::TComState {
    platform::SerialPort port;
};

bool BaudSupported(std::uint32_t baud);

// Opens the serial port of the description: its COM number (1 to 255) and its serial device. A
// description that names no device opens none (the caller works out the device of a COM number).
std::uint32_t LinkOpen(const TVariant& v, THandle* handle, const Linka::TSeriovy& port,
                       Linka::TRozhrani popis, std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop,
                       std::string* detail = nullptr);
std::uint32_t LinkSetup(const TVariant& v, THandle handle, std::uint32_t baud,
                        std::uint32_t timeout, std::uint32_t repetitions);
std::uint32_t LinkTransact(const TVariant& v, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(const TVariant& v, THandle* handle);

// The operations of one COM port driver, bound to its variant and its description's alternative
// A (Linka::TCom, Linka::TMcom), for the dispatcher.
template <class A, const TVariant& V>
Uxxx730_dekl::TDriver DriverOf() {
    return {
        V.com.block,
        [](THandle* h, const Linka::TRozhrani& popis,
           std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop, std::string* detail) {
            const A* a = std::get_if<A>(&popis);
            if (!h) return V.com.block->Code(Uxxx730_dekl::kHandleError);
            if (!a) return V.com.block->Code(Uxxx730_dekl::kParamError);
            return LinkOpen(V, h, *a, popis, std::move(stop), detail);
        },
        [](THandle h, std::uint32_t baud, std::uint32_t timeout, std::uint32_t repetitions) {
            return LinkSetup(V, h, baud, timeout, repetitions);
        },
        [](THandle h, const std::uint8_t* request, std::uint8_t* reply, std::uint32_t* statusR,
           std::uint32_t* result) { return LinkTransact(V, h, request, reply, statusR, result); },
        [](THandle* h) { return LinkClose(V, h); },
        BaudSupported,
        nullptr,
        nullptr};
}

}  // namespace ComLink
