// Pauses between card register polls: fine sleeps on the system clock, 1 ms on any other.
#include "drivers/CardPoll.h"

#include <sys/prctl.h>

#include <algorithm>
#include <thread>

namespace pcikarta {

namespace {

constexpr long kSlackNs = 1000;  // timer slack while polling
constexpr std::uint32_t kClosePauseUs = 1;
constexpr std::uint32_t kMinPauseUs = 20;
constexpr std::uint32_t kMaxPauseUs = 1000;

}  // namespace

std::uint32_t PollHint::ExpectedUs(std::uint32_t b, std::uint32_t t, std::uint32_t r) const {
    return b == baud && t == timeout && r == repetitions ? endUs : 0;
}

void PollHint::Learn(const CardPoll& poll, std::uint32_t b, std::uint32_t t, std::uint32_t r) {
    endUs = poll.EndHintUs();
    const long late = poll.FirstWakeLateUs();
    if (late >= 0) {
        // Taken as it is the first time; then quick to follow a later wake-up, slow to forget it.
        const auto l = static_cast<std::uint32_t>(
            std::min<long>(late, static_cast<long>(CardPoll::kMaxLateUs)));
        lateUs = !lateKnown ? l : l > lateUs ? (lateUs + l + 1) / 2 : (lateUs * 7 + l) / 8;
        lateKnown = true;
    }
    baud = b;
    timeout = t;
    repetitions = r;
}

CardPoll::CardPoll(Uxxx730_dekl::Clock& clock, std::uint32_t earliestUs, std::uint32_t expectedUs,
                   std::uint32_t lateUs)
    : clock_(clock),
      fine_(&clock == &Uxxx730_dekl::SystemClock::Instance()),
      firstLookUs_(earliestUs),
      start_(std::chrono::steady_clock::now()) {
    if (expectedUs > 0) {
        const std::uint32_t lead = kLeadUs + std::min(lateUs, kMaxLateUs);
        firstLookUs_ = std::max(earliestUs, expectedUs > lead ? expectedUs - lead : 0);
        closeUntilUs_ = expectedUs + kTrailUs;
    }
    if (fine_) {
        oldSlack_ = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (oldSlack_ > 0) ::prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0);
    }
}

CardPoll::CardPoll(Uxxx730_dekl::Clock& clock, const PollHint& hint, std::uint32_t baud,
                   std::uint32_t timeoutMs, std::uint32_t repetitions, std::uint32_t limitMs)
    : CardPoll(clock, std::min(ShortestExchangeUs(baud, timeoutMs), limitMs * 500u),
               std::min(hint.ExpectedUs(baud, timeoutMs, repetitions), limitMs * 500u),
               hint.lateUs) {}

CardPoll::~CardPoll() {
    if (oldSlack_ > 0) ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack_), 0, 0, 0);
}

std::uint32_t CardPoll::ElapsedUs() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    return static_cast<std::uint32_t>(std::min<long long>(us, 0xFFFFFFFF));
}

std::uint32_t CardPoll::EndHintUs() const {
    // Seen busy after the first look: it ended after that. Otherwise it had already ended when
    // first looked at, and how much earlier is not known: an exchange that took longer once must
    // not keep the next ones waiting. Nothing to go by, then.
    return busyAfterFirstLook_ ? busyUs_ : 0;
}

void CardPoll::Pause() {
    const std::uint32_t t = ElapsedUs();
    busyUs_ = t;
    if (t >= firstLookUs_) busyAfterFirstLook_ = true;
    if (!fine_) {
        clock_.SleepMs(1);
        return;
    }
    if (t < firstLookUs_) {
        std::this_thread::sleep_for(std::chrono::microseconds(firstLookUs_ - t));
        if (!sleptToFirstLook_) {
            sleptToFirstLook_ = true;
            firstWakeLateUs_ = static_cast<long>(ElapsedUs()) - firstLookUs_;
        }
        return;
    }
    const std::uint32_t pause =
        t < closeUntilUs_ ? kClosePauseUs : std::clamp(t / 16, kMinPauseUs, kMaxPauseUs);
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
}

std::uint32_t ShortestExchangeUs(std::uint32_t baud, std::uint32_t timeoutMs) {
    if (baud == 0) return 0;
    const std::uint64_t frameUs = 10ull * 10 * 1000000 / baud;
    return static_cast<std::uint32_t>(frameUs +
                                      std::min<std::uint64_t>(frameUs, timeoutMs * 1000ull));
}

}  // namespace pcikarta
