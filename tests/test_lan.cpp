// Tests of the KX-7730 LAN module link: its texts, the driver and orva-cli against the simulated
// module on loopback (IPv4 and IPv6).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cli/Cli.h"
#include "converters/Vedeni.h"
#include "data/Dekl.h"
#include "drivers/Ukx7730u.h"
#include "link/Txxx730.h"
#include "platform/ZamekLinky.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"
#include "tests/CliRun.h"
#include "tests/Faults.h"

using namespace std::string_literals;
using namespace Ukx7730u;
using Uxxx730_dekl::kFrameSize;
using Uxxx730_dekl::TPole16;

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops fractions, so 199.9 ms counts as 199. The steady clock keeps clock adjustments on
// the machine out of the timing checks.
long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// Read register 4 of the converter at address 1.
constexpr std::uint8_t kExampleRequest[8] = {0x01, 0x66, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00};
// After the 8-character tag come the id 0x102 as 02010000 (low byte first), the rate code 04 for
// 9600 Bd, the time-out 200 as C800, 02 repetitions, the eight request bytes and the checksum: 42
// characters in all.
const std::string kExampleText = "[AIBUS2]0201000004C80002"s + "0166000004040000C7";
// Success, time 35, no repetitions, status 0, data 00 00 03 00 and twelve zero bytes.
const std::string kExampleBody = "[AIBUS2]02010000"s + "00" + "2300" + "00" + "00000000" + "00" +
                                 "00000300" + std::string(24, '0');

// The checksum digits of a reply body (positions 1 to 66), counted here on their own.
std::string Checksum(const std::string& body) {
    // The sum takes character codes from index 8, past the tag, to index 65, so body must hold at
    // least 66 characters. For kExampleBody it is 58 * 48 + 11 = 2795, low byte EB, and the two's
    // complement of that is 15.
    unsigned sum = 0;
    for (std::size_t i = 8; i < 66; ++i) sum += static_cast<unsigned char>(body[i]);
    char d[3];
    std::snprintf(d, sizeof d, "%02X", (0u - sum) & 0xFF);
    return d;
}

// Tests that spoil a field recompute the checksum with this, so that the reply is judged on the
// field and not refused for its checksum first.
std::string WithChecksum(const std::string& body) {
    return body + Checksum(body);
}

using cli_run::Outcome;
using cli_run::RunCli;

}  // namespace

// ---- Texts ------------------------------------------------------------------------------------

TEST(LanTexts, WorkedExample) {
    // The expected text is written out by hand instead of being built, so a change in field order,
    // byte order or checksum shows here.
    EXPECT_EQ(LanBuildRequest(0x102, 9600, 200, 2, kExampleRequest), kExampleText);
    // The checksum counts the digits' character codes (C7), not the bytes they encode (C0).
    EXPECT_EQ(LanChecksum(kExampleText, 9, 40), 0xC7);
    // The number of closing NULs varies with the text: one here, two after [TYP], four after
    // [VERZE], which gives datagrams of 45, 9 and 13 bytes. The s suffix is needed, as a plain
    // literal would end at the first NUL.
    EXPECT_EQ(LanDatagram(kExampleText), kExampleText + "\r\n\0"s);
    EXPECT_EQ(LanDatagram("[TYP]"), "[TYP]\r\n\0\0"s);
    EXPECT_EQ(LanDatagram("[VERZE]"), "[VERZE]\r\n\0\0\0\0"s);

    const std::string reply = kExampleBody + "15";
    ASSERT_EQ(WithChecksum(kExampleBody), reply);
    TLanReply r;
    ASSERT_EQ(LanCheckReply(reply, &r), 0u);
    EXPECT_EQ(r.result, 0u);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.opak, 0u);
    // The text carries 35 ms as 2300, low byte first, and the parsed figure is in tenths of a
    // millisecond: 35 * 10 = 350.
    EXPECT_EQ(r.doba485, 350u);
    EXPECT_EQ(r.data, (TPole16{0, 0, 3, 0}));

    // LanText has to undo LanDatagram: the line end and the padding go and the 68 characters stay.
    const std::string framed = LanDatagram(reply);
    EXPECT_EQ(LanText({reinterpret_cast<const std::uint8_t*>(framed.data()), framed.size()}),
              reply);
}

TEST(LanTexts, BaudCodes) {
    // The last two rows are rates without a code of their own; they fall back to 4, the code of
    // 9600 Bd. LinkSetup is what refuses such a rate, as LanDriver.ArgumentErrors checks with
    // 691200.
    const std::pair<std::uint32_t, std::uint8_t> rows[] = {{600, 0},     {9600, 4},  {115200, 8},
                                                           {460800, 10}, {14400, 4}, {691200, 4}};
    for (auto [baud, code] : rows) EXPECT_EQ(LanBaudCode(baud), code) << baud;
}

TEST(LanTexts, ReplyChecks) {
    // Puts a text at a position counted from 1, as in the layout of the reply, over as many
    // characters as it has. The body therefore keeps its 66 characters and the later fields stay
    // in place.
    auto with = [](std::size_t pos, const std::string& pair) {
        std::string b = kExampleBody;
        b.replace(pos - 1, pair.size(), pair);
        return b;
    };
    // Both letters fall in the data field: 0A is its third byte and 0B its fourth. Turning 3 and
    // three zeros into these digits raises the sum by 32, so the checksum goes from 15 to F5.
    const std::string letters = with(35, "00000A0B");  // checksum F5
    // The tag is left out of the lowering, since only the fields may come in lower case. Two
    // letters grow by 32 each, which takes the checksum from F5 to B5.
    const std::string lower =
        "[AIBUS2]" +
        QString::fromStdString(letters.substr(8)).toLower().toStdString();  // checksum B5
    ASSERT_EQ(Checksum(letters), "F5");
    // Code 9 stands for a reply whose length or checksum is wrong, code 5 for one that passes
    // those but has a pair that is not hexadecimal. data2 is the expected third data byte and is
    // compared only in the rows with code 0.
    struct Row {
        const char* name;
        std::string text;
        std::uint32_t code;
        std::uint8_t data2;
    } rows[] = {
        {"lower-case checksum digits", letters + "f5", 9, 0},
        {"lower-case digits elsewhere", WithChecksum(lower), 0, 0x0A},
        {"non-hex status pair, right checksum", WithChecksum(with(33, "0G")), 5, 0},
        {"non-hex result pair", WithChecksum(with(17, "-1")), 5, 0},
        {"non-hex data pair", WithChecksum(with(65, "x0")), 5, 0},
        {"spare bytes are not read", WithChecksum(with(25, "zzzzzzzz")), 0, 3},
        {"wrong checksum", kExampleBody + "16", 9, 0},
        {"67 characters", (kExampleBody + "15").substr(0, 67), 9, 0},
        {"characters after 68 are ignored", kExampleBody + "15" + "GARBAGE", 0, 3},
    };
    for (const Row& row : rows) {
        TLanReply r;
        // The data starts as EE, so an expected 0A or 3 can only have come from the reply that was
        // parsed.
        r.data.fill(0xEE);
        EXPECT_EQ(LanCheckReply(row.text, &r), row.code) << row.name;
        if (row.code == 0) {
            EXPECT_EQ(r.data[2], row.data2) << row.name;
        }
    }
}

// ---- The driver against the simulated module -------------------------------------------------

class LanLink : public ::testing::Test {
  protected:
    // Runs before the server is started, so the module can be set up here without the lock. The
    // two registers hold different values so that a test can tell which request a reply belongs
    // to.
    void SetUp() override {
        module.Converter().SetIdentification("KX-3916 1.00");
        module.Converter().SetAddress(1);
        module.Converter().SetRegister(4, 3);
        module.Converter().SetRegister(5, 7);
    }
    // The link is closed while its server still runs, and the server stops before the fixture's
    // members, which its handler uses, are destroyed.
    void TearDown() override {
        if (h) Txxx730::LinkClose(Txxx730::KX7730, &h);
        server.Stop();
    }
    // Serves the module on host and opens a link to it; the module's faults go in first.
    void Open(const sim::LanFaults& faults = {}, std::uint32_t lanTimeout = 1000,
              const std::string& host = "127.0.0.1",
              std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop = nullptr) {
        // Opening a link already asks the module for its type and version, so faults set any later
        // would miss those two questions. The server must also run before server.Port() is read,
        // since port 0 lets the system choose a free one. A failed ASSERT leaves only Open, not
        // the test that called it.
        module.SetFaults(faults);
        std::string error;
        ASSERT_TRUE(server.Start(host, 0, &error)) << error;
        Linka::TKx7730 lan;
        lan.adresa = host;
        lan.portUdp = server.Port();
        lan.timeoutLan = lanTimeout;
        ASSERT_EQ(Txxx730::LinkOpen(&h, lan, std::move(stop)), 0u);
        ASSERT_EQ(Txxx730::LinkSetup(Txxx730::KX7730, h, 9600, 200, 2, 0), 0u);
    }
    // The handle is a pointer to the driver's own TData, which lets the tests read its counters
    // and logs and set the next id.
    TData& State() { return *static_cast<TData*>(h); }
    // The field has a fixed 16 characters, padded with spaces when the text is shorter, so the
    // length is given instead of looking for a NUL.
    std::string TypFW() {
        return std::string(reinterpret_cast<const char*>(State().TypFW.data()), 16);
    }
    // One register read; returns the result and the value in b6.
    std::int32_t Read(std::uint8_t reg, std::uint8_t* value = nullptr) {
        // The same register goes in as b4 and b5, for a range of one. For register 5 the bytes 1,
        // 66h, 0, 0, 5, 5 go out and 5, 5, 7, 0 come back, of which the third is the value. b6
        // starts at 0 and is copied out on failure too, so callers check the result first.
        std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        // The raw reply lands in the fixture's buffer, where tests look at it after the call.
        Txxx730::LinkRequest(Txxx730::KX7730, h, 1, 0x66, 0, b3, b4, b5, b6, b7, result, reply);
        if (value) *value = b6;
        return result;
    }
    // Runs f under the server's lock and passes its result back. The server answers while the test
    // itself waits inside a request, so once it runs, the module must not be touched except
    // through here.
    template <class F>
    auto Module(F&& f) {
        return server.Locked([&] { return f(module); });
    }

    sim::LanModuleSim module;
    // The module, unless a test answers with a script of its own.
    std::function<std::vector<sim::LanDatagram>(std::string_view)> script;
    // Declared after module and script because its handler uses both: members are destroyed in
    // reverse order, so the server goes first. An empty script means that the simulated module
    // answers.
    sim::UdpSim server{[this](std::span<const std::uint8_t> d) {
        if (!script) return module.Answer(d);
        return script({reinterpret_cast<const char*>(d.data()), d.size()});
    }};
    Uxxx730_dekl::THandle h = nullptr;
    std::uint8_t reply[kFrameSize];
};

// The script answers just three exact datagrams and leaves anything else without a reply. A single
// wrong byte in a request thus ends in a time-out instead of passing unnoticed.
TEST_F(LanLink, WorkedExampleOverTheLink) {
    script = [](std::string_view request) -> std::vector<sim::LanDatagram> {
        if (request == "[TYP]\r\n\0\0"s) return {{"[TYP]KX-7730 \r\n\0\0"s}};
        if (request == "[VERZE]\r\n\0\0\0\0"s) return {{"[VERZE]1.00\r\n\0\0\0\0"s}};
        if (request == LanDatagram(kExampleText)) return {{LanDatagram(kExampleBody + "15")}};
        return {};
    };
    // The script has to be in place by now, because opening sends the [TYP] and [VERZE] questions.
    // Their answers, joined, fill the 16 characters checked next.
    Open();
    EXPECT_EQ(TypFW(), "KX-7730  v. 1.00");
    // The worked example has id 0x102, which a fresh link would not use. It is set after opening
    // and just before the exchange, which then leaves 0x103 for the next one.
    State().ZpravaID = 0x102;
    std::uint8_t request[kFrameSize] = {};
    std::copy_n(kExampleRequest, 8, request);
    std::uint32_t statusR = 99, result = 99;
    EXPECT_EQ(Txxx730::LinkTransact(Txxx730::KX7730, h, request, reply, &statusR, &result), 0u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(statusR, 0u);
    EXPECT_EQ(reply[2], 3);
    const Uxxx730_dekl::TZprava& z = State().Diag_PosledniZ[0];
    EXPECT_EQ(z.Doba485, 350u);
    // The module's own figure is a part of the whole exchange, so the total may not be smaller
    // than it, however fast loopback is.
    EXPECT_GE(z.DobaRoz, 350u);
    EXPECT_EQ(z.DobaRoz, State().DobaUDP);
    EXPECT_EQ(z.Prijato, (TPole16{0, 0, 3, 0}));
    EXPECT_EQ(State().ZpravaID, 0x103u);
}

// An open link says the address its host resolved to and the port it reached.
TEST_F(LanLink, AnOpenLinkSaysTheAddressItReached) {
    // The second row shows the point of the test: the host is given in a short form, and the text
    // must name the full address it resolved to. The IPv6 row checks that the same holds there.
    const struct {
        const char* serve;
        const char* spelled;
        const char* reached;
    } rows[] = {
        {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"127.0.0.1", "127.1", "127.0.0.1"},
        {"::1", "::1", "::1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spelled);
        std::string error;
        ASSERT_TRUE(server.Start(row.serve, 0, &error)) << error;
        Uxxx730_dekl::TPar par;
        par.Text = row.spelled;
        par[1] = server.Port();
        par[2] = 1000;
        // This overload takes the host as text and the numbers by index: 1 is the UDP port and 2
        // the LAN time-out in ms.
        ASSERT_EQ(Txxx730::LinkOpen(Txxx730::KX7730, &h, &par), 0u);
        EXPECT_EQ(Vedeni::Dosazeno(h), QStringLiteral("KX-7730 module %1 UDP port %2")
                                           .arg(QLatin1String(row.reached))
                                           .arg(server.Port()));
        // Each row starts the server anew on another address and port, so the link and the server
        // of this row must be gone before the next one.
        Txxx730::LinkClose(Txxx730::KX7730, &h);
        server.Stop();
    }
}

TEST_F(LanLink, IdsGrowByOneAndTheLogTakesTheModulesFigures) {
    Open();
    EXPECT_EQ(TypFW(), "KX-7730  v. 1.00");
    EXPECT_EQ(State().Otevreno, 1u);
    std::uint8_t v = 0;
    EXPECT_EQ(Read(4, &v), 0);
    EXPECT_EQ(v, 3);
    Module([](sim::LanModuleSim& m) {
        m.SetFaults({.badChecksum = true});
        return 0;
    });
    EXPECT_EQ(Read(5), 9);  // a failed transaction uses up its id too
    Module([](sim::LanModuleSim& m) {
        m.SetFaults({});
        return 0;
    });
    EXPECT_EQ(Read(5, &v), 0);
    EXPECT_EQ(v, 7);
    // The type and version questions carry no id and are not in this list. It holds the three
    // reads, the failed one included, so the driver's next id is 3.
    EXPECT_EQ(Module([](sim::LanModuleSim& m) { return m.Ids(); }),
              (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(State().ZpravaID, 3u);

    const TData& s = State();
    // Entry 0 of the log is the newest transaction, here the third one with id 2. The list of
    // failed transactions is kept apart, and its entry 0 is still the read with the bad checksum.
    const Uxxx730_dekl::TZprava& z = s.Diag_PosledniZ[0];
    EXPECT_EQ(z.Index, 2u);
    EXPECT_EQ(z.Vyslano, (TPole16{1, 0x66, 0, 0, 5, 5}));
    EXPECT_EQ(z.Prijato, (TPole16{5, 5, 7, 0}));
    // Both frames at 9600 Bd and the module's turnaround: 26 ms.
    EXPECT_EQ(z.Doba485, 260u);
    EXPECT_GE(z.DobaRoz, 260u);
    EXPECT_EQ(s.Diag_CelkemChyb, 1u);
    EXPECT_EQ(s.Diag_ChyboveZ[0].StatusP, 9u);
}

// All rows share one link, so a damaged reply must also leave it fit for the next request. In the
// last row the foreign datagram must be passed over and the wait go on until the real reply comes.
TEST_F(LanLink, ReplyFaults) {
    struct Row {
        const char* name;
        sim::LanFaults faults;
        std::int32_t result;
        std::uint8_t value;
    } rows[] = {
        {"lower-case checksum", {.lowerCaseChecksum = true}, 9, 0},
        {"lower-case fields", {.lowerCaseFields = true}, 0, 3},
        {"non-hex status", {.nonHexStatus = true}, 5, 0},
        {"wrong checksum", {.badChecksum = true}, 9, 0},
        {"foreign copy first", {.foreignCopy = true}, 0, 3},
    };
    Open();
    for (const Row& row : rows) {
        Module([&](sim::LanModuleSim& m) {
            m.SetFaults(row.faults);
            return 0;
        });
        // The buffer and v start as EE, so the zeros expected after a failure must have been
        // written during the call and are not left from an earlier row.
        std::fill_n(reply, 100, 0xEE);
        std::uint8_t v = 0xEE;
        EXPECT_EQ(Read(4, &v), row.result) << row.name;
        EXPECT_EQ(v, row.value) << row.name;
        if (row.result != 0) {
            EXPECT_EQ(std::count(reply, reply + 100, 0), 100) << row.name << ": reply not cleared";
        }
    }
}

TEST_F(LanLink, ConverterFailureBehindTheModuleIsPassedOn) {
    // The converter is silent but the module is not, so a valid reply arrives with a failure code
    // inside: result 4, where a silent module would give 413.
    module.Converter().SetFaults(Fault(&sim::Faults::silent, true));
    Open();
    EXPECT_EQ(Read(4), 4);  // "Timeout - no reply", as the module reports it
    const Uxxx730_dekl::TZprava& z = State().Diag_PosledniZ[0];
    // The link was set up with two repetitions after the first attempt. Three times 200 ms is 600
    // ms, or 6000 in tenths of a millisecond.
    EXPECT_EQ(z.Opak, 2u);
    EXPECT_EQ(z.Doba485, 6000u);  // three attempts of 200 ms on the module's side
    EXPECT_EQ(State().Diag_CelkemChyb, 1u);
}

TEST_F(LanLink, LateReplyIsDroppedAndTheNextExchangeSucceeds) {
    // The first data reply leaves after 250 ms, halfway through the second exchange (200 ms to
    // 400 ms), and the second reply right behind it.
    Open({.lateMs = 250, .lateCount = 1}, 200);
    const auto t0 = Clock::now();
    // The first read gives up at 200 ms, before its reply is sent. That reply, with id 0, then
    // arrives while the second read waits for id 1, and only the id tells the two apart.
    EXPECT_EQ(Read(4), 413);
    EXPECT_GE(MsSince(t0), 200);
    std::uint8_t v = 0;
    EXPECT_EQ(Read(5, &v), 0);
    EXPECT_EQ(v, 7);  // not the 3 of the stale reply
    // The second reply cannot overtake the late one at 250 ms; the limit is 10 ms lower to allow
    // for timer tolerance.
    EXPECT_GE(MsSince(t0), 240);
}

TEST_F(LanLink, SilentModule) {
    // Opening succeeds even though nothing answers: the type stays a row of question marks, and
    // the silence is reported only by the first request.
    Open({.silent = true}, 100);
    EXPECT_EQ(TypFW(), "??? v. ???      ");
    std::fill_n(reply, 100, 0xEE);
    const auto t0 = Clock::now();
    EXPECT_EQ(Read(4), 413);
    const long long ms = MsSince(t0);
    // One millisecond below the time-out of 100 ms, as timers may end slightly early. The driver's
    // own figure gets the same margin: 990 tenths are 99 ms.
    EXPECT_GE(ms, 99);
    EXPECT_LT(ms, 2000);
    EXPECT_GE(State().DobaUDP, 990u);
    EXPECT_EQ(std::count(reply, reply + 100, 0), 100);
    EXPECT_EQ(State().Diag_ChyboveZ[0].StatusP, 413u);
}

// A stop ends the wait for a late reply at once, with kStopped: the module's own repetitions are
// not waited out. Asked before a request, nothing is sent.
TEST_F(LanLink, AStopEndsTheWaitForAReply) {
    const auto stop = std::make_shared<Uxxx730_dekl::TZastaveni>();
    // The reply is due after 3 s and the time-out after 5 s, so a stop at 200 ms falls well inside
    // the wait and neither of them can end it first.
    Open({.lateMs = 3000}, 5000, "127.0.0.1", stop);
    std::int32_t result = -1;
    std::thread t([&] { result = Read(4); });
    // Gives the thread time to send its request. Stopped any earlier, the read could end before
    // sending, and the count of one id at the end would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop->Zastav(SIGINT);
    // result and reply are written by the thread, so they may be read only after the join.
    t.join();
    EXPECT_EQ(result, static_cast<std::int32_t>(Uxxx730_dekl::kStopped));
    EXPECT_EQ(std::count(reply, reply + 100, 0), 100);
    // The stop stays set, so this read is refused before it sends; the id count below proves it.
    EXPECT_EQ(Read(4), static_cast<std::int32_t>(Uxxx730_dekl::kStopped));
    // The module saw the first data request only.
    EXPECT_EQ(Module([](sim::LanModuleSim& m) { return m.Ids().size(); }), 1u);
}

// One process at a time on a module's address and port, as on a serial port: another program is
// refused before it sends anything and told who holds the line, whichever spelling of the address
// it uses; another link of this process is refused too; once the link closes the line is free.
TEST_F(LanLink, ASecondProcessOnTheModuleIsRefusedAndToldWhoHoldsIt) {
    Open();
    int datagrams = 0;
    // The server is already running, so its script is swapped under the lock. The count starts
    // after Open and leaves out the questions this link sent itself; the module still gives the
    // answers.
    server.Locked([&] {
        script = [&](std::string_view d) {
            ++datagrams;
            return module.Answer({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()});
        };
        return 0;
    });
    auto sent = [&] { return server.Locked([&] { return datagrams; }); };
    const QString port = QString::number(server.Port());
    // Runs the real program as a separate process, since the refusal under test is between
    // processes. The address is passed on as spelled, because the error text must repeat it that
    // way.
    auto identify = [&](const QString& ip) {
        QProcess cli;
        cli.start(QStringLiteral(ORVA_CLI), {"--interface", "kx7730", "--ip", ip, "--udp-port",
                                             port, "--lan-timeout", "500", "identify"});
        EXPECT_TRUE(cli.waitForFinished(20000));
        return Outcome{cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                       QString::fromUtf8(cli.readAllStandardError())};
    };
    const QString holder = QStringLiteral("test_lan (PID %1) holds it").arg(::getpid());
    // Four spellings of one IPv4 loopback address: plain, mapped into IPv6 with dots, shortened,
    // and mapped in hexadecimal, where 7F00:1 stands for the bytes 127, 0, 0, 1. The lock has to
    // go by the resolved address, or the last three would get past it.
    for (const char* ip : {"127.0.0.1", "::ffff:127.0.0.1", "127.1", "::FFFF:7F00:1"}) {
        SCOPED_TRACE(ip);
        const Outcome o = identify(QLatin1String(ip));
        EXPECT_EQ(o.status, 1) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("%1 UDP port %2: already in use by another "
                                                  "program: ")
                                       .arg(QLatin1String(ip), port) +
                                   holder))
            << o.err.toStdString();
        EXPECT_EQ(sent(), 0);
    }
    Uxxx730_dekl::TPar par;
    par.Text = "::ffff:127.0.0.1";
    par[1] = server.Port();
    par[2] = 500;
    Uxxx730_dekl::THandle second = nullptr;
    std::string detail;
    // The same refusal inside one process has its own wording in detail. The handle stays null, so
    // there is nothing to close.
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::KX7730, &second, &par, &detail), 400u + kKxAccess);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(detail.find("already in use by another link of this program") != std::string::npos)
        << detail;
    EXPECT_EQ(sent(), 0);

    ASSERT_EQ(Txxx730::LinkClose(Txxx730::KX7730, &h), 0u);
    // The same command now succeeds with a spelling that was refused before. The count above zero
    // also shows that the counter works, which gives the earlier zeros their meaning.
    const Outcome free = identify(QStringLiteral("::ffff:127.0.0.1"));
    EXPECT_EQ(free.status, 0) << free.err.toStdString();
    EXPECT_GT(sent(), 0);
}

// The lock folder may be writable by everyone: what was planted at a lock file's name is never
// followed, opened or written; a lock taken twice in one process is the same lock.
TEST(LineLock, WhatIsPlantedAtItsNameIsNeverUsed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The variable applies to the whole process, so its value is kept to be put back at the end of
    // the test.
    const QByteArray previous = qgetenv("ORVA_LOCK_DIR");
    qputenv("ORVA_LOCK_DIR", QFile::encodeName(dir.path()));
    const QString target = dir.filePath(QStringLiteral("target"));
    {
        // The inner block closes the file, so its content is on disk before links to it are made.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep\n");
    }
    // Each row plants one kind of object and names a part of the expected refusal. A followed link
    // would write into target or create new, and opening a FIFO can block, so each has to be
    // recognised and refused.
    struct Row {
        const char* what;
        std::function<bool(const std::string&)> plant;
        const char* why;
    } rows[] = {
        {"a symbolic link to a file",
         [&](const std::string& at) {
             return ::symlink(QFile::encodeName(target), at.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"a dangling symbolic link",
         [&](const std::string& at) {
             return ::symlink(QFile::encodeName(dir.filePath("new")), at.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"a hard link to a file",
         [&](const std::string& at) { return ::link(QFile::encodeName(target), at.c_str()) == 0; },
         "it is no plain regular file"},
        {"a FIFO", [](const std::string& at) { return ::mkfifo(at.c_str(), 0666) == 0; },
         "it is no plain regular file"},
        {"a folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0777) == 0; },
         "Is a directory"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh number in each row gives a fresh file name, as the object planted by the row
        // before is still in the folder. In the file name the key's space becomes an underscore,
        // hence the prefix checked below.
        const std::string key = "udp 192.0.2." + std::to_string(++n) + " port 5000";
        const std::string at = platform::SouborZamku(key);
        EXPECT_EQ(at.rfind(QFile::encodeName(dir.path()).toStdString() + "/orva-udp_192.0.2.", 0),
                  0u)
            << at;
        ASSERT_TRUE(row.plant(at));
        platform::ZamekLinky lock;
        EXPECT_FALSE(lock.Zamkni(key));
        EXPECT_NE(lock.Chyba().find(row.why), std::string::npos) << lock.Chyba();
    }
    // Checked after all rows: target must be unchanged and the dangling link's destination must
    // not have come into being.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new")));

    // Two lock objects stand for two links of one process. The holder may take its lock again, the
    // other object is refused, and a single Uvolni frees the lock although it was taken twice.
    platform::ZamekLinky lock, other;
    ASSERT_TRUE(lock.Zamkni("usb 18000043")) << lock.Chyba();
    EXPECT_TRUE(lock.Zamkni("usb 18000043")) << "taken again by its holder";
    EXPECT_FALSE(other.Zamkni("usb 18000043"));
    lock.Uvolni();
    EXPECT_TRUE(other.Zamkni("usb 18000043")) << other.Chyba();
    qputenv("ORVA_LOCK_DIR", previous);
}

TEST(LanDriver, ArgumentErrors) {
    using Txxx730::KX7730;
    Uxxx730_dekl::TPar par;
    // Starts as a non-null value that is never dereferenced, so the null check below proves that a
    // failed opening clears the handle.
    Uxxx730_dekl::THandle h = reinterpret_cast<Uxxx730_dekl::THandle>(0x1234);
    EXPECT_EQ(Txxx730::LinkOpen(KX7730, nullptr, &par), 412u);
    EXPECT_EQ(Txxx730::LinkOpen(KX7730, &h, nullptr), 411u);
    EXPECT_EQ(Txxx730::LinkOpen(KX7730, &h, &par), 411u);  // no address text
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Txxx730::LinkSetup(KX7730, nullptr, 9600, 200, 2, 0), 412u);
    std::uint8_t buf[kFrameSize] = {};
    std::uint32_t statusR = 0, result = 0;
    EXPECT_EQ(Txxx730::LinkTransact(KX7730, nullptr, buf, buf, &statusR, &result), 412u);
    EXPECT_EQ(Txxx730::LinkClose(KX7730, nullptr), 412u);
    EXPECT_EQ(Txxx730::LinkClose(KX7730, &h), 412u);

    // The set-up checks need no open link: a bare state will do.
    TData s;
    // Result 1 refuses the rate, 2 a time-out or a number of repetitions out of range. The call
    // that succeeds uses the highest accepted values, 10000 and 15; one more of either is refused
    // just above it.
    EXPECT_EQ(LinkSetup(&s, 691200, 200, 2), 1u);
    EXPECT_EQ(LinkSetup(&s, 9600, 0, 2), 2u);
    EXPECT_EQ(LinkSetup(&s, 9600, 10001, 2), 2u);
    EXPECT_EQ(LinkSetup(&s, 9600, 200, 16), 2u);
    // The refused 691200 must not have been stored.
    EXPECT_EQ(s.Baud, 9600u);
    EXPECT_EQ(LinkSetup(&s, 460800, 10000, 15), 0u);
    EXPECT_EQ(s.Baud, 460800u);
}

// A host name that cannot be resolved: 414 without waiting. Checked in a network namespace of
// its own, so that the lookup cannot leave the machine.
TEST(LanDriver, UnresolvableHostGives414AtOnce) {
    // The test runs itself again in a new network namespace. The variable marks that inner run;
    // without it the inner run would start another one, and so on.
    if (!std::getenv("ORVA_TEST_IN_NETNS")) {
        if (std::system("unshare --net --map-root-user true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no network namespace may be made here";
        char exe[4096];
        // readlink adds no closing NUL, so one byte of the buffer is held back for it.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        exe[n] = 0;
        const std::string cmd = "ORVA_TEST_IN_NETNS=1 unshare --net --map-root-user '"s + exe +
                                "' --gtest_filter=LanDriver.UnresolvableHostGives414AtOnce";
        // The filter limits the inner run to this test, and its exit status is 0 only if it
        // passed. The outer run has nothing more to check.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return;
    }
    Uxxx730_dekl::TPar par;
    par.Text = "kx7730-module.invalid";
    par[1] = 5000;
    par[2] = 2000;
    Uxxx730_dekl::THandle h = nullptr;
    const auto t0 = Clock::now();
    // A failed lookup does not fail the opening, just as with a silent module. The request reports
    // it with 414, and that request uses up its id as well.
    ASSERT_EQ(Txxx730::LinkOpen(Txxx730::KX7730, &h, &par), 0u);
    auto* s = static_cast<TData*>(h);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->TypFW.data()), 10), "??? v. ???");
    std::uint8_t request[kFrameSize] = {1, 0x66, 0, 0, 4, 4};
    std::uint8_t reply[kFrameSize];
    std::uint32_t statusR = 0, result = 0;
    EXPECT_EQ(Txxx730::LinkTransact(Txxx730::KX7730, h, request, reply, &statusR, &result), 414u);
    EXPECT_EQ(s->ZpravaID, 1u);
    EXPECT_LT(MsSince(t0), 1000);  // far below the 2000 ms LAN timeout
    Txxx730::LinkClose(Txxx730::KX7730, &h);

    const Outcome o =
        RunCli({"--interface", "kx7730", "--ip", "kx7730-module.invalid", "identify"});
    EXPECT_EQ(o.status, 1);
    // Only the start of the detail is compared, as the reason after the host name depends on the
    // system's resolver.
    EXPECT_TRUE(o.err.startsWith("Network access error\ndetail: kx7730-module.invalid: "))
        << o.err.toStdString();
}

// ---- orva-cli over IPv4 and IPv6 loopback -----------------------------------------------------

namespace {

class LanCli : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        module.Converter().SetIdentification("KX-3916 1.00");
        std::string error;
        // A machine without IPv6 loopback cannot start the server on ::1; the test is then
        // skipped, not failed.
        if (!server.Start(GetParam(), 0, &error)) GTEST_SKIP() << error;
    }
    // The link options, with a LAN time-out of 500 ms unless args give one.
    Outcome Run(const QStringList& args, const QByteArray& input = {}) {
        // The link options go before the command and its arguments. The default time-out is added
        // only if args bring none, so that the option is never given twice.
        QStringList link{"--interface", "kx7730", "--ip", GetParam(), "--udp-port", Port()};
        if (!args.contains(QStringLiteral("--lan-timeout")))
            link << "--lan-timeout"
                 << "500";
        return RunCli(link + args, input);
    }
    QString Port() const { return QString::number(server.Port()); }
    template <class F>
    auto Module(F&& f) {
        return server.Locked([&] { return f(module); });
    }

    sim::LanModuleSim module;
    // Declared after module, so it is destroyed first and its handler cannot meet a dead module.
    sim::UdpSim server{[this](std::span<const std::uint8_t> d) { return module.Answer(d); }};
};

}  // namespace

TEST_P(LanCli, IdentifyReadAndWriteEachModel) {
    const Outcome id = Run({"identify"});
    EXPECT_EQ(id.status, 0) << id.err.toStdString();
    EXPECT_EQ(id.out, "KX-3916  v.1.00\nmodule: KX-7730  v. 1.00\n");

    // A round trip for each model: a configuration placed in the converter is read as JSON, the
    // converter is reset, the JSON is written back, and the converter must then equal the
    // original.
    for (const char* model : {"KX-3916", "KX-4916", "KX-4958"}) {
        SCOPED_TRACE(model);
        Dekl::TORVA device = Dekl::DefaultKX4916();
        device.Baud = 9;
        device.Volitelna = 250000;
        device.Presah = 1500;
        device.TX_Mode = QLatin1String(model) == QLatin1String("KX-4916") ? 1 : 3;
        device.Poznamka = QStringLiteral("%1 over the LAN").arg(model).leftJustified(45, ' ');
        Module([&](sim::LanModuleSim& m) {
            m.Converter().SetConfiguration(device);
            return 0;
        });
        const Outcome json = Run({"read", model, "--json"});
        ASSERT_EQ(json.status, 0) << json.err.toStdString();
        // The value differs from what a failed setup would leave, so its presence shows that the
        // JSON comes from this device.
        EXPECT_TRUE(json.out.contains(R"("Volitelna": 250000)")) << json.out.toStdString();

        // Without this reset the converter would still hold device, and the comparison after the
        // write would pass even if nothing had been written.
        Module([&](sim::LanModuleSim& m) {
            m.Converter().SetConfiguration(Dekl::DefaultKX3916());
            m.Converter().SetIdentification(std::string(model) + " 1.00");
            return 0;
        });
        const Outcome w = Run({"write", model, "-"}, json.out.toUtf8());
        EXPECT_EQ(w.status, 0) << w.err.toStdString();
        EXPECT_EQ(Module([](sim::LanModuleSim& m) { return m.Converter().Configuration(); }),
                  device);
        const Outcome back = Run({"read", model, "--json"});
        EXPECT_EQ(back.out, json.out);
    }
}

// The module hands the converter each request at the rate it was given; a converter that
// listens at one rate only answers there, so a scan finds it.
TEST_P(LanCli, ScanFindsTheConverterAtItsRate) {
    Module([](sim::LanModuleSim& m) {
        m.Converter().SetOwnRate(38400);
        return 0;
    });
    // Most rates tried stay unanswered, so a short time-out keeps the scan quick. The address is 0
    // because this fixture, unlike LanLink, sets none.
    const Outcome o = Run({"scan", "--timeout", "5"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, "38400 Bd, address 0: KX-3916  v.1.00\n");
}

TEST_P(LanCli, SilentModule) {
    Module([](sim::LanModuleSim& m) {
        m.SetFaults({.silent = true});
        return 0;
    });
    // Run finds the time-out among these arguments and leaves out its own 500 ms.
    const Outcome silent = Run({"--lan-timeout", "50", "identify"});
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.err, "KX-7730 access error\n");
}

// Exit status 2 marks a wrong command line, 1 a link that failed. No server is started here, since
// these calls must be refused before anything is opened. 65536 and 0 are the values just outside
// the valid port range.
TEST(LanCliUsage, BadOptionsAreExit2) {
    struct Row {
        QStringList args;
        const char* err;
    } rows[] = {
        {{"--interface", "kx7730", "identify"}, "wants --ip"},
        {{"--interface", "kx7730", "--ip", "::1", "--udp-port", "65536", "identify"},
         "--udp-port wants a number from 1 to 65535"},
        {{"--interface", "kx7730", "--ip", "::1", "--udp-port", "0", "identify"},
         "--udp-port wants a number from 1 to 65535"},
        {{"--interface", "kx7730", "--ip", "::1", "--port", "1", "identify"}, "for com and mcom"},
        {{"--ip", "127.0.0.1", "identify"}, "are for kx7730 only"},
    };
    for (const Row& r : rows) {
        const Outcome o = RunCli(r.args);
        EXPECT_EQ(o.status, 2) << r.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.toStdString();
    }
}

// Test names may hold only letters, digits and underscores, so the addresses cannot serve as
// names. The index picks the name, which ties it to the order of the values: IPv4 first.
INSTANTIATE_TEST_SUITE_P(Loopback, LanCli, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "IPv4" : "IPv6");
                         });
