// Modbus COM port driver: what sets it apart from the standard COM port driver.
#include "drivers/Umcom730.h"

namespace Umcom730 {

namespace {
platform::Parity ParityOf(std::uint32_t selector) {
    if (selector == 1) return platform::Parity::Odd;
    if (selector == 2) return platform::Parity::None;
    return platform::Parity::Even;
}
}  // namespace

// Exception replies end an attempt at once with 220.
const ComLink::TVariant kVariant{
    {Uxxx730_dekl::FrameForm::Encapsulated, &Uxxx730_dekl::kBlockMCOM, true}, ParityOf};

const Uxxx730_dekl::TDriver kDriver = ComLink::DriverOf<Linka::TMcom, kVariant>();

}  // namespace Umcom730
