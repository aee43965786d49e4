// Standard COM port driver: what sets it apart from the Modbus COM port driver.
#include "drivers/Ucom730.h"

namespace Ucom730 {

namespace {
platform::Parity ParityOf(std::uint32_t selector) {
    if (selector == 2) return platform::Parity::Odd;
    if (selector == 3) return platform::Parity::None;
    return platform::Parity::Even;
}
}  // namespace

const ComLink::TVariant kVariant{{Uxxx730_dekl::FrameForm::Plain, &Uxxx730_dekl::kBlockCOM, false},
                                 ParityOf};

const Uxxx730_dekl::TDriver kDriver = ComLink::DriverOf<Linka::TCom, kVariant>();

}  // namespace Ucom730
