// Serves a simulated USB-7730 module on a pseudo-terminal in a thread of its own, optionally with
// the sysfs entries and device link under a folder that make it look like a USB serial device.
#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "sim/SimIo.h"
#include "sim/UsbModuleSim.h"

namespace sim {

// What the fake sysfs tree says about the device.
struct UsbDevice {
    std::string name = "ttyUSB0";  // the usb-serial entry and the /dev name
    std::string product = "USB-7730";
    std::string serial = "18000043";
};

class UsbPtySim {
  public:
    using Direction = LineDirection;
    using Trace = LineTrace;
    using Device = UsbDevice;

    explicit UsbPtySim(UsbModuleSim module = UsbModuleSim());
    ~UsbPtySim();
    UsbPtySim(const UsbPtySim&) = delete;
    UsbPtySim& operator=(const UsbPtySim&) = delete;

    // With a sysroot, Start also makes <root>/sys/bus/usb-serial/devices/<name>, the USB device
    // folder with product and serial, and <root>/dev/<name> pointing to the terminal; Stop removes
    // them. Set before Start.
    void SetSysroot(const std::string& root, const Device& device = Device());
    void SetTrace(Trace trace);  // set before Start

    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const { return thread_.joinable(); }
    const std::string& SlavePath() const { return pty_.SlavePath(); }

    // Unplugging hangs the terminal up and removes the device's entries; plugging back serves the
    // module on a new terminal and makes the entries again. The module keeps its state.
    void Unplug() { Stop(); }
    bool Plug(std::string* error = nullptr) { return Start(error); }

    // Runs f with the module under the lock.
    template <class F>
    auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(module_);
    }

  private:
    void Serve();
    bool MakeTree(std::string* error);
    void RemoveTree();

    std::mutex mutex_;  // guards module_
    UsbModuleSim module_;
    Trace trace_;
    std::string root_;
    Device device_;

    PtyPair pty_;
    StopPipe stop_;
    std::thread thread_;
};

// orva-sim --usb7730: prints the terminal's path, then serves the module until SIGINT or SIGTERM;
// SIGUSR1 unplugs the module and plugs it back in turn. Blocks those signals itself. Returns the
// exit status.
int ServeUsb7730(UsbModuleSim module, const std::string& sysroot, const UsbDevice& device,
                 bool verbose);

}  // namespace sim
