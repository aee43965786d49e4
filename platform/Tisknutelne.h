// Text from devices and files made safe to print: control characters shown as \xNN.
#pragma once

#include <string>
#include <string_view>

// Only declared: the links print outside text without Qt (platform/TisknutelneQt.cpp).
class QString;

namespace platform {

// The text with every control character (C0, DEL and C1) shown as \xNN and a backslash as \\, so
// that nothing of it reaches a terminal as a command and the escapes stay unambiguous. Bytes
// that are no UTF-8 are shown as \xNN too.
std::string Tisknutelne(std::string_view utf8);
QString Tisknutelne(const QString& text);

}  // namespace platform
