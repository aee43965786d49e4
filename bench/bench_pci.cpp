// bench_pci: register requests through a simulated PCI card with line-time emulation, in one
// process: time per request against its line time, and the CPU the waiting thread uses.
// Usage: LD_LIBRARY_PATH=build/lib/sim build/bin/bench_pci [requests] [pci7730|pci7734u]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/Txxx730.h"

namespace {

// Reading of a CPU clock in microseconds: 2 s and 500 ns give 2000000.5.
double CpuUs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::string which = argc > 2 ? argv[2] : "pci7730";
    constexpr std::uint32_t kTurnaroundUs = 1000;
    const std::string sim = "line-time; turnaround=" + std::to_string(kTurnaroundUs);
    // The final 0 keeps a value already in the environment, so a simulation set by the caller wins
    // over this one.
    setenv("VEXTU_OX9162_SIM", sim.c_str(), 0);
    setenv("VEXTU_OX952_SIM", sim.c_str(), 0);
    // Any word other than pci7734u selects the PCI-7730.
    const std::uint8_t typ = which == "pci7734u" ? Txxx730::PCI7734U : Txxx730::PCI7730;

    for (std::uint32_t rate : {9600u, 115200u}) {
        Uxxx730_dekl::THandle h = nullptr;
        Txxx730::TPar par;
        std::uint32_t code = Txxx730::LinkOpen(typ, &h, &par);
        // Setup runs only on an opened link, and code keeps the first failure for the message.
        // Each rate opens and closes a link of its own.
        if (code == 0) code = Txxx730::LinkSetup(typ, h, rate, 200, 2, 0);
        if (code != 0) {
            std::fprintf(stderr, "%s: open failed: %s (%u)\n", which.c_str(),
                         Txxx730::LinkErrorMessage(typ, code), code);
            return 1;
        }
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        // Both CPU clocks are read around the same loop: the thread's covers only the caller of
        // LinkRequest, the process's also any other thread at work meanwhile.
        const double thread0 = CpuUs(CLOCK_THREAD_CPUTIME_ID);
        const double process0 = CpuUs(CLOCK_PROCESS_CPUTIME_ID);
        const auto t0 = std::chrono::steady_clock::now();
        int failed = 0;
        for (int i = 0; i < count; ++i) {
            std::uint8_t b3 = 0, b4 = 4, b5 = 4, b6 = 0, b7 = 0;
            std::int32_t result = 0;
            Txxx730::LinkRequest(typ, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
            failed += result != 0;
        }
        const double wallUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        const double threadUs = CpuUs(CLOCK_THREAD_CPUTIME_ID) - thread0;
        const double processUs = CpuUs(CLOCK_PROCESS_CPUTIME_ID) - process0;
        Txxx730::LinkClose(typ, &h);
        // 240 bit times plus the turnaround: 25000 + 1000 = 26000 us at 9600 Bd, about 2083 + 1000
        // = 3083 us at 115200 Bd. The 1e6 makes the division a floating-point one.
        const double lineUs = 20 * 12 * 1e6 / rate + kTurnaroundUs;
        // A ratio of 1 means that a request takes just its line time; what lies above it is
        // overhead. The process's CPU share can pass 100 % when several threads run at once.
        std::printf(
            "%s %6u Bd: %d requests (%d failed), %8.1f us each, line time %8.1f us, ratio %.3f, "
            "CPU of the waiting thread %.1f %%, of the process %.1f %%\n",
            which.c_str(), rate, count, failed, wallUs / count, lineUs, wallUs / count / lineUs,
            threadUs / wallUs * 100, processUs / wallUs * 100);
    }
    // Failed requests show only in the printed counts; status 1 is for a link that does not open.
    return 0;
}
