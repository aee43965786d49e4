// The simulated PCI-7730 firmware: identity and exchange commands, modes, reset, line time.
#include "sim/Pci7730Sim.h"

#include <sys/prctl.h>

#include <algorithm>

#include "sim/CardLine.h"

namespace sim {

namespace {

// Registers of the card (see the driver for their use).
constexpr unsigned kRequest = 0, kReply = 8, kUsed = 29, kStatusR = 30, kResult = 31, kControl = 28,
                   kDobaLo = 224, kDobaHi = 225, kTimeout = 248, kBaud = 252, kCommand = 254,
                   kMode = 255, kReset = 256;

using SteadyClock = std::chrono::steady_clock;

}  // namespace

Pci7730Firmware::Pci7730Firmware(const PciSimConfig& config)
    : config_(config), mem_(new std::atomic<std::uint8_t>[kRegionSize]()) {
    config_.identity.resize(16, ' ');
    PrepareCardConverter(converter_, config.converterSilent);
    converter_.SetOwnRate(config.converterRate);
}

Pci7730Firmware::~Pci7730Firmware() {
    Stop();
}

void Pci7730Firmware::Start() {
    if (thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void Pci7730Firmware::Stop() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool Pci7730Firmware::WaitUntil(SteadyClock::time_point deadline) {
    std::unique_lock<std::mutex> l(lock_);
    return !wake_.wait_until(l, deadline, [this] { return stop_; });
}

bool Pci7730Firmware::WaitUntilExactly(SteadyClock::time_point deadline) {
    // A wake-up comes a little late: sleep until shortly before, then in the shortest steps.
    if (!WaitUntil(deadline - std::chrono::microseconds(80))) return false;
    while (SteadyClock::now() < deadline)
        if (!WaitUntil(SteadyClock::now() + std::chrono::microseconds(1))) return false;
    return true;
}

void Pci7730Firmware::Run() {
    // Short sleeps must end on time: the line time is emulated by them.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    auto last = SteadyClock::now();
    for (;;) {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (stop_) return;
        }
        if (Step()) {
            last = SteadyClock::now();
            continue;
        }
        // Right after a command the next one usually follows at once: look again in the shortest
        // step, so that a command is taken up nearly at once as a card's firmware would, without
        // keeping a processor busy. A card left alone is looked at less often.
        const auto idle = SteadyClock::now() - last;
        const auto step = idle < std::chrono::milliseconds(2)     ? std::chrono::microseconds(1)
                          : idle < std::chrono::milliseconds(200) ? std::chrono::microseconds(100)
                                                                  : std::chrono::microseconds(1000);
        if (!WaitUntil(SteadyClock::now() + step)) return;
    }
}

bool Pci7730Firmware::Step() {
    // The command first: a driver writes the mode before the command, so a command seen here
    // comes with the mode it was meant for.
    const std::uint8_t command = Register(kCommand);
    bool acted = false;
    const std::uint8_t reset = Register(kReset);
    if (reset != reset_) {
        if (reset == 8 && reset_ == 0) {
            mode_ = 0;
            stuck_ = false;
            SetRegister(kMode, 0);
            SetRegister(kCommand, 0);
            reset_ = reset;
            return true;
        }
        reset_ = reset;
        acted = true;
    }
    const std::uint8_t mode = Register(kMode);
    if (mode != mode_) {
        if (mode <= 1)
            mode_ = mode;
        else
            SetRegister(kMode, mode_);
        acted = true;
    }
    if (command == 0) {
        stuck_ = false;
        return acted;
    }
    if (stuck_) return acted;
    if (command == 1 && mode_ == 0) {
        for (unsigned i = 0; i < 16; ++i)
            SetRegister(kRequest + i, static_cast<std::uint8_t>(config_.identity[i]));
    } else if (command == 1) {
        if (config_.neverFinish) {
            stuck_ = true;
            return true;
        }
        Exchange();
        if (stuck_) return true;  // stopped during the line time
    }
    SetRegister(kCommand, 0);
    return true;
}

void Pci7730Firmware::Exchange() {
    const auto start = SteadyClock::now();
    std::uint8_t request[8];
    for (unsigned i = 0; i < 8; ++i) request[i] = Register(kRequest + i);
    const std::uint32_t baud = RateOfCode(Register(kBaud));
    const std::uint32_t timeout = Register(kTimeout) | Register(kTimeout + 1) << 8;
    const CardExchange x = RunCardExchange(converter_, baud, timeout, Register(kControl) & 15,
                                           request, config_.turnaroundUs);
    if (config_.lineTime && !WaitUntilExactly(start + std::chrono::microseconds(x.timeUs))) {
        stuck_ = true;
        return;
    }
    for (unsigned i = 0; i < 16; ++i) SetRegister(kReply + i, x.data[i]);
    SetRegister(kUsed, x.repetitions);
    SetRegister(kStatusR, x.status);
    SetRegister(kResult, x.result);
    const auto ms =
        static_cast<std::uint32_t>(std::min<std::uint64_t>((x.timeUs + 500) / 1000, 0xFFFF));
    SetRegister(kDobaLo, ms & 0xFF);
    SetRegister(kDobaHi, ms >> 8);
    if (++exchanges_ == config_.modeDropAfter) {
        mode_ = 0;
        SetRegister(kMode, 0);
    }
}

}  // namespace sim
