// Tests of the standard and the Modbus COM port drivers and the dispatcher against the simulated
// converter on a pseudo-terminal: one fixture, run for each of the two links where they behave
// alike.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Faults.h"
#include "LineTrace.h"
#include "MemLink.h"
#include "cli/Cli.h"
#include "drivers/ComLink.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "link/Warning.h"
#include "sim/PtySim.h"

using namespace Uxxx730_dekl;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The link layer's warnings while a test takes them.
std::vector<std::string> g_warnings;
void TakeWarning(const std::string& text) {
    g_warnings.push_back(text);
}
struct TakenWarnings {
    TakenWarnings() {
        g_warnings.clear();
        SetWarningSink(TakeWarning);
    }
    ~TakenWarnings() { SetWarningSink(nullptr); }
};

// A converter on a pseudo-terminal reached as COM7 through the link of interface type typ; the
// converter speaks the envelope when the link is the Modbus one.
class ComLinkBase : public ::testing::Test {
  protected:
    explicit ComLinkBase(std::uint8_t t) : typ(t) {}
    void SetUp() override {
        trace.Attach(sim);
        sim.With([this](sim::ConverterSim& c) {
            c.SetIdentification("ABCDEFGH1.00");
            c.SetRegister(59, 0x2A);
            c.SetEnvelope(typ == Txxx730::MCOM);
            return 0;
        });
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        par[0] = 7;
        par.Zarizeni = sim.SlavePath();
    }
    void TearDown() override {
        if (h) Txxx730::LinkClose(typ, &h);
    }
    void Open(std::uint32_t timeout = 100, std::uint32_t reps = 2) {
        if (zastaveni)  // a stop travels with the description, never with the block
            ASSERT_EQ(Txxx730::LinkOpen(&h, *Linka::ZBloku(typ, par), zastaveni), 0u);
        else
            ASSERT_EQ(Txxx730::LinkOpen(typ, &h, &par), 0u);
        ASSERT_EQ(Txxx730::LinkSetup(typ, h, 115200, timeout, reps, 0), 0u);
    }
    std::int32_t Read(std::uint8_t reg, std::uint8_t* value = nullptr,
                      std::uint8_t* status = nullptr, std::uint8_t address = 0) {
        std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        Txxx730::LinkRequest(typ, h, address, 102, 0, b3, b4, b5, b6, b7, result, reply);
        if (value) *value = b6;
        if (status) *status = b3;
        return result;
    }
    void SetFaults(const sim::Faults& f) {
        sim.With([&](sim::ConverterSim& c) {
            c.SetFaults(f);
            c.ClearLog();
            return 0;
        });
    }
    std::size_t Requests() {
        return sim.With([](sim::ConverterSim& c) { return c.Log().size(); });
    }
    ComLink::TData* State() { return static_cast<ComLink::TData*>(h); }
    // The code of an offset in the link's own block: 100.. standard, 200.. Modbus.
    std::uint32_t Own(std::uint32_t offset) const {
        return (typ == Txxx730::MCOM ? 200u : 100u) + offset;
    }

    std::uint8_t typ;
    sim::PtySim sim;
    TPar par;
    std::shared_ptr<const TZastaveni> zastaveni;
    THandle h = nullptr;
    std::uint8_t reply[kFrameSize];
    LineTrace trace;
};

// Run for the standard and for the Modbus COM port link.
class ComPort : public ComLinkBase, public ::testing::WithParamInterface<std::uint8_t> {
  protected:
    ComPort() : ComLinkBase(GetParam()) {}
};

// Tests that go through both links themselves, or concern the standard link only.
class ComPorts : public ComLinkBase {
  protected:
    ComPorts() : ComLinkBase(Txxx730::COM) {}
};

// The Modbus link to a converter at address 5.
class ModbusLink : public ComLinkBase {
  protected:
    ModbusLink() : ComLinkBase(Txxx730::MCOM) {}
    void SetUp() override {
        ComLinkBase::SetUp();
        sim.With([](sim::ConverterSim& c) {
            c.SetAddress(5);
            return 0;
        });
        par[1] = 2;  // no parity
        Open();
    }
};

std::string LinkName(const ::testing::TestParamInfo<std::uint8_t>& info) {
    return info.param == Txxx730::MCOM ? "ModbusCom" : "Com";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, ComPort, ::testing::Values(Txxx730::COM, Txxx730::MCOM), LinkName);

// A stop that the link carries ends a transaction before its next attempt and while it waits
// for a reply, with kStopped (no failure of the link): nothing more goes on the line, and the
// link goes on once the stop is forgotten.
TEST_P(ComPort, AStopEndsATransactionBeforeItsNextAttempt) {
    const auto stop = std::make_shared<TZastaveni>();
    zastaveni = stop;
    Open(2000, 15);
    sim::Faults silent;
    silent.silent = true;
    SetFaults(silent);
    stop->Zastav(SIGINT);
    EXPECT_EQ(Read(59), static_cast<std::int32_t>(kStopped));
    EXPECT_EQ(Requests(), 0u);
    EXPECT_TRUE(trace.Received().empty());

    stop->Obnov();
    std::int32_t result = -1;
    std::thread t([&] { result = Read(59); });
    for (int i = 0; i < 10000 && Requests() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop->Zastav(SIGTERM);
    t.join();
    EXPECT_EQ(result, static_cast<std::int32_t>(kStopped));
    EXPECT_EQ(Requests(), 2u);  // the second attempt was the last
    EXPECT_EQ(std::count(reply, reply + kFrameSize, 0), static_cast<long>(kFrameSize));
    EXPECT_EQ(stop->Proc(), SIGTERM);
    EXPECT_STREQ(Txxx730::LinkErrorMessage(typ, kStopped), "Stopped");

    stop->Obnov();
    SetFaults({});
    std::uint8_t v = 0;
    EXPECT_EQ(Read(59, &v), 0);
    EXPECT_EQ(v, 0x2A);
}

TEST_P(ComPort, ExactRequestBytesAndReply) {
    Open();
    std::uint8_t v = 0;
    EXPECT_EQ(Read(59, &v), 0);
    EXPECT_EQ(v, 0x2A);
    const Bytes plain{0x00, 0x66, 0x00, 0x00, 0x3B, 0x3B, 0x00, 0x00, 0x3A, 0xE4};
    const Bytes envelope{0x00, 0x45, 0x00, 0x08, 0x00, 0x66, 0x00,
                         0x00, 0x3B, 0x3B, 0x00, 0x00, 0x3D, 0x20};
    EXPECT_EQ(trace.Received(), typ == Txxx730::MCOM ? envelope : plain);
    EXPECT_EQ(State()->Otevreno, 1u);
    EXPECT_EQ(State()->Diag_CelkemSend, 1u);
    // The log keeps the plain request.
    EXPECT_EQ(State()->Diag_AktualniZ.Vyslano[1], 0x66);
}

TEST_P(ComPort, ExchangeFaults) {
    struct Row {
        const char* name;
        sim::Faults faults;
        std::int32_t code;
        std::size_t requests;
        std::uint32_t opak;
    };
    const Row rows[] = {
        {"noise before the reply", Fault(&sim::Faults::noise, Bytes{0x00, 0x13, 0x00, 0x66, 0x77}),
         0, 1, 0},
        {"retry succeeds", Fault(&sim::Faults::dropFirst, 1), 0, 2, 1},
        {"silence", Fault(&sim::Faults::silent, true), 4, 3, 2},
        {"bad checksum", Fault(&sim::Faults::badCrc, true), 9, 3, 2},
    };
    Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetFaults(r.faults);
        std::uint8_t v = 0xEE;
        EXPECT_EQ(Read(59, &v), r.code);
        EXPECT_EQ(Requests(), r.requests);
        EXPECT_EQ(State()->Diag_AktualniZ.Opak, r.opak);
        if (r.code == 0) {
            EXPECT_EQ(v, 0x2A);
        } else {
            EXPECT_EQ(v, 0);
            EXPECT_TRUE(std::all_of(reply, reply + kFrameSize, [](auto b) { return b == 0; }));
        }
    }
}

TEST_P(ComPort, LateReplyIsPurgedBeforeTheNextSend) {
    Open(50, 0);
    sim::Faults late;
    late.lateMs = 100;
    SetFaults(late);
    EXPECT_EQ(Read(59), 4);
    usleep(400 * 1000);  // the late reply has arrived and waits in the input
    SetFaults({});
    sim.With([](sim::ConverterSim& c) {
        c.SetRegister(58, 0x33);
        return 0;
    });
    std::uint8_t v = 0;
    EXPECT_EQ(Read(58, &v), 0);
    EXPECT_EQ(v, 0x33);
}

TEST_F(ComPorts, OpenFailures) {
    // A second open of the same port.
    Open();
    THandle second = reinterpret_cast<THandle>(0x1);
    EXPECT_EQ(Txxx730::LinkOpen(typ, &second, &par), 113u);
    EXPECT_EQ(second, nullptr);

    // The link opens only the device it is given: a COM number alone reaches none (the settings
    // file's map is the caller's to read), and nothing is opened in its place.
    struct Row {
        std::uint32_t port;
        const char* device;
        std::uint32_t code;
        const char* detail;  // what the system's reason says; empty: it gives none
    } rows[] = {{0, "", 111, ""},
                {256, "", 111, ""},
                {9, "/nonexistent/ttyX", 113, "/nonexistent/ttyX: cannot open"},
                {9, "", 113, "no serial device given"}};
    for (const auto& r : rows) {
        TPar p;
        p[0] = r.port;
        p.Zarizeni = r.device;
        THandle x = reinterpret_cast<THandle>(0x1);
        // The reason comes back with the failure, to whichever thread asked.
        std::string detail = "stale";
        const TakenWarnings warnings;
        std::thread([&] {
            EXPECT_EQ(Txxx730::LinkOpen(typ, &x, &p, &detail), r.code) << r.port;
        }).join();
        EXPECT_EQ(x, nullptr);
        if (*r.detail) {
            EXPECT_NE(detail.find(r.detail), std::string::npos) << detail;
            // The system's reason is also a warning, with the port.
            const std::string port = "COM9: ";
            EXPECT_EQ(g_warnings,
                      std::vector<std::string>{detail.starts_with(port) ? detail : port + detail});
        } else {
            EXPECT_EQ(detail, "");
            EXPECT_TRUE(g_warnings.empty()) << g_warnings.front();
        }
    }
    // The Modbus driver reports the same causes in its own block.
    TPar p;
    p[0] = 256;
    THandle x = nullptr;
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::MCOM, &x, &p), 211u);
}

TEST_P(ComPort, SetupLimits) {
    ASSERT_EQ(Txxx730::LinkOpen(typ, &h, &par), 0u);
    struct Row {
        std::uint32_t baud, timeout, reps, code;
    } rows[] = {
        {230400, 200, 2, 1}, {14400, 200, 2, 1},  {9600, 0, 2, 2},     {9600, 10001, 2, 2},
        {9600, 200, 16, 2},  {115200, 200, 2, 0}, {600, 10000, 15, 0},
    };
    for (const auto& r : rows) {
        const auto before = std::make_tuple(State()->Baud, State()->Timeout, State()->Opakovani);
        EXPECT_EQ(Txxx730::LinkSetup(typ, h, r.baud, r.timeout, r.reps, 0), r.code) << r.baud;
        const auto after = std::make_tuple(State()->Baud, State()->Timeout, State()->Opakovani);
        if (r.code != 0)
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ(after, std::make_tuple(r.baud, r.timeout, r.reps));
    }
    EXPECT_EQ(Txxx730::LinkSetup(typ, nullptr, 9600, 200, 2, 0), Own(12));
}

TEST_F(ComPorts, ParityBySelectorAndRawLine) {
    // The standard driver: 2 odd, 3 none, else even; the Modbus driver: 1 odd, 2 none, else even.
    using P = platform::Parity;
    struct Row {
        std::uint8_t typ;
        std::uint32_t selector;
        P parity;
    } rows[] = {
        {Txxx730::COM, 0, P::Even},  {Txxx730::COM, 1, P::Even},  {Txxx730::COM, 2, P::Odd},
        {Txxx730::COM, 3, P::None},  {Txxx730::MCOM, 0, P::Even}, {Txxx730::MCOM, 1, P::Odd},
        {Txxx730::MCOM, 2, P::None}, {Txxx730::MCOM, 7, P::Even},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.typ) << " " << r.selector);
        TPar p = par;
        p[1] = r.selector;
        THandle x = nullptr;
        ASSERT_EQ(Txxx730::LinkOpen(r.typ, &x, &p), 0u);
        // The parity index of the set-up never reaches the driver.
        ASSERT_EQ(Txxx730::LinkSetup(r.typ, x, 9600, 200, 2, 2), 0u);
        auto& port = static_cast<ComLink::TData*>(x)->port;
        EXPECT_EQ(port.RequestedParity(), r.parity);
        EXPECT_TRUE(port.IsPseudoTerminal());
        termios tio;
        ASSERT_EQ(tcgetattr(port.Fd(), &tio), 0);
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
        Txxx730::LinkClose(r.typ, &x);
    }
}

TEST_P(ComPort, CloseTwiceAndVanishingDevice) {
    Open(100, 1);
    EXPECT_EQ(Read(59), 0);
    EXPECT_EQ(Txxx730::LinkDetail(h), "");
    sim.Stop();  // the device goes away under an open link
    std::int32_t code = 0;
    std::thread([&] { code = Read(59); }).join();
    EXPECT_TRUE(code == static_cast<std::int32_t>(Own(14)) ||
                code == static_cast<std::int32_t>(Own(15)) ||
                code == static_cast<std::int32_t>(Own(16)) || code == 4)
        << code;
    // The system's reason stays with the link, not with the thread that met it.
    if (code != 4) {
        const std::string detail = Txxx730::LinkDetail(h);
        EXPECT_NE(detail.find(sim.SlavePath()), std::string::npos) << detail;
    }
    EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Txxx730::LinkClose(typ, &h), Own(12));
}

TEST_P(ComPort, TransactArguments) {
    // Both COM drivers refuse a missing handle or buffer with their own codes, and crash on none.
    Open();
    std::uint8_t req[kFrameSize] = {0, 102, 0, 0, 59, 59, 0, 0};
    std::uint32_t statusR = 0, result = 0;
    EXPECT_EQ(Txxx730::LinkTransact(typ, nullptr, req, reply, &statusR, &result), Own(12));
    EXPECT_EQ(Txxx730::LinkTransact(typ, h, nullptr, reply, &statusR, &result), Own(11));
    EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, nullptr, &statusR, &result), Own(11));
    EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, nullptr, &result), Own(11));
    EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, &statusR, nullptr), Own(11));
    EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, &statusR, &result), 0u);
}

// ---- The dispatcher's own rules ----------------------------------------------------------------

TEST(Dispatcher, RateCodes) {
    EXPECT_EQ(Txxx730::BaudRateToCode(9600), 4);
    EXPECT_EQ(Txxx730::BaudRateToCode(14400), 4);
    EXPECT_EQ(Txxx730::BaudRateToCode(1382400), 13);
    EXPECT_EQ(Txxx730::BaudRateToCode(600), 0);
    EXPECT_EQ(Txxx730::BaudCodeToRate(4), 9600u);
    EXPECT_EQ(Txxx730::BaudCodeToRate(14), 9600u);
    EXPECT_EQ(Txxx730::BaudCodeToRate(13), 1382400u);
    for (std::uint8_t c = 0; c < 14; ++c)
        EXPECT_EQ(Txxx730::BaudRateToCode(Txxx730::BaudCodeToRate(c)), c);
}

TEST(Dispatcher, UnknownTypeAndDriversNotBuilt) {
    TPar p;
    p[0] = 1;
    auto* marker = reinterpret_cast<THandle>(0x1234);
    for (std::uint8_t typ : {6, 255}) {
        THandle h = marker;
        EXPECT_EQ(Txxx730::LinkOpen(typ, &h, &p), 10u);
        EXPECT_EQ(h, marker);
        EXPECT_EQ(Txxx730::LinkSetup(typ, h, 9600, 200, 2, 0), 10u);
        EXPECT_EQ(Txxx730::LinkClose(typ, &h), 10u);
        EXPECT_EQ(h, marker);
    }
}

TEST_P(ComPort, LinkRequestOutcomes) {
    // A null handle changes nothing.
    std::uint8_t b3 = 1, b4 = 2, b5 = 3, b6 = 4, b7 = 5;
    std::int32_t result = 77;
    Txxx730::LinkRequest(typ, nullptr, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(b3 + b4 + b5 + b6 + b7, 15);
    // Without the type, a missing link is a failure: a write's read-back that kept its own
    // request bytes would verify a register that was never written.
    Txxx730::LinkRequest(nullptr, 0, 103, 0, b3, b4, b5, b6, b7, result, reply);
    EXPECT_EQ(result, static_cast<std::int32_t>(Uxxx730_dekl::kMemoryError));
    EXPECT_EQ(b3 + b4 + b5 + b6 + b7, 0);

    // The block is copied at open: changing it afterwards does not touch the link.
    ASSERT_EQ(Txxx730::LinkOpen(typ, &h, &par), 0u);
    par[2] = 500;
    EXPECT_EQ(State()->Par_Prodleva, 0u);
    ASSERT_EQ(Txxx730::LinkSetup(typ, h, 115200, 50, 0, 0), 0u);

    // Identification part: bytes 4..7 come back, byte 3 carries the status.
    b3 = 0, b4 = b5 = b6 = b7 = 0;
    Txxx730::LinkRequest(typ, h, 0, 200, 1, b3, b4, b5, b6, b7, result, reply);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string({char(b4), char(b5), char(b6), char(b7)}), "EFGH");

    // After a failure the bytes are zero and so is the reply buffer.
    SetFaults([] {
        sim::Faults f;
        f.silent = true;
        return f;
    }());
    b3 = b4 = b5 = b6 = b7 = 9;
    Txxx730::LinkRequest(typ, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(b3 + b4 + b5 + b6 + b7, 0);
    EXPECT_TRUE(std::all_of(reply, reply + kFrameSize, [](auto b) { return b == 0; }));
}

TEST_P(ComPort, SlowLineWithEchoedRepliesReadsEveryRegisterExactly) {
    // At 1200 Bd a request and its reply take about 100 ms each on the line (140 ms in the
    // envelope), and here every reply comes a second time 40 ms later. With the usual time-out
    // and repetitions each register must read as the converter holds it: neither a copy nor a
    // late reply may stand in for the reply to the request in flight.
    sim.SetBaud(1200);
    sim.With([&](sim::ConverterSim& c) {
        c.MutableFaults().duplicateMs = 40;
        for (std::uint8_t reg = 13; reg < 21; ++reg) c.SetRegister(reg, 0x40 + reg);
        return 0;
    });
    ASSERT_EQ(Txxx730::LinkOpen(typ, &h, &par), 0u);
    ASSERT_EQ(Txxx730::LinkSetup(typ, h, 1200, 200, 2, 0), 0u);
    for (std::uint8_t reg = 13; reg < 21; ++reg) {
        std::uint8_t v = 0;
        EXPECT_EQ(Read(reg, &v), 0) << int(reg);
        EXPECT_EQ(v, 0x40 + reg) << int(reg);
    }
    EXPECT_EQ(State()->Diag_CelkemChyb, 0u);
}

// ---- The Modbus envelope's own behaviour -------------------------------------------------------

TEST_F(ModbusLink, PlainDeviceIsNeverRecognised) {
    SetFaults({});
    sim.With([](sim::ConverterSim& c) {
        c.SetEnvelope(false);
        return 0;
    });
    std::uint8_t value = 0;
    EXPECT_EQ(Read(59, &value, nullptr, 5), 4);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ModbusLink, ExceptionReplyGives220) {
    sim::Faults f;
    f.modbusException = true;
    SetFaults(f);
    std::uint8_t status = 9, value = 9;
    EXPECT_EQ(Read(59, &value, &status, 5), 220);
    EXPECT_EQ(status + value, 0);
    EXPECT_STREQ(Txxx730::LinkErrorMessage(Txxx730::MCOM, 220), "Modbus reply error");
}

TEST(ModbusEngine, ExceptionEndsTheAttemptAtOnce) {
    sim::ConverterSim converter(5, true);
    sim::Faults f;
    f.modbusException = true;
    converter.SetFaults(f);
    testing_link::FakeClock clock;
    testing_link::MemTransport port(converter, clock);
    TComState s;
    s.Timeout = 5000;
    s.Opakovani = 1;
    std::uint8_t req[kFrameSize] = {5, 0x66, 0, 0, 59, 59, 0, 0};
    std::uint8_t reply[kFrameSize];
    std::uint32_t statusR = 0, result = 0;
    const TComVariant modbus{FrameForm::Encapsulated, &kBlockMCOM, true};
    EXPECT_EQ(RunTransaction(s, port, clock, modbus, req, reply, &statusR, &result), 220u);
    EXPECT_EQ(port.sent.size(), 2u);  // repeated as any failure is
    EXPECT_LT(clock.Elapsed(), 100);  // neither attempt waited for the 5 s time-out
}

TEST(ModbusCli, ReadJsonThroughTheEnvelope) {
    sim::PtySim sim(sim::ConverterSim(0, true));
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status =
        Cli::Run({"--interface", "mcom", "--parity", "odd", "--device",
                  QString::fromStdString(sim.SlavePath()), "read", "KX-3916", "--json"},
                 out, err);
    std::rewind(out);
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, out);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QByteArray(buf, static_cast<qsizetype>(n))
                    .startsWith("{\"Model\": \"KX-3916\", \"TX_Mode\": 0,"));
    const auto log = sim.With([](sim::ConverterSim& c) { return c.Log(); });
    EXPECT_EQ(log.size(), 3u + 55u);
}
