// Control characters and stray bytes of outside text turned into visible escapes.
#include "platform/Tisknutelne.h"

#include <cstdio>

namespace platform {

namespace {

bool Ridici(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void Escape(unsigned value, std::string* out) {
    char e[8];
    std::snprintf(e, sizeof e, "\\x%02X", value & 0xFFu);
    *out += e;
}

// The length of the UTF-8 sequence at s[i] and its code point; 0 when it is no valid sequence
// (a stray continuation byte, a cut sequence, an overlong form or a surrogate).
std::size_t Sekvence(std::string_view s, std::size_t i, char32_t* c) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t v, min;
    if (b < 0x80) {
        *c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, v = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, v = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, v = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto f = static_cast<unsigned char>(s[i + k]);
        if ((f & 0xC0) != 0x80) return 0;
        v = (v << 6) | (f & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *c = v;
    return n;
}

}  // namespace

std::string Tisknutelne(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = Sekvence(utf8, i, &c);
        if (n == 0) {
            Escape(static_cast<unsigned char>(utf8[i]), &out);
            ++i;
            continue;
        }
        if (Ridici(c))
            Escape(static_cast<unsigned>(c), &out);
        else if (c == U'\\')
            out += "\\\\";
        else
            out.append(utf8.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace platform
