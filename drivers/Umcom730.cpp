// Modbus COM port driver: the shared COM link with encapsulated frames and the codes 200..221.
#include "drivers/Umcom730.h"

namespace Umcom730 {

namespace {
// Selector 0 is even parity, 1 odd, 2 none, anything else even.
platform::Parity ParityOf(std::uint32_t selector) {
    if (selector == 1) return platform::Parity::Odd;
    if (selector == 2) return platform::Parity::None;
    return platform::Parity::Even;
}
}  // namespace

const ComLink::TVariant kVariant{
    {Uxxx730_dekl::FrameForm::Encapsulated, 200, true}, &Uxxx730_dekl::kBlockMCOM, ParityOf, false};

std::uint32_t LinkOpen(THandle* handle, const TPar* par) {
    return ComLink::LinkOpen(kVariant, handle, par);
}
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions) {
    return ComLink::LinkSetup(kVariant, handle, baud, timeout, repetitions);
}
std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result) {
    return ComLink::LinkTransact(kVariant, handle, request, reply, statusR, result);
}
std::uint32_t LinkClose(THandle* handle) {
    return ComLink::LinkClose(kVariant, handle);
}
std::uint32_t LinkErrorText(std::uint32_t code, char* buffer) {
    return Uxxx730_dekl::CodeErrorText(*kVariant.block, code, buffer);
}
const char* LinkErrorMessage(std::uint32_t code) {
    return Uxxx730_dekl::CodeMessage(*kVariant.block, code);
}

}  // namespace Umcom730
