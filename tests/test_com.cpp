// Tests of the COM port drivers and the dispatcher against the simulated converter on a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <vector>

#include "Faults.h"
#include "LineTrace.h"
#include "drivers/ComLink.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "sim/PtySim.h"

using namespace Uxxx730_dekl;
using Bytes = std::vector<std::uint8_t>;

namespace {

class ComPort : public ::testing::Test {
  protected:
    void SetUp() override {
        trace.Attach(sim);
        sim.With([](sim::ConverterSim& c) {
            c.SetIdentification("ABCDEFGH1.00");
            c.SetRegister(59, 0x2A);
            return 0;
        });
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        platform::SetComDevice(7, sim.SlavePath());
        par[0] = 7;
    }
    void TearDown() override {
        if (h) Txxx730::LinkClose(typ, &h);
        platform::ClearComDevices();
    }
    void Open(std::uint32_t timeout = 100, std::uint32_t reps = 2) {
        ASSERT_EQ(Txxx730::LinkOpen(typ, &h, &par), 0u);
        ASSERT_EQ(Txxx730::LinkSetup(typ, h, 115200, timeout, reps, 0), 0u);
    }
    std::int32_t Read(std::uint8_t reg, std::uint8_t* value = nullptr) {
        std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        Txxx730::LinkRequest(typ, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        if (value) *value = b6;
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

    std::uint8_t typ = Txxx730::COM;
    sim::PtySim sim;
    TPar par;
    THandle h = nullptr;
    std::uint8_t reply[kFrameSize];
    LineTrace trace;
};

}  // namespace

TEST_F(ComPort, ExactRequestBytesAndReply) {
    Open();
    std::uint8_t v = 0;
    EXPECT_EQ(Read(59, &v), 0);
    EXPECT_EQ(v, 0x2A);
    EXPECT_EQ(trace.Received(),
              (Bytes{0x00, 0x66, 0x00, 0x00, 0x3B, 0x3B, 0x00, 0x00, 0x3A, 0xE4}));
    EXPECT_EQ(State()->Otevreno, 1u);
    EXPECT_EQ(State()->Diag_CelkemSend, 1u);
}

TEST_F(ComPort, ExchangeFaults) {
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

TEST_F(ComPort, LateReplyIsPurgedBeforeTheNextSend) {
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

TEST_F(ComPort, OpenFailures) {
    // A second open of the same port.
    Open();
    THandle second = reinterpret_cast<THandle>(0x1);
    EXPECT_EQ(Txxx730::LinkOpen(typ, &second, &par), 113u);
    EXPECT_EQ(second, nullptr);

    struct Row {
        std::uint32_t port;
        std::uint32_t code;
    } rows[] = {{0, 111}, {256, 111}, {9, 113}};
    platform::SetComDevice(9, "/nonexistent/ttyX");
    for (const auto& r : rows) {
        TPar p;
        p[0] = r.port;
        THandle x = reinterpret_cast<THandle>(0x1);
        EXPECT_EQ(Txxx730::LinkOpen(typ, &x, &p), r.code) << r.port;
        EXPECT_EQ(x, nullptr);
    }
    // The Modbus driver reports the same causes in its own block.
    TPar p;
    p[0] = 256;
    THandle x = nullptr;
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::MCOM, &x, &p), 211u);
}

TEST_F(ComPort, SetupLimits) {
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
    EXPECT_EQ(Txxx730::LinkSetup(typ, nullptr, 9600, 200, 2, 0), 112u);
}

TEST_F(ComPort, ParityBySelectorAndRawLine) {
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

TEST_F(ComPort, CloseTwiceAndVanishingDevice) {
    Open(100, 1);
    EXPECT_EQ(Read(59), 0);
    sim.Stop();  // the device goes away under an open link
    const std::int32_t code = Read(59);
    EXPECT_TRUE(code == 114 || code == 115 || code == 116 || code == 4) << code;
    EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Txxx730::LinkClose(typ, &h), 112u);
}

TEST_F(ComPort, TransactArguments) {
    // Both COM drivers refuse a missing handle or buffer with their own codes, and crash on none.
    for (const auto& [t, base] : {std::pair{Txxx730::COM, 100u}, std::pair{Txxx730::MCOM, 200u}}) {
        SCOPED_TRACE(base);
        typ = t;
        sim.With([&](sim::ConverterSim& c) {
            c.SetEnvelope(t == Txxx730::MCOM);
            return 0;
        });
        Open();
        std::uint8_t req[kFrameSize] = {0, 102, 0, 0, 59, 59, 0, 0};
        std::uint32_t statusR = 0, result = 0;
        EXPECT_EQ(Txxx730::LinkTransact(typ, nullptr, req, reply, &statusR, &result), base + 12);
        EXPECT_EQ(Txxx730::LinkTransact(typ, h, nullptr, reply, &statusR, &result), base + 11);
        EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, nullptr, &statusR, &result), base + 11);
        EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, nullptr, &result), base + 11);
        EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, &statusR, nullptr), base + 11);
        EXPECT_EQ(Txxx730::LinkTransact(typ, h, req, reply, &statusR, &result), 0u);
        Txxx730::LinkClose(typ, &h);
    }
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

TEST_F(ComPort, LinkRequestOutcomes) {
    // A null handle changes nothing.
    std::uint8_t b3 = 1, b4 = 2, b5 = 3, b6 = 4, b7 = 5;
    std::int32_t result = 77;
    Txxx730::LinkRequest(typ, nullptr, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(b3 + b4 + b5 + b6 + b7, 15);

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

TEST_F(ComPort, SlowLineWithEchoedRepliesReadsEveryRegisterExactly) {
    // At 1200 Bd a request and its reply take about 100 ms each on the line (140 ms in the
    // envelope), and here every reply comes a second time 40 ms later. With the usual time-out
    // and repetitions each register must read as the converter holds it: neither a copy nor a
    // late reply may stand in for the reply to the request in flight.
    sim.SetBaud(1200);
    for (const std::uint8_t t : {Txxx730::COM, Txxx730::MCOM}) {
        SCOPED_TRACE(t == Txxx730::COM ? "COM" : "Modbus COM");
        typ = t;
        sim.With([&](sim::ConverterSim& c) {
            c.SetEnvelope(t == Txxx730::MCOM);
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
        Txxx730::LinkClose(typ, &h);
    }
}
