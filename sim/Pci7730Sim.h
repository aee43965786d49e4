// The simulated firmware of a PCI-7730 card: its register region and a thread that watches the
// command, mode and reset registers and runs each exchange with the converter behind the card.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/ConverterSim.h"
#include "sim/PciSimConfig.h"

namespace sim {

class Pci7730Firmware {
  public:
    static constexpr std::size_t kRegionSize = 4096;  // the mapped BAR4 region

    explicit Pci7730Firmware(const PciSimConfig& config);
    ~Pci7730Firmware();
    Pci7730Firmware(const Pci7730Firmware&) = delete;
    Pci7730Firmware& operator=(const Pci7730Firmware&) = delete;

    // The address of register 0; register n is the byte at Base() + 4 * n.
    std::uintptr_t Base() const { return reinterpret_cast<std::uintptr_t>(mem_.get()); }

    // The firmware thread runs while the card is open.
    void Start();
    void Stop();

    // One look at the registers, acting on what changed; true when it did something. The thread
    // calls it; tests may call it themselves while the thread is stopped.
    bool Step();

    ConverterSim& Converter() { return converter_; }
    std::uint8_t Register(unsigned n) const { return mem_[4 * n].load(std::memory_order_acquire); }
    void SetRegister(unsigned n, std::uint8_t v) {
        mem_[4 * n].store(v, std::memory_order_release);
    }

  private:
    void Run();
    void Exchange();
    // Waits until the deadline or a stop; false on a stop.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The same, ending as close to the deadline as short sleeps allow: the line time is emulated
    // by it.
    bool WaitUntilExactly(std::chrono::steady_clock::time_point deadline);

    PciSimConfig config_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> mem_;
    ConverterSim converter_;
    std::uint8_t mode_ = 0;
    std::uint8_t reset_ = 0;  // the reset register as last seen
    bool stuck_ = false;      // a command that is never to finish
    int exchanges_ = 0;

    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace sim
