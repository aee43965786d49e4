// The transaction skeleton with its log and statistics, and the PC-side exchange engine.
#include "link/Engine.h"

#include <algorithm>
#include <cstring>

namespace Uxxx730_dekl {

std::uint32_t LineTimeMs(std::size_t count, std::uint32_t baud) {
    if (baud == 0) return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(count) * 12;
    return static_cast<std::uint32_t>((bits * 1000 + baud - 1) / baud);
}

bool StandardBaud(std::uint32_t baud) {
    return RateIn(kStandardRates, baud);
}

bool RateIn(std::span<const std::uint32_t> rates, std::uint32_t baud) {
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

std::uint8_t RateCode(std::span<const std::uint32_t> rates, std::uint32_t baud) {
    const auto at = std::find(rates.begin(), rates.end(), baud);
    return at == rates.end() ? 4 : static_cast<std::uint8_t>(at - rates.begin());
}

std::uint32_t SetupLink(TLinkState* s, const TCodeBlock& block,
                        bool (*baudSupported)(std::uint32_t), std::uint32_t baud,
                        std::uint32_t timeout, std::uint32_t repetitions) {
    if (!s) return block.Code(kHandleError);
    if (!baudSupported(baud)) return kBaudrateError;
    if (timeout < 1 || timeout > 10000 || repetitions > 15) return kTimeoutError;
    s->Baud = baud;
    s->Timeout = timeout;
    s->Opakovani = repetitions;
    return kOK;
}

void OpenLogEntry(TLinkState& s, Clock& clock, const std::uint8_t* request) {
    TZprava& z = s.Diag_AktualniZ;
    z = TZprava{};
    z.Index = s.Diag_CelkemSend;
    ++s.Diag_CelkemSend;
    ++s.Diag_SendSek1;
    z.Cas = LocalMs(clock.Now());
    z.Znacka = clock.MsOfDay();
    std::memcpy(z.Vyslano.data(), request, 8);
}

std::uint32_t CloseLogEntry(TLinkState& s, const TExchange& ex, const std::uint8_t* reply,
                            std::uint32_t* statusR, std::uint32_t* result) {
    TZprava& z = s.Diag_AktualniZ;
    z.StatusP = ex.result;
    z.StatusR = ex.statusR;
    z.Opak = ex.opak;
    z.Doba485 = ex.doba485;
    z.DobaRoz = ex.dobaRoz;
    std::memcpy(z.Prijato.data(), reply, 16);
    if (ex.result != 0) ++s.Diag_CelkemChyb;
    s.Diag_Chybovost = s.Diag_CelkemSend == 0
                           ? 0.0
                           : static_cast<double>(s.Diag_CelkemChyb) / s.Diag_CelkemSend * 100.0;
    s.Diag_PosledniZ.Push(z);
    if (ex.result != 0) s.Diag_ChyboveZ.Push(z);
    *statusR = ex.statusR;
    *result = ex.result;
    return ex.result;
}

namespace {

// Frames and sends one request, and waits until it has left the device; returns 0 or the
// send's code, and in lineLength the bytes that went on the line.
std::uint32_t SendFrame(ByteTransport& port, const TComVariant& v, const std::uint8_t* line,
                        std::size_t* lineLength) {
    std::uint8_t frame[kFrameSize];
    std::memcpy(frame, line, kFrameSize);
    const std::size_t n =
        v.form == FrameForm::Plain ? FramePlainRequest(frame) : FrameEncapsulatedRequest(frame);
    *lineLength = n;
    if (port.Purge() != ByteTransport::Io::Ok) return v.block->Code(kComPurge);
    std::size_t written = 0;
    if (port.Write(frame, n, &written) != ByteTransport::Io::Ok) return v.block->Code(kComWrite);
    if (written < n) return kTxError;
    if (port.Drain() != ByteTransport::Io::Ok) return v.block->Code(kComWrite);
    return kOK;
}

// Receives the reply within the time-out, which counts from the end of the request's
// transmission: txMs after origin. Fills reply (cleared on failure).
// A stop heard meanwhile ends the wait with kStopped.
std::uint32_t ReceiveReply(ByteTransport& port, Clock& clock, const TComVariant& v,
                           std::uint32_t timeout, std::uint32_t origin, std::uint32_t txMs,
                           const std::uint8_t* line, std::uint8_t* reply, std::uint32_t* statusR,
                           const TZastaveni* stop) {
    ReplyRecognizer rec(v.form, line, reply, v.recogniseException);
    const std::uint32_t limit = txMs + timeout;
    bool readFailed = false;
    bool timedOut = false;
    std::uint32_t e = MsSince(origin, clock.MsOfDay());
    for (;;) {
        std::uint8_t b = 0;
        const ByteTransport::Io io =
            port.ReadByte(&b, std::min(e < limit ? limit - e + 1 : 1, kPosluchMs));
        if (io == ByteTransport::Io::Failed) {
            // A failed read decides the attempt whatever else happens, so stop here.
            readFailed = true;
            break;
        }
        if (io == ByteTransport::Io::Ok) rec.Feed(b);
        if (!rec.Complete() && Zastaveno(stop)) {
            std::memset(reply, 0, kFrameSize);
            *statusR = 0;
            return kStopped;
        }
        e = MsSince(origin, clock.MsOfDay());
        if (e > limit) {
            timedOut = true;
            break;
        }
        if (rec.Complete()) break;
    }
    return FinalCheck(v.form, rec, readFailed, timedOut, v.block->Code(kComRead), line, reply,
                      statusR, v.block->Code(kModbusReply));
}

}  // namespace

TExchange ExchangePC(TComState& s, ByteTransport& port, Clock& clock, const TComVariant& v,
                     const std::uint8_t* request, std::uint8_t* reply) {
    TExchange ex;
    // The request as it goes on the line, built once for all attempts.
    std::uint8_t line[kFrameSize];
    if (v.form == FrameForm::Plain)
        std::memcpy(line, request, kFrameSize);
    else
        BuildEncapsulatedRequest(request, line);
    const std::size_t dataOffset = v.form == FrameForm::Plain ? 4 : 8;

    const std::uint32_t allowed = s.Opakovani & 15;
    const TZastaveni* stop = s.Zastaveni.get();
    std::uint32_t attempts = 0;
    for (;;) {
        while (MsSince(s.CasPredchozi, clock.MsOfDay()) < s.Par_Prodleva && !Zastaveno(stop))
            clock.SleepMs(1);
        // Asked to stop: no further attempt goes on the line.
        if (Zastaveno(stop)) {
            std::memset(reply, 0, kFrameSize);
            ex.result = kStopped;
            ex.statusR = 0;
            break;
        }

        const std::uint32_t origin = clock.MsOfDay();
        std::size_t lineLength = 0;
        std::uint32_t code = SendFrame(port, v, line, &lineLength);
        s.CasPredchozi = clock.MsOfDay();
        std::uint32_t statusR = 0;
        if (code == kOK) {
            // The request has left the device; on a line it may still be under way, so the
            // time-out starts no earlier than its own line time after the write began.
            const std::uint32_t txMs =
                std::max(MsSince(origin, s.CasPredchozi), LineTimeMs(lineLength, s.Baud));
            std::uint8_t priv[kFrameSize];
            code =
                ReceiveReply(port, clock, v, s.Timeout, origin, txMs, line, priv, &statusR, stop);
            if (code == kOK) {
                std::memcpy(reply, priv + dataOffset, 260);
                s.CasPredchozi = clock.MsOfDay();
            }
        }
        if (code != kOK) {
            std::memset(reply, 0, kFrameSize);
            statusR = 0;
        }
        ex.result = code;
        ex.statusR = statusR;
        ++attempts;
        if (attempts > allowed || code == kOK || code == kStopped) break;
    }
    ex.opak = attempts > 0 ? attempts - 1 : 0;
    return ex;
}

std::uint32_t RunTransaction(TComState& s, ByteTransport& port, Clock& clock, const TComVariant& v,
                             const std::uint8_t* request, std::uint8_t* reply,
                             std::uint32_t* statusR, std::uint32_t* result) {
    return RunLogged(s, clock, request, reply, statusR, result, [&] {
        TExchange ex = ExchangePC(s, port, clock, v, request, reply);
        ex.doba485 = ex.dobaRoz = MsSince(s.Diag_AktualniZ.Znacka, clock.MsOfDay()) * 10;
        return ex;
    });
}

}  // namespace Uxxx730_dekl
