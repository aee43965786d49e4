// Standard COM port driver: the shared COM link with plain frames and the codes 100..120.
#include "drivers/Ucom730.h"

namespace Ucom730 {

namespace {
// Selector 2 is odd parity, 3 none, anything else even.
platform::Parity ParityOf(std::uint32_t selector) {
    if (selector == 2) return platform::Parity::Odd;
    if (selector == 3) return platform::Parity::None;
    return platform::Parity::Even;
}
}  // namespace

const ComLink::TVariant kVariant{
    {Uxxx730_dekl::FrameForm::Plain, 100, false}, &Uxxx730_dekl::kBlockCOM, ParityOf, true};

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

}  // namespace Ucom730
