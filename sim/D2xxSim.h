// Simulated USB-7730 modules behind the D2XX calls, in-process: what the simulated libftd2xx.so
// presents, and what tests put under the driver directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/D2xx.h"
#include "sim/UsbModuleSim.h"

namespace sim {

struct SimModule {
    std::string description = "USB-7730";
    std::string serial = "18000043";
    bool openElsewhere =
        false;  // flags bit 0 set and FT_Open refused, as if another program had it
    bool plugged = true;
    UsbModuleSim module;
    std::uint32_t generation = 0;  // grows at every unplug: older handles are dead
};

class D2xxSim : public platform::D2xx {
  public:
    using Clock = std::chrono::steady_clock;

    // Adds a module at the end of the device list; its converter starts with the factory
    // configuration of the KX-3916 and the identification "KX-3916 1.00".
    SimModule& Add(std::string description = "USB-7730", std::string serial = "18000043");
    SimModule& Module(std::size_t i) { return *modules_.at(i); }
    std::size_t Count() const { return modules_.size(); }
    // Unplugging kills the module's open handle; plugging back lists it again.
    void Unplug(std::size_t i);
    void Plug(std::size_t i);

    // Applies a configuration text: lines (or parts separated by ';') of key=value.
    //   module=N        selects module N, adding modules up to it (default module 0)
    //   description=T, serial=T, open=0|1, unplugged=0|1
    //   type=T, version=T (module identity), ident=T (converter identification), address=A,
    //   config=FILE (converter configuration, JSON)
    //   silent=0|1, wrong-id=0|1, malformed=0|1, late=MS, result=N (module faults)
    // Values are taken as written (a trailing blank stays). False with a message for a bad line.
    bool Configure(std::string_view text, std::string* error);

    // Bytes of replies that are due but not yet read, over all open handles.
    std::size_t QueuedBytes() const;

    platform::FtStatus CreateDeviceInfoList(std::uint32_t* count) override;
    platform::FtStatus GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags,
                                           std::uint32_t* type, std::uint32_t* id,
                                           std::uint32_t* location, char* serial, char* description,
                                           Handle* handle) override;
    platform::FtStatus Open(int index, Handle* handle) override;
    platform::FtStatus Close(Handle handle) override;
    platform::FtStatus Read(Handle handle, void* buffer, std::uint32_t count,
                            std::uint32_t* got) override;
    platform::FtStatus Write(Handle handle, const void* buffer, std::uint32_t count,
                             std::uint32_t* written) override;
    platform::FtStatus ResetDevice(Handle handle) override;
    platform::FtStatus Purge(Handle handle, std::uint32_t mask) override;
    platform::FtStatus SetTimeouts(Handle handle, std::uint32_t readMs,
                                   std::uint32_t writeMs) override;
    platform::FtStatus GetQueueStatus(Handle handle, std::uint32_t* queued) override;
    // Sleeps until the next reply byte is due, or the whole wait when none is on its way.
    void WaitForBytes(Handle handle, std::uint32_t queued, std::uint32_t want,
                      std::uint32_t waitMs) override;

  private:
    struct Pending {
        Clock::time_point due;
        std::uint8_t b;
    };
    struct Opened {
        SimModule* module;
        std::uint32_t generation;
        std::deque<Pending> rx;
        std::uint32_t readMs = 1000;
    };
    Opened* Find(Handle handle);
    // The open handle if it is alive; status receives why not otherwise.
    Opened* Live(Handle handle, platform::FtStatus* status);
    Opened* OpenedOf(const SimModule* m);
    static std::size_t Due(const Opened& o, Clock::time_point now);

    std::vector<std::unique_ptr<SimModule>> modules_;
    std::vector<SimModule*> list_;  // snapshot of the last CreateDeviceInfoList
    std::vector<std::unique_ptr<Opened>> open_;
};

}  // namespace sim
