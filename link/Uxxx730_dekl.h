// Declarations shared by every link driver: frames, checksum, result codes, clock, log entries.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/Zastaveni.h"
#include "platform/D2xx.h"

namespace Uxxx730_dekl {

// ---- Frames ------------------------------------------------------------------------------------

inline constexpr std::size_t kFrameSize = 1024;  // every request and reply buffer
using TPole16 = std::array<std::uint8_t, 16>;

// Opaque handle of an open link: the address of the driver's link state record.
using THandle = void*;

// The open-parameter block: sixteen words whose meaning depends on the interface type. The
// KX-7730 IP address travels as a text beside the words (word 0 stays 0), so that no address has
// to fit into 32 bits. What no word can carry travels beside them too, with the link it opens,
// never through the process: the serial device that a COM link opens, and the USB-7730 backend.
// The block is the open's outside form only (Txxx730::LinkOpen by type and block); the program
// opens its links from their descriptions (Linka::TPopis), and maps a block to one at that door.
struct TPar {
    std::array<std::uint32_t, 16> Slovo{};
    std::string Text;  // UTF-8
    // COM and Modbus COM: the device to open; empty: the device the COM number (word 0) reaches.
    std::string Zarizeni;
    // USB-7730: the backend; none: the settings file's choice.
    std::optional<platform::D2xxBackend> UsbBackend;

    std::uint32_t& operator[](std::size_t i) { return Slovo[i]; }
    std::uint32_t operator[](std::size_t i) const { return Slovo[i]; }
    bool operator==(const TPar&) const = default;
};

// CRC-16/MODBUS of the first count bytes, bitwise; sent low byte first.
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t count);

// Length rules of the plain form, by function code.
std::size_t RequestBodyLength(std::uint8_t fc);  // 8, 264 (0xCD) or 520 (0xCF)
std::size_t PlainReplyLength(std::uint8_t fc);   // expected reply on the line
std::size_t PlainCrcSpan(std::uint8_t fc);       // bytes covered by the reply checksum

// Encapsulated (Modbus RTU, function 0x45) form.
inline constexpr std::uint8_t kModbusFunction = 0x45;
inline constexpr std::uint8_t kModbusException = 0xC5;
inline constexpr std::size_t kEnvelopeHeader = 4;

// Places the checksum behind the body of a plain request copy; returns the line length.
std::size_t FramePlainRequest(std::uint8_t* frame);
// Builds the encapsulated line request (without checksum) from a plain request body.
void BuildEncapsulatedRequest(const std::uint8_t* plain, std::uint8_t* line);
// Places the checksum behind an encapsulated request; returns the line length.
std::size_t FrameEncapsulatedRequest(std::uint8_t* line);

enum class FrameForm { Plain, Encapsulated };

// Function codes of register access, whose replies echo the register number in body bytes 4 and 5,
// and of identification, whose replies echo the part index in body byte 2.
inline constexpr std::uint8_t kFcReadRegister = 0x66;
inline constexpr std::uint8_t kFcWriteRegister = 0x67;
inline constexpr std::uint8_t kFcIdentify = 0xC8;

// Byte-by-byte recogniser of the reply to one request within the incoming stream. A whole frame
// with a correct checksum that answers another request (a late reply to an earlier attempt, a copy
// of a reply) is dropped as noise, and the hunt goes on: one whose register number or
// identification part differs, and in the encapsulated form also one whose function code does.
class ReplyRecognizer {
  public:
    // request: the line request (plain or encapsulated); reply: a 1024-byte buffer, cleared here.
    // With acceptException the encapsulated form also completes on a Modbus exception reply with a
    // correct checksum; one with a wrong checksum is a false start like any other.
    ReplyRecognizer(FrameForm form, const std::uint8_t* request, std::uint8_t* reply,
                    bool acceptException = false);
    void Feed(std::uint8_t b);
    bool Complete() const { return state_ == kComplete; }
    bool IsException() const { return exception_; }
    // Whole frames dropped because they answered another request.
    std::size_t Stale() const { return stale_; }

  private:
    static constexpr int kComplete = 4;
    void ResyncUnlessException();
    bool AnswersAnother() const;
    FrameForm form_;
    const std::uint8_t* request_;
    std::uint8_t* reply_;
    bool acceptException_;
    int state_ = 0;
    std::size_t count_ = 0;
    std::size_t replyLength_;  // of the reply to the request
    std::size_t expected_;     // of the frame being collected
    bool exception_ = false;
    std::size_t stale_ = 0;
};

// Outcome of a reception, in the order of the final checks. Returns the result code; on failure
// clears the whole reply buffer and sets statusR to 0. exceptionCode is returned for a complete
// Modbus exception reply with a correct checksum.
std::uint32_t FinalCheck(FrameForm form, const ReplyRecognizer& rec, bool readFailed, bool timedOut,
                         std::uint32_t readFailCode, const std::uint8_t* request,
                         std::uint8_t* reply, std::uint32_t* statusR,
                         std::uint32_t exceptionCode = 0);

// ---- Result codes ------------------------------------------------------------------------------

inline constexpr std::uint32_t kOK = 0;
inline constexpr std::uint32_t kBaudrateError = 1;
inline constexpr std::uint32_t kTimeoutError = 2;
inline constexpr std::uint32_t kTxError = 3;
inline constexpr std::uint32_t kNoReply = 4;
inline constexpr std::uint32_t kHeaderError = 8;
inline constexpr std::uint32_t kCrcError = 9;
inline constexpr std::uint32_t kMemoryError = 10;  // base + 10 in the driver blocks
inline constexpr std::uint32_t kParamError = 11;   // base + 11
inline constexpr std::uint32_t kHandleError = 12;  // base + 12

// Offsets of the COM-type drivers' own codes within their blocks (100.. standard, 200.. Modbus).
inline constexpr std::uint32_t kComAccess = 13;    // "Interface access error"
inline constexpr std::uint32_t kComPurge = 14;     // "Library error (PurgeComm)"
inline constexpr std::uint32_t kComWrite = 15;     // "Library error (WriteFile)"
inline constexpr std::uint32_t kComRead = 16;      // "Library error (ReadFile)"
inline constexpr std::uint32_t kComGetState = 17;  // "Library error (GetCommState)"
inline constexpr std::uint32_t kComSetState = 18;  // "Library error (SetCommState)"
inline constexpr std::uint32_t kModbusReply = 20;  // "Modbus reply error" (Modbus COM only)

inline constexpr std::uint32_t kComTimeouts = 19;  // "Library error (SetCommTimeouts)"
inline constexpr std::uint32_t kComFile = 20;      // "File access error" (standard COM only)
inline constexpr std::uint32_t kMcomFile = 21;     // "File access error" (Modbus COM)

// One of a driver's own codes: its offset within the block and its message.
struct TKod {
    std::uint32_t offset;
    const char* text;
};

// Whether a block's own codes run from offset 13 without a gap and in order: a message is found
// by its position, so a table that skipped or repeated an offset would give another code's text.
// Each table is checked with it at compile time.
template <std::size_t N>
consteval bool KodySouvisle(const TKod (&kody)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (kody[i].offset != 13 + i) return false;
    return true;
}

// One driver's block of codes: base, base+1 .. base+12 repeat the common texts, then its own.
struct TCodeBlock {
    std::uint32_t base;
    std::span<const TKod> own;  // base+13 onwards
    // The code at an offset within the block, e.g. Code(kHandleError).
    std::uint32_t Code(std::uint32_t offset) const { return base + offset; }
    std::uint32_t Last() const { return base + 12 + static_cast<std::uint32_t>(own.size()); }
};

extern const TCodeBlock kBlockCOM;
extern const TCodeBlock kBlockMCOM;
extern const TCodeBlock kBlockUSB7730;
extern const TCodeBlock kBlockKX7730;
extern const TCodeBlock kBlockPCI7730;
extern const TCodeBlock kBlockPCI7734U;

// The message of a code within a driver's block ("Unknown error code" outside it).
const char* CodeMessage(const TCodeBlock& block, std::uint32_t code);
// Fills a buffer of at least 101 bytes with the message and one or two zero bytes; returns 0.
std::uint32_t CodeErrorText(const TCodeBlock& block, std::uint32_t code, char* buffer);
// The text of a LinkErrorText buffer in UTF-8: bytes before the first zero (at most 100), each
// byte the character of that code.
std::string CharArrayToText(const char* buffer);

// A 16-byte identity field as UTF-8 text, each byte the character of that code: up to its first
// zero byte, without the padding (white space at either end, no-break spaces included).
std::string Text16(const TPole16& p);
// Bytes as UTF-8 text, each byte the character of that code (ISO 8859-1).
std::string Latin1ToUtf8(std::string_view bytes);
// Bytes without the white space at either end, as for Latin-1 text: tabs, line and page breaks,
// spaces, and the next-line (0x85) and no-break space (0xA0) characters.
std::string_view TrimLatin1(std::string_view bytes);

// The dispatcher's fallback text for an unknown interface type (code page 1250).
extern const char kUnknownTypeText[];

// ---- Clock -------------------------------------------------------------------------------------

inline constexpr std::uint32_t kMsPerDay = 86400000;

using WallTime = std::chrono::system_clock::time_point;

std::uint32_t MsOfDay();
std::uint32_t MsSince(std::uint32_t start);
std::uint32_t MsSince(std::uint32_t start, std::uint32_t now);
// Milliseconds since 1970-01-01 on the local clock (the offset from UTC of the moment added).
// Those who show such a reading turn it into the locale's date and time themselves.
std::int64_t LocalMs(WallTime t);

// The clock a link waits by; tests inject one in which time passes on request.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual WallTime Now() = 0;           // the wall-clock time
    virtual std::uint32_t MsOfDay() = 0;  // ms since local midnight
    virtual void SleepMs(std::uint32_t ms) = 0;
};

class SystemClock : public Clock {
  public:
    WallTime Now() override;
    std::uint32_t MsOfDay() override;
    void SleepMs(std::uint32_t ms) override;
    static SystemClock& Instance();
};

// ---- Log entries -------------------------------------------------------------------------------

// A transaction's time is kept as a number and turned into text only where it is shown.
struct TZprava {
    std::uint32_t Index = 0;
    std::int64_t Cas = 0;  // local time of the transaction, ms since 1970-01-01; 0 when unused
    std::uint32_t StatusP = 0;
    std::uint32_t StatusR = 0;
    std::uint32_t Znacka = 0;
    std::uint32_t Doba485 = 0;
    std::uint32_t Opak = 0;
    std::uint32_t DobaRoz = 0;
    TPole16 Vyslano{};
    TPole16 Prijato{};
};

// The last 200 entries, index 0 newest; pushing moves the others one place down.
class TLog200 {
  public:
    static constexpr std::size_t kSize = 200;
    const TZprava& operator[](std::size_t i) const { return items_[(head_ + i) % kSize]; }
    void Push(const TZprava& z) {
        head_ = (head_ + kSize - 1) % kSize;
        items_[head_] = z;
    }
    static constexpr std::size_t size() { return kSize; }

  private:
    std::array<TZprava, kSize> items_{};
    std::size_t head_ = 0;
};

}  // namespace Uxxx730_dekl
