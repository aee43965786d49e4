// libvextu_ox952.so, simulated: PCI-7734U cards with simulated firmware, set up by the
// environment variable VEXTU_OX952_SIM (see sim/PciSimConfig.h; default one card 0x401@2:5).

#include <mutex>

#include "platform/KartyPci.h"
#include "sim/Pci7734uSim.h"
#include "sim/SimCards.h"
#include "sim/VextuSim.h"

namespace {

using Cards = sim::SimCards<sim::Pci7734uFirmware>;

Cards& Sys() {
    static Cards s("libvextu_ox952.so", "VEXTU_OX952_SIM", {0x401, 2, 5});
    return s;
}

// The open card whose memory calls use this base: the address of its firmware.
Cards::Card* ByBase(Cards& s, std::uintptr_t base) {
    for (Cards::Card& c : s.cards)
        if (c.open && reinterpret_cast<std::uintptr_t>(c.firmware.get()) == base) return &c;
    return nullptr;
}

}  // namespace

extern "C" {

std::uint32_t OX952_CardsInSystem(std::uint32_t* count) {
    return Sys().Count(count);
}

std::uint32_t OX952_Card_DID(std::uint32_t inx, std::uint32_t* out) {
    return Sys().Value(inx, &sim::PciCardPlace::did, out);
}

std::uint32_t OX952_Card_BUS(std::uint32_t inx, std::uint32_t* out) {
    return Sys().Value(inx, &sim::PciCardPlace::bus, out);
}

std::uint32_t OX952_Card_SLOT(std::uint32_t inx, std::uint32_t* out) {
    return Sys().Value(inx, &sim::PciCardPlace::slot, out);
}

std::uint32_t OX952_OpenMulti(std::uint32_t inx, std::uint32_t /*enable_irq*/) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Cards::Card* c = s.Opening(inx);
    if (!c) return 1;
    // Any status but these two is a failure: nothing opened.
    if (s.config.openStatus != 0 && s.config.openStatus != 0x40000) return s.config.openStatus;
    c->open = true;
    return s.config.openStatus;
}

std::uint32_t OX952_Close(std::uint32_t inx) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Cards::Card* c = s.At(inx);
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
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    const Cards::Card* c = s.At(inx);
    if (!c || !c->open) return 1;
    *base_adr = reinterpret_cast<std::uintptr_t>(c->firmware.get());
    *range = sim::Pci7734uFirmware::kRegionSize;
    return 0;
}

void OX952_MemWrite(std::uintptr_t base_adr, std::uint32_t offset, std::uint8_t data) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    if (Cards::Card* c = ByBase(s, base_adr)) c->firmware->Write(offset, data);
}

std::uint8_t OX952_MemRead(std::uintptr_t base_adr, std::uint32_t offset) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Cards::Card* c = ByBase(s, base_adr);
    return c ? c->firmware->Read(offset) : 0xFF;
}

int OX952Sim_Configure(const char* text) {
    return Sys().Configure(text);
}

}  // extern "C"
