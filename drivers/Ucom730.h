// Standard COM port driver: plain frames over a serial port (interface type 0).
#pragma once

#include "drivers/ComLink.h"

namespace Ucom730 {

// Plain frames, the codes 100..120, parity selector 2 odd, 3 none, else even.
extern const ComLink::TVariant kVariant;
extern const Uxxx730_dekl::TDriver kDriver;

}  // namespace Ucom730
