// Serial devices found through the port map, /dev and sysfs.
#include "platform/SerialDevices.h"

#include <glob.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/Atribut.h"
#include "platform/Sysfs.h"

namespace platform {

namespace {

std::vector<std::string> Glob(const std::string& pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (::glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (std::size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
    ::globfree(&g);
    return out;
}

// The USB product and serial number of a tty, from the USB device folder above it in sysfs.
void UsbIdentity(const std::string& sys, const std::string& tty, TSerialDevice* d) {
    std::string dir = RealPath(sys + "/class/tty/" + tty + "/device");
    for (int up = 0; up < 4 && dir.size() > 1; ++up) {
        const std::string product = Atribut(dir + "/product");
        if (!product.empty()) {
            d->product = product;
            d->serial = Atribut(dir + "/serial");
            return;
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
}

}  // namespace

std::vector<TSerialDevice> ListSerialDevices(const std::map<unsigned, std::string>& mapped) {
    const std::string root = SysRoot();
    const std::string dev = root + "/dev";
    const std::string sys = root + "/sys";
    std::map<std::string, TSerialDevice> byNode;  // keyed by the node a path resolves to
    auto add = [&](const std::string& path) -> TSerialDevice& {
        const std::string node = RealPath(path);
        TSerialDevice& d = byNode[node];
        if (d.path.empty()) d.path = node;
        return d;
    };
    for (const auto& [port, path] : mapped) {
        if (path.empty() || ::access(path.c_str(), F_OK) != 0) continue;
        TSerialDevice& d = add(path);
        // Two numbers mapped to one device are one device with both numbers; it goes by the name
        // that the lowest of them is mapped to.
        if (d.comPort == 0) {
            d.path = path;
            d.comPort = port;
        }
        d.comPorts.push_back(port);
    }
    // A name whose node is gone (the device unplugged, udev not yet done) is no device: kept,
    // it would stand beside the node of the same device plugged in again.
    for (const std::string& link : Glob(dev + "/serial/by-id/*"))
        if (::access(link.c_str(), F_OK) == 0) add(link).byId = link;
    for (const char* pattern : {"/ttyUSB*", "/ttyACM*"})
        for (const std::string& p : Glob(dev + pattern)) add(p);
    for (const std::string& p : Glob(dev + "/ttyS*")) {
        const std::string type = Atribut(sys + "/class/tty/" + BaseName(p) + "/type");
        if (!type.empty() && type != "0") add(p);
    }
    std::vector<TSerialDevice> out;
    for (auto& [node, d] : byNode) {
        UsbIdentity(sys, BaseName(node), &d);
        out.push_back(d);
    }
    return out;
}

}  // namespace platform
