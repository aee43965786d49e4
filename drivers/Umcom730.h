// Modbus COM port driver: frames inside a Modbus RTU envelope, function 0x45 (interface type 1).
#pragma once

#include "drivers/ComLink.h"

namespace Umcom730 {

// Encapsulated frames, the codes 200..221, parity selector 1 odd, 2 none, else even.
extern const ComLink::TVariant kVariant;
extern const Uxxx730_dekl::TDriver kDriver;

}  // namespace Umcom730
