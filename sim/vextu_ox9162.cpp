// libvextu_ox9162.so, simulated: PCI-7730 cards with simulated firmware, set up by the
// environment variable VEXTU_OX9162_SIM (see sim/PciSimConfig.h; default one card 0x180@1:4).

#include <mutex>

#include "platform/KartyPci.h"
#include "sim/Pci7730Sim.h"
#include "sim/SimCards.h"
#include "sim/VextuSim.h"

namespace {

using Cards = sim::SimCards<sim::Pci7730Firmware>;

// Built by the first call that needs it, which C++ makes safe between threads; later calls share
// the same cards, configuration and lock.
Cards& Sys() {
    static Cards s("libvextu_ox9162.so", "VEXTU_OX9162_SIM", {0x180, 1, 4});
    return s;
}

}  // namespace

extern "C" {

// Answers without touching Sys(), so asking for the version does not build the card set.
std::uint32_t OX9162_DriverVersion(std::uint32_t* Verze) {
    if (Verze) *Verze = 0x0100;
    return 0;
}

std::uint32_t OX9162_CardsInSystem(std::uint32_t* Pocet) {
    return Sys().Count(Pocet);
}

// The member pointer selects which part of the card's place is reported; the BUS and SLOT calls
// differ only in that.
std::uint32_t OX9162_Card_DID(std::uint32_t I_karty, std::uint32_t* out) {
    return Sys().Value(I_karty, &sim::PciCardPlace::did, out);
}

std::uint32_t OX9162_Card_BUS(std::uint32_t I_karty, std::uint32_t* out) {
    return Sys().Value(I_karty, &sim::PciCardPlace::bus, out);
}

std::uint32_t OX9162_Card_SLOT(std::uint32_t I_karty, std::uint32_t* out) {
    return Sys().Value(I_karty, &sim::PciCardPlace::slot, out);
}

// Any configured status but 1 opens the card and is passed on: with openStatus 5 the firmware
// starts and the caller gets 5.
std::uint32_t OX9162_Open(std::uint32_t I_karty, std::uint32_t /*Pouzij_INT*/) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Cards::Card* c = s.Opening(I_karty);
    if (!c) return 1;
    if (s.config.openStatus == 1) return 1;  // 1 is failure: nothing opened
    c->open = true;
    c->firmware->Start();
    return s.config.openStatus;
}

// The open flag is not checked, so closing a card that is not open still calls Stop and returns 0.
std::uint32_t OX9162_Close(std::uint32_t I_karty) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    Cards::Card* c = s.At(I_karty);
    if (!c) return 1;
    c->firmware->Stop();
    c->open = false;
    return 0;
}

std::uint32_t OX9162_IRQ_Wait(std::uint32_t /*I_karty*/, std::uint32_t* INT_count) {
    if (INT_count) *INT_count = 0;
    return 1;  // the simulated cards raise no interrupts
}

// On failure the outputs keep their old values; on success both are written unchecked, so neither
// pointer may be null.
std::uint32_t OX9162_BAR4_BaseAdr(std::uint32_t I_karty, std::uintptr_t* Baze,
                                  std::uint32_t* Rozsah) {
    Cards& s = Sys();
    const std::lock_guard<std::mutex> guard(s.lock);
    const Cards::Card* c = s.At(I_karty);
    if (!c || !c->open) return 1;
    *Baze = c->firmware->Base();
    *Rozsah = sim::Pci7730Firmware::kRegionSize;
    return 0;
}

// Acts on the same card set as the driver calls above.
int OX9162Sim_Configure(const char* text) {
    return Sys().Configure(text);
}

}  // extern "C"
