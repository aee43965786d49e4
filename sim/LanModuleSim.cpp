// The simulated LAN module: its texts, the serial-line exchange with the converter, the faults.
#include "sim/LanModuleSim.h"

#include <algorithm>
#include <cctype>

#include "link/Uxxx730_dekl.h"

namespace sim {

namespace {

// Indexed by the baud code of a request, so the order matters: code 0 is 600, code 4 is 9600 and
// code 10 is 460800.
constexpr std::uint32_t kRates[] = {600,   1200,  2400,   4800,   9600,  19200,
                                    38400, 57600, 115200, 230400, 460800};
constexpr std::size_t kFrame = 10;  // plain request or reply with its checksum

void Hex(std::string& s, std::uint8_t x) {
    static const char digits[] = "0123456789ABCDEF";
    s += digits[x >> 4];
    s += digits[x & 15];
}

// The byte of the hexadecimal pair at index i (either case), or -1.
int Pair(std::string_view t, std::size_t i) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // Reads two characters without a bounds check; Answer makes sure of the length of 42 before it
    // calls this. "1f" gives 1 * 16 + 15 = 31.
    const int hi = digit(t[i]), lo = digit(t[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// (0 - sum of the character codes from index first to index last) mod 256.
std::uint8_t Check(std::string_view t, std::size_t first, std::size_t last) {
    // Both ends are included. For "00" the sum is 96 and the result 256 - 96 = 160, or A0.
    unsigned sum = 0;
    for (std::size_t i = first; i <= last; ++i) sum += static_cast<unsigned char>(t[i]);
    return static_cast<std::uint8_t>(0u - sum);
}

// Tells whether the two hexadecimal digits of x look different in lower case: true for 1A, false
// for 99.
bool HasLetter(std::uint8_t x) {
    return (x >> 4) > 9 || (x & 15) > 9;
}

// A text as the module sends it: CR LF, NUL padding to a multiple of 4, one more NUL.
std::string Framed(std::string text) {
    // "[VERZE]1.00" has 11 characters: 13 with CR LF, 16 with padding and 17 with the last NUL,
    // which is added even when no padding was needed.
    text += "\r\n";
    while (text.size() % 4 != 0) text += '\0';
    text += '\0';
    return text;
}

std::string ToLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

LanModuleSim::LanModuleSim(ConverterSim converter) : converter_(std::move(converter)) {}

// Padding to full width keeps the [TYP] reply at a fixed length; SetVersion doesn't pad, so a
// shorter version makes a shorter text.
bool LanModuleSim::SetType(std::string_view type) {
    if (type.size() > kTypeLength) return false;
    type_ = std::string(type);
    type_.resize(kTypeLength, ' ');
    return true;
}

bool LanModuleSim::SetVersion(std::string_view version) {
    if (version.size() > kVersionLength) return false;
    version_ = std::string(version);
    return true;
}

LanModuleSim::Exchange LanModuleSim::RunOnLine(std::uint32_t baud, std::uint32_t timeout,
                                               std::uint8_t repetitions,
                                               const std::uint8_t* request) {
    // Both frames on the line plus a millisecond's turnaround, rounded up to whole milliseconds.
    const auto lineMs =
        static_cast<std::uint32_t>((2 * LineTimeUs(kFrame, baud) + 1000 + 999) / 1000);

    Exchange x;
    for (std::uint32_t attempt = 0;; ++attempt) {
        const LineAttempt a = AttemptOnLine(converter_, request, baud, timeout);
        // The times of all attempts add up. With a timeout of 200 ms, two repetitions allowed and
        // no answer at all, three attempts make 600 ms.
        x.timeMs += a.answered ? lineMs + a.delayMs : timeout;
        x.result = a.result;
        // Status and data are taken only from a successful attempt, so after a failure they stay
        // zero while result holds the last attempt's code.
        if (a.result == Uxxx730_dekl::kOK) {
            x.status = a.status;
            std::copy_n(a.data, 4, x.data);
        }
        x.repetitions = static_cast<std::uint8_t>(attempt);
        // The low four bits are the number of repeats after the first attempt, so 0 still makes
        // one attempt and 15 makes up to sixteen.
        if (x.result == Uxxx730_dekl::kOK || attempt >= (repetitions & 15u)) break;
    }
    return x;
}

std::string LanModuleSim::ReplyText(std::string_view id, const Exchange& x,
                                    bool lowerChecksum) const {
    std::string t = "[AIBUS2]";
    t += id;
    Hex(t, x.result);
    // Low byte first and only 16 bits: 600 ms is 0x0258 and goes out as "5802".
    Hex(t, static_cast<std::uint8_t>(x.timeMs));
    Hex(t, static_cast<std::uint8_t>(x.timeMs >> 8));
    Hex(t, x.repetitions);
    const std::size_t reserved = t.size();
    t += "00000000";
    Hex(t, x.status);
    for (std::uint8_t d : x.data) Hex(t, d);
    // This and the lower-casing come before the checksum, which is taken over the characters as
    // sent and so stays right for the altered text. Index 32 is the status pair, after the id,
    // result, time, repetitions and reserved digits.
    if (faults_.nonHexStatus) t.replace(32, 2, "XY");
    if (faults_.lowerCaseFields) t = "[AIBUS2]" + ToLower(t.substr(8));
    std::uint8_t sum = Check(t, 8, 65);
    if (lowerChecksum) {
        // The module's spare bytes are free: pick one that puts a letter into the checksum, so
        // that its lower-case form differs from the upper-case one.
        for (unsigned spare = 0; !HasLetter(sum) && spare < 256; ++spare) {
            std::string pair;
            Hex(pair, static_cast<std::uint8_t>(spare));
            // Overwrites the last reserved pair, so no position shifts. If the checksum is 90,
            // spare 00 changes nothing, and 01 raises the character sum by one and gives 8F, which
            // has a letter.
            t.replace(reserved + 6, 2, pair);
            sum = Check(t, 8, 65);
        }
    }
    if (faults_.badChecksum) ++sum;
    std::string digits;
    Hex(digits, sum);
    return t + (lowerChecksum ? ToLower(digits) : digits);
}

std::vector<LanDatagram> LanModuleSim::Answer(std::span<const std::uint8_t> datagram) {
    // Trailing CR, LF and NUL are dropped, so a request matches with or without its line end and
    // padding.
    std::size_t n = datagram.size();
    while (n > 0 && (datagram[n - 1] == 0 || datagram[n - 1] == '\r' || datagram[n - 1] == '\n'))
        --n;
    const std::string_view text(reinterpret_cast<const char*>(datagram.data()), n);
    if (faults_.silent) return {};
    if (text == "[TYP]") return {{Framed("[TYP]" + type_)}};
    if (text == "[VERZE]") return {{Framed("[VERZE]" + version_)}};
    // 42 characters are the 8 of the prefix, sixteen hexadecimal pairs and the checksum pair.
    if (text.size() != 42 || text.substr(0, 8) != "[AIBUS2]") return {};
    int fields[16];
    for (std::size_t i = 0; i < 16; ++i)
        if ((fields[i] = Pair(text, 8 + 2 * i)) < 0) return {};
    // A checksum pair that isn't hexadecimal yields -1, which no checksum equals, so it is refused
    // here too.
    if (Pair(text, 40) != Check(text, 8, 39)) return {};

    const std::uint32_t id =
        static_cast<std::uint32_t>(fields[0]) | static_cast<std::uint32_t>(fields[1]) << 8 |
        static_cast<std::uint32_t>(fields[2]) << 16 | static_cast<std::uint32_t>(fields[3]) << 24;
    // Recorded only after all checks have passed; refused texts and those met by silence leave no
    // id.
    ids_.push_back(id);
    const std::uint32_t baud = static_cast<std::size_t>(fields[4]) < std::size(kRates)
                                   ? kRates[fields[4]]
                                   : std::uint32_t{9600};
    const std::uint32_t timeout = static_cast<std::uint32_t>(fields[5] | fields[6] << 8);
    std::uint8_t request[8];
    for (int i = 0; i < 8; ++i) request[i] = static_cast<std::uint8_t>(fields[8 + i]);
    const Exchange x = RunOnLine(baud, timeout, static_cast<std::uint8_t>(fields[7]), request);

    // Counts accepted data requests over the module's whole life, and SetFaults doesn't restart
    // it. With lateCount 2, only the replies numbered 0 and 1 can be late.
    const std::size_t k = dataReplies_++;
    const bool late =
        faults_.lateCount < 0 || k < static_cast<std::size_t>(std::max(faults_.lateCount, 0));
    const std::uint32_t delay = late ? faults_.lateMs : 0;
    const std::string_view idText = text.substr(8, 8);

    std::vector<LanDatagram> out;
    // The copy carries the same id and its own matching checksum but inverted status and data, and
    // it goes first, so a receiver can tell it from the real reply only by the sending socket.
    if (faults_.foreignCopy) {
        Exchange other = x;
        other.status ^= 0xFF;
        for (std::uint8_t& d : other.data) d ^= 0xFF;
        out.push_back({Framed(ReplyText(idText, other, false)), delay, true});
    }
    out.push_back({Framed(ReplyText(idText, x, faults_.lowerCaseChecksum)), delay, false});
    return out;
}

}  // namespace sim
