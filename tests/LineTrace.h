// Records the bytes a simulated converter receives on its line, for checks of exact requests.
#pragma once

#include <mutex>
#include <vector>

#include "sim/PtySim.h"

class LineTrace {
  public:
    // Call before the simulator starts.
    void Attach(sim::PtySim& sim) {
        sim.SetTrace([this](sim::PtySim::Direction d, std::span<const std::uint8_t> b) {
            if (d != sim::PtySim::Direction::Received) return;
            std::lock_guard lock(mutex_);
            received_.insert(received_.end(), b.begin(), b.end());
        });
    }
    std::vector<std::uint8_t> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::uint8_t> received_;
};
