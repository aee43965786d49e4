// The COM port link shared by the standard and the Modbus COM port drivers; they differ in data
// only.
#pragma once

#include <cstdint>

#include "link/Engine.h"
#include "platform/SerialPort.h"

namespace ComLink {

using Uxxx730_dekl::THandle;
using Uxxx730_dekl::TPar;

// What tells the two COM port drivers apart.
struct TVariant {
    Uxxx730_dekl::TComVariant com;
    const Uxxx730_dekl::TCodeBlock* block;
    platform::Parity (*parity)(std::uint32_t selector);
    bool checkTransactArgs;  // refuse missing buffers with base+11 (the standard driver)
};

// Link state record of a COM port link.
struct TData : Uxxx730_dekl::TLinkState {
    platform::SerialPort port;
};

bool BaudSupported(std::uint32_t baud);

std::uint32_t LinkOpen(const TVariant& v, THandle* handle, const TPar* par);
std::uint32_t LinkSetup(const TVariant& v, THandle handle, std::uint32_t baud,
                        std::uint32_t timeout, std::uint32_t repetitions);
std::uint32_t LinkTransact(const TVariant& v, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(const TVariant& v, THandle* handle);

// The clock the COM links wait by; tests may replace it.
void SetClock(Uxxx730_dekl::Clock* clock);

// The six operations of one COM port driver, bound to its variant.
template <const TVariant& V>
struct Driver {
    static std::uint32_t LinkOpen(THandle* h, const TPar* par) {
        return ComLink::LinkOpen(V, h, par);
    }
    static std::uint32_t LinkSetup(THandle h, std::uint32_t baud, std::uint32_t timeout,
                                   std::uint32_t repetitions) {
        return ComLink::LinkSetup(V, h, baud, timeout, repetitions);
    }
    static std::uint32_t LinkTransact(THandle h, const std::uint8_t* request, std::uint8_t* reply,
                                      std::uint32_t* statusR, std::uint32_t* result) {
        return ComLink::LinkTransact(V, h, request, reply, statusR, result);
    }
    static std::uint32_t LinkClose(THandle* h) { return ComLink::LinkClose(V, h); }
    static std::uint32_t LinkErrorText(std::uint32_t code, char* buffer) {
        return Uxxx730_dekl::CodeErrorText(*V.block, code, buffer);
    }
    static const char* LinkErrorMessage(std::uint32_t code) {
        return Uxxx730_dekl::CodeMessage(*V.block, code);
    }
};

}  // namespace ComLink
