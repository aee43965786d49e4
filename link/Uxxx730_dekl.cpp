// Frames, checksum, reply recognition, result-code tables and the clock shared by the drivers.
#include "link/Uxxx730_dekl.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include "link/Chyby.h"
#include "platform/Texty.h"

namespace Uxxx730_dekl {

// ---- Frames ------------------------------------------------------------------------------------

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count) {
    // The register starts at all ones and shifts right, so the polynomial 0x8005 appears
    // bit-reversed as 0xA001. A count of 0 returns 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            if (crc & 1u)
                crc = static_cast<std::uint16_t>((crc >> 1) ^ 0xA001);
            else
                crc = static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// These lengths leave out the two checksum bytes, which the framing functions add. 0xCD carries
// 256 bytes behind the 8-byte body and 0xCF carries 512; any other code gets the short body.
std::size_t RequestBodyLength(std::uint8_t fc) {
    switch (fc) {
        case 0xCD:
            return 264;
        case 0xCF:
            return 520;
        default:
            return 8;
    }
}

// Unlike the request lengths, these include the two checksum bytes: the default 10 is 8 bytes and
// a checksum. The recogniser counts bytes against this value, so a wrong length here makes it stop
// early or wait for bytes that do not come.
std::size_t PlainReplyLength(std::uint8_t fc) {
    switch (fc) {
        case 0xCA:
            return 22;
        case 0xCC:
            return 266;
        case 0xCE:
            return 522;
        default:
            return 10;
    }
}

std::size_t PlainCrcSpan(std::uint8_t fc) {
    return PlainReplyLength(fc) - 2;
}

// Writes at span and span + 1, so the buffer must have two bytes of room behind the covered part.
static void PutCrc(std::uint8_t* frame, std::size_t span) {
    const std::uint16_t crc = Crc16(frame, span);
    frame[span] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[span + 1] = static_cast<std::uint8_t>(crc >> 8);
}

// The function code must already stand in frame[1], as it decides where the checksum goes. For
// 0xCD the body is 264 bytes, the checksum lands at 264 and 265, and 266 is returned.
std::size_t FramePlainRequest(std::uint8_t* frame) {
    const std::size_t body = RequestBodyLength(frame[1]);
    PutCrc(frame, body);
    return body + 2;
}

// The copy has a fixed size, that of the longest request with its checksum (520 + 2), whatever the
// function code. So plain must have 522 readable bytes and line room for 526. A checksum already
// in plain is copied along and overwritten by FrameEncapsulatedRequest.
void BuildEncapsulatedRequest(const std::uint8_t* plain, std::uint8_t* line) {
    line[0] = plain[0];
    line[1] = kModbusFunction;
    line[2] = 0x00;
    line[3] = 0x08;
    std::memcpy(line + kEnvelopeHeader, plain, 522);
}

// Expects the output of BuildEncapsulatedRequest: the plain function code, byte 1, lies at line[5]
// behind the four envelope bytes. An 8-byte body gives a checksum over 12 bytes and a line of 14.
std::size_t FrameEncapsulatedRequest(std::uint8_t* line) {
    const std::size_t body = RequestBodyLength(line[5]);
    PutCrc(line, body + kEnvelopeHeader);
    return body + kEnvelopeHeader + 2;
}

// Both pointers are kept, not copied: the request is compared on each Feed and the reply is filled
// in place, so both buffers must outlive the recogniser and the request must not change meanwhile.
ReplyRecognizer::ReplyRecognizer(FrameForm form, const std::uint8_t* request, std::uint8_t* reply,
                                 bool acceptException)
    : form_(form), request_(request), reply_(reply), acceptException_(acceptException) {
    std::memset(reply_, 0, kFrameSize);
    if (form_ == FrameForm::Plain)
        replyLength_ = PlainReplyLength(request_[1]);
    else
        replyLength_ = PlainReplyLength(request_[5]) + kEnvelopeHeader;
    // expected_ drops to 5 while an exception reply is collected; replyLength_ keeps the normal
    // length so that a resync can restore it.
    expected_ = replyLength_;
}

// state_ is 0 while hunting for the address, 1 or 2 while matching the header, 3 while collecting
// the rest and kComplete at the end. The loop runs a second time only when a header mismatch sends
// the same byte back to state 0.
void ReplyRecognizer::Feed(std::uint8_t b) {
    // The plain form matches address, function code and byte 2. The encapsulated form matches only
    // the address and 0x45; AnswersAnother compares the inner frame later.
    const int headerStates = form_ == FrameForm::Plain ? 3 : 2;
    for (;;) {
        // Bytes after the finished frame are ignored, so the reply stays as it was completed.
        if (state_ == kComplete) return;
        if (state_ == 0) {
            if (b == request_[0]) {
                reply_[0] = b;
                state_ = 1;
            }
            return;
        }
        // Here state_ is also the index of the header byte expected next.
        if (state_ < headerStates) {
            if (b == request_[state_]) {
                reply_[state_] = b;
                ++state_;
                if (state_ == headerStates) {
                    // The header bytes are already stored, so collecting goes on behind them. The
                    // encapsulated form jumps from state 2 to 3 here.
                    count_ = static_cast<std::size_t>(headerStates);
                    state_ = 3;
                }
                return;
            }
            if (acceptException_ && form_ == FrameForm::Encapsulated && state_ == 1 &&
                b == kModbusException) {
                // Modbus exception reply: address, 0xC5, exception code, checksum.
                reply_[1] = b;
                count_ = 2;
                expected_ = 5;
                exception_ = true;
                state_ = 3;
                return;
            }
            // With address 0x01 and function 0x66, the bytes 01 01 66 show why: the second 01
            // fails as a function code, is taken as the address, and 66 then matches.
            state_ = 0;  // a false start: look at the same byte again as a possible address
            continue;
        }
        // state 3: collect the rest of the frame
        if (count_ < kFrameSize) reply_[count_] = b;
        ++count_;
        if (count_ < expected_) return;
        // Set before the checks below, because both of them may put the state back to 0 to go on
        // hunting.
        state_ = kComplete;
        if (exception_) {
            ResyncUnlessException();
        } else if (AnswersAnother()) {
            // The frame was whole and its checksum right, so none of its bytes are hunted through
            // again, unlike after a false exception. The buffer is cleared so that nothing of it
            // mixes with the next frame.
            ++stale_;
            std::memset(reply_, 0, kFrameSize);
            state_ = 0;
            count_ = 0;
        }
        return;
    }
}

bool ReplyRecognizer::AnswersAnother() const {
    // A frame that fails its checksum proves nothing; the final checks report it.
    const std::size_t span = replyLength_ - 2;
    const std::uint16_t crc = Crc16(reply_, span);
    if (reply_[span] != (crc & 0xFF) || reply_[span + 1] != (crc >> 8)) return false;
    // Offset of the plain frame within the line, so the function code is at index 1 or 5 and the
    // register number at 4 and 5 or at 8 and 9.
    const std::size_t body = form_ == FrameForm::Plain ? 0 : kEnvelopeHeader;
    const std::uint8_t fc = request_[body + 1];
    // The plain header has matched these already; the envelope's own header does not cover them.
    if (reply_[body + 1] != fc) return true;
    // In the plain form byte 2 was already matched as part of the header, so this can differ only
    // in the encapsulated form.
    if (fc == kFcIdentify && reply_[body + 2] != request_[body + 2]) return true;
    // The register number lies outside the matched header in both forms, so a late reply for
    // another register gets this far and is told apart only here.
    if (fc == kFcReadRegister || fc == kFcWriteRegister)
        return reply_[body + 4] != request_[body + 4] || reply_[body + 5] != request_[body + 5];
    return false;
}

void ReplyRecognizer::ResyncUnlessException() {
    const std::uint16_t crc = Crc16(reply_, 3);
    if (reply_[3] == (crc & 0xFF) && reply_[4] == (crc >> 8)) return;
    // Not an exception reply after all, only bytes that began like one: hunt again from the byte
    // after the false start, as after any other false start.
    const std::uint8_t rest[4] = {reply_[1], reply_[2], reply_[3], reply_[4]};
    // The four bytes were copied first because Feed writes into reply_ while they are replayed.
    // The state must be reset before the replay. Four bytes cannot complete a frame, the shortest
    // being five, so the replay does not come back here.
    state_ = 0;
    count_ = 0;
    exception_ = false;
    expected_ = replyLength_;
    for (const std::uint8_t b : rest) Feed(b);
}

// The order sets which cause is reported when several apply: a failed read, then a missing reply,
// then an exception, the header and last the checksum. A timeout counts as no reply even if the
// recogniser has completed a frame.
std::uint32_t FinalCheck(FrameForm form, const ReplyRecognizer& rec, bool readFailed, bool timedOut,
                         std::uint32_t readFailCode, const std::uint8_t* request,
                         std::uint8_t* reply, std::uint32_t* statusR, std::uint32_t exceptionCode) {
    std::uint32_t code = kOK;
    const bool plain = form == FrameForm::Plain;
    if (readFailed) {
        code = readFailCode;
    } else if (timedOut || !rec.Complete()) {
        code = kNoReply;
    } else if (rec.IsException()) {
        const std::uint16_t crc = Crc16(reply, 3);
        code = (reply[3] == (crc & 0xFF) && reply[4] == (crc >> 8)) ? exceptionCode : kCrcError;
    } else if (reply[0] != request[0] || reply[1] != request[1] ||
               (plain && reply[2] != request[2])) {
        code = kHeaderError;
    } else {
        // The span follows the function code in the reply. Even the longest gives 520 + 4, so the
        // checksum is read well inside the 1024-byte buffer.
        const std::size_t span =
            plain ? PlainCrcSpan(reply[1]) : PlainCrcSpan(reply[5]) + kEnvelopeHeader;
        const std::uint16_t crc = Crc16(reply, span);
        if (reply[span] != (crc & 0xFF) || reply[span + 1] != (crc >> 8)) code = kCrcError;
    }
    // On success the status is byte 3 of the plain frame, which the envelope moves to index 7.
    if (code != kOK) {
        std::memset(reply, 0, kFrameSize);
        *statusR = 0;
    } else {
        *statusR = plain ? reply[3] : reply[7];
    }
    return code;
}

// ---- Result codes ------------------------------------------------------------------------------

namespace {

// The position is the code, so entries must not be reordered. Entry 13 serves only the bare code
// 13: within a block, offset 13 is the driver's first own code.
const char* const kCommon[] = {
    ORVA_TEXT("Kody", "OK"),
    ORVA_TEXT("Kody", "Baudrate error"),
    ORVA_TEXT("Kody", "Timeout error"),
    ORVA_TEXT("Kody", "TX error"),
    ORVA_TEXT("Kody", "Timeout - no reply"),
    ORVA_TEXT("Kody", "Timeout - incorrect reply"),
    ORVA_TEXT("Kody", "Reply interrupted"),
    ORVA_TEXT("Kody", "Reply parity error"),
    ORVA_TEXT("Kody", "Reply header error"),
    ORVA_TEXT("Kody", "Reply CRC error"),
    ORVA_TEXT("Kody", "Memory allocation error"),
    ORVA_TEXT("Kody", "Input parameters error"),
    ORVA_TEXT("Kody", "Handle error"),
    ORVA_TEXT("Kody", "File access error"),
};

constexpr TKod kOwnCOM[] = {
    {kComAccess, ORVA_TEXT("Kody", "Interface access error")},
    {kComPurge, ORVA_TEXT("Kody", "Library error (PurgeComm)")},
    {kComWrite, ORVA_TEXT("Kody", "Library error (WriteFile)")},
    {kComRead, ORVA_TEXT("Kody", "Library error (ReadFile)")},
    {kComGetState, ORVA_TEXT("Kody", "Library error (GetCommState)")},
    {kComSetState, ORVA_TEXT("Kody", "Library error (SetCommState)")},
    {kComTimeouts, ORVA_TEXT("Kody", "Library error (SetCommTimeouts)")},
    {kComFile, ORVA_TEXT("Kody", "File access error")},
};
static_assert(KodySouvisle(kOwnCOM));

// The Modbus reply error takes offset 20 here, which moves the file error to 21; in the standard
// COM table offset 20 is the file error.
constexpr TKod kOwnMCOM[] = {
    {kComAccess, ORVA_TEXT("Kody", "Interface access error")},
    {kComPurge, ORVA_TEXT("Kody", "Library error (PurgeComm)")},
    {kComWrite, ORVA_TEXT("Kody", "Library error (WriteFile)")},
    {kComRead, ORVA_TEXT("Kody", "Library error (ReadFile)")},
    {kComGetState, ORVA_TEXT("Kody", "Library error (GetCommState)")},
    {kComSetState, ORVA_TEXT("Kody", "Library error (SetCommState)")},
    {kComTimeouts, ORVA_TEXT("Kody", "Library error (SetCommTimeouts)")},
    {kModbusReply, ORVA_TEXT("Kody", "Modbus reply error")},
    {kMcomFile, ORVA_TEXT("Kody", "File access error")},
};
static_assert(KodySouvisle(kOwnMCOM));

const char kUnknownCode[] = ORVA_TEXT("Kody", "Unknown error code");
const char kStoppedText[] = ORVA_TEXT("Kody", "Stopped");

}  // namespace

// The blocks hold spans over the tables above, not copies. Eight own codes make Last() base + 20
// for COM, nine make it base + 21 for Modbus COM.
const TCodeBlock kBlockCOM{com::kBase, kOwnCOM};
const TCodeBlock kBlockMCOM{mcom::kBase, kOwnMCOM};

// The COM blocks' offsets are the public names' codes.
static_assert(com::kBase + kComAccess == com::InterfaceAccess &&
              com::kBase + kComPurge == com::PurgeComm &&
              com::kBase + kComWrite == com::WriteFile && com::kBase + kComRead == com::ReadFile &&
              com::kBase + kComGetState == com::GetCommState &&
              com::kBase + kComSetState == com::SetCommState &&
              com::kBase + kComTimeouts == com::SetCommTimeouts &&
              com::kBase + kComFile == com::FileAccess);
static_assert(mcom::kBase + kComAccess == mcom::InterfaceAccess &&
              mcom::kBase + kComPurge == mcom::PurgeComm &&
              mcom::kBase + kComWrite == mcom::WriteFile &&
              mcom::kBase + kComRead == mcom::ReadFile &&
              mcom::kBase + kComGetState == mcom::GetCommState &&
              mcom::kBase + kComSetState == mcom::SetCommState &&
              mcom::kBase + kComTimeouts == mcom::SetCommTimeouts &&
              mcom::kBase + kModbusReply == mcom::ModbusReply &&
              mcom::kBase + kMcomFile == mcom::FileAccess);
// The blocks of the module and card drivers stand beside the names of their codes, in the
// drivers.

const char kUnknownTypeText[] =
    "\x6E\x65\x7A\x6E\xE1\x6D\xFD\x20\x63\x68\x79\x62\x6F\x76\xFD\x20\x6B\xF3\x64";

// Bare codes 0 to 13 are answered first, whatever the block. Within a block, base + 8 gives the
// common "Reply header error", and base + 20 in the Modbus COM block gives own[7], "Modbus reply
// error".
const char* CodeMessage(const TCodeBlock& block, std::uint32_t code) {
    if (code < 14) return kCommon[code];
    if (code == kStopped) return kStoppedText;
    if (code >= block.base && code <= block.Last()) {
        const std::uint32_t i = code - block.base;
        return i < 13 ? kCommon[i] : block.own[i - 13].text;
    }
    return kUnknownCode;
}

std::uint32_t CodeErrorText(const TCodeBlock& block, std::uint32_t code, char* buffer) {
    const char* msg = CodeMessage(block, code);
    // The cap keeps the terminator within 101 bytes: a message of 100 bytes or more ends with a
    // zero at index 100, and one of 99 has zeros at 99 and 100.
    const std::size_t n = std::min<std::size_t>(std::strlen(msg), 100);
    std::memcpy(buffer, msg, n);
    buffer[n] = 0;
    if (n < 100) buffer[n + 1] = 0;  // the message's own terminator, then the copy's
    return 0;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative and
        // pass the test below as ASCII.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // The lead byte takes the top two bits and the next byte the low six: 0xE9 becomes
            // 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// The result is a view into the caller's bytes and is valid only as long as they are. Input of
// nothing but white space gives an empty view.
std::string_view TrimLatin1(std::string_view bytes) {
    auto space = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0x20 || (b >= 0x09 && b <= 0x0D) || b == 0x85 || b == 0xA0;
    };
    while (!bytes.empty() && space(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && space(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

std::string Text16(const TPole16& p) {
    std::string_view t(reinterpret_cast<const char*>(p.data()), p.size());
    // Without a zero byte find returns npos and the field's full 16 bytes are kept.
    t = t.substr(0, t.find('\0'));
    // Trimmed before the conversion, because 0x85 and 0xA0 become two bytes each in UTF-8 and the
    // bytewise test would no longer fit.
    return Latin1ToUtf8(TrimLatin1(t));
}

std::string CharArrayToText(const char* buffer) {
    // The limit is tested before the byte is read, so a buffer with no zero is read only up to
    // index 99.
    std::size_t n = 0;
    while (n < 100 && buffer[n] != 0) ++n;
    return Latin1ToUtf8(std::string_view(buffer, n));
}

// ---- Clock -------------------------------------------------------------------------------------

namespace {

// The local time as a day and milliseconds into it. The offset from UTC is looked up once a
// minute (time-zone changes fall on whole minutes), not on every reading.
// The offset from UTC is looked up once a minute (time-zone changes fall on whole minutes), not
// on every reading: a lookup may read the zone file.
std::int64_t LocalMsAt(std::int64_t utcMs) {
    // Rounds down before 1970 too: -1 ms gives second -1, where plain division would give 0.
    const time_t sec = static_cast<time_t>(utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000);
    // Each thread keeps its own minute and offset, so the cache needs no lock.
    thread_local time_t cachedMinute = -1;
    thread_local long offset = 0;
    // Tests for a different minute, not a later one, so a clock that was set back also gets a
    // fresh lookup.
    if (sec / 60 != cachedMinute) {
        tm t{};
        localtime_r(&sec, &t);
        offset = t.tm_gmtoff;
        cachedMinute = sec / 60;
    }
    return utcMs + static_cast<std::int64_t>(offset) * 1000;
}

// Needs a positive b. Rounds towards minus infinity: -1 over a day's milliseconds gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::int64_t LocalMs(WallTime t) {
    return LocalMsAt(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

std::uint32_t MsOfDay() {
    const std::int64_t ms = LocalMs(std::chrono::system_clock::now());
    // With the floored day taken off, the rest lies between 0 and kMsPerDay - 1, also for times
    // before 1970.
    return static_cast<std::uint32_t>(ms - FloorDiv(ms, kMsPerDay) * kMsPerDay);
}

// A reading below the start is taken as one past midnight: start 86399000 and now 500 give 1500.
// Days are not counted, so the span measured must be shorter than one day.
std::uint32_t MsSince(std::uint32_t start, std::uint32_t now) {
    if (now > kMsPerDay) now = kMsPerDay;
    if (now < start) return now + kMsPerDay - start;
    return now - start;
}

// Reads the system clock directly; time from an injected Clock has to go through the form with two
// arguments.
std::uint32_t MsSince(std::uint32_t start) {
    return MsSince(start, MsOfDay());
}

WallTime SystemClock::Now() {
    return std::chrono::system_clock::now();
}
std::uint32_t SystemClock::MsOfDay() {
    // The qualification is needed: the bare name would find this method itself and recurse without
    // end.
    return Uxxx730_dekl::MsOfDay();
}
void SystemClock::SleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
SystemClock& SystemClock::Instance() {
    // Built on the first call, which C++ makes safe between threads, and shared by everyone who
    // asks for it.
    static SystemClock clock;
    return clock;
}

}  // namespace Uxxx730_dekl
