// Fuzz target: the LAN module's reply datagram, as text and as a checked data reply.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drivers/Ukx7730u.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = Ukx7730u::LanText({data, size});
    Ukx7730u::TLanReply reply;
    const std::uint32_t code = Ukx7730u::LanCheckReply(text, &reply);
    if (code != 0 && code != 5 && code != 9) std::abort();
    if (code == 0) {
        // Accepted only with the checksum of positions 9..66 in upper-case digits at 67 and 68.
        if (text.size() < Ukx7730u::kReplyLength) std::abort();
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", Ukx7730u::LanChecksum(text, 9, 66));
        if (text.compare(66, 2, digits) != 0) std::abort();
    }
    // A text framed as a datagram reads back as itself.
    if (text.find_last_not_of(std::string("\r\n\0", 3)) + 1 == text.size()) {
        const std::string d = Ukx7730u::LanDatagram(text);
        if (Ukx7730u::LanText({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()}) != text)
            std::abort();
    }
    return 0;
}
