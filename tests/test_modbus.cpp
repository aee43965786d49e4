// Tests of the Modbus COM port link: the envelope on the line, exception replies, the command line.
#include <gtest/gtest.h>

#include <cstdio>

#include "LineTrace.h"
#include "MemLink.h"
#include "cli/Cli.h"
#include "drivers/ComLink.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "sim/PtySim.h"

using namespace Uxxx730_dekl;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the MCOM link against a simulated converter and checks that requests are wrapped in a
// Modbus envelope on the line while callers see plain frames. The fixture starts the simulator on
// a pseudo-terminal, maps a port number to it and opens the link; Read then sends one request, and
// Sim changes the converter's behaviour between requests. Two further tests leave the fixture out:
// one drives the transaction engine over an in-memory transport with a fake clock, the other runs
// the command line from its arguments to its JSON output.
class ModbusLink : public ::testing::Test {
  protected:
    void SetUp() override {
        trace.Attach(sim);
        sim.With([](sim::ConverterSim& c) {
            c.SetAddress(5);
            c.SetEnvelope(true);
            c.SetIdentification("ABCDEFGH1.00");
            c.SetRegister(59, 0x2A);
            return 0;
        });
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        // The port number must match par[0] below, since the open finds the simulator's terminal
        // through this mapping.
        platform::SetComDevice(4, sim.SlavePath());
        par[0] = 4;
        par[1] = 2;  // no parity
        ASSERT_EQ(Txxx730::LinkOpen(Txxx730::MCOM, &h, &par), 0u);
        ASSERT_EQ(Txxx730::LinkSetup(Txxx730::MCOM, h, 115200, 100, 2, 2), 0u);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and h is still null if that
        // happened before the open.
        if (h) Txxx730::LinkClose(Txxx730::MCOM, &h);
        platform::ClearComDevices();
    }
    // The register number goes into both b4 and b5; the call overwrites b3 with the status and b6
    // with the value.
    std::int32_t Read(std::uint8_t reg, std::uint8_t* status, std::uint8_t* value) {
        std::uint8_t b3 = 0, b4 = reg, b5 = reg, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        Txxx730::LinkRequest(Txxx730::MCOM, h, 5, 102, 0, b3, b4, b5, b6, b7, result, reply);
        *status = b3;
        *value = b6;
        return result;
    }
    // Clearing the log after the change makes later log counts cover only what the test itself
    // sends.
    template <class F>
    void Sim(F&& f) {
        sim.With([&](sim::ConverterSim& c) {
            f(c);
            c.ClearLog();
            return 0;
        });
    }

    sim::PtySim sim;
    TPar par;
    THandle h = nullptr;
    std::uint8_t reply[kFrameSize];
    LineTrace trace;
};

}  // namespace

TEST_F(ModbusLink, EnvelopeOnTheLineAndReplyHandedBack) {
    std::uint8_t status = 0xFF, value = 0;
    EXPECT_EQ(Read(59, &status, &value), 0);
    EXPECT_EQ(value, 0x2A);
    EXPECT_EQ(status, 0);
    // Four envelope bytes (address 5, 0x45, 00 08 for the length) precede the eight request bytes,
    // where 0x66 is function 102 and 0x3B is register 59; two check bytes close the frame.
    EXPECT_EQ(trace.Received(), (Bytes{0x05, 0x45, 0x00, 0x08, 0x05, 0x66, 0x00, 0x00, 0x3B, 0x3B,
                                       0x00, 0x00, 0xF1, 0x13}));
    // The log keeps the plain request.
    EXPECT_EQ(static_cast<ComLink::TData*>(h)->Diag_AktualniZ.Vyslano[1], 0x66);
}

TEST_F(ModbusLink, PlainDeviceIsNeverRecognised) {
    Sim([](sim::ConverterSim& c) { c.SetEnvelope(false); });
    std::uint8_t status = 0, value = 0;
    EXPECT_EQ(Read(59, &status, &value), 4);
    // An empty log shows that the converter accepted no request, so the 4 does not come from a
    // reply.
    EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Log().size(); }), 0u);
}

TEST_F(ModbusLink, ExceptionReplyGives220) {
    Sim([](sim::ConverterSim& c) {
        sim::Faults f;
        f.modbusException = true;
        c.SetFaults(f);
    });
    std::uint8_t status = 9, value = 9;
    EXPECT_EQ(Read(59, &status, &value), 220);
    // Both start at 9 and are unsigned, so a sum of 0 proves that each was cleared.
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
    // One repetition makes two sends in all, 1 + 1, when every attempt fails.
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
    // The same stream was just written, so it must be repositioned before it is read.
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
