// Benchmark: microseconds per LinkRequest to the simulated LAN module over loopback, next to a
// plain UDP ping-pong of the same sizes through the same serving thread (the floor).
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drivers/Ukx7730u.h"
#include "link/Txxx730.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"

namespace {

using Clock = std::chrono::steady_clock;

double UsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// count LinkRequest calls (register reads) against the module on host; -1 when it cannot open.
double LinkRequests(const std::string& host, int count, int* failed) {
    sim::LanModuleSim module;
    module.Converter().SetRegister(59, 0x2A);
    // The handler refers to module, so module must be declared first: the server is then destroyed
    // before the object it answers from.
    sim::UdpSim server([&](std::span<const std::uint8_t> d) { return module.Answer(d); });
    std::string error;
    // Port 0 leaves the choice to the system; the port actually bound is read back with Port() for
    // the link's parameters.
    if (!server.Start(host, 0, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    Uxxx730_dekl::TPar par;
    par.Text = host;
    par[1] = server.Port();
    par[2] = 2000;
    Uxxx730_dekl::THandle h = nullptr;
    if (Txxx730::LinkOpen(Txxx730::KX7730, &h, &par) != 0 ||
        Txxx730::LinkSetup(Txxx730::KX7730, h, 115200, 200, 2, 0) != 0)
        return -1;
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    // The bytes are set afresh for each call because LinkRequest writes its answer into them. b6
    // starts at 0 and must come back as the 0x2A put in register 59, so a reply with the wrong
    // data counts as failed even when result is 0.
    auto once = [&] {
        std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
        std::int32_t result = 0;
        Txxx730::LinkRequest(Txxx730::KX7730, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        return result == 0 && b6 == 0x2A;
    };
    // 200 unmeasured calls come first, so first-use costs stay out of the mean; their failures are
    // not counted.
    for (int i = 0; i < 200; ++i) once();
    *failed = 0;
    const auto t0 = Clock::now();
    // A failed call still adds its time, waiting included, to the mean, so the figure is to be
    // read together with the failure count.
    for (int i = 0; i < count; ++i) *failed += !once();
    const double us = UsSince(t0) / count;
    Txxx730::LinkClose(Txxx730::KX7730, &h);
    return us;
}

// count round trips of a 45-byte datagram answered at once by 73 bytes; -1 on failure.
double PingPong(const std::string& host, int count) {
    const std::string answer(73, 'R');
    sim::UdpSim server(
        [&](std::span<const std::uint8_t>) { return std::vector<sim::LanDatagram>{{answer}}; });
    std::string error;
    if (!server.Start(host, 0, &error)) return -1;
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* a = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(server.Port()).c_str(), &hints, &a) != 0)
        return -1;
    const int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const std::string ping(45, 'P');
    char buf[8192];
    // One datagram out, one back within 2 s. The buffer is far larger than 73 bytes, so a longer
    // reply shows its real length and fails the comparison instead of being cut to fit.
    auto once = [&] {
        if (::sendto(fd, ping.data(), ping.size(), 0, a->ai_addr, a->ai_addrlen) < 0) return false;
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 2000) == 1 && ::recv(fd, buf, sizeof buf, 0) == 73;
    };
    for (int i = 0; i < 200; ++i) once();
    const auto t0 = Clock::now();
    int failed = 0;
    for (int i = 0; i < count; ++i) failed += !once();
    const double us = UsSince(t0) / count;
    ::close(fd);
    ::freeaddrinfo(a);
    // A single lost or wrong reply voids the floor, whereas LinkRequests still returns its time
    // and reports the failures by count.
    return failed ? -1 : us;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string host = argc > 2 ? argv[2] : "127.0.0.1";
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_lan [COUNT] [127.0.0.1|::1]\n");
        return 2;
    }
    int failed = 0;
    const double link = LinkRequests(host, count, &failed);
    const double floor = PingPong(host, count);
    // A negative time means that the measurement could not be made; failed requests over a working
    // link are printed below and only then turn the exit status to 1.
    if (link < 0 || floor < 0) {
        std::fprintf(stderr, "cannot serve or reach %s\n", host.c_str());
        return 1;
    }
    std::printf(
        "%d LinkRequest calls to the simulated KX-7730 module on %s, %d failed: %.1f us "
        "per request\n",
        count, host.c_str(), failed, link);
    std::printf("plain UDP ping-pong (45 bytes out, 73 back) on %s: %.1f us per round trip\n",
                host.c_str(), floor);
    return failed ? 1 : 0;
}
