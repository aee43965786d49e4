// Modbus COM port driver: frames inside a Modbus RTU envelope, function 0x45 (interface type 1).
#pragma once

#include "drivers/ComLink.h"

namespace Umcom730 {

using Uxxx730_dekl::THandle;
using Uxxx730_dekl::TPar;

extern const ComLink::TVariant kVariant;

std::uint32_t LinkOpen(THandle* handle, const TPar* par);
std::uint32_t LinkSetup(THandle handle, std::uint32_t baud, std::uint32_t timeout,
                        std::uint32_t repetitions);
std::uint32_t LinkTransact(THandle handle, const std::uint8_t* request, std::uint8_t* reply,
                           std::uint32_t* statusR, std::uint32_t* result);
std::uint32_t LinkClose(THandle* handle);
std::uint32_t LinkErrorText(std::uint32_t code, char* buffer);
const char* LinkErrorMessage(std::uint32_t code);

}  // namespace Umcom730
