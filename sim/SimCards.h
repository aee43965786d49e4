// The card table of a simulated PCI card library: the cards it presents, each with its firmware,
// set up from an environment variable or by the library's test-control call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/PciSimConfig.h"

namespace sim {

template <class Firmware>
class SimCards {
  public:
    struct Card {
        PciCardPlace place;
        std::unique_ptr<Firmware> firmware;
        bool open = false;
    };

    // library and variable name the library and its environment variable in messages;
    // defaultPlace is the one card presented when the variable is not set.
    SimCards(const char* library, const char* variable, PciCardPlace defaultPlace)
        : defaultPlace_(defaultPlace) {
        PciSimConfig c = Defaults();
        std::string error;
        if (!PciSimConfigFromEnvironment(variable, &c, &error)) {
            std::fprintf(stderr, "%s (simulated): %s: %s\n", library, variable, error.c_str());
            c.cards.clear();
        }
        Apply(c);
    }

    // Every member below is used with lock held.
    std::mutex lock;
    std::vector<Card> cards;
    PciSimConfig config;

    Card* At(std::uint32_t i) { return i < cards.size() ? &cards[i] : nullptr; }

    // Counts an open of card i and gives the card; null when the open is to fail: no such card,
    // or the configuration fails opens from this one on.
    Card* Opening(std::uint32_t i) {
        Card* c = At(i);
        ++opens_;
        if (!c || (config.openFailFrom > 0 && opens_ >= config.openFailFrom)) return nullptr;
        return c;
    }

    // The library's "cards in system" and "card value" calls: 0, or 1 for no such card.
    std::uint32_t Count(std::uint32_t* out) {
        const std::lock_guard<std::mutex> guard(lock);
        *out = static_cast<std::uint32_t>(cards.size());
        return 0;
    }
    std::uint32_t Value(std::uint32_t i, std::uint32_t PciCardPlace::*field, std::uint32_t* out) {
        const std::lock_guard<std::mutex> guard(lock);
        const Card* c = At(i);
        if (!c) return 1;
        *out = c->place.*field;
        return 0;
    }

    // The test-control call: a new configuration (text as in the environment variable) while no
    // card is open; 0, or -1 when a card is open or the text is refused.
    int Configure(const char* text) {
        const std::lock_guard<std::mutex> guard(lock);
        for (const Card& c : cards)
            if (c.open) return -1;
        PciSimConfig c = Defaults();
        std::string error;
        if (!ParsePciSimConfig(text ? text : "", &c, &error)) return -1;
        Apply(c);
        return 0;
    }

  private:
    PciSimConfig Defaults() const {
        PciSimConfig c;
        c.cards = {defaultPlace_};
        return c;
    }
    void Apply(const PciSimConfig& c) {
        config = c;
        opens_ = 0;
        cards.clear();
        for (const PciCardPlace& p : c.cards)
            cards.push_back({p, std::make_unique<Firmware>(c), false});
    }

    PciCardPlace defaultPlace_;
    int opens_ = 0;
};

}  // namespace sim
