// Gives each test process a folder of its own for line locks, before any test runs.
//
// Simulated modules and cards of test processes that ctest runs side by side share serial numbers,
// buses and slots, yet are not one line: with the machine's lock folder they would refuse each
// other. A folder set from outside (ORVA_LOCK_DIR) is kept; children inherit the process's own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ZamkyTestu {
    std::string slozka;
    ZamkyTestu() {
        if (const char* own = std::getenv("ORVA_LOCK_DIR"); own && *own) return;
        std::string sablona =
            (std::filesystem::temp_directory_path() / "orva-test-locks-XXXXXX").string();
        if (::mkdtemp(sablona.data()) == nullptr) return;
        slozka = sablona;
        ::setenv("ORVA_LOCK_DIR", slozka.c_str(), 1);
    }
    ~ZamkyTestu() {
        // Only the process that made it removes it (a forked child that exits normally does not).
        if (!slozka.empty() && ::getpid() == vlastnik) {
            std::error_code ignored;
            std::filesystem::remove_all(slozka, ignored);
        }
    }
    pid_t vlastnik = ::getpid();
} zamky;

}  // namespace
