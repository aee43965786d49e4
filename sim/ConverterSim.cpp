// The simulated converter's frame handling, register file and injected faults.
#include "sim/ConverterSim.h"

#include <algorithm>

#include "link/Uxxx730_dekl.h"

namespace sim {

namespace {

constexpr std::size_t kBody = 8;  // plain request and reply body
constexpr std::size_t kCrc = 2;

// The checksum covers whatever the frame holds at the time of the call and goes out low byte
// first, so this must be the last step in building a frame.
void AppendCrc(std::vector<std::uint8_t>& frame, bool spoil) {
    const std::uint16_t crc = Uxxx730_dekl::Crc16(frame.data(), frame.size());
    std::uint8_t lo = crc & 0xFF;
    std::uint8_t hi = crc >> 8;
    if (spoil) {
        // A checksum of 0x1234 normally goes out as 34 12; spoiled it goes out as 12 34.
        std::swap(lo, hi);
        // Equal bytes would survive the swap unharmed; the reply must still fail its check.
        if (lo == hi) {
            lo ^= 0xFF;
            hi ^= 0xFF;
        }
    }
    frame.push_back(lo);
    frame.push_back(hi);
}

}  // namespace

std::size_t FrameLength(bool envelope) {
    return (envelope ? Uxxx730_dekl::kEnvelopeHeader : 0) + kBody + kCrc;
}

std::uint64_t LineTimeUs(std::size_t count, std::uint32_t baud) {
    if (baud == 0) return 0;
    const std::uint64_t bits = static_cast<std::uint64_t>(count) * 12;
    // Adding baud - 1 before the division rounds up: ten characters at 115200 Bd are 120 bits, or
    // 1041.67 us, counted as 1042.
    return (bits * 1000000 + baud - 1) / baud;
}

// The request goes out in the plain ten-byte form, so the converter must not be set to the
// envelope form, where it looks for longer frames. Only the first reply is judged; a duplicate
// behind it is ignored.
LineAttempt AttemptOnLine(ConverterSim& converter, const std::uint8_t* request, std::uint32_t baud,
                          std::uint32_t timeoutMs) {
    constexpr std::size_t kFrame = 10;
    std::uint8_t frame[kFrame];
    std::copy_n(request, 8, frame);
    const std::uint16_t crc = Uxxx730_dekl::Crc16(frame, 8);
    frame[8] = crc & 0xFF;
    frame[9] = crc >> 8;
    LineAttempt a;
    // Set before anything is sent, so that the early return below reports a missing, late or short
    // reply without further work.
    a.result = Uxxx730_dekl::kNoReply;
    const std::vector<Reply> replies = converter.Feed(frame, baud);
    // A delay equal to the timeout is already too late: 100 ms against a timeout of 100 ms gives
    // no reply.
    if (replies.empty() || replies.front().delayMs >= timeoutMs ||
        replies.front().bytes.size() < kFrame)
        return a;
    const std::vector<std::uint8_t>& b = replies.front().bytes;
    // The frame is taken from the end of the reply: with 3 bytes of noise b has 13 bytes and r
    // starts at index 3.
    const std::uint8_t* r = b.data() + b.size() - kFrame;  // noise in front is skipped
    const std::uint16_t rc = Uxxx730_dekl::Crc16(r, 8);
    a.answered = true;
    a.delayMs = replies.front().delayMs;
    a.replyLength = b.size();
    // The checksum comes before the header, so a damaged reply counts as a checksum error even
    // when its header differs too.
    if (r[8] != (rc & 0xFF) || r[9] != (rc >> 8)) {
        a.result = Uxxx730_dekl::kCrcError;
    } else if (!std::equal(r, r + 3, request)) {
        a.result = Uxxx730_dekl::kHeaderError;
    } else {
        a.result = Uxxx730_dekl::kOK;
        a.status = r[3];
        std::copy_n(r + 4, 4, a.data);
    }
    return a;
}

ConverterSim::ConverterSim(std::uint8_t address, bool envelope)
    : address_(address), envelope_(envelope) {
    ident_.fill(' ');
}

void ConverterSim::SetEnvelope(bool e) {
    envelope_ = e;
    buffer_.clear();  // a half-received frame of the other form means nothing now
}

std::uint8_t ConverterSim::Register(std::size_t reg) const {
    return reg < regs_.size() ? regs_[reg] : 0;
}

void ConverterSim::SetRegister(std::size_t reg, std::uint8_t value) {
    if (reg < regs_.size()) regs_[reg] = value;
}

bool ConverterSim::SetIdentification(std::string_view text) {
    // Checked before the fill, so a text that is too long leaves the old identification in place.
    if (text.size() > kIdentLength) return false;
    ident_.fill(' ');
    std::copy(text.begin(), text.end(), ident_.begin());
    return true;
}

void ConverterSim::ClearLog() {
    log_.clear();
    requests_ = 0;
}

// Received bytes collect in buffer_ across calls, so a frame may arrive in pieces. With one stray
// byte before a plain frame, 11 bytes are held: position 0 fails, position 1 matches, and pos ends
// at 11 with nothing left over. At most one byte less than a frame stays behind.
std::vector<Reply> ConverterSim::Feed(std::span<const std::uint8_t> bytes, std::uint32_t lineRate) {
    // Bytes at a foreign rate are refused before they reach buffer_, so they cannot disturb a
    // frame that is half received.
    if (ownRate_ != 0 && lineRate != 0 && lineRate != ownRate_) return {};
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<Reply> out;
    const std::size_t len = FrameLength(envelope_);
    std::size_t pos = 0;
    while (buffer_.size() - pos >= len) {
        if (FrameAt(pos)) {
            // Handle gets a pointer into buffer_, so the buffer must not change until the loop is
            // over; the used bytes are erased only afterwards.
            Handle(buffer_.data() + pos, out);
            pos += len;
        } else {
            ++pos;  // not a frame here: look again one byte later
        }
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    return out;
}

// The caller must make sure that a whole frame length is buffered from pos on, as nothing here
// checks the bounds.
bool ConverterSim::FrameAt(std::size_t pos) const {
    const std::uint8_t* f = buffer_.data() + pos;
    const std::size_t span = FrameLength(envelope_) - kCrc;
    if (envelope_ && f[1] != Uxxx730_dekl::kModbusFunction) return false;
    const std::uint16_t crc = Uxxx730_dekl::Crc16(f, span);
    return f[span] == (crc & 0xFF) && f[span + 1] == (crc >> 8);
}

void ConverterSim::Handle(const std::uint8_t* frame, std::vector<Reply>& out) {
    const std::uint8_t lineAddress = frame[0];
    // Address 0 is accepted whatever the converter's own address is. Requests for other addresses
    // are neither logged nor counted by the faults.
    if (lineAddress != address_ && lineAddress != 0) return;
    const std::uint8_t* body = envelope_ ? frame + Uxxx730_dekl::kEnvelopeHeader : frame;

    LogEntry entry{lineAddress, body[1], body[2], body[4], body[6], false};
    // n is the number of earlier requests, dropped ones included. With dropFirst 2, requests 0 and
    // 1 are ignored and 2 is answered; with silentAfter 2, requests 0 and 1 are answered and 2 is
    // not.
    const std::size_t n = requests_++;
    const bool registerAccess = body[1] == Prevodnik::kFcCti || body[1] == Prevodnik::kFcZapis;
    const bool drop =
        faults_.silent || n < static_cast<std::size_t>(std::max(faults_.dropFirst, 0)) ||
        (faults_.silentAfter >= 0 && n >= static_cast<std::size_t>(faults_.silentAfter)) ||
        (registerAccess && faults_.silentRegister == body[4]);

    std::uint8_t reply[kBody] = {};
    // A dropped request never reaches Answer, so a dropped write leaves its register unchanged.
    if (!drop) entry.answered = Answer(body, reply);
    // Removing half at once keeps the costly shift rare: a full log of 4096 entries falls to 2048,
    // then takes the new one.
    if (log_.size() >= kLogLimit)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2));
    log_.push_back(entry);
    if (!entry.answered) return;
    out.push_back(Wrap(lineAddress, reply));
    // With lateMs 100 and duplicateMs 50 the two copies are sent after 100 and 150 ms; 0 still
    // sends a second copy.
    if (faults_.duplicateMs >= 0) {
        Reply copy = out.back();
        copy.delayMs += static_cast<std::uint32_t>(faults_.duplicateMs);
        out.push_back(std::move(copy));
    }
}

// The caller passes a zeroed reply, so bytes not set here go out as 0. The first three bytes echo
// the request, which is what AttemptOnLine compares.
bool ConverterSim::Answer(const std::uint8_t* body, std::uint8_t* reply) {
    reply[0] = body[0];
    reply[1] = body[1];
    reply[2] = body[2];
    reply[3] = 0;  // status: done
    switch (body[1]) {
        case Prevodnik::kFcCti: {
            std::uint8_t v = Register(body[4]);
            // Only the value sent is inverted, not the stored one: 0x5A reads as 0xA5.
            if (faults_.readbackMismatch) v ^= 0xFF;
            reply[4] = body[4];  // the register number comes back with its value
            reply[5] = body[5];
            reply[6] = v;
            return true;
        }
        case Prevodnik::kFcZapis:
            SetRegister(body[4], body[6]);
            reply[4] = body[4];
            reply[5] = body[5];
            // Read back from the register file rather than echoed, so a write beyond the map is
            // answered with 0.
            reply[6] = Register(body[4]);
            return true;
        case Prevodnik::kFcIdent: {
            const std::size_t part = body[2];
            // Twelve characters make parts 0 to 2 of four each; part 1 holds characters 4 to 7,
            // and part 3 gets no reply.
            if (part >= kIdentLength / 4) return false;
            std::copy_n(ident_.begin() + part * 4, 4, reply + 4);
            return true;
        }
        default:
            return false;
    }
}

// The exception applies to the envelope form alone and makes a frame of five bytes with its
// checksum.
Reply ConverterSim::Wrap(std::uint8_t lineAddress, const std::uint8_t* plainReply) const {
    std::vector<std::uint8_t> frame;
    if (!envelope_) {
        frame.assign(plainReply, plainReply + kBody);
    } else if (faults_.modbusException) {
        frame = {lineAddress, Uxxx730_dekl::kModbusException, kExceptionCode};
    } else {
        frame = {lineAddress, Uxxx730_dekl::kModbusFunction, 0x00, 0x08};
        frame.insert(frame.end(), plainReply, plainReply + kBody);
    }
    // Noise is put in front only after this step, so the checksum does not cover it.
    AppendCrc(frame, faults_.badCrc);

    Reply r;
    r.bytes = faults_.noise;
    r.bytes.insert(r.bytes.end(), frame.begin(), frame.end());
    r.delayMs = faults_.lateMs;
    r.requestLength = FrameLength(envelope_);
    return r;
}

}  // namespace sim
