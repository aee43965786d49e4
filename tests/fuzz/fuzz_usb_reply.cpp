// Fuzz target: the USB-7730 reply packet check and decoding, and packets built by our own builder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drivers/Uusb7730.h"

using namespace Uusb7730;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes 0 and 1: the message id of the command; the rest: what the module sent.
    if (size < 2) return 0;
    const auto id = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::uint8_t* packet = data + 2;
    const std::size_t length = size - 2;

    std::uint8_t out[kOutputArea];
    std::size_t payload = 0;
    const std::uint32_t code = CheckReplyPacket(packet, length, id, out, &payload);
    if (code != 0 && code != kReadError) std::abort();
    if (code == 0) {
        if (length < 16 || packet[0] != 0xFF || packet[1] != 0xFF) std::abort();
        // The same payload, packed again by our builder, is accepted and decodes the same.
        const std::size_t n = std::min(payload, kOutputArea);
        if (payload <= 127) {
            const std::vector<std::uint8_t> again = BuildCommandPacket(id, kCmdData, 0, {out, n});
            std::uint8_t out2[kOutputArea];
            std::size_t payload2 = 0;
            if (CheckReplyPacket(again.data(), again.size(), id, out2, &payload2) != 0 ||
                payload2 != payload || std::memcmp(out, out2, n) != 0)
                std::abort();
        }
    }

    // Whatever the bytes, a packet of ours carrying them is accepted; with another id it is not.
    const std::size_t n = std::min<std::size_t>(length, 127);
    const std::vector<std::uint8_t> built = BuildCommandPacket(id, kCmdData, 0, {packet, n});
    std::size_t got = 0;
    if (CheckReplyPacket(built.data(), built.size(), id, out, &got) != 0 || got != n ||
        std::memcmp(out, packet, std::min(n, kOutputArea)) != 0)
        std::abort();
    if (CheckReplyPacket(built.data(), built.size(), static_cast<std::uint16_t>(id + 1), out) !=
        kReadError)
        std::abort();
    return 0;
}
