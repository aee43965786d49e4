// Fuzz target: the reply recogniser and the final checks against a small model of the frame rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/Uxxx730_dekl.h"

using namespace Uxxx730_dekl;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    std::uint32_t code = 0;
    std::uint32_t statusR = 0;
    Bytes frame;  // the accepted frame, empty after a failure
};

bool CrcHolds(const std::uint8_t* f, std::size_t span) {
    const std::uint16_t crc = Crc16(f, span);
    return f[span] == (crc & 0xFF) && f[span + 1] == (crc >> 8);
}

// The frame rules written as a scan over the whole stream: a reply starts where the header
// matches; after a mismatch the hunt goes on from the byte that did not match, which may itself
// start the header. A Modbus exception reply (address, 0xC5, code, checksum) counts only with a
// correct checksum; otherwise the hunt goes on from the byte after its address. A whole frame with
// a correct checksum that answers another request (another function code in the envelope,
// another identification part, another register) is passed over, and the hunt goes on after it.
Outcome Model(bool plain, bool acceptException, const Bytes& line, const Bytes& stream) {
    const std::size_t header = plain ? 3 : 2;
    const std::size_t expected = plain ? PlainReplyLength(line[1]) : PlainReplyLength(line[5]) + 4;
    const std::size_t n = stream.size();
    std::size_t p = 0;
    while (p < n) {
        if (stream[p] != line[0]) {
            ++p;
            continue;
        }
        if (!plain && acceptException && p + 1 < n && stream[p + 1] == kModbusException) {
            if (p + 5 > n) return {kNoReply, 0, {}};
            if (CrcHolds(&stream[p], 3)) return {220, 0, {}};
            ++p;
            continue;
        }
        std::size_t k = 1;
        while (k < header && p + k < n && stream[p + k] == line[k]) ++k;
        if (k == header) {
            if (p + expected > n) return {kNoReply, 0, {}};
            const std::size_t body = plain ? 0 : 4;
            const std::uint8_t fc = line[body + 1];
            const std::uint8_t* r = &stream[p];
            const bool another = r[body + 1] != fc ||
                                 (fc == kFcIdentify && r[body + 2] != line[body + 2]) ||
                                 ((fc == kFcReadRegister || fc == kFcWriteRegister) &&
                                  (r[body + 4] != line[body + 4] || r[body + 5] != line[body + 5]));
            if (another && CrcHolds(r, expected - 2)) {
                p += expected;
                continue;
            }
            // The checksum span follows the reply's own function code, which in the envelope
            // may claim a longer frame than arrived: the rest of the 1024-byte buffer is zeros.
            Bytes f(kFrameSize, 0);
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(p), expected, f.begin());
            const std::size_t span = plain ? PlainCrcSpan(f[1]) : PlainCrcSpan(f[5]) + 4;
            if (!CrcHolds(f.data(), span)) return {kCrcError, 0, {}};
            f.resize(expected);
            return {kOK, plain ? f[3] : f[7], f};
        }
        if (p + k >= n) return {kNoReply, 0, {}};
        p += k;
    }
    return {kNoReply, 0, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0: form, exception replies, and whether the stream's tail gets a correct checksum;
    // bytes 1..8: the plain request; the rest: the bytes the line delivers.
    if (size < 9) return 0;
    const bool plain = (data[0] & 1) == 0;
    const bool acceptException = (data[0] & 2) != 0;
    std::uint8_t request[kFrameSize] = {};
    std::memcpy(request, data + 1, 8);
    std::uint8_t line[kFrameSize] = {};
    if (plain)
        std::memcpy(line, request, kFrameSize);
    else
        BuildEncapsulatedRequest(request, line);
    Bytes stream(data + 9, data + size);
    if ((data[0] & 4) != 0 && stream.size() >= 3) {
        const std::uint16_t crc = Crc16(stream.data(), stream.size() - 2);
        stream[stream.size() - 2] = crc & 0xFF;
        stream[stream.size() - 1] = crc >> 8;
    }

    std::uint8_t reply[kFrameSize];
    std::memset(reply, 0xEE, sizeof reply);
    const FrameForm form = plain ? FrameForm::Plain : FrameForm::Encapsulated;
    ReplyRecognizer rec(form, line, reply, acceptException);
    for (const std::uint8_t b : stream) rec.Feed(b);
    std::uint32_t statusR = 0xDEAD;
    const std::uint32_t code =
        FinalCheck(form, rec, false, !rec.Complete(), 116, line, reply, &statusR, 220);

    const Outcome m = Model(plain, acceptException, Bytes(line, line + 16), stream);
    if (code != m.code || statusR != m.statusR) std::abort();
    if (code == kOK) {
        if (std::memcmp(reply, m.frame.data(), m.frame.size()) != 0) std::abort();
    } else {
        for (std::uint8_t b : reply)
            if (b != 0) std::abort();
    }
    return 0;
}
