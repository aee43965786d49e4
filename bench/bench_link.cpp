// Benchmark: microseconds per register request over a pseudo-terminal to orva-sim.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/Txxx730.h"
#include "platform/PortMap.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string dir = [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        return p.substr(0, p.rfind('/'));
    }();
    FILE* sim = popen((dir + "/orva-sim & echo $!").c_str(), "r");
    char path[256] = {}, pid[32] = {};
    if (!sim || !fgets(pid, sizeof pid, sim) || !fgets(path, sizeof path, sim)) {
        std::fprintf(stderr, "cannot start orva-sim\n");
        return 1;
    }
    std::string device(path);
    device.erase(device.find_last_not_of("\n") + 1);
    platform::SetComDevice(1, device);

    Uxxx730_dekl::TPar par;
    par[0] = 1;
    Uxxx730_dekl::THandle h = nullptr;
    if (Txxx730::LinkOpen(0, &h, &par) != 0 || Txxx730::LinkSetup(0, h, 115200, 200, 2, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", device.c_str());
        return 1;
    }
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    int failed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
        std::int32_t result = 0;
        Txxx730::LinkRequest(0, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        failed += result != 0;
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    Txxx730::LinkClose(0, &h);
    kill(std::atoi(pid), SIGTERM);
    pclose(sim);
    std::printf("%d LinkRequest calls over %s, %d failed: %.1f us per request\n", count,
                device.c_str(), failed, us / count);
    return failed ? 1 : 0;
}
