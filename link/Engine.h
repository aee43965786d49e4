// The transaction skeleton shared by every driver and the PC-side exchange of the COM port drivers.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "link/StavLinky.h"
#include "link/Uxxx730_dekl.h"
#include "platform/Transport.h"

namespace Uxxx730_dekl {

using platform::ByteTransport;

struct TDriver;

// What one exchange yields to the transaction skeleton.
struct TExchange {
    std::uint32_t result = 0;
    std::uint32_t statusR = 0;
    std::uint32_t opak = 0;     // repetitions used
    std::uint32_t doba485 = 0;  // 0.1 ms units
    std::uint32_t dobaRoz = 0;  // 0.1 ms units
};

// The link state of a COM-type driver: the common fields and its parameters from the description.
struct TComState : TLinkState {
    std::uint32_t Par_COM = 0;       // word 0: COM port number
    std::uint32_t Par_Parita = 0;    // word 1: parity selector
    std::uint32_t Par_Prodleva = 0;  // word 2: minimum pause between transactions, ms
};

// How a COM-type driver frames its requests and which of its codes it reports.
struct TComVariant {
    FrameForm form;
    const TCodeBlock* block;  // the driver's codes: 100.. standard, 200.. Modbus
    bool recogniseException;  // Modbus exception replies end the attempt at once
};

// The rate codes 0 .. 13 and their rates. The modules and cards take the same codes; each driver
// accepts the rates of codes 0 to its highest.
inline constexpr std::uint32_t kRychlosti[] = {600,    1200,   2400,   4800,   9600,
                                               19200,  38400,  57600,  115200, 230400,
                                               460800, 691200, 921600, 1382400};
// The rates of codes 0 .. highest.
constexpr std::span<const std::uint32_t> RychlostiDo(std::size_t highest) {
    return std::span<const std::uint32_t>(kRychlosti).first(highest + 1);
}
// The rates that most drivers accept: codes 0 .. 8, 600 to 115200 Bd.
inline constexpr std::span<const std::uint32_t> kStandardRates = RychlostiDo(8);
bool StandardBaud(std::uint32_t baud);

// Milliseconds that count characters take on the line at baud Bd, rounded up: 12 bit times each
// (start bit, 8 data bits, parity, 2 stop bits). 0 when baud is 0.
std::uint32_t LineTimeMs(std::size_t count, std::uint32_t baud);

// Whether a rate is in a driver's table of rates, and its code there: the index, or 4 (9600 Bd
// in every table) for a rate the table lacks.
bool RateIn(std::span<const std::uint32_t> rates, std::uint32_t baud);
std::uint8_t RateCode(std::span<const std::uint32_t> rates, std::uint32_t baud);

// The set-up that every driver shares: a missing handle gives the block's handle error, a rate
// that baudSupported refuses 1, a time-out outside 1..10000 ms or more than 15 repetitions 2;
// otherwise the three values are stored in s and the result is 0.
std::uint32_t SetupLink(TLinkState* s, const TCodeBlock& block,
                        bool (*baudSupported)(std::uint32_t), std::uint32_t baud,
                        std::uint32_t timeout, std::uint32_t repetitions);

// The open that every driver shares: a missing handle location gives the block's handle error; a
// record is allocated and keeps the description and the stop; open(record) takes the driver's
// parameters from the description and opens the transport. On failure the record's Detail goes to
// *detail (when given), the record is freed and the handle emptied; on success the record is the
// handle.
template <class TData, class Open>
std::uint32_t OpenLink(const TCodeBlock& block, THandle* handle, Linka::TRozhrani popis,
                       std::shared_ptr<const TZastaveni> zastaveni, std::string* detail,
                       Open&& open) {
    if (!handle) return block.Code(kHandleError);
    TData* s = new (std::nothrow) TData;
    if (!s) {
        *handle = nullptr;
        return block.Code(kMemoryError);
    }
    s->Popis = std::move(popis);
    s->Zastaveni = std::move(zastaveni);
    const std::uint32_t code = open(*s);
    if (code != kOK) {
        if (detail) *detail = std::move(s->Detail);
        delete s;
        *handle = nullptr;
        return code;
    }
    s->Handle = s;
    s->Status = 0;
    *handle = static_cast<TLinkState*>(s);
    return kOK;
}

// A link handle is the address of the link state record that every driver's record begins with;
// these turn a handle into a driver's own record.
template <class TData>
TData* Zaznam(THandle handle) {
    return static_cast<TData*>(static_cast<TLinkState*>(handle));
}
inline const TLinkState* StavLinky(THandle handle) {
    return static_cast<const TLinkState*>(handle);
}

// The checks that every driver's transaction shares: a missing handle gives the block's handle
// error, a missing request, reply buffer or result location its parameter error; otherwise
// the record's Detail is cleared, transact(record) runs and its result is returned.
template <class TData, class Transact>
std::uint32_t TransactLink(const TCodeBlock& block, THandle handle, const std::uint8_t* request,
                           std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result,
                           Transact&& transact) {
    if (!handle) return block.Code(kHandleError);
    if (!request || !reply || !statusR || !result) return block.Code(kParamError);
    TData& s = *Zaznam<TData>(handle);
    s.Detail.clear();
    return transact(s);
}

// The close that every driver shares: a missing handle gives the block's handle error; otherwise
// close(record) releases what the link holds, the record is freed and the handle emptied.
template <class TData, class Close>
std::uint32_t CloseLink(const TCodeBlock& block, THandle* handle, Close&& close) {
    if (!handle || !*handle) return block.Code(kHandleError);
    auto* s = Zaznam<TData>(*handle);
    close(*s);
    delete s;
    *handle = nullptr;
    return kOK;
}

// Opens the log entry, runs exchange, closes the entry and updates statistics and logs.
// exchange must fill the caller's reply buffer (cleared after a failure).
template <typename Exchange>
std::uint32_t RunLogged(TLinkState& s, Clock& clock, const std::uint8_t* request,
                        std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result,
                        Exchange&& exchange);

// The PC-side exchange: pacing, send, reception within the reply time-out, repetitions.
TExchange ExchangePC(TComState& s, ByteTransport& port, Clock& clock, const TComVariant& v,
                     const std::uint8_t* request, std::uint8_t* reply);

// The whole transaction of a COM-type driver (log, statistics and the PC-side exchange).
std::uint32_t RunTransaction(TComState& s, ByteTransport& port, Clock& clock, const TComVariant& v,
                             const std::uint8_t* request, std::uint8_t* reply,
                             std::uint32_t* statusR, std::uint32_t* result);

// ---- implementation of the template -------------------------------------------------------------

void OpenLogEntry(TLinkState& s, Clock& clock, const std::uint8_t* request);
std::uint32_t CloseLogEntry(TLinkState& s, const TExchange& ex, const std::uint8_t* reply,
                            std::uint32_t* statusR, std::uint32_t* result);

template <typename Exchange>
std::uint32_t RunLogged(TLinkState& s, Clock& clock, const std::uint8_t* request,
                        std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t* result,
                        Exchange&& exchange) {
    OpenLogEntry(s, clock, request);
    const TExchange ex = exchange();
    return CloseLogEntry(s, ex, reply, statusR, result);
}

}  // namespace Uxxx730_dekl
