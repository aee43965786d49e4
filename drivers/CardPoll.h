// The pause between two polls of a PCI card register while the card finishes a command.
#pragma once

#include <chrono>
#include <cstdint>

#include "link/Uxxx730_dekl.h"

namespace pcikarta {

// With the system clock the pauses are finer than the millisecond polls the cards were first
// driven with, so that a command is seen soon after it ends: nothing before earliestUs (the
// shortest time the command can take), then a pause of a sixteenth of the time waited so far,
// from 20 us up to 1 ms, so that a long wait costs few wake-ups. The thread's timer slack is
// lowered for the life of the object so that short sleeps end on time, and restored afterwards.
// Any other clock (a test's) sleeps 1 ms per pause: there time passes only in whole milliseconds.
// The outcome of a wait is the same either way; only when the card's end is noticed differs.
class CardPoll {
  public:
    explicit CardPoll(Uxxx730_dekl::Clock& clock, std::uint32_t earliestUs = 0);
    ~CardPoll();
    CardPoll(const CardPoll&) = delete;
    CardPoll& operator=(const CardPoll&) = delete;

    void Pause();
    // Microseconds since the object was made (the system clock's steady time).
    std::uint32_t ElapsedUs() const;

  private:
    Uxxx730_dekl::Clock& clock_;
    bool fine_;
    std::uint32_t earliestUs_;
    std::chrono::steady_clock::time_point start_;
    long oldSlack_ = -1;
};

// The shortest time an exchange can take at a rate and reply timeout: the request of 10
// characters crosses the line, then either a reply of 10 characters or the timeout passes; each
// character takes at least 10 bits (start, 8 data bits, stop).
std::uint32_t ShortestExchangeUs(std::uint32_t baud, std::uint32_t timeoutMs);

}  // namespace pcikarta
