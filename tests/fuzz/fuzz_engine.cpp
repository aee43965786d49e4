// Fuzz target: the transaction engine of the COM links over a scripted byte source and clock.
#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "link/Engine.h"

using namespace Uxxx730_dekl;

namespace {

class ScriptClock : public Clock {
  public:
    QDateTime Local() const {
        return QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59, 0)).addMSecs(ms);
    }
    WallTime Now() override {
        return WallTime(std::chrono::milliseconds(Local().toMSecsSinceEpoch()));
    }
    std::uint32_t MsOfDay() override {
        return static_cast<std::uint32_t>(Local().time().msecsSinceStartOfDay());
    }
    void SleepMs(std::uint32_t n) override { ms += n; }
    std::int64_t ms = 0;
};

// The script decides what every call of the transport does; control bytes:
//   Purge:  FE fails.             Write: FD fails, FC writes one byte short.
//   Read:   FB fails, FA times out, F9 N waits N ms and times out, F8 S D0..D3 answers the
//           request just written correctly with status S and data D0..D3, F0 X delivers X;
//           any other byte is delivered as it is.
// When the script is used up, every read times out.
class ScriptPort : public ByteTransport {
  public:
    ScriptPort(const std::uint8_t* data, std::size_t size, ScriptClock& clock, bool envelope)
        : p_(data), end_(data + size), clock_(clock), envelope_(envelope) {}

    Io Purge() override {
        if (Take(0xFE)) return Io::Failed;
        pending_.clear();
        return Io::Ok;
    }
    Io Write(const std::uint8_t* data, std::size_t n, std::size_t* written) override {
        ++writes;
        if (Take(0xFD)) return Io::Failed;
        *written = Take(0xFC) ? n - 1 : n;
        last_.assign(data, data + n);
        clock_.ms += 1;
        return Io::Ok;
    }
    Io ReadByte(std::uint8_t* b, std::uint32_t waitMs) override {
        if (!pending_.empty()) {
            *b = pending_.front();
            pending_.pop_front();
            return Io::Ok;
        }
        if (p_ == end_) {
            clock_.ms += waitMs;
            return Io::Timeout;
        }
        const std::uint8_t c = *p_++;
        switch (c) {
            case 0xFB:
                return Io::Failed;
            case 0xFA:
                clock_.ms += waitMs;
                return Io::Timeout;
            case 0xF9:
                clock_.ms += Next();
                return Io::Timeout;
            case 0xF8:
                Answer();
                return ReadByte(b, waitMs);
            case 0xF0:
                *b = Next();
                return Io::Ok;
            default:
                *b = c;
                return Io::Ok;
        }
    }
    int writes = 0;

  private:
    bool Take(std::uint8_t control) {
        if (p_ != end_ && *p_ == control) {
            ++p_;
            return true;
        }
        return false;
    }
    std::uint8_t Next() { return p_ != end_ ? *p_++ : 0; }
    void Answer() {
        if (last_.size() < (envelope_ ? 14u : 10u)) return;
        const std::size_t h = envelope_ ? 4 : 0;
        std::vector<std::uint8_t> f(last_.begin(),
                                    last_.begin() + static_cast<std::ptrdiff_t>(h + 3));
        const std::uint8_t fc = last_[h + 1];
        const std::size_t len = PlainReplyLength(fc) + h;
        f.push_back(Next());
        while (f.size() < len - 2) f.push_back(Next());
        const std::uint16_t crc = Crc16(f.data(), f.size());
        f.push_back(crc & 0xFF);
        f.push_back(crc >> 8);
        pending_.insert(pending_.end(), f.begin(), f.end());
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    ScriptClock& clock_;
    bool envelope_;
    std::vector<std::uint8_t> last_;
    std::deque<std::uint8_t> pending_;
};

bool AllZero(const std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes 0..3: repetitions and form, time-out, pause, transactions; 4..11: the request; then
    // the script.
    if (size < 12) return 0;
    const bool envelope = (data[0] & 0x10) != 0;
    const TComVariant v{envelope ? FrameForm::Encapsulated : FrameForm::Plain,
                        envelope ? &kBlockMCOM : &kBlockCOM, envelope};
    TComState s;
    s.Opakovani = data[0] & 0x0F;
    s.Timeout = 1 + data[1];
    s.Par_Prodleva = data[2] & 0x0F;
    const int transactions = 1 + (data[3] & 3);
    std::uint8_t request[kFrameSize] = {};
    std::memcpy(request, data + 4, 8);
    if (RequestBodyLength(request[1]) != 8) request[1] = 0x66;  // long requests need a long body

    ScriptClock clock;
    ScriptPort port(data + 12, size - 12, clock, envelope);
    const std::uint32_t base = v.block->base;
    std::uint32_t failures = 0;
    for (int t = 0; t < transactions; ++t) {
        std::uint8_t reply[kFrameSize];
        std::memset(reply, 0xEE, sizeof reply);
        std::uint32_t statusR = 0xDEAD, result = 0xDEAD;
        const int writesBefore = port.writes;
        const std::uint32_t code =
            RunTransaction(s, port, clock, v, request, reply, &statusR, &result);
        const bool known = code == kOK || code == kTxError || code == kNoReply ||
                           code == kHeaderError || code == kCrcError || code == base + kComPurge ||
                           code == base + kComWrite || code == base + kComRead ||
                           (envelope && code == base + kModbusReply);
        if (!known || code != result) std::abort();
        if (code != kOK && (statusR != 0 || !AllZero(reply, kFrameSize))) std::abort();
        const TZprava& z = s.Diag_AktualniZ;
        if (z.StatusP != code || z.StatusR != statusR || z.Opak > (s.Opakovani & 15)) std::abort();
        if (std::memcmp(z.Prijato.data(), reply, 16) != 0) std::abort();
        // Every attempt sends once, unless the purge before it failed.
        if (port.writes - writesBefore > static_cast<int>(z.Opak) + 1) std::abort();
        if (code != kOK) ++failures;
    }
    if (s.Diag_CelkemSend != static_cast<std::uint32_t>(transactions) ||
        s.Diag_CelkemChyb != failures || s.Diag_PosledniZ[0].Index != s.Diag_CelkemSend - 1)
        std::abort();
    return 0;
}
