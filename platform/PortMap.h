// Which Linux device stands for a numbered COM port of the program.
#pragma once

#include <map>
#include <string>

// Only declared: the serial links look up devices here and are built without Qt.
class QString;

namespace platform {

// The device of COM port 1..255, looked up in this order:
//   1. a device set in this process with SetComDevice (the command line's --device, tests);
//   2. key "COM<n>" of section "Ports" in the settings file, e.g. COM1=/dev/ttyUSB0;
//   3. /dev/ttyS<n-1>, the way Linux numbers the built-in serial ports.
// A port outside 1..255 has no device: the result is empty. Nor has a port that is not set in this
// process while the settings file is there but cannot be read (a folder, a FIFO, a link that
// loops, too large, unreadable): it might map the number to another device than the default.
std::string ComDevicePath(unsigned port);

// Why the settings file's device for the port cannot be used, or empty when it can (or when the
// file names none): a path that holds a NUL character (the system would open the part before
// it) or is longer than any path, or a settings file that could not be read. Such a port has no
// device: ComDevicePath gives "".
QString ComDeviceProblem(unsigned port);
// Why the settings file that maps the COM numbers is there but was not read, e.g. "the settings
// file /x/ORVA.ini was skipped (it is a folder, not a regular file): no COM number is mapped";
// empty when it was read or is missing.
QString ComMapSkipped();
// The same in UTF-8, for the serial links.
std::string ComDeviceProblemText(unsigned port);

// The ports whose device is set in this process or in the settings file (not the ttyS default,
// not an unusable entry), with their devices; the file is read once.
std::map<unsigned, std::string> MappedComDevices();
// The device with where it came from, for the connection dialog to show, e.g.
// "/dev/ttyUSB0 (from ORVA.ini)" or "/dev/ttyS0 (default)".
QString ComDeviceDescription(unsigned port);

// Points a port at a device for the rest of the run, ahead of the settings file.
void SetComDevice(unsigned port, std::string path);
// Forgets the device set for one port with SetComDevice.
void ForgetComDevice(unsigned port);
// Forgets every device set with SetComDevice.
void ClearComDevices();

}  // namespace platform
