// Warnings of the link layer: one line each to standard error, or to where the program sends them.
#pragma once

#include <string>

namespace Uxxx730_dekl {

// Takes one warning (without a line end). Called from any thread that runs a link.
using TWarningSink = void (*)(const std::string& text);

// Where warnings go from now on; null (the default): standard error, each on a line of its own.
// A program sets it once, before it opens links.
void SetWarningSink(TWarningSink sink);

// Hands one warning to the sink.
void Warn(const std::string& text);

}  // namespace Uxxx730_dekl
