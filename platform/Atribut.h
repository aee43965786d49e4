// Bounded reads of small system files: sysfs attributes, /proc entries, udev's data, lock files.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// What a sysfs attribute holds at most (the kernel's page).
constexpr std::size_t kAtributMax = 4096;

// At most `limit` bytes of a regular file (a link to one is followed). Anything else (a missing
// name, a folder, a FIFO, a device node such as /dev/zero) gives an empty text at once, without
// being opened for long or read at all: a tree under ORVA_SYSROOT may hold anything.
std::string CtiMalySoubor(const std::string& path, std::size_t limit = kAtributMax);

// The first line of an attribute (at most kAtributMax bytes read), without its line end ("\n",
// "\r\n"); empty when there is none.
std::string Atribut(const std::string& path);

}  // namespace platform
