// Windows-1250, the Central European code page in which a converter keeps the bytes of its note.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Cp1250 {

// The byte of a character, or nothing when the code page lacks it. The five bytes that the code
// page leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) stand for the control characters of the
// same number, so that every byte a converter may hold comes back as it was.
std::optional<std::uint8_t> Byte(char32_t c);

// The character of a byte; never fails.
QChar Char(std::uint8_t b);

// The first character of the text that the code page lacks (a whole character, also one outside
// the Basic Multilingual Plane), or a null string when there is none.
QString FirstMissing(const QString& text);

}  // namespace Cp1250
