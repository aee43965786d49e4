// Benchmark: microseconds per register request over the USB-7730 link, through the tty backend
// (orva-sim --usb7730 on a pseudo-terminal) and the D2XX library backend (the simulated
// libftd2xx.so); both modules answer at once.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "link/Txxx730.h"
#include "platform/D2xx.h"

namespace {

std::string ExeDir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

// Opens a USB-7730 link and times count requests; false when the link does not open.
bool Measure(const char* name, platform::D2xxBackend backend, int count) {
    Linka::TUsb7730 usb;
    usb.backend = backend;
    Uxxx730_dekl::THandle h = nullptr;
    const std::uint32_t code = Txxx730::LinkOpen(&h, usb);
    if (code != 0 || Txxx730::LinkSetup(Txxx730::USB7730, h, 115200, 200, 2, 0) != 0) {
        std::fprintf(stderr, "%s: cannot open the link (%u)\n", name, code);
        return false;
    }
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    int failed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
        std::int32_t result = 0;
        Txxx730::LinkRequest(Txxx730::USB7730, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        failed += result != 0;
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    Txxx730::LinkClose(Txxx730::USB7730, &h);
    std::printf("%d LinkRequest calls through the %s backend, %d failed: %.1f us per request\n",
                count, name, failed, us / count);
    return failed == 0;
}

bool MeasureTty(const std::string& dir, int count) {
    char root[] = "/tmp/orva-bench-usb-XXXXXX";
    if (!mkdtemp(root)) return false;
    FILE* sim = popen((dir + "/orva-sim --usb7730 --sysroot " + root + " & echo $!").c_str(), "r");
    char pid[32] = {}, path[256] = {};
    if (!sim || !fgets(pid, sizeof pid, sim) || !fgets(path, sizeof path, sim)) {
        std::fprintf(stderr, "cannot start orva-sim\n");
        return false;
    }
    setenv("ORVA_SYSROOT", root, 1);
    const bool ok = Measure("tty", platform::D2xxBackend::Tty, count);
    kill(std::atoi(pid), SIGTERM);
    pclose(sim);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return ok;
}

}  // namespace

// bench_usb [COUNT [tty|d2xx]]: both backends unless one is named.
int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::string dir = ExeDir();

    bool ok = true;
    if (only.empty() || only == "tty") ok = MeasureTty(dir, count) && ok;
    if (only == "d2xx") {
        ok = Measure("d2xx", platform::D2xxBackend::Library, count) && ok;
    } else if (only.empty()) {
        // The simulated library of this build, by name: the loader reads LD_LIBRARY_PATH at start,
        // so a child process measures it.
        setenv("LD_LIBRARY_PATH", (dir + "/../lib/sim").c_str(), 1);
        std::fflush(stdout);
        const std::string cmd = "\"" + dir + "/bench_usb\" " + std::to_string(count) + " d2xx";
        ok = std::system(cmd.c_str()) == 0 && ok;
    }
    return ok ? 0 : 1;
}
