// Benchmark: microseconds per register request over a pseudo-terminal to orva-sim, next to a bare
// two-process ping-pong of the same sizes over a pseudo-terminal (the floor), and their ratio.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/Txxx730.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly n bytes, waiting for each chunk; false at an error or the end.
bool ReadAll(int fd, unsigned char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        const ssize_t r = read(fd, buf + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The floor: a second process answers every 10-byte request on the pseudo-terminal's master with
// 10 bytes; this one writes each request on the raw slave and waits for the reply, as a link does.
double BarePingPongUs(int count) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) return -1;
    for (int fd : {master, slave}) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    const pid_t child = fork();
    if (child == 0) {
        close(slave);
        unsigned char buf[10];
        while (ReadAll(master, buf, sizeof buf))
            if (write(master, buf, sizeof buf) != static_cast<ssize_t>(sizeof buf)) break;
        _exit(0);
    }
    close(master);
    unsigned char request[10] = {0, 0x66, 0, 0, 59, 59, 0, 0, 0x3A, 0xE4}, reply[10];
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (write(slave, request, sizeof request) != static_cast<ssize_t>(sizeof request) ||
            !ReadAll(slave, reply, sizeof reply))
            return -1;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    close(slave);
    waitpid(child, nullptr, 0);
    return us / count;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string dir = [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        return p.substr(0, p.rfind('/'));
    }();

    const double floorUs = BarePingPongUs(count);
    if (floorUs < 0) {
        std::fprintf(stderr, "the bare pseudo-terminal ping-pong failed\n");
        return 1;
    }

    FILE* sim = popen((dir + "/orva-sim & echo $!").c_str(), "r");
    char path[256] = {}, pid[32] = {};
    if (!sim || !fgets(pid, sizeof pid, sim) || !fgets(path, sizeof path, sim)) {
        std::fprintf(stderr, "cannot start orva-sim\n");
        return 1;
    }
    std::string device(path);
    device.erase(device.find_last_not_of("\n") + 1);
    Uxxx730_dekl::TPar par;
    par[0] = 1;
    par.Zarizeni = device;
    Uxxx730_dekl::THandle h = nullptr;
    if (Txxx730::LinkOpen(0, &h, &par) != 0 || Txxx730::LinkSetup(0, h, 115200, 200, 2, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", device.c_str());
        return 1;
    }
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    int failed = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
        std::int32_t result = 0;
        Txxx730::LinkRequest(0, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        failed += result != 0;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / count;
    Txxx730::LinkClose(0, &h);
    kill(std::atoi(pid), SIGTERM);
    pclose(sim);
    std::printf("bare pseudo-terminal ping-pong: %.1f us per exchange\n", floorUs);
    std::printf("%d LinkRequest calls over %s to orva-sim, %d failed: %.1f us per request\n", count,
                device.c_str(), failed, us);
    std::printf("ratio: %.2f\n", us / floorUs);
    return failed ? 1 : 0;
}
