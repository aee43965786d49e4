// The simulated cards' exchange on the line: framing, the converter's reply, checks and time.
#include "sim/CardLine.h"

#include <algorithm>
#include <iterator>

#include "link/Uxxx730_dekl.h"

namespace sim {

namespace {

constexpr std::size_t kFrame = 10;  // plain request or reply with its checksum
constexpr std::uint32_t kRates[] = {600,   1200,   2400,   4800,   9600,   19200,  38400,
                                    57600, 115200, 230400, 460800, 691200, 921600, 1382400};

}  // namespace

void PrepareCardConverter(ConverterSim& converter, bool silent) {
    converter.SetConfiguration(Dekl::DefaultKX3916());
    converter.SetIdentification("KX-3916 1.00");
    converter.MutableFaults().silent = silent;
}

std::uint32_t RateOfCode(std::uint8_t code) {
    return code < std::size(kRates) ? kRates[code] : 9600;
}

CardExchange RunCardExchange(ConverterSim& converter, std::uint32_t baud, std::uint32_t timeoutMs,
                             std::uint32_t repetitions, const std::uint8_t* request,
                             std::uint32_t turnaroundUs) {
    std::uint8_t frame[kFrame];
    std::copy_n(request, 8, frame);
    const std::uint16_t crc = Uxxx730_dekl::Crc16(frame, 8);
    frame[8] = crc & 0xFF;
    frame[9] = crc >> 8;

    CardExchange x;
    for (std::uint32_t attempt = 0;; ++attempt) {
        x.timeUs += LineTimeUs(kFrame, baud);
        const std::vector<Reply> replies = converter.Feed(frame, baud);
        x.result = Uxxx730_dekl::kNoReply;
        if (!replies.empty() && replies.front().delayMs < timeoutMs &&
            replies.front().bytes.size() >= kFrame) {
            const std::vector<std::uint8_t>& b = replies.front().bytes;
            const std::uint8_t* r = b.data() + b.size() - kFrame;  // noise in front is skipped
            const std::uint16_t rc = Uxxx730_dekl::Crc16(r, 8);
            x.timeUs +=
                turnaroundUs + replies.front().delayMs * 1000ull + LineTimeUs(b.size(), baud);
            if (r[8] != (rc & 0xFF) || r[9] != (rc >> 8)) {
                x.result = Uxxx730_dekl::kCrcError;
            } else if (!std::equal(r, r + 3, request)) {
                x.result = Uxxx730_dekl::kHeaderError;
            } else {
                x.result = Uxxx730_dekl::kOK;
                x.status = r[3];
                std::copy_n(r + 4, 4, x.data.begin());
            }
        } else {
            x.timeUs += timeoutMs * 1000ull;
        }
        x.repetitions = static_cast<std::uint8_t>(attempt);
        if (x.result == Uxxx730_dekl::kOK || attempt >= (repetitions & 15u)) break;
    }
    if (x.result != Uxxx730_dekl::kOK) x.data.fill(0);
    return x;
}

}  // namespace sim
