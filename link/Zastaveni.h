// A link's stop: the request that the links carry (platform/Zastaveni.h) and the result of a
// transaction it cut short.
#pragma once

#include <cstdint>

#include "platform/Zastaveni.h"

namespace Uxxx730_dekl {

// The result of a transaction that a stop cut short: no failure of the link or the converter.
// It lies outside every driver's block and above any byte a module reports.
inline constexpr std::uint32_t kStopped = 999;

using platform::kPosluchMs;
using platform::TZastaveni;
using platform::Zastaveno;

}  // namespace Uxxx730_dekl
