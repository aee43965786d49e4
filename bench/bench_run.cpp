// bench_run: starts a command a number of times, as lightly as the system allows, and prints the
// best and the median wall time of a run and the CPU share of the best run. Shell timing would
// also count the shell's own fork, which is no part of the program measured.
// Usage: bench_run RUNS COMMAND [ARGUMENT...]   (output: best_us median_us cpu_percent)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_run RUNS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    struct Run {
        double wallUs, cpuUs;
    };
    std::vector<Run> done;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        int status = 0;
        rusage use{};
        if (wait4(pid, &status, 0, &use) != pid) {
            std::perror("wait4");
            return 1;
        }
        const double wall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed (status %d)\n", argv[2], status);
            return 1;
        }
        const double cpu = use.ru_utime.tv_sec * 1e6 + use.ru_utime.tv_usec +
                           use.ru_stime.tv_sec * 1e6 + use.ru_stime.tv_usec;
        done.push_back({wall, cpu});
    }
    posix_spawn_file_actions_destroy(&actions);
    std::vector<Run> sorted = done;
    std::sort(sorted.begin(), sorted.end(),
              [](const Run& a, const Run& b) { return a.wallUs < b.wallUs; });
    const Run& best = sorted.front();
    const Run& median = sorted[(sorted.size() - 1) / 2];
    std::printf("%.0f %.0f %.1f\n", best.wallUs, median.wallUs, best.cpuUs / best.wallUs * 100);
    return 0;
}
