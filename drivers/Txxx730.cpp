// The dispatcher: forwards each link operation to the driver of the interface type.
#include "link/Txxx730.h"

#include <cstring>
#include <iterator>

#include "link/Engine.h"
#include "link/Rozhrani.h"

namespace Txxx730 {

// The failure kinds by interface (link/Chyby.cpp) keep their blocks in the order of these numbers.
static_assert(COM == 0 && MCOM == 1 && USB7730 == 2 && KX7730 == 3 && PCI7730 == 4 &&
              PCI7734U == 5);

using namespace Uxxx730_dekl;

namespace {

// The driver of an interface type, else null.
const TDriver* Driver(std::uint8_t typ) {
    // Podle checks the type against the table's size, so a value such as the 0xFF of LinkType ends
    // here as null instead of indexing past the rows.
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    return r ? r->ovladac : nullptr;
}

// The driver that opened a link; the interface type only stands in where no link is given.
const TDriver* DriverOf(std::uint8_t typ, THandle handle) {
    // The type is looked up first, so an unserved type gives null even when the handle is a live
    // link.
    const TDriver* d = Driver(typ);
    if (!d || !handle) return d;
    const TLinkState* s = StavLinky(handle);
    // Radek is set only once an open has succeeded. A record without it falls back to the driver
    // of the given type.
    return s->Radek ? s->Radek->ovladac : d;
}

// Error codes belong to a block per interface type, so their texts need no handle and can be asked
// for after a failed open.
const TCodeBlock* Block(std::uint8_t typ) {
    const TDriver* d = Driver(typ);
    return d ? d->block : nullptr;
}

// Null means no tracing, and LinkTransact then goes straight to the driver.
TTrace g_trace = nullptr;

}  // namespace

// An unserved type has no code block to take a failure from, hence the general kMemoryError. Once
// the driver is known, a null handle pointer or parameter block is reported with a code of that
// driver's own block.
std::uint32_t LinkOpen(std::uint8_t typ, THandle* handle, const TPar* par, std::string* detail) {
    if (detail) detail->clear();
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    if (!handle) return d->block->Code(kHandleError);
    if (!par) return d->block->Code(kParamError);
    // The block's description: the driver keeps nothing of the caller's block.
    const std::optional<Linka::TRozhrani> popis = Linka::ZBloku(typ, *par);
    if (!popis) return kMemoryError;
    return LinkOpen(handle, *popis, nullptr, detail);
}

// Both ways of opening a link end here. The type comes from the description itself, so the driver
// and the description cannot disagree.
std::uint32_t LinkOpen(THandle* handle, const Linka::TRozhrani& popis,
                       std::shared_ptr<const TZastaveni> zastaveni, std::string* detail) {
    if (detail) detail->clear();
    const std::uint8_t typ = Linka::Typ(popis);
    const TDriver* d = Driver(typ);
    if (!d) return kMemoryError;
    const std::uint32_t code = d->LinkOpen(handle, popis, std::move(zastaveni), detail);
    // Only a successful open that left a record is completed. From here on DriverOf and LinkType
    // go by the record's Radek and no longer by a type the caller names.
    if (code == kOK && handle && *handle) {
        auto* s = static_cast<TLinkState*>(*handle);
        s->Radek = Rozhrani::Podle(typ);
        // This must follow the driver's open, which fills Dosah with what was really reached; the
        // LAN driver, for one, stores the module's address and port there.
        s->Kratce = Linka::Kratce(s->Popis, s->Dosah);
    }
    return code;
}

namespace {
// The identification request and its reply on the line, in the Modbus envelope (the longer form).
std::size_t IdentRequestBytes() {
    return Uxxx730_dekl::RequestBodyLength(Uxxx730_dekl::kFcIdentify) + 2 +
           Uxxx730_dekl::kEnvelopeHeader;
}
std::size_t IdentReplyBytes() {
    return Uxxx730_dekl::PlainReplyLength(Uxxx730_dekl::kFcIdentify) +
           Uxxx730_dekl::kEnvelopeHeader;
}
}  // namespace

// The limit has to cover both directions on the line, request and reply, before the margin is
// added. At low rates the line time grows, so a fixed timeout would not do.
std::uint32_t IdentificationTimeoutMs(std::uint32_t baud) {
    return Uxxx730_dekl::LineTimeMs(IdentRequestBytes() + IdentReplyBytes(), baud) + kIdentMarginMs;
}

// When no device answers, only the request occupies the line and then the whole timeout runs out,
// so the reply's bytes are not counted.
std::uint32_t SilentIdentificationMs(std::uint32_t baud, std::uint32_t timeoutMs) {
    return Uxxx730_dekl::LineTimeMs(IdentRequestBytes(), baud) + timeoutMs;
}

std::uint32_t LinkSetup(std::uint8_t typ, THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions,
                        std::uint32_t /*parity: taken from the description at the open*/) {
    const TDriver* d = DriverOf(typ, handle);
    if (!d) return kMemoryError;
    return d->LinkSetup(handle, baud, timeout, repetitions);
}

std::uint32_t LinkTransact(std::uint8_t typ, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result) {
    const TDriver* d = DriverOf(typ, handle);
    if (!d) return kMemoryError;
    // Without a trace the counters need not be read, so the call is passed on directly.
    if (!g_trace) return d->LinkTransact(handle, request, reply, statusR, result);
    const TLinkState* s = LinkState(typ, handle);
    // The send counter before and after tells whether the driver really sent something. A call
    // that leaves it unchanged is not traced, since Diag_AktualniZ would then not describe this
    // call.
    const std::uint32_t before = s ? s->Diag_CelkemSend : 0;
    const std::uint32_t code = d->LinkTransact(handle, request, reply, statusR, result);
    if (s && s->Diag_CelkemSend != before) g_trace(typ, s->Diag_AktualniZ);
    return code;
}

std::uint32_t LinkClose(std::uint8_t typ, THandle* handle) {
    // With an empty handle the driver is chosen by type alone and decides itself what to return.
    const TDriver* d = DriverOf(typ, handle ? *handle : nullptr);
    if (!d) return kMemoryError;
    return d->LinkClose(handle);
}

std::uint32_t LinkErrorText(std::uint8_t typ, std::uint32_t code, char* buffer) {
    const TCodeBlock* b = Block(typ);
    // For an unserved type the buffer is left as it was, so the caller must look at the return
    // value before reading it.
    if (!b) return kMemoryError;
    return CodeErrorText(*b, code, buffer);
}

const char* LinkErrorMessage(std::uint8_t typ, std::uint32_t code) {
    const TCodeBlock* b = Block(typ);
    if (!b) return kUnknownTypeText;
    return CodeMessage(*b, code);
}

const TLinkState* LinkState(std::uint8_t typ, THandle handle) {
    // The type only has to be a served one; it is not compared with the type that opened the
    // handle.
    if (!handle || !Driver(typ)) return nullptr;
    return StavLinky(handle);
}

std::string LinkIdentity(std::uint8_t typ, THandle handle) {
    const TDriver* d = DriverOf(typ, handle);
    // Identity is an optional entry of the driver table, so it is tested before the call. Without
    // it, or without a link, the text is empty.
    return d && d->Identity && handle ? d->Identity(handle) : std::string();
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
    // A code past the end of the table is read as 9600 Bd.
    return code < std::size(kRychlosti) ? kRychlosti[code] : 9600;
}

std::uint8_t BaudRateToCode(std::uint32_t rate) {
    return RateCode(kRychlosti, rate);
}

void LinkRequest(std::uint8_t typ, THandle handle, std::uint8_t adresa, std::uint8_t fc,
                 std::uint8_t b2, std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5,
                 std::uint8_t& b6, std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply) {
    // Nothing is written here, so result and b3 to b7 keep the caller's values. The overload
    // without a type reports a failure instead.
    if (!handle) return;
    // b3 to b7 carry request bytes in and reply bytes out, so they are copied before the exchange
    // can overwrite them.
    std::uint8_t request[kFrameSize] = {adresa, fc, b2, b3, b4, b5, b6, b7};
    std::uint32_t statusR = 0;
    std::uint32_t local = 0;
    const std::uint32_t ret = LinkTransact(typ, handle, request, reply, &statusR, &local);
    // The return value tells of a call that failed as such, local of the exchange's own outcome.
    // The first non-zero one is reported, the return value taking precedence.
    const std::uint32_t outcome = ret != 0 ? ret : local;
    result = static_cast<std::int32_t>(outcome);
    if (outcome == 0) {
        // On success b3 takes the low byte of the status and b4 to b7 the first four data bytes;
        // the rest of the data is found only in reply.
        b3 = static_cast<std::uint8_t>(statusR & 0xFF);
        b4 = reply[0];
        b5 = reply[1];
        b6 = reply[2];
        b7 = reply[3];
    } else {
        b3 = b4 = b5 = b6 = b7 = 0;
    }
}

std::uint8_t LinkType(THandle handle) {
    const TLinkState* s = handle ? StavLinky(handle) : nullptr;
    // 0xFF is the type of no row. Passed on to the functions that take a type, it makes them
    // answer as for an unserved interface.
    return s && s->Radek ? s->Radek->typ : 0xFF;
}

std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions) {
    // The final 0 stands in the parity place, which the called overload ignores.
    return LinkSetup(LinkType(handle), handle, baud, timeout, repetitions, 0);
}

std::uint32_t LinkClose(THandle* handle) {
    // An empty handle yields type 0xFF here, so the result is kMemoryError and no driver is
    // called.
    return LinkClose(LinkType(handle ? *handle : nullptr), handle);
}

void LinkRequest(THandle handle, std::uint8_t adresa, std::uint8_t fc, std::uint8_t b2,
                 std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5, std::uint8_t& b6,
                 std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply) {
    if (!handle) {  // no link: a failure, never the caller's bytes taken for a reply
        b3 = b4 = b5 = b6 = b7 = 0;
        result = static_cast<std::int32_t>(kMemoryError);
        return;
    }
    LinkRequest(LinkType(handle), handle, adresa, fc, b2, b3, b4, b5, b6, b7, result, reply);
}

std::string LinkIdentity(THandle handle) {
    return LinkIdentity(LinkType(handle), handle);
}

const TLinkState* LinkState(THandle handle) {
    return LinkState(LinkType(handle), handle);
}

std::string LinkDetail(THandle handle) {
    const TLinkState* s = LinkState(handle);
    return s ? s->Detail : std::string();
}

bool LinkStopped(THandle handle) {
    const TLinkState* s = LinkState(handle);
    // A link opened without a stop can never count as stopped, nor can a missing link.
    return s && s->Zastaveni && s->Zastaveni->Pozadano();
}

OdlozeneZastaveni::OdlozeneZastaveni(THandle handle) {
    const TLinkState* s = LinkState(handle);
    // Only a plain pointer is kept, without a share in the ownership, so the stop must outlive
    // this object; keep the link open for as long.
    zastaveni_ = s ? s->Zastaveni.get() : nullptr;
    if (zastaveni_) zastaveni_->Odloz();
}

OdlozeneZastaveni::~OdlozeneZastaveni() {
    // Balances the one Odloz of the constructor, on the same stop, whichever way the scope is
    // left.
    if (zastaveni_) zastaveni_->Pust();
}

}  // namespace Txxx730
