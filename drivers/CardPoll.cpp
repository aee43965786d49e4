// Pauses between card register polls: fine sleeps on the system clock, 1 ms on any other.
#include "drivers/CardPoll.h"

#include <sys/prctl.h>

#include <algorithm>
#include <thread>

namespace pcikarta {

namespace {

constexpr long kSlackNs = 1000;  // timer slack while polling
constexpr std::uint32_t kMinPauseUs = 20;
constexpr std::uint32_t kMaxPauseUs = 1000;

}  // namespace

CardPoll::CardPoll(Uxxx730_dekl::Clock& clock, std::uint32_t earliestUs)
    : clock_(clock),
      fine_(&clock == &Uxxx730_dekl::SystemClock::Instance()),
      earliestUs_(earliestUs),
      start_(std::chrono::steady_clock::now()) {
    if (fine_) {
        oldSlack_ = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (oldSlack_ > 0) ::prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0);
    }
}

CardPoll::~CardPoll() {
    if (oldSlack_ > 0) ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack_), 0, 0, 0);
}

std::uint32_t CardPoll::ElapsedUs() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    return static_cast<std::uint32_t>(std::min<long long>(us, 0xFFFFFFFF));
}

void CardPoll::Pause() {
    if (!fine_) {
        clock_.SleepMs(1);
        return;
    }
    const std::uint32_t t = ElapsedUs();
    const std::uint32_t pause =
        t < earliestUs_ ? earliestUs_ - t : std::clamp(t / 16, kMinPauseUs, kMaxPauseUs);
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
}

std::uint32_t ShortestExchangeUs(std::uint32_t baud, std::uint32_t timeoutMs) {
    if (baud == 0) return 0;
    const std::uint64_t frameUs = 10ull * 10 * 1000000 / baud;
    return static_cast<std::uint32_t>(frameUs +
                                      std::min<std::uint64_t>(frameUs, timeoutMs * 1000ull));
}

}  // namespace pcikarta
