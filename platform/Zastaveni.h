// A request to stop the links that carry it: a signal handler or a Stop button asks, the links hear
// it while they wait.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Asked once, heard by every link that carries it (TPar::Zastaveni) before each attempt of a
// transaction and within every wait for a reply, which then ends early (a link's transaction with
// Uxxx730_dekl::kStopped). While a caller defers it (Odloz, for a register's write and the read
// that checks it) the links do not hear it; they hear it again once the last deferral ends. Lives
// as long as the links that carry it.
class TZastaveni {
  public:
    // Asks for the stop; proc says why (a signal number, or any other non-zero cause). The first
    // cause is kept. Safe within a signal handler.
    void Zastav(int proc) noexcept {
        int nic = 0;
        proc_.compare_exchange_strong(nic, proc != 0 ? proc : -1, std::memory_order_relaxed);
    }
    // Why the stop was asked; 0 while it has not been.
    int Proc() const noexcept { return proc_.load(std::memory_order_relaxed); }
    // Whether the links hear the stop now: asked and not deferred.
    bool Zastaveno() const noexcept {
        return Proc() != 0 && odlozeno_.load(std::memory_order_relaxed) == 0;
    }
    // Whether the stop was asked, deferred or not.
    bool Pozadano() const noexcept { return Proc() != 0; }
    // Defers the stop until the matching Pust: what is under way goes out whole.
    void Odloz() const noexcept { odlozeno_.fetch_add(1, std::memory_order_relaxed); }
    void Pust() const noexcept { odlozeno_.fetch_sub(1, std::memory_order_relaxed); }
    // Forgets an earlier stop, for the next run.
    void Obnov() noexcept { proc_.store(0, std::memory_order_relaxed); }

  private:
    static_assert(std::atomic<int>::is_always_lock_free);
    std::atomic<int> proc_{0};
    mutable std::atomic<int> odlozeno_{0};
};

// Whether the stop a link carries has been asked; false for a link that carries none.
inline bool Zastaveno(const TZastaveni* z) noexcept {
    return z != nullptr && z->Zastaveno();
}

// The longest a link waits for a reply without looking whether it was asked to stop, in ms.
inline constexpr std::uint32_t kPosluchMs = 20;

}  // namespace platform
