// The serial devices present on this machine, for searching and choosing a COM port.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Sysfs.h"  // RealPath, which the callers compare devices by

namespace platform {

struct TSerialDevice {
    std::string path;     // the device node, e.g. /dev/ttyUSB0 (a stable by-id name when mapped so)
    std::string byId;     // its /dev/serial/by-id name, if it has one
    std::string product;  // USB product and serial number from sysfs, if it is a USB device
    std::string serial;
    unsigned comPort = 0;  // the COM number mapped to it in [Ports] (or in this process), 0 none
    std::vector<unsigned> comPorts;  // every COM number mapped to it, lowest first
};

// Every serial device worth trying, each once (by the node it resolves to): the devices mapped
// in [Ports], /dev/serial/by-id/*, /dev/ttyUSB*, /dev/ttyACM*, and the /dev/ttyS* that are real
// ports (a UART type other than unknown in sysfs). /sys and /dev are looked up under
// $ORVA_SYSROOT when it is set. (platform/PortMap.cpp: the map is the settings file's.)
std::vector<TSerialDevice> ListSerialDevices();
// The same with the COM numbers' devices given: none for the links, which know no COM map.
std::vector<TSerialDevice> ListSerialDevices(const std::map<unsigned, std::string>& mapped);

}  // namespace platform
