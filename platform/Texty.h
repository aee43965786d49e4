// Marks the core's texts that the desktop program shows in its own language.
#pragma once

#include <initializer_list>
#include <string>

// A text that the desktop program translates where it shows it: here it stays the text itself, so
// the command line, the reports and the logs keep it word for word. lupdate takes ORVA_TEXT for
// QT_TRANSLATE_NOOP (the ui's build passes the alias), so each marked text lands in the
// translation files under its context; the ui looks it up there by the same context and text.
// A text with values keeps them as %1, %2 and is filled in after marking, so that the ui can find
// the fixed part again.
#define ORVA_TEXT(kontext, text) text

namespace platform {

// A marked text with its values in place of %1, %2, ..., in one pass: a value that holds "%2"
// stays so.
inline std::string Vypln(const char* vzor, std::initializer_list<std::string> hodnoty) {
    std::string out;
    for (const char* c = vzor; *c; ++c) {
        const unsigned n = c[0] == '%' && c[1] >= '1' && c[1] <= '9' ? unsigned(c[1] - '1') : 9;
        if (n < hodnoty.size()) {
            out += hodnoty.begin()[n];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

}  // namespace platform
