// A simulated KX converter: the frames it answers and its register file, without any I/O or clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converters/Prevodnik.h"
#include "data/Dekl.h"

namespace sim {

// Misbehaviour to inject. The defaults describe a healthy converter.
struct Faults {
    bool silent = false;              // never answers
    int silentAfter = -1;             // answers the first N requests, then none (negative: off)
    int dropFirst = 0;                // ignores the first N requests, answers the later ones
    std::uint32_t lateMs = 0;         // extra delay before every reply
    std::vector<std::uint8_t> noise;  // bytes sent in front of every reply
    bool badCrc = false;              // the two checksum bytes of every reply change places
    bool readbackMismatch = false;    // reads return the stored value XOR 0xFF
    int silentRegister = -1;          // reads and writes of this register go unanswered (-1: off)
    bool modbusException = false;     // envelope form: answer with exception 0x01 instead
    int duplicateMs = -1;             // every reply comes again this many ms later (-1: off)
};

// One request that was addressed to the converter, whether answered or not.
struct LogEntry {
    std::uint8_t address = 0;  // address byte of the frame on the line
    std::uint8_t fc = 0;       // plain function code
    std::uint8_t param = 0;    // request byte 2 (identification part)
    std::uint8_t reg = 0;      // request byte 4
    std::uint8_t value = 0;    // request byte 6
    bool answered = false;
    bool operator==(const LogEntry&) const = default;
};

// One reply to put on the line.
struct Reply {
    std::vector<std::uint8_t> bytes;  // noise included, exactly as sent
    std::uint32_t delayMs = 0;        // extra delay before sending (late-reply fault)
    std::size_t requestLength = 0;    // line length of the request it answers
};

// Line length of a short request (and of its reply): 10 plain, 14 in the envelope.
std::size_t FrameLength(bool envelope);

// Time that count characters take on the line at baud Bd: 12 bit times each, rounded up to
// whole microseconds. 0 when baud is 0.
std::uint64_t LineTimeUs(std::size_t count, std::uint32_t baud);

class ConverterSim;

// One attempt of an interface module or card at a register request: request bytes 0..7 framed
// with their checksum go to the converter, and its first reply within the timeout is checked the
// way the modules check it (noise in front skipped; the checksum, then the echoed header).
struct LineAttempt {
    bool answered = false;        // a whole frame came back within the timeout
    std::uint8_t result = 0;      // 0 OK, or the no-reply, checksum or header error code
    std::uint8_t status = 0;      // the reply's status byte (when OK)
    std::uint8_t data[4] = {};    // the reply's data bytes (when OK)
    std::uint32_t delayMs = 0;    // the converter's own delay before its reply
    std::size_t replyLength = 0;  // bytes of the reply on the line, noise included
};
LineAttempt AttemptOnLine(ConverterSim& converter, const std::uint8_t* request, std::uint32_t baud,
                          std::uint32_t timeoutMs);

class ConverterSim {
  public:
    static constexpr std::size_t kIdentLength = 12;
    using Ident = std::array<std::uint8_t, kIdentLength>;
    static constexpr std::uint8_t kExceptionCode = 0x01;

    explicit ConverterSim(std::uint8_t address = 0, bool envelope = false);

    std::uint8_t Address() const { return address_; }
    void SetAddress(std::uint8_t a) { address_ = a; }
    bool Envelope() const { return envelope_; }
    void SetEnvelope(bool e);

    const Prevodnik::TRegistry& Registers() const { return regs_; }
    void SetRegisters(const Prevodnik::TRegistry& regs) { regs_ = regs; }
    // Registers beyond the map read as 0 and ignore writes.
    std::uint8_t Register(std::size_t reg) const;
    void SetRegister(std::size_t reg, std::uint8_t value);
    // The registers a record is written as, and the record the registers read back as.
    void SetConfiguration(const Dekl::TORVA& r) { regs_ = Prevodnik::EncodeRegisters(r); }
    Dekl::TORVA Configuration() const { return Prevodnik::DecodeRegisters(regs_); }

    const Ident& Identification() const { return ident_; }
    // Up to 12 characters, padded with spaces; false (and nothing changed) for a longer text.
    bool SetIdentification(std::string_view text);

    const Faults& GetFaults() const { return faults_; }
    Faults& MutableFaults() { return faults_; }
    void SetFaults(const Faults& f) { faults_ = f; }

    // The requests of the log are the latest ones: it keeps at most kLogLimit entries, dropping
    // the oldest half when it is full, so that a long-running simulator stays small.
    static constexpr std::size_t kLogLimit = 4096;
    const std::vector<LogEntry>& Log() const { return log_; }
    // Forgets the log; the request count of the drop and silence faults starts over.
    void ClearLog();

    // Takes received bytes and returns the replies they call for, in order. Bytes that do not
    // begin a valid frame are dropped one at a time; an incomplete frame waits for more bytes.
    // lineRate is the rate the bytes were sent at (0: unknown); a converter with a rate of its
    // own hears bytes sent at another rate as noise and drops them.
    std::vector<Reply> Feed(std::span<const std::uint8_t> bytes, std::uint32_t lineRate = 0);

    // The rate the converter listens at, as a real one does; 0 (default) hears every rate.
    void SetOwnRate(std::uint32_t baud) { ownRate_ = baud; }
    std::uint32_t OwnRate() const { return ownRate_; }
    // Received bytes that are kept for the next Feed.
    std::size_t Pending() const { return buffer_.size(); }

  private:
    bool FrameAt(std::size_t pos) const;
    void Handle(const std::uint8_t* frame, std::vector<Reply>& out);
    bool Answer(const std::uint8_t* body, std::uint8_t* reply);  // false: no reply
    Reply Wrap(std::uint8_t lineAddress, const std::uint8_t* plainReply) const;

    std::uint8_t address_;
    bool envelope_;
    Prevodnik::TRegistry regs_{};
    Ident ident_{};
    Faults faults_;
    std::vector<LogEntry> log_;
    std::size_t requests_ = 0;  // requests addressed to this converter so far
    std::uint32_t ownRate_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace sim
