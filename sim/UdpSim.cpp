// Serving thread of a datagram handler on a UDP socket, with a second socket for foreign senders.
#include "sim/UdpSim.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Serves a datagram handler on a UDP socket from a thread of its own. Start binds two sockets to
// one address, opens the stop pipe and launches Serve, which passes each datagram to handler_
// under mutex_ and queues the replies until they are due. The second socket just sends, so that a
// reply can reach the client from another port. Stop wakes and joins the thread before closing the
// descriptors it uses. SplitHostPort prepares Start's arguments: a bare port gets the loopback
// host, a host containing colons needs brackets, and a refused text leaves both outputs untouched.
bool SplitHostPort(const std::string& text, std::string* host, std::uint16_t* port) {
    std::string h = "127.0.0.1";
    std::string p = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) return false;
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    // The digit test and the limit of five characters keep stoul from throwing; 99999 still gets
    // through to the range check below.
    if (h.empty() || p.empty() || p.size() > 5 ||
        !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long v = std::stoul(p);
    if (v > 65535) return false;
    *host = h;
    *port = static_cast<std::uint16_t>(v);
    return true;
}

UdpSim::UdpSim(Handler handler) : handler_(std::move(handler)) {}

UdpSim::~UdpSim() {
    Stop();
}

bool UdpSim::Start(const std::string& host, std::uint16_t port, std::string* error) {
    if (Running()) return true;
    // Undoes whatever Start has opened so far, so that a failed Start can be tried again.
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        CloseFd(fd_);
        CloseFd(second_);
        stop_.Close();
        return false;
    };

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) return fail(host + ": " + ::gai_strerror(rc));
    std::string why = host + ": no address";
    // Stops at the first address to which both sockets bind. A failed attempt sets fd_ back to -1,
    // which keeps the loop going.
    for (const addrinfo* a = list; a && fd_ < 0; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        second_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        sockaddr_storage other{};
        std::memcpy(&other, a->ai_addr, a->ai_addrlen);
        // The second socket takes the same address with a port of its own.
        if (other.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in&>(other).sin_port = 0;
        else if (other.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6&>(other).sin6_port = 0;
        if (fd_ < 0 || second_ < 0 || ::bind(fd_, a->ai_addr, a->ai_addrlen) != 0 ||
            ::bind(second_, reinterpret_cast<sockaddr*>(&other), a->ai_addrlen) != 0) {
            // Taken before the closes, which could change errno; the last failure is the one
            // reported.
            why = SysError("bind " + host);
            CloseFd(fd_);
            CloseFd(second_);
        }
    }
    ::freeaddrinfo(list);
    if (fd_ < 0) return fail(why);

    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &len) != 0)
        return fail(SysError("getsockname"));
    // Asks the socket instead of copying the argument, because with port 0 the system picks the
    // port.
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(bound).sin_port);

    std::string pipeError;
    if (!stop_.Open(&pipeError)) return fail(pipeError);
    // Started last, since Serve uses the sockets and the pipe right away.
    thread_ = std::thread(&UdpSim::Serve, this);
    return true;
}

void UdpSim::Stop() {
    if (thread_.joinable()) {
        stop_.Signal();
        thread_.join();
    }
    CloseFd(fd_);
    CloseFd(second_);
    stop_.Close();
}

void UdpSim::Serve() {
    struct Pending {
        Clock::time_point due;
        std::string bytes;
        sockaddr_storage to;
        socklen_t toLen;
        bool second;
    };
    std::deque<Pending> queue;
    Clock::time_point lastDue{};
    std::uint8_t buf[8192];
    for (;;) {
        Clock::time_point now = Clock::now();
        while (!queue.empty() && queue.front().due <= now) {
            const Pending& p = queue.front();
            // A datagram that cannot go (the client is gone) is dropped, as on a network.
            (void)::sendto(p.second ? second_ : fd_, p.bytes.data(), p.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&p.to), p.toLen);
            // p refers to the front element, so it may be removed only after sendto has used it.
            queue.pop_front();
        }
        int timeoutMs = -1;
        if (!queue.empty()) {
            // Rounded up: 1.2 ms waits 2 ms. Rounding down would turn the last fraction of a
            // millisecond into a zero timeout and keep the loop spinning until the reply is due.
            timeoutMs = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(queue.front().due - now).count());
        }
        pollfd fds[2] = {{stop_.ReadFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;  // stop requested
        if (!(fds[1].revents & POLLIN)) continue;

        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        // Even after poll reports data, a blocking receive could hang if the datagram was
        // discarded meanwhile, and Stop would then wait for the thread. Bytes beyond the 8192 of
        // buf are cut off.
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        // A length of 0 is a valid empty datagram and goes to the handler.
        if (n < 0) continue;
        std::vector<LanDatagram> replies;
        {
            std::lock_guard lock(mutex_);
            replies = handler_(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        }
        // Read again so that delays count from the end of the handler, not from the wake-up.
        now = Clock::now();
        for (LanDatagram& r : replies) {
            // One lastDue serves all clients, so replies leave in queue order: after one due at 50
            // ms, another due at 20 ms waits until 50 ms.
            lastDue = std::max(lastDue, now + std::chrono::milliseconds(r.delayMs));
            // The sender's address is stored with each reply, as from is overwritten by the next
            // datagram.
            queue.push_back({lastDue, std::move(r.bytes), from, fromLen, r.fromSecondSocket});
        }
    }
}

}  // namespace sim
