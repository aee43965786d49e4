// The dispatcher: forwards each link operation to the driver of the interface type.
#include "link/Txxx730.h"

#include <cstring>
#include <iterator>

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

// The interfaces and their drivers, by interface type.
const TDriver* const kOvladace[] = {&Ucom730::kDriver,  &Umcom730::kDriver, &Uusb7730::kDriver,
                                    &Ukx7730u::kDriver, &Upci7730::kDriver, &Upci7734u::kDriver};
// Ties the table's length to the last interface type (5 + 1 = 6 rows), so a row added or dropped
// without the enum stops the build. The order of the rows is not checked: each must stand at the
// index of its type.
static_assert(std::size(kOvladace) == PCI7734U + 1);

// The driver of an interface type, else null.
const TDriver* Driver(std::uint8_t typ) {
    return typ < std::size(kOvladace) ? kOvladace[typ] : nullptr;
}

// The driver that opened a link; the interface type only stands in where no link is given.
const TDriver* DriverOf(std::uint8_t typ, THandle handle) {
    const TDriver* d = Driver(typ);
    // An unknown type gives null even with an open handle; a null handle gets the type's driver,
    // so that the driver itself answers for it.
    if (!d || !handle) return d;
    const TLinkState* s = StavLinky(handle);
    return s->Ovladac ? s->Ovladac : d;
}

// Null either for a type without a driver or for a driver without a code block; the callers treat
// both alike.
const TCodeBlock* Block(std::uint8_t typ) {
    const TDriver* d = Driver(typ);
    return d ? d->block : nullptr;
}

TTrace g_trace = nullptr;

// The index is the rate code, so the order matters: 9600 is code 4. Both converters below count 14
// entries by a literal, which must follow the table's length.
constexpr std::uint32_t kRates[] = {600,   1200,   2400,   4800,   9600,   19200,  38400,
                                    57600, 115200, 230400, 460800, 691200, 921600, 1382400};

}  // namespace

std::uint32_t LinkOpen(std::uint8_t typ, THandle* handle, const TPar* par) {
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    if (!par) return d->LinkOpen(handle, nullptr);
    const TPar copy = *par;  // the driver keeps nothing of the caller's block
    const std::uint32_t code = d->LinkOpen(handle, &copy);
    // Recorded only after a successful open that gave a handle; from then on DriverOf prefers this
    // driver to the type passed in. The cast needs the handle to point at the link's TLinkState.
    if (code == kOK && handle && *handle) static_cast<TLinkState*>(*handle)->Ovladac = d;
    return code;
}

std::uint32_t LinkSetup(std::uint8_t typ, THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions,
                        std::uint32_t /*parity: taken from the open-parameter block*/) {
    const TDriver* d = DriverOf(typ, handle);
    if (!d) return kMemoryError;
    return d->LinkSetup(handle, baud, timeout, repetitions);
}

std::uint32_t LinkTransact(std::uint8_t typ, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result) {
    const TDriver* d = DriverOf(typ, handle);
    if (!d) return kMemoryError;
    if (!g_trace) return d->LinkTransact(handle, request, reply, statusR, result);
    const TLinkState* s = LinkState(typ, handle);
    const std::uint32_t before = s ? s->Diag_CelkemSend : 0;
    const std::uint32_t code = d->LinkTransact(handle, request, reply, statusR, result);
    // An unchanged count means that nothing new was logged, and the entry would be an earlier
    // transaction's. With 7 before and 8 after, the observer gets the new entry; with 7 and 7 it
    // is not called.
    if (s && s->Diag_CelkemSend != before) g_trace(typ, s->Diag_AktualniZ);
    return code;
}

std::uint32_t LinkClose(std::uint8_t typ, THandle* handle) {
    const TDriver* d = DriverOf(typ, handle ? *handle : nullptr);
    if (!d) return kMemoryError;
    return d->LinkClose(handle);
}

// Goes by type alone, so a code can be put into words without an open link, as after a failed
// open. For an unknown type the buffer stays untouched.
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
    if (!handle || !Driver(typ)) return nullptr;
    return StavLinky(handle);
}

QString LinkIdentity(std::uint8_t typ, THandle handle) {
    const TDriver* d = DriverOf(typ, handle);
    // Identity is optional in a driver's table, hence the test before the call.
    return d && d->Identity && handle ? d->Identity(handle) : QString();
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
    // A rate outside the table falls back to the code of 9600, so only listed rates survive a
    // round trip: 115200 gives 8 and back 115200, but 100000 gives 4 and back 9600.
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
    // The returned code takes precedence; the separate result counts only when that code is 0. The
    // reply is used only if both are 0.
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
