// Our UDP client over POSIX sockets: one remote host and port, IPv4 or IPv6, waits with a deadline.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Zastaveni.h"

namespace platform {

// One address in one spelling, for telling whether two addresses are the same: an IPv4 address
// mapped into IPv6 (::ffff:127.0.0.1) as the IPv4 address, IPv6 in its shortest lower-case
// form, with the scope of a link-local address. Every spelling that resolves to one address
// (127.1, 127.0.0.01, ::FFFF:7F00:1, 0:0::1) comes out the same. Empty for no address.
std::string KanonickaAdresa(const sockaddr* address, socklen_t length);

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

    // Resolves the host and opens a socket of its family, when that has not happened yet; the
    // first send does it too. False when the host cannot be resolved: LastError() says why.
    bool Resolve();
    // The address resolved, in its canonical spelling (KanonickaAdresa); empty until resolved.
    std::string CanonicalAddress() const;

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
               const TZastaveni* stop = nullptr);

    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& LastError() const { return error_; }
    void ClearError() { error_.clear(); }

  private:
    bool FromRemote(const sockaddr_storage& from, socklen_t len) const;

    std::string host_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    sockaddr_storage remote_{};
    socklen_t remoteLen_ = 0;
    std::string error_;
};

}  // namespace platform
