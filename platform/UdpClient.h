// Our UDP client over POSIX sockets: one remote host and port, IPv4 or IPv6, waits with a deadline.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Zastaveni.h"

namespace platform {

class UdpClient {
  public:
    UdpClient() = default;
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;
    ~UdpClient() { Close(); }

    // The remote host (an IPv4 or IPv6 address or a host name) and port. Nothing is resolved or
    // opened here; the first send does that.
    void SetRemote(const std::string& host, std::uint16_t port);
    const std::string& Host() const { return host_; }
    // The address the host resolved to, as digits ("127.0.0.1", "::1"); empty until resolved.
    std::string Address() const;
    std::uint16_t Port() const { return port_; }

    // Sends the bytes as one datagram to the remote host and port. Resolves the host and opens a
    // socket of its family first when that has not happened yet (a failed resolution is tried
    // again by the next send). False when the host cannot be resolved or the send fails;
    // LastError() says why.
    bool Send(const std::uint8_t* data, std::size_t count);

    // Drops every datagram that has already arrived, without waiting.
    void Drain();

    enum class Rx { Datagram, Nothing, Failed };
    // Waits at most waitMs for a datagram from the remote address and port and returns it in
    // out. Datagrams from any other sender are dropped and the wait goes on until its deadline.
    // A stop asked meanwhile (looked at every kPosluchMs) ends the wait early with Nothing.
    Rx Receive(std::vector<std::uint8_t>& out, std::uint32_t waitMs,
               const Uxxx730_dekl::TZastaveni* stop = nullptr);

    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& LastError() const { return error_; }
    void ClearError() { error_.clear(); }

  private:
    bool Resolve();
    bool FromRemote(const sockaddr_storage& from, socklen_t len) const;

    std::string host_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    sockaddr_storage remote_{};
    socklen_t remoteLen_ = 0;
    std::string error_;
};

}  // namespace platform
