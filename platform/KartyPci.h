// The C interface of the PCI card libraries (PCI-7730: OX9162, PCI-7734U: OX952), shared by the
// drivers, which load them at run time, and by the simulated libraries that implement them.
#pragma once

#include <cstdint>

// Entry points are exported from the libraries whatever visibility they are built with.
#define ORVA_CARD_API __attribute__((visibility("default")))

extern "C" {

// ---- libvextu_ox9162.so: PCI-7730 (OX9162 bridge) ------------------------------------------
// Every call returns a status, 0 for success (OX9162_Open: anything but 1). I_karty is the index
// of a card in the library's list, 0 .. Pocet - 1. Register n of a card is the byte at
// Baze + 4 * n of its mapped BAR4 region.

ORVA_CARD_API std::uint32_t OX9162_DriverVersion(std::uint32_t* Verze);
ORVA_CARD_API std::uint32_t OX9162_CardsInSystem(std::uint32_t* Pocet);
ORVA_CARD_API std::uint32_t OX9162_Card_DID(std::uint32_t I_karty, std::uint32_t* DID);
ORVA_CARD_API std::uint32_t OX9162_Card_BUS(std::uint32_t I_karty, std::uint32_t* BUS);
ORVA_CARD_API std::uint32_t OX9162_Card_SLOT(std::uint32_t I_karty, std::uint32_t* SLOT);
ORVA_CARD_API std::uint32_t OX9162_Open(std::uint32_t I_karty, std::uint32_t Pouzij_INT);
ORVA_CARD_API std::uint32_t OX9162_Close(std::uint32_t I_karty);
ORVA_CARD_API std::uint32_t OX9162_IRQ_Wait(std::uint32_t I_karty, std::uint32_t* INT_count);
ORVA_CARD_API std::uint32_t OX9162_BAR4_BaseAdr(std::uint32_t I_karty, std::uintptr_t* Baze,
                                                std::uint32_t* Rozsah);

// ---- libvextu_ox952.so: PCI-7734U (OX952 bridge) --------------------------------------------
// Status 0 for success (OX952_OpenMulti: 0 or 0x40000). Every access to a card's memory goes
// through OX952_MemWrite and OX952_MemRead with the base that OX952_BAR11_BaseAdr reports.

ORVA_CARD_API std::uint32_t OX952_CardsInSystem(std::uint32_t* count);
ORVA_CARD_API std::uint32_t OX952_Card_DID(std::uint32_t inx, std::uint32_t* did);
ORVA_CARD_API std::uint32_t OX952_Card_BUS(std::uint32_t inx, std::uint32_t* bus);
ORVA_CARD_API std::uint32_t OX952_Card_SLOT(std::uint32_t inx, std::uint32_t* slot);
ORVA_CARD_API std::uint32_t OX952_OpenMulti(std::uint32_t inx, std::uint32_t enable_irq);
ORVA_CARD_API std::uint32_t OX952_Close(std::uint32_t inx);
ORVA_CARD_API std::uint32_t OX952_BAR05_BaseAdr(std::uint32_t inx, std::uintptr_t* base_adr,
                                                std::uint32_t* range);
ORVA_CARD_API std::uint32_t OX952_BAR11_BaseAdr(std::uint32_t inx, std::uintptr_t* base_adr,
                                                std::uint32_t* range);
ORVA_CARD_API void OX952_MemWrite(std::uintptr_t base_adr, std::uint32_t offset, std::uint8_t data);
ORVA_CARD_API std::uint8_t OX952_MemRead(std::uintptr_t base_adr, std::uint32_t offset);

}  // extern "C"

namespace platform {

// The entry points of a loaded libvextu_ox9162.so, in the order of the library's interface.
struct TOX9162 {
    void* LibHandle = nullptr;
    decltype(&OX9162_DriverVersion) DriverVersion = nullptr;
    decltype(&OX9162_CardsInSystem) CardsInSystem = nullptr;
    decltype(&OX9162_Card_DID) Card_DID = nullptr;
    decltype(&OX9162_Card_BUS) Card_BUS = nullptr;
    decltype(&OX9162_Card_SLOT) Card_SLOT = nullptr;
    decltype(&OX9162_Open) Open = nullptr;
    decltype(&OX9162_Close) Close = nullptr;
    decltype(&OX9162_IRQ_Wait) IRQ_Wait = nullptr;
    decltype(&OX9162_BAR4_BaseAdr) BAR4_BaseAdr = nullptr;
};

// The entry points of a loaded libvextu_ox952.so.
struct TOX952 {
    void* LibHandle = nullptr;
    decltype(&OX952_CardsInSystem) CardsInSystem = nullptr;
    decltype(&OX952_Card_DID) Card_DID = nullptr;
    decltype(&OX952_Card_BUS) Card_BUS = nullptr;
    decltype(&OX952_Card_SLOT) Card_SLOT = nullptr;
    decltype(&OX952_OpenMulti) OpenMulti = nullptr;
    decltype(&OX952_Close) Close = nullptr;
    decltype(&OX952_BAR05_BaseAdr) BAR05_BaseAdr = nullptr;
    decltype(&OX952_BAR11_BaseAdr) BAR11_BaseAdr = nullptr;
    decltype(&OX952_MemWrite) MemWrite = nullptr;
    decltype(&OX952_MemRead) MemRead = nullptr;
};

}  // namespace platform
