// An in-memory link for tests: a clock in which time passes on request and a pipe to a simulator.
#pragma once

#include <QDateTime>
#include <deque>
#include <functional>

#include "link/Uxxx730_dekl.h"
#include "platform/Transport.h"
#include "sim/ConverterSim.h"

namespace testing_link {

class FakeClock : public Uxxx730_dekl::Clock {
  public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30, 7)))
        : start_(start) {}
    Uxxx730_dekl::WallTime Now() override {
        return Uxxx730_dekl::WallTime(
            std::chrono::milliseconds(start_.addMSecs(ms_).toMSecsSinceEpoch()));
    }
    std::uint32_t MsOfDay() override {
        return static_cast<std::uint32_t>(start_.addMSecs(ms_).time().msecsSinceStartOfDay());
    }
    void SleepMs(std::uint32_t ms) override {
        ms_ += ms;
        slept_ += ms;
    }
    void Advance(std::int64_t ms) { ms_ += ms; }
    std::int64_t Elapsed() const { return ms_; }
    std::int64_t Slept() const { return slept_; }

  private:
    QDateTime start_;
    std::int64_t ms_ = 0;
    std::int64_t slept_ = 0;
};

// Bytes written go to the simulated converter; its replies arrive after their delay.
class MemTransport : public platform::ByteTransport {
  public:
    MemTransport(sim::ConverterSim& sim, FakeClock& clock) : sim_(sim), clock_(clock) {}

    Io Purge() override {
        ++purges;
        if (failPurge) return Io::Failed;
        // Bytes that have arrived are discarded; those still on their way are not.
        while (!in_.empty() && in_.front().at <= clock_.Elapsed()) in_.pop_front();
        return Io::Ok;
    }
    Io Write(const std::uint8_t* data, std::size_t n, std::size_t* written) override {
        if (failWrite) return Io::Failed;
        const std::size_t take = shortWrite ? n - 1 : n;
        *written = take;
        sent.emplace_back(data, data + take);
        clock_.Advance(writeMs);
        for (const sim::Reply& r : sim_.Feed({data, take})) {
            const std::int64_t at = clock_.Elapsed() + replyDelayMs + r.delayMs;
            for (std::size_t i = 0; i < r.bytes.size(); ++i)
                in_.push_back({at + static_cast<std::int64_t>(i * byteMs), r.bytes[i]});
        }
        return Io::Ok;
    }
    Io ReadByte(std::uint8_t* b, std::uint32_t waitMs) override {
        if (failRead) return Io::Failed;
        const std::int64_t now = clock_.Elapsed();
        if (!in_.empty() && in_.front().at <= now + waitMs) {
            if (in_.front().at > now) clock_.Advance(in_.front().at - now);
            *b = in_.front().b;
            in_.pop_front();
            return Io::Ok;
        }
        clock_.Advance(waitMs);
        return Io::Timeout;
    }
    // Puts bytes on the line as if they had arrived now.
    void Inject(const std::vector<std::uint8_t>& bytes) {
        for (auto x : bytes) in_.push_back({clock_.Elapsed(), x});
    }

    std::vector<std::vector<std::uint8_t>> sent;
    int purges = 0;
    std::int64_t replyDelayMs = 2;  // from the end of the request to the first reply byte
    std::int64_t byteMs = 0;        // between reply bytes
    std::int64_t writeMs = 1;       // the request's own line time
    bool failPurge = false, failWrite = false, shortWrite = false, failRead = false;

  private:
    struct Pending {
        std::int64_t at;
        std::uint8_t b;
    };
    sim::ConverterSim& sim_;
    FakeClock& clock_;
    std::deque<Pending> in_;
};

}  // namespace testing_link
