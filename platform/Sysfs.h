// The system's device trees as the program looks them up: the root they hang under (ORVA_SYSROOT
// for tests and simulators), paths resolved, base names.
#pragma once

#include <string>

namespace platform {

// The root that /dev, /sys and /proc are looked up under: $ORVA_SYSROOT without its trailing
// slashes, empty for the system's own. Read at each call, so that a test that sets it is obeyed.
std::string SysRoot();

// The path with every link followed and "." and ".." gone (realpath); the path itself when it
// leads nowhere, so that a missing device still has a name.
std::string RealPath(const std::string& path);
// The same, but empty when the path leads nowhere (for asking what a link points to).
std::string ResolvedPath(const std::string& path);

// The last part of a path: "ttyUSB0" of "/dev/ttyUSB0".
std::string BaseName(const std::string& path);

}  // namespace platform
