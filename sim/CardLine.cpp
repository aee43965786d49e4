// The simulated cards' exchange on the line: framing, the converter's reply, checks and time.
#include "sim/CardLine.h"

#include <algorithm>
#include <iterator>

#include "link/Uxxx730_dekl.h"

namespace sim {

namespace {

constexpr std::size_t kFrame = 10;  // plain request or reply with its checksum
// The rate code is the index into this table, so the order matters: code 4 gives 9600 Bd and code
// 13, the last, 1382400 Bd.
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

// Attempts follow one another until one is OK or the masked limit is reached. With repetitions 18,
// 18 & 15 leaves 2, so a silent converter is tried three times; at 9600 Bd with a 100 ms timeout,
// timeUs comes to 3 * (12500 + 100000) = 337500.
CardExchange RunCardExchange(ConverterSim& converter, std::uint32_t baud, std::uint32_t timeoutMs,
                             std::uint32_t repetitions, const std::uint8_t* request,
                             std::uint32_t turnaroundUs) {
    CardExchange x;
    for (std::uint32_t attempt = 0;; ++attempt) {
        const LineAttempt a = AttemptOnLine(converter, request, baud, timeoutMs);
        // Sending the request costs line time in every attempt, answered or not.
        x.timeUs += LineTimeUs(kFrame, baud);
        x.timeUs += a.answered
                        ? turnaroundUs + a.delayMs * 1000ull + LineTimeUs(a.replyLength, baud)
                        : timeoutMs * 1000ull;
        x.result = a.result;
        x.status = a.status;
        // A plain reply carries four data bytes, so the other twelve of x.data stay 0.
        std::copy_n(a.data, 4, x.data.begin());
        x.repetitions = static_cast<std::uint8_t>(attempt);
        if (x.result == Uxxx730_dekl::kOK || attempt >= (repetitions & 15u)) break;
    }
    if (x.result != Uxxx730_dekl::kOK) x.data.fill(0);
    return x;
}

}  // namespace sim
