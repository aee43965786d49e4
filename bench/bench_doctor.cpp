// bench_doctor: what the busy check (a walk of /proc/*/fd) adds to each open of a serial port,
// and what a whole doctor's report over the machine's devices takes.
#include <dirent.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Doktor.h"
#include "platform/SerialDevices.h"

namespace {

// Processes and their open descriptors that the walk looks at.
void CountProcesses(int* processes, int* fds) {
    *processes = *fds = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (const dirent* e = readdir(proc)) {
        // Only entries whose name begins with a digit are processes; others, such as self or
        // meminfo, are skipped, so this process is counted once, by its number.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        ++*processes;
        // A process that has ended meanwhile, or whose fd directory may not be read, stays in the
        // process count but adds no descriptors.
        if (DIR* fd = opendir((std::string("/proc/") + e->d_name + "/fd").c_str())) {
            while (const dirent* f = readdir(fd)) *fds += f->d_name[0] != '.';
            closedir(fd);
        }
    }
    closedir(proc);
}

// Mean wall time of one call to f. The clock is read once before and once after the whole loop, so
// reading it does not weigh on each run; runs must be above 0, being the divisor.
template <class F>
double MicrosecondsPer(int runs, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
               .count() /
           runs;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    int master = -1, slave = -1;
    char name[128];
    // The pseudo-terminal gives the busy check a device name to look for without any hardware. A
    // bad RUNS is tested first, so nothing is opened for it.
    if (runs <= 0 || openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "usage: bench_doctor [RUNS]\n");
        return 2;
    }
    int processes = 0, fds = 0;
    // Counted after openpty and outside the timings, so this process's own two descriptors of the
    // pair are in the figure.
    CountProcesses(&processes, &fds);
    std::size_t held = 0;
    const double busy = MicrosecondsPer(runs, [&] { held += platform::Drzitele(name).size(); });
    const platform::TIdentita who = platform::TIdentita::Current();
    // The whole report gets a tenth of the runs but at least one: 200 gives 20, while 5 would give
    // 0 and is raised to 1.
    const double report = MicrosecondsPer(std::max(runs / 10, 1),
                                          [&] { held += platform::Vysetri(who).zarizeni.size(); });
    const double list =
        MicrosecondsPer(runs, [&] { held += platform::ListSerialDevices().size(); });
    std::printf(
        "%d processes, %d descriptors: busy check %.0f us per open, whole report %.0f us, "
        "device list %.0f us\n",
        processes, fds, busy, report, list);
    close(master);
    close(slave);
    // Using the summed sizes here keeps the results of the timed calls in use; the status is 0
    // unless the sum equals the largest size_t.
    return held == static_cast<std::size_t>(-1);
}
