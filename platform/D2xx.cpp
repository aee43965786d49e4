// The D2XX calls' shared wait, and loading a backend that is named (nothing read from the
// settings).
#include "platform/D2xx.h"

#include <chrono>
#include <thread>

namespace platform {

void D2xx::WaitForBytes(Handle, std::uint32_t queued, std::uint32_t, std::uint32_t) {
    if (queued == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

D2xxLoad NahrajD2xx(D2xxBackend backend, const std::string& knihovna) {
    if (backend == D2xxBackend::Library)
        return LoadD2xxLibrary(knihovna.empty() ? std::string(kD2xxLibraryName) : knihovna);
    D2xxLoad load;
    load.outcome = D2xxLoad::Outcome::Ok;
    load.api = MakeD2xxTty();
    return load;
}

}  // namespace platform
