// Tests of the simulated converter: its frames, its faults, and its service on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "data/Dekl.h"
#include "sim/ConverterSim.h"
#include "sim/PtySim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Splits on white space and parses each word in base 16, so "05 66" gives two bytes and an empty
// text gives none. A word that does not start with a hex number makes std::stoul throw, which
// fails the test using it.
Bytes FromHex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) out.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

// CRC-16/MODBUS written out independently of the link layer, so a fault there shows up here.
std::uint16_t RefCrc(const Bytes& b) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t v : b) {
        crc ^= v;
        // Bits leave at the low end, so the polynomial is the mirrored 0xA001 and is mixed in only
        // when the bit shifted out was 1. For a first byte 05 the register goes from 0xFFFF to
        // 0xFFFA by the exclusive or, and after the eight shifts it stands at 0x437F.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// The hex bytes followed by their checksum, low byte first.
Bytes Framed(const std::string& hex) {
    Bytes b = FromHex(hex);
    const std::uint16_t crc = RefCrc(b);
    b.push_back(crc & 0xFF);
    b.push_back(crc >> 8);
    return b;
}

// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested to join several frames into one stream.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string ToHex(const Bytes& b) {
    std::string s;
    // Room for the longest piece: a space, two hex digits and the terminating zero. The first byte
    // gets no space, so the result compares directly with a literal such as "05 C5 01".
    char buf[4];
    for (std::uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", v);
        s += buf;
    }
    return s;
}

// Converter at address 5 with a few recognisable registers and identification "ABCDEFGH1.00".
sim::ConverterSim MakeConverter(bool envelope = false) {
    // Tests rely on these starting values: register 4 holds 4 until a write changes it, and 'w' is
    // the 0x77 that a read of register 13 returns. The identification has twelve characters, which
    // requests for parts 0, 1 and 2 fetch four at a time.
    sim::ConverterSim c(5, envelope);
    c.SetRegister(4, 0x04);
    c.SetRegister(13, 'w');
    c.SetRegister(59, 0x07);
    c.SetIdentification("ABCDEFGH1.00");
    return c;
}

// The register number goes into the frame twice, in bytes 4 and 5. Address and register must fit
// in two hex digits: a larger number would print a longer word and FromHex would keep only its low
// byte.
Bytes ReadRequest(int address, int reg) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02X 66 00 00 %02X %02X 00 00", address, reg, reg);
    return Framed(buf);
}

// Holds RefCrc and Framed to a literal frame. Most other expected replies are built with these
// same helpers, so an error in them has to show here first.
TEST(SimFrames, ReferenceChecksumMatchesKnownRequest) {
    EXPECT_EQ(ToHex(ReadRequest(5, 59)), "05 66 00 00 3B 3B 00 00 FA DB");
}

// One row of the table: a converter of the given kind and faults is fed the request and must give
// exactly this reply, with this delay reported beside the bytes.
struct AnswerCase {
    const char* name;
    bool envelope;
    sim::Faults faults;
    Bytes request;
    Bytes reply;  // expected on the line, noise and checksum included
    std::uint32_t delayMs;
};

// Starts from the default faults and lets the function change what the case needs, which keeps
// each table row a single expression. The parameter is a plain function pointer, so a lambda
// passed here cannot capture anything.
sim::Faults Faulty(void (*set)(sim::Faults&)) {
    sim::Faults f;
    set(f);
    return f;
}

// A reply repeats the request's address, so a request to address 0 is answered with 00 and not
// with 05. A write carries its value twice, 09 09, and is answered with 09 00; registers beyond
// the map read as 0. With the readback fault a read returns the value inverted, 0x07 as 0xF8,
// while a write reply keeps its value.
TEST(SimFrames, AnswersByteExact) {
    // In the envelope cases four bytes, address 45 00 08, stand before the eight bytes of a plain
    // request. One checksum covers all twelve, and the inner request has none of its own.
    const AnswerCase cases[] = {
        {"read own address", false, {}, ReadRequest(5, 59), Framed("05 66 00 00 3B 3B 07 00"), 0},
        {"read broadcast address",
         false,
         {},
         ReadRequest(0, 4),
         Framed("00 66 00 00 04 04 04 00"),
         0},
        {"read note character",
         false,
         {},
         ReadRequest(5, 13),
         Framed("05 66 00 00 0D 0D 77 00"),
         0},
        {"read beyond the map",
         false,
         {},
         ReadRequest(5, 70),
         Framed("05 66 00 00 46 46 00 00"),
         0},
        {"write",
         false,
         {},
         Framed("05 67 00 00 04 04 09 09"),
         Framed("05 67 00 00 04 04 09 00"),
         0},
        {"write beyond the map",
         false,
         {},
         Framed("00 67 00 00 46 46 09 09"),
         Framed("00 67 00 00 46 46 00 00"),
         0},
        {"ident part 0",
         false,
         {},
         Framed("05 C8 00 00 00 00 00 00"),
         Framed("05 C8 00 00 41 42 43 44"),
         0},
        {"ident part 1 after status",
         false,
         {},
         Framed("05 C8 01 07 00 00 00 00"),
         Framed("05 C8 01 00 45 46 47 48"),
         0},
        {"ident part 2",
         false,
         {},
         Framed("00 C8 02 00 00 00 00 00"),
         Framed("00 C8 02 00 31 2E 30 30"),
         0},
        {"envelope read",
         true,
         {},
         Framed("05 45 00 08 05 66 00 00 3B 3B 00 00"),
         Framed("05 45 00 08 05 66 00 00 3B 3B 07 00"),
         0},
        {"envelope ident",
         true,
         {},
         Framed("00 45 00 08 00 C8 01 00 00 00 00 00"),
         Framed("00 45 00 08 00 C8 01 00 45 46 47 48"),
         0},
        {"late", false, Faulty([](sim::Faults& f) { f.lateMs = 250; }), ReadRequest(5, 4),
         Framed("05 66 00 00 04 04 04 00"), 250},
        {"noise", false, Faulty([](sim::Faults& f) {
             // The noise goes out ahead of the frame and is not part of its checksum, which is why
             // the expected reply joins the raw bytes to a separately framed answer.
             f.noise = {0x05, 0xFF, 0x66};
         }),
         ReadRequest(5, 4), Cat(FromHex("05 FF 66"), Framed("05 66 00 00 04 04 04 00")), 0},
        // Checksum of 05 66 00 00 04 04 04 00 is 0xC403, sent swapped.
        {"bad crc", false, Faulty([](sim::Faults& f) { f.badCrc = true; }), ReadRequest(5, 4),
         FromHex("05 66 00 00 04 04 04 00 03 C4"), 0},
        {"bad crc envelope exception", true, Faulty([](sim::Faults& f) {
             // Both faults act together: the exception reply has the function byte 45 with its top
             // bit set, C5, then code 01, and its checksum F3 51 is sent swapped as 51 F3.
             f.badCrc = true;
             f.modbusException = true;
         }),
         Framed("05 45 00 08 05 66 00 00 04 04 00 00"), FromHex("05 C5 01 51 F3"), 0},
        {"readback mismatch on read", false,
         Faulty([](sim::Faults& f) { f.readbackMismatch = true; }), ReadRequest(5, 59),
         Framed("05 66 00 00 3B 3B F8 00"), 0},
        {"readback mismatch leaves write reply", false,
         Faulty([](sim::Faults& f) { f.readbackMismatch = true; }),
         Framed("05 67 00 00 04 04 09 09"), Framed("05 67 00 00 04 04 09 00"), 0},
        {"modbus exception", true, Faulty([](sim::Faults& f) { f.modbusException = true; }),
         Framed("05 45 00 08 05 66 00 00 04 04 00 00"), Framed("05 C5 01"), 0},
    };
    // Two more literals fix the helper's checksums before the table is used. The second gives the
    // byte order F3 51 that the swapped exception reply above is derived from.
    ASSERT_EQ(ToHex(Framed("05 66 00 00 00 00 04 00")), "05 66 00 00 00 00 04 00 84 F2");
    ASSERT_EQ(ToHex(Framed("05 C5 01")), "05 C5 01 F3 51");
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh converter for each row, so that a stored write, a fault or a log entry of one
        // case cannot reach the next.
        sim::ConverterSim conv = MakeConverter(c.envelope);
        conv.SetFaults(c.faults);
        const auto replies = conv.Feed(c.request);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(ToHex(replies[0].bytes), ToHex(c.reply));
        EXPECT_EQ(replies[0].delayMs, c.delayMs);
        // The request is fed without garbage around it, so its reported length is that of the
        // whole input, 10 bytes plain or 14 in the envelope, and nothing may stay pending.
        EXPECT_EQ(replies[0].requestLength, c.request.size());
        ASSERT_EQ(conv.Log().size(), 1u);
        EXPECT_TRUE(conv.Log()[0].answered);
        EXPECT_EQ(conv.Pending(), 0u);
    }
}

TEST(SimFrames, WriteIsStoredAndReadBack) {
    sim::ConverterSim conv = MakeConverter();
    // The write goes to address 0 and the read below to address 5, so the test also shows that a
    // broadcast write changes the converter's own registers.
    conv.Feed(Framed("00 67 00 00 3B 3B 03 03"));
    EXPECT_EQ(conv.Register(59), 3);
    const auto replies = conv.Feed(ReadRequest(5, 59));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ToHex(replies[0].bytes), ToHex(Framed("05 66 00 00 3B 3B 03 00")));
}

struct SilenceCase {
    const char* name;
    bool envelope;
    Bytes request;
    bool logged;  // addressed to the converter, so it counts as a request
};

TEST(SimFrames, LeavesUnansweredWhatIsNotForIt) {
    // The bad checksum is the right one, FA DB, with its bytes swapped. The plain frame is padded
    // with four zeros to the envelope's 14 bytes; with only 10 the converter could be silent
    // merely because it was still waiting for the rest.
    const SilenceCase cases[] = {
        {"other address", false, ReadRequest(6, 4), false},
        {"bad checksum", false, FromHex("05 66 00 00 3B 3B 00 00 DB FA"), false},
        {"unknown function", false, Framed("05 65 00 00 04 04 00 00"), true},
        {"ident part 3", false, Framed("05 C8 03 00 00 00 00 00"), true},
        {"envelope other address", true, Framed("06 45 00 08 06 66 00 00 04 04 00 00"), false},
        {"envelope wrong function", true, Framed("05 46 00 08 05 66 00 00 04 04 00 00"), false},
        {"plain frame to envelope", true, Cat(ReadRequest(5, 4), FromHex("00 00 00 00")), false},
        {"envelope frame to plain", false, Framed("05 45 00 08 05 66 00 00 04 04 00 00"), false},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ConverterSim conv = MakeConverter(c.envelope);
        EXPECT_TRUE(conv.Feed(c.request).empty());
        // The log tells two kinds of silence apart: a frame that is not the converter's leaves no
        // entry, while a valid request with an unknown function or part is logged as unanswered.
        ASSERT_EQ(conv.Log().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_FALSE(conv.Log()[0].answered);
        }
    }
}

TEST(SimFrames, FindsRequestsInTheByteStream) {
    const Bytes read4 = ReadRequest(5, 4);
    const Bytes read59 = ReadRequest(5, 59);
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t replies;
    };
    // The garbage holds 05 and 05 66, which look like the start of a request to this converter.
    // The search must therefore move on from a false start without throwing away the real frame
    // behind it.
    const Case cases[] = {
        {"garbage before", Cat(FromHex("FF 05 66 00 05"), read4), 1},
        {"cut-off request before", Cat(Bytes(read59.begin(), read59.begin() + 6), read4), 1},
        {"two in one chunk", Cat(read4, read59), 2},
        {"garbage between", Cat(Cat(read4, FromHex("00 05")), read59), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ConverterSim conv = MakeConverter();
        EXPECT_EQ(conv.Feed(c.stream).size(), c.replies);
        // What stays in the buffer must be shorter than one frame, since a full frame's length of
        // bytes can already be judged.
        EXPECT_LT(conv.Pending(), read4.size());
    }

    // A request that arrives a byte at a time is answered when its last byte comes.
    sim::ConverterSim conv = MakeConverter();
    // Stops one byte short of the end. Each step feeds a view of a single byte, and no reply may
    // come until the last one is fed below.
    for (std::size_t i = 0; i + 1 < read4.size(); ++i) {
        EXPECT_TRUE(conv.Feed({&read4[i], 1}).empty()) << "byte " << i;
    }
    EXPECT_EQ(conv.Feed({&read4.back(), 1}).size(), 1u);
}

TEST(SimFaults, DecideWhichRequestsAreAnswered) {
    const Bytes read4 = ReadRequest(5, 4);
    const Bytes read5 = ReadRequest(5, 5);
    const Bytes write4 = Framed("05 67 00 00 04 04 09 09");
    const Bytes ident = Framed("05 C8 00 00 00 00 00 00");
    struct Case {
        const char* name;
        sim::Faults faults;
        std::vector<Bytes> requests;
        std::vector<bool> answered;
        std::uint8_t reg4After;  // a write that went unanswered must not have been applied
    };
    // Register 4 starts at 4 and write4 carries 9, so the last column shows whether a write took
    // effect. With the first two requests dropped, the first write is lost and the second, third
    // in the row, is applied, giving 9; with silence after two, the write comes third and the
    // register keeps 4.
    const Case cases[] = {
        {"silent",
         Faulty([](sim::Faults& f) { f.silent = true; }),
         {read4, write4, ident},
         {false, false, false},
         4},
        {"silent after 2",
         Faulty([](sim::Faults& f) { f.silentAfter = 2; }),
         {read4, read5, write4, read4},
         {true, true, false, false},
         4},
        {"silent after 0", Faulty([](sim::Faults& f) { f.silentAfter = 0; }), {read4}, {false}, 4},
        {"drop first 2",
         Faulty([](sim::Faults& f) { f.dropFirst = 2; }),
         {write4, read4, write4, read4},
         {false, false, true, true},
         9},
        {"silent register 4",
         Faulty([](sim::Faults& f) { f.silentRegister = 4; }),
         {read4, write4, read5, ident},
         {false, false, true, true},
         4},
        // Identification carries 0 in byte 4 but is no register access.
        {"silent register 0",
         Faulty([](sim::Faults& f) { f.silentRegister = 0; }),
         {ident, ReadRequest(5, 0), write4},
         {true, false, true},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ConverterSim conv = MakeConverter();
        conv.SetFaults(c.faults);
        std::vector<bool> got;
        for (const Bytes& r : c.requests) got.push_back(conv.Feed(r).size() == 1);
        EXPECT_EQ(got, c.answered);
        // Unanswered requests are logged too, so the log has one entry for each request sent and
        // can be compared with the replies by index.
        ASSERT_EQ(conv.Log().size(), c.requests.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(conv.Log()[i].answered, got[i]);
        EXPECT_EQ(conv.Register(4), c.reg4After);
    }
}

TEST(SimFaults, ClearingTheLogRestartsTheRequestCount) {
    sim::ConverterSim conv = MakeConverter();
    conv.MutableFaults().dropFirst = 1;
    EXPECT_TRUE(conv.Feed(ReadRequest(5, 4)).empty());
    EXPECT_EQ(conv.Feed(ReadRequest(5, 4)).size(), 1u);
    // The fault is still set to drop one request. Clearing the log starts the count again, so the
    // next request is dropped as the first was; without it a reply would come.
    conv.ClearLog();
    EXPECT_TRUE(conv.Feed(ReadRequest(5, 4)).empty());
}

TEST(SimLog, RecordsRequestsInOrder) {
    sim::ConverterSim conv = MakeConverter();
    conv.MutableFaults().silentRegister = 7;
    // Four requests arrive in one chunk, and the third writes to the silenced register 7.
    conv.Feed(Cat(Cat(Framed("00 67 00 00 3B 3B 05 05"), ReadRequest(5, 59)),
                  Cat(Framed("00 67 00 00 07 07 01 01"), Framed("05 C8 02 00 00 00 00 00"))));
    // The second number is the function byte in decimal: 103 is 67, 102 is 66 and 200 is C8. The
    // third is 2 only for the request of identification part 2, and the write to register 7 is
    // recorded with its value but as unanswered.
    const std::vector<sim::LogEntry> expected = {
        {0, 103, 0, 59, 5, true},
        {5, 102, 0, 59, 0, true},
        {0, 103, 0, 7, 1, false},
        {5, 200, 2, 0, 0, true},
    };
    EXPECT_EQ(conv.Log(), expected);
}

TEST(SimLog, KeepsTheLatestRequestsOnly) {
    sim::ConverterSim conv = MakeConverter();
    Bytes many;
    for (std::size_t i = 0; i < 3 * sim::ConverterSim::kLogLimit; ++i) {
        // Kept in a variable because both iterators of the insert must come from the same vector.
        // The register numbers run from 0 to 59 and start over, so the last entry's register tells
        // that the newest request was kept.
        const Bytes r = ReadRequest(5, static_cast<int>(i % 60));
        many.insert(many.end(), r.begin(), r.end());
    }
    conv.Feed(many);
    EXPECT_LE(conv.Log().size(), sim::ConverterSim::kLogLimit);
    // The log need not be exactly full: it may drop old entries in blocks, as long as at least
    // half the limit remains.
    EXPECT_GE(conv.Log().size(), sim::ConverterSim::kLogLimit / 2);
    EXPECT_EQ(conv.Log().back().reg, (3 * sim::ConverterSim::kLogLimit - 1) % 60);
}

TEST(SimConfig, RecordIsServedAsItsRegisters) {
    Dekl::TORVA r = Dekl::DefaultKX3916();
    r.TX_Mode = 3;
    r.RX_Mode = 1;
    r.Baud = 9;
    // 500000 is 0x07A120, and the registers hold it low byte first: 0x20 in register 8, 0xA1 in 9
    // and 0x07 in 10.
    r.Volitelna = 500000;
    sim::ConverterSim conv = MakeConverter();
    conv.SetConfiguration(r);
    struct Case {
        int reg;
        std::uint8_t value;
    };
    for (const Case& c : {Case{59, 0x07}, Case{4, 9}, Case{8, 0x20}, Case{9, 0xA1}, Case{10, 0x07},
                          Case{13, 'w'}}) {
        SCOPED_TRACE(c.reg);
        const auto replies = conv.Feed(ReadRequest(5, c.reg));
        ASSERT_EQ(replies.size(), 1u);
        // Byte 6 of the reply carries the value, after the address, the function, two zeros and
        // the register number twice.
        EXPECT_EQ(replies[0].bytes[6], c.value);
    }
    EXPECT_EQ(conv.Configuration().Volitelna, 500000u);
    EXPECT_EQ(conv.Configuration().TX_Mode, 3);
}

TEST(SimIdent, TextIsPaddedAndLimited) {
    sim::ConverterSim conv;
    // Seven characters are filled up with five spaces to the fixed length of twelve. The text
    // refused below has thirteen, one too many.
    EXPECT_TRUE(conv.SetIdentification("KX-4916"));
    EXPECT_EQ(std::string(conv.Identification().begin(), conv.Identification().end()),
              "KX-4916     ");
    EXPECT_FALSE(conv.SetIdentification("KX-4916 1.000"));
    EXPECT_EQ(conv.Identification()[0], 'K');
}

TEST(SimLineTime, TwelveBitTimesPerCharacterRoundedUp) {
    struct Case {
        std::size_t count;
        std::uint32_t baud;
        std::uint64_t us;
    };
    // Ten characters at 9600 Bd are 120 bit times, 12500 us. Fourteen at 115200 Bd come to 1458.3
    // us and are rounded up to 1459. A rate of 0 gives no time at all instead of a division by
    // zero.
    for (const Case& c : {Case{10, 9600, 12500}, Case{14, 115200, 1459}, Case{1, 600, 20000},
                          Case{10, 0, 0}, Case{0, 9600, 0}}) {
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(sim::LineTimeUs(c.count, c.baud), c.us);
    }
    // Eight bytes and a two-byte checksum make 10; the envelope adds its four leading bytes.
    EXPECT_EQ(sim::FrameLength(false), 10u);
    EXPECT_EQ(sim::FrameLength(true), 14u);
}

// ---- Over a real pseudo-terminal ---------------------------------------------------------------

// Opens the terminal the way the COM driver does: exclusive, raw.
int OpenClient(const std::string& path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // The caller owns the descriptor and closes it.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    // Raw mode matters because the frames are binary: otherwise the terminal could translate a
    // byte such as 0D, echo input or hold it back until a line ends.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::ioctl(fd, TIOCEXCL);
    return fd;
}

// Reads until count bytes have come or nothing more comes within timeoutMs.
Bytes ReadReply(int fd, std::size_t count, int timeoutMs = 2000) {
    Bytes got;
    // The timeout starts anew for each chunk, so it limits the gap between chunks and not the
    // whole wait. On a timeout, an error or end of file the bytes got so far are returned, and the
    // caller's comparison shows what is absent.
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) break;
        std::uint8_t buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

bool Send(int fd, const Bytes& b) {
    // A short write counts as a failure just like -1, because half a request would only make the
    // test wait for a reply that cannot come.
    return ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size());
}

TEST(PtySim, ServesRequestsOverThePseudoTerminal) {
    sim::PtySim pty(MakeConverter());
    std::string error;
    ASSERT_TRUE(pty.Start(&error)) << error;
    ASSERT_FALSE(pty.SlavePath().empty());

    int fd = OpenClient(pty.SlavePath());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Send(fd, Cat(FromHex("FF 00"), ReadRequest(5, 59))));
    EXPECT_EQ(ToHex(ReadReply(fd, 10)), ToHex(Framed("05 66 00 00 3B 3B 07 00")));

    // State changed between requests is what the next request sees; the log is readable.
    pty.With([](sim::ConverterSim& c) { c.SetRegister(59, 0x02); });
    ASSERT_TRUE(Send(fd, ReadRequest(5, 59)));
    EXPECT_EQ(ToHex(ReadReply(fd, 10)), ToHex(Framed("05 66 00 00 3B 3B 02 00")));
    // The two reads are the only requests so far; the FF 00 sent ahead of the first left no entry.
    EXPECT_EQ(pty.With([](sim::ConverterSim& c) { return c.Log().size(); }), 2u);

    // A client that closes and opens again is served as before.
    ::close(fd);
    fd = OpenClient(pty.SlavePath());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Send(fd, Framed("00 67 00 00 04 04 08 08")));
    EXPECT_EQ(ToHex(ReadReply(fd, 10)), ToHex(Framed("00 67 00 00 04 04 08 00")));
    EXPECT_EQ(pty.With([](sim::ConverterSim& c) { return c.Register(4); }), 8);

    // A silenced converter sends nothing.
    pty.With([](sim::ConverterSim& c) { c.MutableFaults().silent = true; });
    ASSERT_TRUE(Send(fd, ReadRequest(5, 4)));
    // No reply is expected, so this wait runs its full time; 200 ms keeps the test short.
    EXPECT_TRUE(ReadReply(fd, 1, 200).empty());

    ::close(fd);
    pty.Stop();
    EXPECT_FALSE(pty.Running());
    EXPECT_TRUE(pty.SlavePath().empty());
}

TEST(PtySim, HoldsTheReplyForItsLineTime) {
    sim::PtySim pty(MakeConverter());
    // 1200 Bd: 10 ms a character, so request and reply take 100 ms each on the line.
    pty.SetBaud(1200);
    // Without a turnaround time only the line time of request and reply is left to account for the
    // delay.
    pty.SetTurnaroundUs(0);
    ASSERT_TRUE(pty.Start());
    const int fd = OpenClient(pty.SlavePath());
    ASSERT_GE(fd, 0);
    // The clock starts before the request is written, so the measured time includes the whole
    // exchange and a slow machine can only lengthen it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(fd, ReadRequest(5, 4)));
    const Bytes reply = ReadReply(fd, 10, 5000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.size(), 10u);
    // The reply cannot come before its line time, whatever the machine's load.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
    ::close(fd);
}

}  // namespace
