// libvextu_ox952.so, simulated: PCI-7734U cards with simulated firmware, set up by the
// environment variable VEXTU_OX952_SIM (see sim/PciSimConfig.h; default one card 0x401@2:5).
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/KartyPci.h"
#include "sim/Pci7734uSim.h"
#include "sim/PciSimConfig.h"
#include "sim/VextuSim.h"

namespace {

struct Card {
    sim::PciCardPlace place;
    std::unique_ptr<sim::Pci7734uFirmware> firmware;
    bool open = false;
};

struct System {
    std::mutex lock;
    std::vector<Card> cards;
    int opens = 0;
    sim::PciSimConfig config;

    System() {
        sim::PciSimConfig c = Defaults();
        std::string error;
        if (!sim::PciSimConfigFromEnvironment("VEXTU_OX952_SIM", &c, &error)) {
            std::fprintf(stderr, "libvextu_ox952.so (simulated): VEXTU_OX952_SIM: %s\n",
                         error.c_str());
            c.cards.clear();
        }
        Apply(c);
    }
    static sim::PciSimConfig Defaults() {
        sim::PciSimConfig c;
        c.cards = {{0x401, 2, 5}};
        return c;
    }
    void Apply(const sim::PciSimConfig& c) {
        config = c;
        opens = 0;
        cards.clear();
        for (const sim::PciCardPlace& p : c.cards)
            cards.push_back({p, std::make_unique<sim::Pci7734uFirmware>(c), false});
    }
    Card* At(std::uint32_t i) { return i < cards.size() ? &cards[i] : nullptr; }
    // The card whose memory calls use this base: the address of its firmware.
    Card* ByBase(std::uintptr_t base) {
        for (Card& c : cards)
            if (c.open && reinterpret_cast<std::uintptr_t>(c.firmware.get()) == base) return &c;
        return nullptr;
    }
};

System& Sys() {
    static System s;
    return s;
}

}  // namespace

extern "C" {

std::uint32_t OX952_CardsInSystem(std::uint32_t* count) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    *count = static_cast<std::uint32_t>(s.cards.size());
    return 0;
}

#define CARD_VALUE(name, field)                                 \
    std::uint32_t name(std::uint32_t inx, std::uint32_t* out) { \
        System& s = Sys();                                      \
        const std::lock_guard<std::mutex> guard(s.lock);        \
        const Card* c = s.At(inx);                              \
        if (!c) return 1;                                       \
        *out = c->place.field;                                  \
        return 0;                                               \
    }
CARD_VALUE(OX952_Card_DID, did)
CARD_VALUE(OX952_Card_BUS, bus)
CARD_VALUE(OX952_Card_SLOT, slot)
#undef CARD_VALUE

std::uint32_t OX952_OpenMulti(std::uint32_t inx, std::uint32_t /*enable_irq*/) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Card* c = s.At(inx);
    ++s.opens;
    if (!c || (s.config.openFailFrom > 0 && s.opens >= s.config.openFailFrom)) return 1;
    // Any status but these two is a failure: nothing opened.
    if (s.config.openStatus != 0 && s.config.openStatus != 0x40000) return s.config.openStatus;
    c->open = true;
    return s.config.openStatus;
}

std::uint32_t OX952_Close(std::uint32_t inx) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Card* c = s.At(inx);
    if (!c) return 1;
    c->open = false;
    return 0;
}

std::uint32_t OX952_BAR05_BaseAdr(std::uint32_t /*inx*/, std::uintptr_t* base_adr,
                                  std::uint32_t* range) {
    *base_adr = 0;
    *range = 0;
    return 1;  // the simulated cards have no such region
}

std::uint32_t OX952_BAR11_BaseAdr(std::uint32_t inx, std::uintptr_t* base_adr,
                                  std::uint32_t* range) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    const Card* c = s.At(inx);
    if (!c || !c->open) return 1;
    *base_adr = reinterpret_cast<std::uintptr_t>(c->firmware.get());
    *range = sim::Pci7734uFirmware::kRegionSize;
    return 0;
}

void OX952_MemWrite(std::uintptr_t base_adr, std::uint32_t offset, std::uint8_t data) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    if (Card* c = s.ByBase(base_adr)) c->firmware->Write(offset, data);
}

std::uint8_t OX952_MemRead(std::uintptr_t base_adr, std::uint32_t offset) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Card* c = s.ByBase(base_adr);
    return c ? c->firmware->Read(offset) : 0xFF;
}

int OX952Sim_Configure(const char* text) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    for (const Card& c : s.cards)
        if (c.open) return -1;
    sim::PciSimConfig c = System::Defaults();
    std::string error;
    if (!sim::ParsePciSimConfig(text ? text : "", &c, &error)) return -1;
    s.Apply(c);
    return 0;
}

}  // extern "C"
