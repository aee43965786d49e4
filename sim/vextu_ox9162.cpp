// libvextu_ox9162.so, simulated: PCI-7730 cards with simulated firmware, set up by the
// environment variable VEXTU_OX9162_SIM (see sim/PciSimConfig.h; default one card 0x180@1:4).
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/KartyPci.h"
#include "sim/Pci7730Sim.h"
#include "sim/PciSimConfig.h"
#include "sim/VextuSim.h"

namespace {

struct Card {
    sim::PciCardPlace place;
    std::unique_ptr<sim::Pci7730Firmware> firmware;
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
        if (!sim::PciSimConfigFromEnvironment("VEXTU_OX9162_SIM", &c, &error)) {
            std::fprintf(stderr, "libvextu_ox9162.so (simulated): VEXTU_OX9162_SIM: %s\n",
                         error.c_str());
            c.cards.clear();
        }
        Apply(c);
    }
    static sim::PciSimConfig Defaults() {
        sim::PciSimConfig c;
        c.cards = {{0x180, 1, 4}};
        return c;
    }
    void Apply(const sim::PciSimConfig& c) {
        config = c;
        opens = 0;
        cards.clear();
        for (const sim::PciCardPlace& p : c.cards)
            cards.push_back({p, std::make_unique<sim::Pci7730Firmware>(c), false});
    }
    Card* At(std::uint32_t i) { return i < cards.size() ? &cards[i] : nullptr; }
};

System& Sys() {
    static System s;
    return s;
}

}  // namespace

extern "C" {

std::uint32_t OX9162_DriverVersion(std::uint32_t* Verze) {
    if (Verze) *Verze = 0x0100;
    return 0;
}

std::uint32_t OX9162_CardsInSystem(std::uint32_t* Pocet) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    *Pocet = static_cast<std::uint32_t>(s.cards.size());
    return 0;
}

#define CARD_VALUE(name, field)                                     \
    std::uint32_t name(std::uint32_t I_karty, std::uint32_t* out) { \
        System& s = Sys();                                          \
        const std::lock_guard<std::mutex> guard(s.lock);            \
        const Card* c = s.At(I_karty);                              \
        if (!c) return 1;                                           \
        *out = c->place.field;                                      \
        return 0;                                                   \
    }
CARD_VALUE(OX9162_Card_DID, did)
CARD_VALUE(OX9162_Card_BUS, bus)
CARD_VALUE(OX9162_Card_SLOT, slot)
#undef CARD_VALUE

std::uint32_t OX9162_Open(std::uint32_t I_karty, std::uint32_t /*Pouzij_INT*/) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Card* c = s.At(I_karty);
    ++s.opens;
    if (!c || (s.config.openFailFrom > 0 && s.opens >= s.config.openFailFrom)) return 1;
    if (s.config.openStatus == 1) return 1;  // 1 is failure: nothing opened
    c->open = true;
    c->firmware->Start();
    return s.config.openStatus;
}

std::uint32_t OX9162_Close(std::uint32_t I_karty) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Card* c = s.At(I_karty);
    if (!c) return 1;
    c->firmware->Stop();
    c->open = false;
    return 0;
}

std::uint32_t OX9162_IRQ_Wait(std::uint32_t /*I_karty*/, std::uint32_t* INT_count) {
    if (INT_count) *INT_count = 0;
    return 1;  // the simulated cards raise no interrupts
}

std::uint32_t OX9162_BAR4_BaseAdr(std::uint32_t I_karty, std::uintptr_t* Baze,
                                  std::uint32_t* Rozsah) {
    System& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    const Card* c = s.At(I_karty);
    if (!c || !c->open) return 1;
    *Baze = c->firmware->Base();
    *Rozsah = sim::Pci7730Firmware::kRegionSize;
    return 0;
}

int OX9162Sim_Configure(const char* text) {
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
