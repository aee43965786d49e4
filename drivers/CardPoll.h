// The pause between two polls of a PCI card register while the card finishes a command.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Driver.h"
#include "link/Uxxx730_dekl.h"
#include "platform/CardLibrary.h"

namespace pcikarta {

class CardPoll;

// What the last exchange that succeeded at once showed about when the card finishes, with the
// settings it ran at. A link keeps one, so that the next exchange at the same settings is looked
// at closely around the time the card should finish, and seldom before.
struct PollHint {
    std::uint32_t endUs = 0;  // the card was still busy this long after the start (a lower bound)
    std::uint32_t baud = 0, timeout = 0, repetitions = 0;
    // How late the wake-up for the first look has come, smoothed: the close look starts this much
    // (and a little more) before the expected end. Learnt at any settings.
    std::uint32_t lateUs = 0;
    bool lateKnown = false;

    // The expected end for an exchange at these settings; 0 when there is nothing to go by.
    std::uint32_t ExpectedUs(std::uint32_t baud, std::uint32_t timeout,
                             std::uint32_t repetitions) const;
    void Learn(const CardPoll& poll, std::uint32_t baud, std::uint32_t timeout,
               std::uint32_t repetitions);
};

// With the system clock the pauses are finer than the millisecond polls the cards were first
// driven with, so that a command is seen soon after it ends:
//  - nothing before the first look: the shortest time the command can take (earliestUs), or a
//    little before the expected end when one is known (expectedUs, from a PollHint): by as much
//    as a wake-up has lately come late, plus kLeadUs;
//  - from there until shortly after the expected end, the shortest pauses the system gives;
//  - after that (or with no expected end) a pause of a sixteenth of the time waited so far, from
//    20 us up to 1 ms, so that a long wait costs few wake-ups.
// The thread's timer slack is lowered for the life of the object so that short sleeps end on
// time, and restored afterwards. Any other clock (a test's) sleeps 1 ms per pause: there time
// passes only in whole milliseconds. The outcome of a wait is the same either way; only when the
// card's end is noticed differs.
//
// Pause() is called each time the card has just been seen busy.
class CardPoll {
  public:
    // How much earlier than the expected end, less a wake-up's usual lateness, the close look
    // begins; and the most that lateness is allowed for.
    static constexpr std::uint32_t kLeadUs = 30;
    static constexpr std::uint32_t kMaxLateUs = 300;
    // How long after the expected end the close look goes on.
    static constexpr std::uint32_t kTrailUs = 200;

    explicit CardPoll(Uxxx730_dekl::Clock& clock, std::uint32_t earliestUs = 0,
                      std::uint32_t expectedUs = 0, std::uint32_t lateUs = 0);
    // The poll of one exchange at a rate, reply timeout and repetition count: the earliest look
    // is the shortest the exchange can take, the expected end is the hint's; neither later than
    // half the wait limit.
    CardPoll(Uxxx730_dekl::Clock& clock, const PollHint& hint, std::uint32_t baud,
             std::uint32_t timeoutMs, std::uint32_t repetitions, std::uint32_t limitMs);
    ~CardPoll();
    CardPoll(const CardPoll&) = delete;
    CardPoll& operator=(const CardPoll&) = delete;

    void Pause();
    // Microseconds since the object was made (the system clock's steady time).
    std::uint32_t ElapsedUs() const;
    // When the first look comes, in microseconds from the start.
    std::uint32_t FirstLookUs() const { return firstLookUs_; }
    // When the card was last seen busy after the first look, for the next exchange's PollHint; 0
    // when it was not.
    std::uint32_t EndHintUs() const;
    // How late the wake-up for the first look came; -1 if there was none.
    long FirstWakeLateUs() const { return firstWakeLateUs_; }

  private:
    Uxxx730_dekl::Clock& clock_;
    bool fine_;
    std::uint32_t firstLookUs_;
    std::uint32_t closeUntilUs_ = 0;
    std::uint32_t busyUs_ = 0;
    bool busyAfterFirstLook_ = false;
    bool sleptToFirstLook_ = false;
    long firstWakeLateUs_ = -1;
    std::chrono::steady_clock::time_point start_;
    long oldSlack_ = -1;
};

// The shortest time an exchange can take at a rate and reply timeout: the request of 10
// characters crosses the line, then either a reply of 10 characters or the timeout passes; each
// character takes at least 10 bits (start, 8 data bits, stop).
std::uint32_t ShortestExchangeUs(std::uint32_t baud, std::uint32_t timeoutMs);

// Opens a card link's card with open(&record) and records in the link's identity the bus and
// slot of the card it opened (with "the first card" that is the one found).
template <class TData, class Open>
std::uint32_t OtevriKartu(TData& s, Open open) {
    const std::uint32_t code = open(&s);
    s.Dosah.karta = code == Uxxx730_dekl::kOK;
    s.Dosah.bus = s.Par_BUS;
    s.Dosah.slot = s.Par_SLOT;
    return code;
}

// The cards of one device id that the library lists now, in its order, as the interface row
// gives them; none is opened.
// The library is the file that the description names (empty: its plain name); a description of
// no card lists none.
template <class Lib>
std::vector<Uxxx730_dekl::TPritomny> Pritomne(platform::LibLoad (*load)(const std::string&, Lib*,
                                                                        std::string*),
                                              void (*release)(Lib*), std::uint32_t deviceId,
                                              const Linka::TRozhrani& popis) {
    std::vector<Uxxx730_dekl::TPritomny> karty;
    const Linka::TKarta* karta = std::visit(
        [](const auto& a) -> const Linka::TKarta* {
            if constexpr (std::is_base_of_v<Linka::TKarta, std::decay_t<decltype(a)>>) return &a;
            return nullptr;
        },
        popis);
    if (!karta) return karty;
    for (const platform::TMistoKarty& m :
         platform::KartyVSystemu(load, karta->knihovna, release, deviceId)) {
        Uxxx730_dekl::TPritomny k;
        k.bus = m.bus;
        k.slot = m.slot;
        karty.push_back(k);
    }
    return karty;
}

}  // namespace pcikarta
