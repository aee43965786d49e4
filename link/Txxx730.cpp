// The dispatcher: forwards each link operation to the driver of the interface type.
#include "link/Txxx730.h"

#include <cstring>

#include "drivers/Ucom730.h"
#include "drivers/Ukx7730u.h"
#include "drivers/Umcom730.h"
#include "drivers/Upci7730.h"
#include "drivers/Upci7734u.h"
#include "drivers/Uusb7730.h"
#include "link/Engine.h"

namespace Txxx730 {

using namespace Uxxx730_dekl;

namespace {

// The driver of an interface type that has one built, else null.
const TDriver* Driver(std::uint8_t typ) {
    switch (typ) {
        case COM:
            return &Ucom730::kDriver;
        case MCOM:
            return &Umcom730::kDriver;
        case KX7730:
            return &Ukx7730u::kDriver;
        case USB7730:
            return &Uusb7730::kDriver;
        case PCI7730:
            return &Upci7730::kDriver;
        case PCI7734U:
            return &Upci7734u::kDriver;
        default:
            return nullptr;
    }
}

const TCodeBlock* Block(std::uint8_t typ) {
    switch (typ) {
        case COM:
            return &kBlockCOM;
        case MCOM:
            return &kBlockMCOM;
        case USB7730:
            return &kBlockUSB7730;
        case KX7730:
            return &kBlockKX7730;
        case PCI7730:
            return &kBlockPCI7730;
        case PCI7734U:
            return &kBlockPCI7734U;
        default:
            return nullptr;
    }
}

TTrace g_trace = nullptr;

constexpr std::uint32_t kRates[] = {600,   1200,   2400,   4800,   9600,   19200,  38400,
                                    57600, 115200, 230400, 460800, 691200, 921600, 1382400};

}  // namespace

std::uint32_t LinkOpen(std::uint8_t typ, THandle* handle, const TPar* par) {
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    if (!par) return d->LinkOpen(handle, nullptr);
    const TPar copy = *par;  // the driver keeps nothing of the caller's block
    return d->LinkOpen(handle, &copy);
}

std::uint32_t LinkSetup(std::uint8_t typ, THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions,
                        std::uint32_t /*parity: taken from the open-parameter block*/) {
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    return d->LinkSetup(handle, baud, timeout, repetitions);
}

std::uint32_t LinkTransact(std::uint8_t typ, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result) {
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    if (!g_trace) return d->LinkTransact(handle, request, reply, statusR, result);
    const TLinkState* s = LinkState(typ, handle);
    const std::uint32_t before = s ? s->Diag_CelkemSend : 0;
    const std::uint32_t code = d->LinkTransact(handle, request, reply, statusR, result);
    if (s && s->Diag_CelkemSend != before) g_trace(typ, s->Diag_AktualniZ);
    return code;
}

std::uint32_t LinkClose(std::uint8_t typ, THandle* handle) {
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    return d->LinkClose(handle);
}

std::uint32_t LinkErrorText(std::uint8_t typ, std::uint32_t code, char* buffer) {
    const TCodeBlock* b = Block(typ);
    if (!b) return kMemoryError;
    return CodeErrorText(*b, code, buffer);
}

const char* LinkErrorMessage(std::uint8_t typ, std::uint32_t code) {
    const TCodeBlock* b = Block(typ);
    if (!b) return kUnknownTypeText;
    return CodeMessage(*b, code);
}

const TLinkState* LinkState(std::uint8_t typ, THandle handle) {
    if (!handle) return nullptr;
    // The handle is the address of the driver's own record; each derives from TLinkState.
    switch (typ) {
        case COM:
        case MCOM:
            return static_cast<const ComLink::TData*>(handle);
        case USB7730:
            return static_cast<const Uusb7730::TData*>(handle);
        case KX7730:
            return static_cast<const Ukx7730u::TData*>(handle);
        case PCI7730:
            return static_cast<const Upci7730::TData*>(handle);
        case PCI7734U:
            return static_cast<const Upci7734u::TData*>(handle);
        default:
            return nullptr;
    }
}

void SetTrace(TTrace trace) {
    g_trace = trace;
}

bool Served(std::uint8_t typ) {
    return Driver(typ) != nullptr;
}

bool BaudSupported(std::uint8_t typ, std::uint32_t baud) {
    const TDriver* d = Driver(typ);
    return d && d->BaudSupported(baud);
}

std::uint32_t BaudCodeToRate(std::uint8_t code) {
    return code < 14 ? kRates[code] : 9600;
}

std::uint8_t BaudRateToCode(std::uint32_t rate) {
    for (std::uint8_t i = 0; i < 14; ++i)
        if (kRates[i] == rate) return i;
    return 4;
}

void LinkRequest(std::uint8_t typ, THandle handle, std::uint8_t adresa, std::uint8_t fc,
                 std::uint8_t b2, std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5,
                 std::uint8_t& b6, std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply) {
    if (!handle) return;
    std::uint8_t request[kFrameSize] = {adresa, fc, b2, b3, b4, b5, b6, b7};
    std::uint32_t statusR = 0;
    std::uint32_t local = 0;
    const std::uint32_t ret = LinkTransact(typ, handle, request, reply, &statusR, &local);
    const std::uint32_t outcome = ret != 0 ? ret : local;
    result = static_cast<std::int32_t>(outcome);
    if (outcome == 0) {
        b3 = static_cast<std::uint8_t>(statusR & 0xFF);
        b4 = reply[0];
        b5 = reply[1];
        b6 = reply[2];
        b7 = reply[3];
    } else {
        b3 = b4 = b5 = b6 = b7 = 0;
    }
}

}  // namespace Txxx730
