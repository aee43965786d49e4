// The simulated USB-7730 module: command packets in, reply packets out, the converter behind it.
#include "sim/UsbModuleSim.h"

#include <algorithm>
#include <cstring>

#include "drivers/Uusb7730.h"
#include "link/Uxxx730_dekl.h"

namespace sim {

namespace {

// Plays the firmware's part of the packet protocol, working on the bytes handed in and on those
// kept from earlier calls. Feed collects the host's bytes, PacketAt tells whether a packet starts
// at a position and how long it is, and Handle unpacks it and picks the answer. A data command
// goes through RunData, which sends the request to the converter and records result, time and
// repetitions. Reply then packs the answer and adds the faults that concern its contents or delay.
constexpr std::uint32_t kRates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::uint32_t kTurnaroundUs = 1000;  // the converter's pause before it answers

// The length is tested before the fill, so a text that is too long leaves the field as it was.
// "2.03" fills the version field exactly; "USB-7730" gets four spaces behind it.
bool SetPadded(std::span<std::uint8_t> field, std::string_view text) {
    if (text.size() > field.size()) return false;
    std::fill(field.begin(), field.end(), ' ');
    std::copy(text.begin(), text.end(), field.begin());
    return true;
}

}  // namespace

UsbModuleSim::UsbModuleSim(ConverterSim converter) : converter_(std::move(converter)) {
    SetType("USB-7730");
    SetVersion("2.03");
}

bool UsbModuleSim::SetType(std::string_view type) {
    return SetPadded(type_, type);
}

bool UsbModuleSim::SetVersion(std::string_view version) {
    return SetPadded(version_, version);
}

std::vector<UsbReply> UsbModuleSim::Feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<UsbReply> out;
    std::size_t pos = 0;
    // PacketAt reads 16 bytes without a check of its own, so a shorter rest waits for the next
    // call.
    while (buffer_.size() - pos >= 16) {
        const std::size_t n = PacketAt(pos);
        if (n == 0) {
            ++pos;  // not a packet here: look again one byte later
            continue;
        }
        // pos stays at the start of the unfinished packet, so the erase below keeps it whole.
        if (buffer_.size() - pos < n) break;  // the payload is still on its way
        std::uint8_t decoded[Uusb7730::kOutputArea];
        // The id handed over is read from the packet itself, since the host chooses it. A failure
        // skips one byte, not n, so a packet that starts inside the rejected bytes is still found.
        if (Uusb7730::CheckReplyPacket(
                buffer_.data() + pos, n,
                static_cast<std::uint16_t>(buffer_[pos + 2] + buffer_[pos + 3] * 16 +
                                           buffer_[pos + 4] * 256 + buffer_[pos + 5] * 4096),
                decoded) != 0) {
            ++pos;
            continue;
        }
        Handle(buffer_.data() + pos, out);
        pos += n;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    return out;
}

// After two FF bytes, each header byte holds one nibble, low nibble first. The first 14 bytes plus
// the check byte in p[14] and p[15] must sum to 0 modulo 256: with p[2] to p[13] all zero the sum
// is 510, so the check byte must be 2.
std::size_t UsbModuleSim::PacketAt(std::size_t pos) const {
    const std::uint8_t* p = buffer_.data() + pos;
    if (p[0] != 0xFF || p[1] != 0xFF) return 0;
    for (int i = 2; i < 16; ++i)
        if (p[i] > 15) return 0;
    std::uint32_t sum = 0;
    for (int i = 0; i < 14; ++i) sum += p[i];
    if (((sum + p[15] * 16u + p[14]) & 0xFF) != 0) return 0;
    // c counts payload nibbles. A payload brings two further bytes with it, so c = 24 gives 42
    // bytes, while c = 0 leaves the bare header.
    const std::size_t c = p[13] * 16u + p[12];
    return c == 0 ? 16 : 18 + c;
}

void UsbModuleSim::Handle(const std::uint8_t* packet, std::vector<UsbReply>& out) {
    const auto id =
        static_cast<std::uint16_t>(packet[2] + packet[3] * 16 + packet[4] * 256 + packet[5] * 4096);
    const auto command = static_cast<std::uint8_t>(packet[9] * 16 + packet[8]);
    // The count is at most 255 nibbles, so at most 127 bytes come out and payload has room for
    // them.
    const std::size_t payloadBytes = (packet[13] * 16u + packet[12]) / 2;
    std::uint8_t payload[128] = {};
    for (std::size_t j = 0; j < payloadBytes && j < sizeof payload; ++j)
        payload[j] = static_cast<std::uint8_t>(packet[17 + 2 * j] * 16 + packet[16 + 2 * j]);

    // A command with another code or payload length passes both tests by: Feed consumes it, but no
    // reply is made.
    if (command == Uusb7730::kCmdIdentify && payloadBytes == 0) {
        std::uint8_t ident[kTypeLength + kVersionLength];
        std::copy(type_.begin(), type_.end(), ident);
        std::copy(version_.begin(), version_.end(), ident + kTypeLength);
        if (!faults_.silent) out.push_back(Reply(id, command, ident, false));
        return;
    }
    if (command == Uusb7730::kCmdData && payloadBytes == Uusb7730::kDataPayload) {
        ++dataCommands_;
        lastId_ = id;
        const auto data = RunData(payload);  // the converter hears it even when we keep silent
        if (!faults_.silent) out.push_back(Reply(id, command, data, true));
    }
}

// Runs the request on the serial side with the module's own repetitions and reply time-out.
std::array<std::uint8_t, 25> UsbModuleSim::RunData(const std::uint8_t* payload) {
    using namespace Uxxx730_dekl;
    const std::uint32_t baud = payload[0] < 9 ? kRates[payload[0]] : 9600;
    const std::uint32_t timeoutMs = payload[1] + payload[2] * 256u;
    const std::uint32_t allowed = payload[3] & 15;

    std::uint8_t frame[kFrameSize] = {};
    std::memcpy(frame, payload + 4, 8);
    const std::size_t n = FramePlainRequest(frame);

    std::uint32_t code = kNoReply;
    std::uint32_t statusR = 0;
    std::uint8_t reply[kFrameSize] = {};
    std::uint64_t us = 0;
    std::uint32_t attempt = 0;
    // Each pass is one transmission with a fresh recognizer. attempt ends as the number of
    // repetitions, so allowed = 2 means up to three transmissions and a reported 2 when all fail.
    for (;; ++attempt) {
        ReplyRecognizer rec(FrameForm::Plain, frame, reply);
        std::size_t replyBytes = 0;
        for (const sim::Reply& r : converter_.Feed({frame, n}, baud)) {
            if (r.delayMs > timeoutMs) continue;  // later than the reply time-out: not heard
            for (std::uint8_t b : r.bytes) rec.Feed(b);
            replyBytes += r.bytes.size();
        }
        code = FinalCheck(FrameForm::Plain, rec, false, !rec.Complete(), kNoReply, frame, reply,
                          &statusR);
        // Without a complete reply the whole time-out is charged: three misses at 500 ms make 1500
        // ms plus the line time of three requests.
        us += LineTimeUs(n, baud) + (rec.Complete() ? kTurnaroundUs + LineTimeUs(replyBytes, baud)
                                                    : std::uint64_t{timeoutMs} * 1000);
        if (code == kOK || attempt >= allowed) break;
    }

    std::array<std::uint8_t, 25> d{};
    // Rounded up, so 1001 us are reported as 2 ms, and capped at what two bytes hold.
    const std::uint64_t ms = std::min<std::uint64_t>((us + 999) / 1000, 0xFFFF);
    // The fault replaces only the reported code; whether data are copied below still depends on
    // the real one.
    d[0] = static_cast<std::uint8_t>(faults_.result != 0 ? faults_.result : code);
    d[1] = static_cast<std::uint8_t>(ms & 0xFF);
    d[2] = static_cast<std::uint8_t>(ms >> 8);
    d[3] = static_cast<std::uint8_t>(attempt);
    d[8] = static_cast<std::uint8_t>(statusR);
    if (code == kOK) {
        // The data that follow the reply header, as far as the reply carries them.
        const std::size_t data = PlainCrcSpan(reply[1]) - 4;
        std::copy_n(reply + 4, std::min<std::size_t>(data, 16), d.begin() + 9);
    }
    return d;
}

UsbReply UsbModuleSim::Reply(std::uint16_t id, std::uint8_t command,
                             std::span<const std::uint8_t> payload, bool data) {
    if (data && faults_.wrongId) ++id;
    UsbReply r;
    r.bytes = Uusb7730::BuildCommandPacket(id, command, 0, payload);
    // Flipped after the packet is built, so that the check no longer matches the payload.
    if (data && faults_.malformed) r.bytes.back() ^= 0x01;
    r.delayMs = data ? faults_.lateMs : 0;
    return r;
}

}  // namespace sim
