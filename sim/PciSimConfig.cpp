// The configuration text of the simulated PCI card libraries.
#include "sim/PciSimConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// Turns a configuration text into a PciSimConfig. ParsePciSimConfig cuts the text into items,
// strips comments and blanks, and hands values to Number or Card where a key needs them; it
// collects the results in a copy that reaches the caller when every item has been accepted.
// PciSimConfigFromEnvironment finds the text, in the variable or in a file it names, and passes it
// on. The helpers just return false on a refusal; the messages are made in the two public
// functions.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool Number(std::string_view text, std::uint32_t* out) {
    const std::string t(Trim(text));
    if (t.empty()) return false;
    char* end = nullptr;
    // Base 8 is never chosen, so a leading zero is harmless: 010 gives 10, while 0x10 gives 16.
    const unsigned long long v = std::strtoull(t.c_str(), &end, t.rfind("0x", 0) == 0 ? 16 : 10);
    // strtoull accepts a minus sign and wraps the value, hence the separate test. On overflow it
    // returns its largest value, which the range check refuses too.
    if (*end != 0 || v > 0xFFFFFFFFull || t[0] == '-') return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

bool Card(std::string_view v, PciCardPlace* c) {
    const auto at = v.find('@');
    // For 0x180@1:4 the '@' is at 5 and the colon at 7, giving did 384, bus 1 and slot 4.
    const auto colon = v.find(':', at == std::string_view::npos ? 0 : at);
    if (at == std::string_view::npos || colon == std::string_view::npos) return false;
    return Number(v.substr(0, at), &c->did) && Number(v.substr(at + 1, colon - at - 1), &c->bus) &&
           Number(v.substr(colon + 1), &c->slot);
}

}  // namespace

bool ParsePciSimConfig(std::string_view text, PciSimConfig* config, std::string* error) {
    PciSimConfig c = *config;
    bool cardsGiven = false;
    while (!text.empty()) {
        const auto end = text.find_first_of(";\n");
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The item was cut first, so a comment also ends at a semicolon: in "# a; silent" the
        // second item still counts.
        if (const auto hash = item.find('#'); hash != std::string_view::npos)
            item = item.substr(0, hash);
        item = Trim(item);
        if (item.empty()) continue;
        const auto eq = item.find('=');
        const std::string_view key = Trim(item.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        std::uint32_t n = 0;
        bool ok = true;
        if (key == "card") {
            PciCardPlace p;
            ok = Card(value, &p);
            if (ok) {
                // The first card given drops the starting cards; later ones add to the list.
                if (!cardsGiven) c.cards.clear();
                cardsGiven = true;
                c.cards.push_back(p);
            }
        } else if (key == "line-time") {
            c.lineTime = true;
        } else if (key == "turnaround") {
            ok = Number(value, &c.turnaroundUs);
        } else if (key == "never-finish") {
            c.neverFinish = true;
        } else if (key == "mode-drop") {
            // The bound keeps the cast to int from overflowing.
            ok = Number(value, &n) && n < 0x7FFFFFFF;
            c.modeDropAfter = static_cast<int>(n);
        } else if (key == "open-status") {
            ok = Number(value, &c.openStatus);
        } else if (key == "open-fail-from") {
            ok = Number(value, &n) && n < 0x7FFFFFFF;
            c.openFailFrom = static_cast<int>(n);
        } else if (key == "identity") {
            // Blanks after the '=' belong to the identity and count towards the 16; trailing ones
            // are already trimmed, and the padding restores the length.
            ok = value.size() <= 16;
            c.identity = std::string(value);
            c.identity.resize(16, ' ');
        } else if (key == "silent") {
            c.converterSilent = true;
        } else if (key == "own-rate") {
            ok = Number(value, &c.converterRate);
        } else {
            ok = false;
        }
        if (!ok) {
            *error = "cannot use \"" + std::string(item) + "\"";
            return false;
        }
    }
    *config = c;
    return true;
}

bool PciSimConfigFromEnvironment(const char* variable, PciSimConfig* config, std::string* error) {
    const char* v = std::getenv(variable);
    if (!v) return true;
    std::string text = v;
    if (!text.empty() && text[0] == '@') {
        std::ifstream f(text.substr(1));
        if (!f) {
            *error = "cannot read " + text.substr(1);
            return false;
        }
        std::ostringstream all;
        all << f.rdbuf();
        text = all.str();
    }
    return ParsePciSimConfig(text, config, error);
}

}  // namespace sim
