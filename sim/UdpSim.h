// Serves a datagram handler (such as the simulated LAN module) on a UDP port, in a thread of its
// own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/LanModuleSim.h"
#include "sim/SimIo.h"

namespace sim {

class UdpSim {
  public:
    // Called from the serving thread, under the lock, for every datagram that arrives.
    using Handler = std::function<std::vector<LanDatagram>(std::span<const std::uint8_t>)>;

    explicit UdpSim(Handler handler);
    ~UdpSim();
    UdpSim(const UdpSim&) = delete;
    UdpSim& operator=(const UdpSim&) = delete;

    // Binds host (an address or a name; 127.0.0.1, ::1 …) and port (0: a free one) and starts
    // serving. False with a message when it cannot. Replies leave in the order of their
    // requests, each after its delay; a later one never overtakes an earlier one.
    bool Start(const std::string& host, std::uint16_t port, std::string* error = nullptr);
    // Stops serving, joins the thread and closes the sockets. Safe to call twice.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    std::uint16_t Port() const { return port_; }

    // Runs f under the lock that the handler runs under, so that what the handler works on can
    // be changed or inspected between datagrams.
    template <class F>
    auto Locked(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)();
    }

  private:
    void Serve();

    std::mutex mutex_;
    Handler handler_;
    int fd_ = -1;
    int second_ = -1;  // the other sender of LanDatagram::fromSecondSocket
    StopPipe stop_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// "[HOST:]PORT", "[V6ADDRESS]:PORT" or "V6ADDRESS:PORT" split into host and port; the host is
// 127.0.0.1 when none is given. False when the port is not a number up to 65535.
bool SplitHostPort(const std::string& text, std::string* host, std::uint16_t* port);

}  // namespace sim
