// UDP datagrams to and from one remote host and port, with getaddrinfo, sendto, recvfrom and poll.
#include "platform/UdpClient.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// Resolves the remote when first needed, keeps the chosen address beside the open socket and
// matches arriving datagrams against it. Send goes through Resolve, which fills fd_, remote_ and
// remoteLen_ together; Close resets the descriptor and the length, so the next send resolves anew.
// The socket is never connected, so datagrams of any sender can reach it and Receive has to sort
// them with FromRemote. Receive and Drain open nothing themselves: Resolve or Send must have
// succeeded before them.
constexpr std::size_t kReceiveBuffer = 8192;

// Errors that an earlier send leaves queued on the socket (an unreachable port or host). They are
// no datagram: a wait goes on as if nothing had arrived.
bool SendError(int err) {
    return err == ECONNREFUSED || err == EHOSTUNREACH || err == ENETUNREACH;
}

}  // namespace

void UdpClient::SetRemote(const std::string& host, std::uint16_t port) {
    // Without closing first, Resolve would find fd_ open and keep sending to the old address.
    Close();
    host_ = host;
    port_ = port;
}

void UdpClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Length 0 marks the remote as unresolved: both address getters test it, not the bytes left in
    // remote_.
    remoteLen_ = 0;
}

std::string UdpClient::Address() const {
    if (remoteLen_ == 0) return {};
    char host[NI_MAXHOST] = {};
    // NI_NUMERICHOST keeps this to formatting, with no name lookup.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&remote_), remoteLen_, host, sizeof host,
                      nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

std::string KanonickaAdresa(const sockaddr* address, socklen_t length) {
    if (!address) return {};
    char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(address);
        return ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text) ? text : std::string();
    }
    if (address->sa_family != AF_INET6 || length < static_cast<socklen_t>(sizeof(sockaddr_in6)))
        return {};
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
        in_addr v4{};
        std::memcpy(&v4, a->sin6_addr.s6_addr + 12, sizeof v4);
        return ::inet_ntop(AF_INET, &v4, text, sizeof text) ? text : std::string();
    }
    if (!::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text)) return {};
    std::string out = text;
    // inet_ntop leaves the scope out. It is added as the interface number, so fe80::1 on interface
    // 2 gives "fe80::1%2".
    if (a->sin6_scope_id != 0) out += "%" + std::to_string(a->sin6_scope_id);
    return out;
}

std::string UdpClient::CanonicalAddress() const {
    if (remoteLen_ == 0) return {};
    return KanonickaAdresa(reinterpret_cast<const sockaddr*>(&remote_), remoteLen_);
}

bool UdpClient::Resolve() {
    if (fd_ >= 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port_);
    const int rc = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM only says that the reason is in errno; the other codes have texts of their
        // own.
        error_ = host_ + ": " + (rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc));
        return false;
    }
    int err = 0;
    // The first address whose family gives a socket wins; whether the host answers there is not
    // tried. A system without IPv6 thus moves on to an IPv4 entry.
    for (const addrinfo* a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        fd_ = fd;
        std::memcpy(&remote_, a->ai_addr, a->ai_addrlen);
        remoteLen_ = a->ai_addrlen;
        break;
    }
    ::freeaddrinfo(list);
    if (fd_ < 0) {
        error_ = host_ + ": socket: " + std::strerror(err);
        return false;
    }
    return true;
}

bool UdpClient::Send(const std::uint8_t* data, std::size_t count) {
    if (fd_ < 0 && !Resolve()) return false;
    ssize_t n;
    do {
        n = ::sendto(fd_, data, count, 0, reinterpret_cast<const sockaddr*>(&remote_), remoteLen_);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<std::size_t>(n) != count) {
        error_ = host_ + ": sendto: " + (n < 0 ? std::strerror(errno) : "short datagram");
        return false;
    }
    return true;
}

// Compares field by field, since other parts of the structure, such as the IPv6 flow information,
// may differ for the same sender.
bool UdpClient::FromRemote(const sockaddr_storage& from, socklen_t len) const {
    if (from.ss_family != remote_.ss_family) return false;
    if (from.ss_family == AF_INET && len >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(from);
        const auto& r = reinterpret_cast<const sockaddr_in&>(remote_);
        return a.sin_port == r.sin_port && a.sin_addr.s_addr == r.sin_addr.s_addr;
    }
    if (from.ss_family == AF_INET6 && len >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(from);
        const auto& r = reinterpret_cast<const sockaddr_in6&>(remote_);
        // A remote without a scope accepts its address from any interface; one with scope 2
        // refuses the same address arriving with scope 3.
        return a.sin6_port == r.sin6_port &&
               std::memcmp(&a.sin6_addr, &r.sin6_addr, sizeof a.sin6_addr) == 0 &&
               (r.sin6_scope_id == 0 || a.sin6_scope_id == r.sin6_scope_id);
    }
    return false;
}

void UdpClient::Drain() {
    if (fd_ < 0) return;
    std::uint8_t buf[kReceiveBuffer];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        // A queued error is cleared by the call that reports it, so going on reaches the datagrams
        // behind it.
        if (n >= 0 || errno == EINTR || SendError(errno)) continue;
        return;  // nothing left
    }
}

UdpClient::Rx UdpClient::Receive(std::vector<std::uint8_t>& out, std::uint32_t waitMs,
                                 const TZastaveni* stop) {
    out.clear();
    if (fd_ < 0) return Rx::Failed;
    using Clock = std::chrono::steady_clock;
    // Fixed once on a clock that time changes do not move, so dropped datagrams and interrupted
    // polls never restart the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::uint8_t buf[kReceiveBuffer];
    for (;;) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0) {
            if (FromRemote(from, len)) {
                // An empty datagram (n is 0) counts too: the result is Datagram with out empty.
                out.assign(buf, buf + n);
                return Rx::Datagram;
            }
            continue;  // another sender: not ours to take
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && !SendError(errno)) {
            error_ = host_ + ": recvfrom: " + std::strerror(errno);
            return Rx::Failed;
        }
        // Rounded up, so 0.4 ms left still polls for 1 ms instead of ending early. As the queue is
        // read before this check, waitMs 0 still returns a datagram already there.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || Zastaveno(stop)) return Rx::Nothing;
        pollfd p{fd_, POLLIN, 0};
        // Sleeps for the shorter of the time left and kPosluchMs, so that a stop is noticed
        // between sleeps. Timeout, EINTR and a readable socket all lead back to recvfrom, which
        // decides.
        const int rc =
            ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), kPosluchMs)));
        if (rc < 0 && errno != EINTR) {
            error_ = host_ + ": poll: " + std::strerror(errno);
            return Rx::Failed;
        }
    }
}

}  // namespace platform
