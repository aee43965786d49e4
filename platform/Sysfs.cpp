// The root of the device trees, path resolution and base names.
#include "platform/Sysfs.h"

#include <climits>
#include <cstdlib>

namespace platform {

// Takes the lookup prefix from the environment and picks paths apart, keeping no state between
// calls.
std::string SysRoot() {
    const char* r = std::getenv("ORVA_SYSROOT");
    // Unset and "/" both end as the empty root, so "/dev" appended to it stays "/dev".
    std::string root = r ? r : "";
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

std::string ResolvedPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string RealPath(const std::string& path) {
    const std::string resolved = ResolvedPath(path);
    return resolved.empty() ? path : resolved;
}

std::string BaseName(const std::string& path) {
    // A path that ends in a slash gives an empty name.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
