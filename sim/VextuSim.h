// Control of the simulated PCI card libraries from a program that has them loaded (tests).
#pragma once

#include "platform/KartyPci.h"

extern "C" {

// Replace the configuration (cards, timing, faults; the text of sim/PciSimConfig.h, starting
// from the defaults) of the simulated libvextu_ox9162.so / libvextu_ox952.so. The converters
// behind the cards start afresh. 0, or -1 when the text does not parse or a card is open.
ORVA_CARD_API int OX9162Sim_Configure(const char* text);
ORVA_CARD_API int OX952Sim_Configure(const char* text);

}  // extern "C"
