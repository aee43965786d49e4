// Tests of the USB-7730 module driver: packets, module selection, transactions and faults against
// the simulated module, and orva-cli end to end through the tty and the D2XX library backends.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <memory>
#include <thread>

#include "cli/Cli.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Vedeni.h"
#include "drivers/Uusb7730.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/Paths.h"
#include "sim/D2xxSim.h"
#include "sim/UsbPtySim.h"
#include "tests/CliRun.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Uxxx730_dekl::THandle;
using Uxxx730_dekl::TPar;

// ---- Packets ------------------------------------------------------------------------------------

TEST(UsbPackets, WorkedExamples) {
    // The header check makes bytes 0 to 13 and the check add up to a multiple of 256. Here the sum
    // is 0xFF + 0xFF = 510, which is 254 modulo 256, so the check is 2: its low half goes into
    // byte 14 and its high half, 0, into byte 15.
    EXPECT_EQ(Uusb7730::BuildCommandPacket(0, Uusb7730::kCmdIdentify, 0, {}),
              (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0}));

    // Bytes travel as two half-bytes, low half first. The payload opens with the rate code 4, the
    // time-out 200 as C8 00 and the repetitions 2, and then comes the request: 12 bytes, so 24
    // characters, which header bytes 12 and 13 give as 8 + 1 * 16.
    const std::uint8_t request[8] = {0x01, 0x66, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00};
    const auto payload = Uusb7730::DataPayload(9600, 200, 2, request);
    // The message id 0x0102 becomes 2, 0, 1, 0. The header sums to 532, 20 modulo 256, so its
    // check is 236 = 0xEC, sent as 0C 0E. The payload check is taken over the half-bytes and not
    // over the whole bytes: they sum to 47, and 256 - 47 = 0xD1, sent as 01 0D.
    EXPECT_EQ(Uusb7730::BuildCommandPacket(0x0102, Uusb7730::kCmdData, 0, payload),
              (Bytes{0xFF, 0xFF, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                     0x00, 0x08, 0x01, 0x0C, 0x0E, 0x04, 0x00, 0x08, 0x0C, 0x00, 0x00,
                     0x02, 0x00, 0x01, 0x00, 0x06, 0x06, 0x00, 0x00, 0x00, 0x00, 0x04,
                     0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0D}));

    // 14400 gives 4, the same code that 9600 has as the first payload byte above, so an
    // unsupported rate is not reported here. LinkSetup refuses 14400 with result 1 (see
    // OpenParameters).
    EXPECT_EQ(Uusb7730::UsbBaudCode(115200), 8);
    EXPECT_EQ(Uusb7730::UsbBaudCode(14400), 4);
}

// Sets the header check of a packet whose bytes 0..13 were changed.
void FixHeaderCheck(Bytes& p) {
    unsigned sum = 0;
    for (int i = 0; i < 14; ++i) sum += p[i];
    // The outer remainder matters when the sum is already a multiple of 256: without it the check
    // would be 256, and its high half 16 would not fit a half-byte.
    const unsigned check = (256 - sum % 256) % 256;
    p[14] = check & 15;
    p[15] = check >> 4;
}

// Builds one good reply with the command builder, since both directions share the packet format,
// then spoils a fresh copy for each case. Damage of any kind listed here has to give the same
// code, 327, whether it is in the header, the payload or the length.
TEST(UsbPackets, ReplyChecksUseTheBytesAsReceived) {
    std::uint8_t payload[16];
    for (int i = 0; i < 16; ++i) payload[i] = static_cast<std::uint8_t>(0x41 + i);
    const Bytes good = Uusb7730::BuildCommandPacket(0x1234, 0, 0, payload);
    // 16 header bytes, 16 payload bytes as 32 half-bytes and 2 check bytes make 50, so indexes 48
    // and 49, which one case below changes, are the payload check.
    ASSERT_EQ(good.size(), Uusb7730::kIdentifyReplyLength);

    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        // The id that the caller expects in the reply, which need not be the 0x1234 that the
        // packet was built with.
        std::uint16_t id;
        std::uint32_t code;
    } cases[] = {
        {"as built", [](Bytes&) {}, 0x1234, 0},
        {"other message id", [](Bytes&) {}, 0x1235, 327},
        {"no FF FF", [](Bytes& p) { p[1] = 0xFE; }, 0x1234, 327},
        {"header check", [](Bytes& p) { p[14] ^= 1; }, 0x1234, 327},
        {"payload check", [](Bytes& p) { p[48] ^= 1; }, 0x1234, 327},
        {"payload nibble", [](Bytes& p) { p[20] ^= 1; }, 0x1234, 327},
        {"short by one", [](Bytes& p) { p.pop_back(); }, 0x1234, 327},
        {"header only", [](Bytes& p) { p.resize(15); }, 0x1234, 327},
        // A nibble byte above 15 counts as it is: 0x14 + 3 * 16 is 0x44, no masking to 4 bits.
        {"wide id nibble",
         [](Bytes& p) {
             // The low id byte is now 0x14 + 0 * 16 = 0x14, so the id reads as 0x1214; masking to
             // four bits would give 0x1204. The header check is recomputed, as otherwise the
             // packet would be refused for its sum and the case would show nothing about the id.
             p[2] = 0x14;
             p[3] = 0x00;
             FixHeaderCheck(p);
         },
         0x1214, 0},
        // Sixteen more in one payload byte: the masked sum would still agree.
        {"wide payload nibble", [](Bytes& p) { p[16] += 16; }, 0x1234, 327},
    };
    for (const Case& c : cases) {
        Bytes p = good;
        c.spoil(p);
        std::uint8_t out[Uusb7730::kOutputArea];
        // The filler differs from both the payload and zero, so bytes that the check leaves alone
        // can be told from bytes it writes.
        std::memset(out, 0xEE, sizeof out);
        std::size_t n = 99;
        EXPECT_EQ(Uusb7730::CheckReplyPacket(p.data(), p.size(), c.id, out, &n), c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(n, 16u) << c.name;
            EXPECT_EQ(0, std::memcmp(out, payload, 16)) << c.name;
            EXPECT_EQ(out[16], 0) << c.name;  // the rest of the header copy is overwritten
        } else {
            // On a refused packet the caller must not find old or half-decoded data, so the output
            // starts with zero. The length is not checked in this case.
            EXPECT_EQ(out[0], 0) << c.name;
        }
    }
    // The payload is the letters A to P. The first nine and the last four are kept, and J, K and L
    // at positions 9 to 11 give way to " v.", so the text stays 16 characters long.
    const auto id = Uusb7730::IdentityText(payload);
    EXPECT_EQ(std::string(id.begin(), id.end()), "ABCDEFGHI v.MNOP");
}

// ---- Driver over the in-process simulated modules -----------------------------------------------

// Lends the fixture's simulated modules to the driver, which owns what its loader gives it.
class Borrowed : public platform::D2xx {
  public:
    // Keeps a reference only, so the simulated modules have to live until the link that holds this
    // object is closed.
    explicit Borrowed(platform::D2xx& d) : d_(d) {}
    platform::FtStatus CreateDeviceInfoList(std::uint32_t* n) override {
        return d_.CreateDeviceInfoList(n);
    }
    platform::FtStatus GetDeviceInfoDetail(std::uint32_t i, std::uint32_t* f, std::uint32_t* t,
                                           std::uint32_t* id, std::uint32_t* l, char* s, char* d,
                                           Handle* h) override {
        return d_.GetDeviceInfoDetail(i, f, t, id, l, s, d, h);
    }
    platform::FtStatus Open(int i, Handle* h) override { return d_.Open(i, h); }
    platform::FtStatus Close(Handle h) override { return d_.Close(h); }
    platform::FtStatus Read(Handle h, void* b, std::uint32_t n, std::uint32_t* got) override {
        return d_.Read(h, b, n, got);
    }
    platform::FtStatus Write(Handle h, const void* b, std::uint32_t n,
                             std::uint32_t* written) override {
        return d_.Write(h, b, n, written);
    }
    platform::FtStatus ResetDevice(Handle h) override { return d_.ResetDevice(h); }
    platform::FtStatus Purge(Handle h, std::uint32_t m) override { return d_.Purge(h, m); }
    platform::FtStatus SetTimeouts(Handle h, std::uint32_t r, std::uint32_t w) override {
        return d_.SetTimeouts(h, r, w);
    }
    platform::FtStatus GetQueueStatus(Handle h, std::uint32_t* n) override {
        return d_.GetQueueStatus(h, n);
    }
    void WaitForBytes(Handle h, std::uint32_t q, std::uint32_t w, std::uint32_t ms) override {
        d_.WaitForBytes(h, q, w, ms);
    }

  private:
    platform::D2xx& d_;
};

// The tests here call the driver directly. Open hands it a loader that wraps whatever api points
// to, Transact runs one request over h, and State looks into the driver's own data behind h. The
// modules must outlive the open link, so a test that replaces them or brings its own closes h
// first.
class UsbDriver : public ::testing::Test {
  protected:
    // Runs before the fixture's members are destroyed, so the driver closes its device while the
    // modules still exist.
    void TearDown() override {
        if (h) Uusb7730::LinkClose(&h);
    }
    // A description of a module whose D2XX calls are the simulated ones, handed in with it.
    Linka::TUsb7730 Simulovany() {
        Linka::TUsb7730 usb;
        // The loader reads api when it is called and not when the description is made, so a test
        // can point api at another simulator before it opens the link. It captures the fixture, so
        // the description must not be used after it.
        usb.nahravac = std::make_shared<const platform::D2xxLoader>([this] {
            platform::D2xxLoad load;
            load.outcome = platform::D2xxLoad::Outcome::Ok;
            load.api = std::make_unique<Borrowed>(*api);
            return load;
        });
        return usb;
    }
    // With detekce 0 the first free module is taken and with 1 the one whose serial number
    // matches. A usbTimeout of 0 asks for the driver's default, and stop, when given, can end a
    // wait from another thread.
    std::uint32_t Open(std::uint32_t detekce = 0, std::uint32_t serial = 0,
                       std::uint32_t usbTimeout = 200,
                       std::shared_ptr<const Uxxx730_dekl::TZastaveni> stop = nullptr) {
        Linka::TUsb7730 usb = Simulovany();
        usb.vyber = static_cast<Linka::TVyber>(detekce);
        usb.serial = serial;
        usb.timeoutUsb = usbTimeout;
        return Uusb7730::LinkOpen(&h, usb, nullptr, std::move(stop));
    }
    // The handle is opaque to callers and is the driver's TData underneath. It must be open, as
    // nothing here tests for null.
    Uusb7730::TData& State() { return *static_cast<Uusb7730::TData*>(h); }
    // The defaults ask for register 59 with function code 102, which is 0x66. Reply, status and
    // result are filled with 0xEE beforehand, so that a value the driver fails to set shows up,
    // also after an error. The code is delivered twice, as the return value and through the last
    // argument, and both must agree.
    std::uint32_t Transact(std::uint8_t fc = 102, std::uint8_t reg = 59) {
        std::uint8_t request[Uxxx730_dekl::kFrameSize] = {0, fc, 0, 0, reg, reg};
        std::memset(reply, 0xEE, sizeof reply);
        statusR = 0xEE;
        std::uint32_t result = 0xEE;
        const std::uint32_t r = Uusb7730::LinkTransact(h, request, reply, &statusR, &result);
        EXPECT_EQ(r, result);
        return r;
    }

    sim::D2xxSim modules;
    // The simulator that the next Open will use. It is not owned, and a test may point it at a
    // local one.
    platform::D2xx* api = &modules;
    THandle h = nullptr;
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint32_t statusR = 0;
};

// The field is 16 characters without a terminator. Copying by iterators keeps its trailing blanks,
// so comparisons see the padding as well.
std::string Text16(const Uxxx730_dekl::TPole16& p) {
    return std::string(p.begin(), p.end());
}

// Fills the simulated device list afresh for each case, opens, and works out from the identity
// text which module was taken. An open by serial number leaves VyrCislo blank, while the
// first-found open fills it with the serial number, cut to 8 characters and padded to 16.
TEST_F(UsbDriver, Selection) {
    struct Module {
        const char* description;
        const char* serial;
        bool open = false;
    };
    struct Case {
        const char* name;
        std::vector<Module> modules;
        // Under "first free one", index 0 fails on the exact description and index 1 is open
        // elsewhere, so index 2 is taken and its serial number 123456789A is kept as 12345678 and
        // eight blanks.
        std::uint32_t detekce, serial;
        std::uint32_t code;
        const char* chosenType;  // module type of the chosen one: its index
        const char* vyrCislo;
    } cases[] = {
        {"no devices", {}, 0, 0, 314, nullptr, nullptr},
        {"description differs in case or by a blank",
         {{"usb-7730", "1"}, {"USB-7730 ", "2"}, {"USB-7730x", "3"}},
         0,
         0,
         314,
         nullptr,
         nullptr},
        {"first free one, serial cut to 8",
         {{"usb-7730", "1"}, {"USB-7730", "1234567890", true}, {"USB-7730", "123456789A"}},
         0,
         0,
         0,
         "2",
         "12345678        "},
        {"first found, short serial", {{"USB-7730", "42"}}, 0, 0, 0, "0", "42              "},
        {"by serial: an open one is skipped",
         {{"USB-7730", "18000043", true}, {"USB-7730", "18000043"}},
         1,
         18000043,
         0,
         "1",
         "                "},
        {"by serial: the highest index wins",
         {{"USB-7730", "7"}, {"USB-7730", "8"}, {"USB-7730", "7"}, {"USB-7730", "9"}},
         1,
         7,
         0,
         "2",
         "                "},
        {"by serial: only an open one matches",
         {{"USB-7730", "7", true}, {"USB-7730", "8"}},
         1,
         7,
         314,
         nullptr,
         nullptr},
        {"word 1 all ones is 4294967295",
         {{"USB-7730", "4294967295"}},
         1,
         0xFFFFFFFF,
         0,
         "0",
         "                "},
        {"word 1 all ones is not -1", {{"USB-7730", "-1"}}, 1, 0xFFFFFFFF, 314, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Starts with an empty list. This is allowed only because the previous round closed its
        // link, which would otherwise still refer to the old modules.
        modules = sim::D2xxSim();
        for (std::size_t i = 0; i < c.modules.size(); ++i) {
            sim::SimModule& m = modules.Add(c.modules[i].description, c.modules[i].serial);
            m.openElsewhere = c.modules[i].open;
            // The module reports its own list index as its type, which makes the choice visible
            // from outside.
            m.module.SetType(std::to_string(i));
        }
        EXPECT_EQ(Open(c.detekce, c.serial), c.code) << c.name;
        if (c.code != 0) {
            // A failed open must leave the handle null, or TearDown would try to close it.
            EXPECT_EQ(h, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(h, nullptr) << c.name;
        // The type field has nine characters, so index 2 gives "2", eight blanks of padding and
        // then " v.2.03".
        EXPECT_EQ(QString::fromStdString(Uusb7730::Identity(h)),
                  QStringLiteral("module: %1         v.2.03").arg(QLatin1String(c.chosenType)))
            << c.name;
        EXPECT_EQ(Text16(State().VyrCislo), c.vyrCislo) << c.name;
        EXPECT_EQ(State().Otevreno, 1u);
        Uusb7730::LinkClose(&h);
    }
}

// What the USB-7730 row lists as present: the modules that the first-found open looks among (the
// exact description only), in their order, each with its serial number and whether a program has
// it open, this one included; listing opens none.
TEST_F(UsbDriver, TheRowListsTheModulesPresent) {
    struct Module {
        const char* description;
        const char* serial;
        bool open = false;
    };
    struct Case {
        const char* name;
        std::vector<Module> modules;
        std::vector<Uxxx730_dekl::TPritomny> present;
    } cases[] = {
        {"no devices", {}, {}},
        {"other descriptions are not modules",
         {{"usb-7730", "1"}, {"USB-7730 ", "2"}, {"FT232R USB UART", "3"}},
         {}},
        {"in the list's order, open ones marked",
         {{"USB-7730", "18000077", true}, {"FT232R USB UART", "A1"}, {"USB-7730", "18000043"}},
         {{.serial = "18000077", .otevreny = true}, {.serial = "18000043"}}},
    };
    const Rozhrani::TRadek* usb = Rozhrani::Podle(Txxx730::USB7730);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules = sim::D2xxSim();
        for (const Module& m : c.modules)
            modules.Add(m.description, m.serial).openElsewhere = m.open;
        // Each call to Simulovany makes a separate loader over the same modules, so the listing
        // and the later open share nothing but the simulated device list.
        EXPECT_EQ(usb->Pritomne(Simulovany()), c.present);
        // Still free to open after the listing, so the first free module opens.
        const bool anyFree = std::any_of(c.present.begin(), c.present.end(),
                                         [](const auto& m) { return !m.otevreny; });
        // For an empty list any_of is false, so the two cases without a module expect kNotFound,
        // just as a list with every module in use would.
        EXPECT_EQ(Open(), anyFree ? 0u : Uusb7730::kNotFound);
        if (h) Uusb7730::LinkClose(&h);
    }
    // The module this program has open is listed as open.
    modules = sim::D2xxSim();
    modules.Add("USB-7730", "18000043");
    ASSERT_EQ(Open(), 0u);
    EXPECT_EQ(usb->Pritomne(Simulovany()),
              (std::vector<Uxxx730_dekl::TPritomny>{{.serial = "18000043", .otevreny = true}}));
}

// Covers the limits and the order of the refusals. A time-out of 10000 and 15 repetitions are
// still accepted, and one more of either gives 2. A rate the link does not have gives 1, a null
// handle or handle pointer 312, and missing or foreign parameters 311.
TEST_F(UsbDriver, OpenParameters) {
    modules.Add();
    ASSERT_EQ(Open(0, 18000043, 0), 0u);
    // The time-out was given as 0, which stands for the default of 1500 ms.
    EXPECT_EQ(State().Par_USBTimeout, 1500u);
    // The serial number is kept as decimal text even though this open takes the first module found
    // and does not select by it.
    EXPECT_EQ(State().Par_Serial, "18000043");
    EXPECT_EQ(Text16(State().TypFW), "USB-7730  v.2.03");
    EXPECT_EQ(Uusb7730::LinkSetup(h, 14400, 200, 2), 1u);
    EXPECT_EQ(Uusb7730::LinkSetup(h, 19200, 10001, 2), 2u);
    EXPECT_EQ(Uusb7730::LinkSetup(h, 19200, 200, 16), 2u);
    EXPECT_EQ(Uusb7730::LinkSetup(nullptr, 19200, 200, 2), 312u);
    EXPECT_EQ(Uusb7730::LinkSetup(h, 19200, 10000, 15), 0u);
    EXPECT_EQ(Uusb7730::LinkOpen(nullptr, Linka::TUsb7730{}), 312u);
    THandle other = nullptr;
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &other, nullptr), 311u);
    // A description of another interface reaches no driver but its own.
    const Uxxx730_dekl::TDriver& driver = *Rozhrani::Podle(Txxx730::USB7730)->ovladac;
    // The description holds another interface's alternative, so the driver has to refuse it before
    // it touches the handle, which stays null.
    EXPECT_EQ(driver.LinkOpen(&other, Linka::TKx7730{}, nullptr, nullptr), 311u);
    EXPECT_EQ(other, nullptr);
}

TEST_F(UsbDriver, TransactionFillsReplyAndLog) {
    sim::SimModule& m = modules.Add();
    m.module.Converter().SetRegister(59, 0x2A);
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Uusb7730::LinkSetup(h, 9600, 200, 2), 0u);
    ASSERT_EQ(Transact(102, 59), 0u);
    EXPECT_EQ(statusR, 0u);
    EXPECT_EQ(reply[2], 0x2A);  // reply byte 6
    // This function code carries four data bytes. The rest of the output area is cleared, so
    // nothing of an earlier, longer reply can be taken for data.
    for (std::size_t i = 4; i < Uusb7730::kOutputArea; ++i) ASSERT_EQ(reply[i], 0) << i;
    EXPECT_EQ(reply[Uusb7730::kOutputArea], 0xEE);  // beyond the first 100 bytes: untouched
    const Uxxx730_dekl::TZprava& z = State().Diag_PosledniZ[0];
    // 10 + 10 characters at 9600 Bd and the turnaround: 26 ms, as the module counts it.
    EXPECT_EQ(z.Doba485, 260u);
    // Times are kept in tenths of a millisecond, so 26 ms is 260.
    EXPECT_EQ(State().DobaUSB, 260u);
    EXPECT_EQ(z.Opak, 0u);
    EXPECT_EQ(z.Vyslano[4], 59);
    EXPECT_EQ(z.Prijato[2], 0x2A);

    // The converter does not answer: the module tries 1 + 2 times and reports 4.
    m.module.Converter().MutableFaults().silent = true;
    EXPECT_EQ(Transact(), 4u);
    EXPECT_EQ(State().Diag_ChyboveZ[0].Opak, 2u);
    // Three times the request's 12.5 ms and the 200 ms time-out, rounded up to whole ms.
    EXPECT_EQ(State().Diag_ChyboveZ[0].Doba485, 6380u);
    // 3 * (12.5 + 200) is 637.5 ms, rounded up to 638 and kept as 6380 tenths.
    EXPECT_EQ(State().DobaUSB, 6380u);
    EXPECT_EQ(State().Diag_CelkemChyb, 1u);
}

// A module that answers every data command with the same payload.
class FixedReplyModule : public sim::D2xxSim {
  public:
    std::array<std::uint8_t, 25> data{};
    // Answers data commands itself and leaves the other ones, such as identification, to the
    // ordinary simulator, so opening the link works as usual.
    platform::FtStatus Write(Handle h, const void* b, std::uint32_t n,
                             std::uint32_t* written) override {
        const auto* p = static_cast<const std::uint8_t*>(b);
        // Anything shorter than the 16-byte header cannot be examined at index 8 and goes to the
        // base as well.
        if (n < 16 || p[8] != Uusb7730::kCmdData) return D2xxSim::Write(h, b, n, written);
        // Puts the id together from its four half-bytes, lowest first: 2, 0, 1, 0 gives 2 + 256 =
        // 0x0102. The reply has to repeat it, since the driver refuses another id with 327.
        const auto id = static_cast<std::uint16_t>(p[2] + p[3] * 16 + p[4] * 256 + p[5] * 4096);
        const Bytes r = Uusb7730::BuildCommandPacket(id, Uusb7730::kCmdData, 0, data);
        pending.insert(pending.end(), r.begin(), r.end());
        *written = n;
        return platform::kFtOk;
    }
    // Both sources count, so the driver sees the fixed reply as well as bytes queued by the base
    // simulator.
    platform::FtStatus GetQueueStatus(Handle h, std::uint32_t* n) override {
        const platform::FtStatus st = D2xxSim::GetQueueStatus(h, n);
        *n += static_cast<std::uint32_t>(pending.size());
        return st;
    }
    // Serves the fixed reply before the base queue and may hand it out in pieces: what does not
    // fit into n stays for the next read. A single read never mixes the two sources.
    platform::FtStatus Read(Handle h, void* b, std::uint32_t n, std::uint32_t* got) override {
        if (pending.empty()) return D2xxSim::Read(h, b, n, got);
        *got = static_cast<std::uint32_t>(std::min<std::size_t>(n, pending.size()));
        std::memcpy(b, pending.data(), *got);
        pending.erase(pending.begin(), pending.begin() + *got);
        return platform::kFtOk;
    }
    // Reply bytes not read yet, in sending order. Only Read removes them.
    Bytes pending;
};

// A stop ends the wait for the module's reply at once, with kStopped, and is no module gone: the
// link stays open as it was.
TEST_F(UsbDriver, AStopEndsTheWaitForTheModule) {
    modules.Add();
    const auto stop = std::make_shared<Uxxx730_dekl::TZastaveni>();
    // The time-out of 5 s is longer than the 3 s delay set below, so without the stop the
    // transaction would wait for the reply and succeed. Neither can end the wait by itself at the
    // moment of the stop.
    ASSERT_EQ(Open(0, 0, 5000, stop), 0u);
    std::string error;
    ASSERT_TRUE(modules.Configure("late=3000", &error)) << error;
    std::uint32_t r = 0;
    std::thread t([&] { r = Transact(); });
    // Gives the other thread time to send its command and enter the wait, so that the stop arrives
    // during it and not before.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop->Zastav(SIGTERM);
    t.join();
    EXPECT_EQ(r, Uxxx730_dekl::kStopped);
    // The stop stays set, so a later transaction on the same link ends with the same code.
    EXPECT_EQ(Transact(), Uxxx730_dekl::kStopped);
    EXPECT_EQ(State().Otevreno, 1u);
}

// Uses a fixed payload whose bytes are 0xA0 plus their index, so each value in the reply tells
// which payload byte it came from. The layout shown is the result, the time in ms with the low
// byte first, the repetitions, the status at index 8 and the data from index 9.
TEST_F(UsbDriver, FunctionCodeCAKeepsSixteenDataBytes) {
    FixedReplyModule fixed;
    fixed.Add();
    // Has to come before Open, as the loader wraps the simulator that api names at that time.
    api = &fixed;
    for (std::uint8_t i = 0; i < 25; ++i) fixed.data[i] = static_cast<std::uint8_t>(0xA0 + i);
    fixed.data[0] = 0;  // result
    fixed.data[1] = 0x34;
    fixed.data[2] = 0x12;  // 0x1234 ms
    fixed.data[3] = 5;     // repetitions
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Transact(0xCA), 0u);
    // Payload bytes 9 to 24 become reply bytes 0 to 15, so the last is 0xA9 + 15 = 0xB8, the end
    // of the 25-byte payload.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(reply[i], 0xA9 + i) << i;
    for (std::size_t i = 16; i < Uusb7730::kOutputArea; ++i) ASSERT_EQ(reply[i], 0) << i;
    EXPECT_EQ(statusR, 0xA8u);
    // The module counts whole milliseconds and the log tenths, so 0x1234 = 4660 ms is logged as
    // 46600.
    EXPECT_EQ(State().Diag_PosledniZ[0].Doba485, 0x1234 * 10u);
    EXPECT_EQ(State().Diag_PosledniZ[0].Opak, 5u);

    ASSERT_EQ(Transact(0x66), 0u);
    // The same payload with function code 0x66 yields only its first four data bytes; the twelve
    // behind them must be dropped and not passed on.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reply[i], 0xA9 + i) << i;
    for (std::size_t i = 4; i < Uusb7730::kOutputArea; ++i) ASSERT_EQ(reply[i], 0) << i;

    // A result the module reports is passed on, with its figures still logged.
    fixed.data[0] = 4;
    EXPECT_EQ(Transact(0x66), 4u);
    EXPECT_EQ(State().Diag_ChyboveZ[0].StatusR, 0xA8u);
    EXPECT_EQ(State().Diag_ChyboveZ[0].Opak, 5u);
    EXPECT_EQ(State().Diag_CelkemChyb, 1u);
    Uusb7730::LinkClose(&h);  // before the module goes
}

TEST_F(UsbDriver, ModuleFaults) {
    struct Case {
        const char* name;
        sim::UsbFaults faults;
        std::uint32_t code;
    } cases[] = {
        {"wrong message id", {.wrongId = true}, 327},
        {"malformed packet", {.malformed = true}, 327},
        {"reply after the USB timeout", {.lateMs = 400}, 328},
        {"module result 4", {.result = 4}, 4},
        {"silent module", {.silent = true}, 314},
    };
    sim::SimModule& m = modules.Add();
    // The USB time-out of 60 ms is well below the 400 ms of the late case, and keeps the silent
    // case short.
    ASSERT_EQ(Open(0, 0, 60), 0u);
    for (const Case& c : cases) {
        m.module.SetFaults(c.faults);
        EXPECT_EQ(Transact(), c.code) << c.name;
        EXPECT_EQ(statusR, 0u) << c.name;
        // Transact had filled the reply with 0xEE, so zeros here show that the driver clears the
        // output area on each kind of failure.
        for (std::size_t i = 0; i < Uusb7730::kOutputArea; ++i) ASSERT_EQ(reply[i], 0) << c.name;
        // Index 0 is the newest entry of the failure log, so it belongs to the transaction just
        // made.
        EXPECT_EQ(State().Diag_ChyboveZ[0].StatusP, c.code) << c.name;
        // After any failure the link stays usable (stale bytes are dropped first).
        m.module.SetFaults({});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Only the late case has a packet still on its way. Waiting until it is queued whole makes
        // the next transaction meet stale bytes for certain, and the deadline keeps a missing
        // packet from hanging the test.
        while (modules.QueuedBytes() < Uusb7730::kDataReplyLength && c.faults.lateMs &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(Transact(), 0u) << c.name << " then healthy";
    }
}

TEST_F(UsbDriver, LateReplyIsDrainedBeforeTheNextCommand) {
    sim::SimModule& m = modules.Add();
    ASSERT_EQ(Open(0, 0, 50), 0u);
    m.module.MutableFaults().lateMs = 150;
    EXPECT_EQ(Transact(), 328u);
    m.module.SetFaults({});
    // The late packet arrives; it has to go before the next exchange reads its reply.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (modules.QueuedBytes() < Uusb7730::kDataReplyLength &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Exactly one stale reply is waiting. If it were still there at the next exchange, its old
    // message id would be read first and give 327.
    ASSERT_EQ(modules.QueuedBytes(), Uusb7730::kDataReplyLength);
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(modules.QueuedBytes(), 0u);
}

TEST_F(UsbDriver, UnpluggedAndPluggedBack) {
    modules.Add();
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Transact(), 0u);
    modules.Unplug(0);
    EXPECT_EQ(Transact(), 314u);
    // The device is closed but the handle and its data remain, which is what lets later
    // transactions open the module again.
    EXPECT_EQ(State().Otevreno, 0u);
    EXPECT_EQ(Transact(), 314u);  // every transaction tries once more
    modules.Plug(0);
    EXPECT_EQ(Transact(), 0u);  // no new LinkOpen
    EXPECT_EQ(State().Otevreno, 1u);
    // Message ids go on counting over the reopen; failed presence checks use none.
    EXPECT_EQ(modules.Module(0).module.LastMessageId(), 1);
    // The two failed transactions are counted, and reopening does not reset the total.
    EXPECT_EQ(State().Diag_CelkemChyb, 2u);
}

TEST_F(UsbDriver, MessageIdsWrapAfter65536DataCommands) {
    sim::SimModule& m = modules.Add();
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Transact(), 0u);
    EXPECT_EQ(m.module.LastMessageId(), 0);
    ASSERT_EQ(Transact(), 0u);
    EXPECT_EQ(m.module.LastMessageId(), 1);
    // The counter is wider than the id in the packet, which carries its low 16 bits: 65535 goes
    // out as 0xFFFF, and the following 65536 as 0. The counter itself goes on to 65537.
    State().ZpravaID = 65535;  // as after 65535 data commands
    ASSERT_EQ(Transact(), 0u);
    EXPECT_EQ(m.module.LastMessageId(), 0xFFFF);
    ASSERT_EQ(Transact(), 0u);  // the 65537th
    EXPECT_EQ(m.module.LastMessageId(), 0);
    EXPECT_EQ(State().ZpravaID, 65537u);
}

// CPU time of this process while f runs, against the time that passed.
template <class F>
std::pair<double, double> CpuAndWallMs(F&& f) {
    // Measures the whole process, so busy waiting in a thread other than the caller's would count
    // too.
    auto cpu = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    const double c0 = cpu();
    const auto w0 = std::chrono::steady_clock::now();
    f();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    return {cpu() - c0, wall};
}

TEST_F(UsbDriver, WaitingForASilentModuleTakesNoCpu) {
    sim::SimModule& m = modules.Add();
    ASSERT_EQ(Open(0, 0, 150), 0u);
    m.module.MutableFaults().silent = true;
    const auto [cpu, wall] = CpuAndWallMs([&] { EXPECT_EQ(Transact(), 314u); });
    EXPECT_GE(wall, 300.0);  // the presence check and the check after the reopen attempt
    // A loop that polls without sleeping would use about as much CPU time as wall time. A quarter
    // leaves room for the simulator and a loaded machine.
    EXPECT_LT(cpu, wall / 4) << "cpu " << cpu << " ms of " << wall << " ms";
}

// ---- Backends end to end ------------------------------------------------------------------------

using cli_run::Outcome;
using cli_run::RunCli;

// A settings file of our own beside the tests, and the two ways of reaching a simulated module.
class UsbEndToEnd : public ::testing::Test {
  protected:
    // The settings path, the backend override and the environment are shared by the whole process,
    // so they are set for each test and undone in TearDown. The sysroot directory is not created
    // here, so until StartTty runs no module can be found in it.
    void SetUp() override {
        platform::SetD2xxBackendOverride(std::nullopt);  // what an earlier command line chose
        ASSERT_TRUE(dir.isValid());
        platform::SetIniPath(dir.filePath(QStringLiteral("ORVA.ini")));
        setenv("ORVA_SYSROOT", dir.filePath(QStringLiteral("root")).toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        pty.Stop();
        platform::SetD2xxBackendOverride(std::nullopt);
        platform::SetIniPath(QString());
        unsetenv("ORVA_SYSROOT");
        unsetenv("ORVA_D2XX_SIM");
        if (library) dlclose(library);
    }
    // Replaces the whole file. It is closed on return, so the text is on disk before a command
    // line reads it. A failed ASSERT leaves only this helper and not the calling test.
    void WriteIni(const QByteArray& text) {
        QFile f(platform::IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The module on a pseudo-terminal, found through a fake sysfs tree.
    void StartTty(const sim::UsbPtySim::Device& device = {}) {
        // The converter gets its identity and configuration before the terminal is started, so the
        // first reader already finds them.
        pty.With([](sim::UsbModuleSim& m) {
            m.Converter().SetIdentification("ABCDEFGH1.00");
            m.Converter().SetConfiguration(Dekl::DefaultKX3916());
            return 0;
        });
        // The same directory that ORVA_SYSROOT names, which is how the driver comes to find this
        // module.
        pty.SetSysroot(dir.filePath(QStringLiteral("root")).toStdString(), device);
        std::string error;
        ASSERT_TRUE(pty.Start(&error)) << error;
    }
    // The simulated library, held loaded by the test so that its modules keep their state
    // between the command line's runs.
    void LoadLibrary(const char* settings = "ident=ABCDEFGH1.00") {
        // Set before the library is loaded, so the settings are in place when the simulator looks
        // for them.
        setenv("ORVA_D2XX_SIM", settings, 1);
        library = dlopen(ORVA_SIM_D2XX, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        WriteIni("[USB-7730]\nBackend=d2xx\n[Libraries]\nFTD2XX=" ORVA_SIM_D2XX "\n");
    }
    int Configure(const char* settings) {
        // The entry point is looked up in the copy held by LoadLibrary, which must have run first.
        // If it is missing the result is -1, which the callers' check for 0 catches.
        auto fn = reinterpret_cast<int (*)(const char*)>(dlsym(library, "OrvaD2xxSim_Configure"));
        return fn ? fn(settings) : -1;
    }

    QTemporaryDir dir;
    sim::UsbPtySim pty;
    void* library = nullptr;
};

// identify, read --json, and write + read back for each model, through one backend.
void IdentifyReadWrite(const QStringList& link) {
    const Outcome id = RunCli(link + QStringList{"identify"});
    ASSERT_EQ(id.status, 0) << id.err.toStdString();
    // The converter's identity comes first and the module's second. The converter reports
    // ABCDEFGH1.00, and the " v." is put in after its first eight characters.
    EXPECT_EQ(id.out, "ABCDEFGH v.1.00\nmodule: USB-7730  v.2.03\n");

    const Outcome factory = RunCli(link + QStringList{"read", "KX-3916", "--json"});
    ASSERT_EQ(factory.status, 0) << factory.err.toStdString();
    // The expected text is taken from a converter that was given the same defaults and not from
    // the defaults directly, so whatever storing does to them affects both sides alike.
    sim::ConverterSim factoryState;
    factoryState.SetConfiguration(Dekl::DefaultKX3916());
    EXPECT_EQ(factory.out.toUtf8(),
              KonfiguraceJson::ToJson(factoryState.Configuration(), "KX-3916") + "\n");

    struct Model {
        const char* name;
        Dekl::TORVA config;
    } models[] = {{"KX-3916", Dekl::DefaultKX3916()},
                  {"KX-4916", Dekl::DefaultKX4916()},
                  {"KX-4958", Dekl::DefaultKX4958()}};
    for (Model& m : models) {
        // These fields are changed from what was set up so that the read back proves the write.
        // The note is padded to 45 characters, for KX-3916 20 of text and 25 blanks, because the
        // JSON texts are compared whole.
        m.config.Presah = 1500;
        m.config.TX_Mode = QLatin1String(m.name) == QLatin1String("KX-4916") ? 1 : 2;
        m.config.Poznamka = QStringLiteral("%1 in cabinet B").arg(m.name).leftJustified(45, ' ');
        const QByteArray json = KonfiguraceJson::ToJson(m.config, m.name);
        // The dash makes the command take the configuration from standard input, which RunCli
        // fills from its second argument.
        const Outcome w = RunCli(link + QStringList{"write", m.name, "-"}, json);
        ASSERT_EQ(w.status, 0) << m.name << ": " << w.err.toStdString();
        const Outcome r = RunCli(link + QStringList{"read", m.name, "--json"});
        ASSERT_EQ(r.status, 0) << m.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.out.toUtf8(), json + "\n") << m.name;
    }
}

TEST_F(UsbEndToEnd, TtyBackend) {
    StartTty();
    // Neither the command line nor a settings file names a backend here, so this also shows that
    // the terminal is used without being asked for.
    IdentifyReadWrite({"--interface", "usb7730", "--usb-timeout", "1000"});
}

TEST_F(UsbEndToEnd, LibraryBackend) {
    LoadLibrary();
    IdentifyReadWrite({"--interface", "usb7730", "--usb-backend", "d2xx", "--serial", "18000043"});
}

TEST_F(UsbEndToEnd, LibraryByNameChosenInTheSettings) {
    // No path in the settings: libftd2xx.so is found by the system loader's search (the test
    // program's run path holds the simulated one).
    WriteIni("[USB-7730]\nBackend=d2xx\n");
    setenv("ORVA_D2XX_SIM", "serial=77;type=SIM-7730;version=9.99", 1);
    // No backend option is given, so the choice has to come from the settings file. The serial
    // number matches the one set for the simulator above.
    const Outcome o = RunCli({"--interface", "usb7730", "--serial", "77", "identify"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    // No ident was set this time, so the converter answers with its built-in identity, while the
    // type and version of the module come from the settings string.
    EXPECT_EQ(o.out, "KX-3916  v.1.00\nmodule: SIM-7730  v.9.99\n");
}

// Tells the two ways of failing apart: a file that cannot be loaded gives 329, and one that loads
// but lacks an entry point gives 330 and names it.
TEST_F(UsbEndToEnd, LibraryLoadFailures) {
    struct Case {
        QByteArray ini;
        const char* err;
    } cases[] = {
        {"[Libraries]\nFTD2XX=/nonexistent/libftd2xx.so\n",
         "COM port failure: FTD2XX.dll library not found (329): USB-7730 module failure (the "
         "first USB-7730 module found)\ndetail: /nonexistent/"},
        {"[Libraries]\nFTD2XX=" ORVA_SIM_D2XX_INCOMPLETE "\n",
         "COM port failure: FTD2XX.dll library error (330): USB-7730 module failure (the first "
         "USB-7730 module found)\ndetail: " ORVA_SIM_D2XX_INCOMPLETE
         ": no entry point FT_ListDevices\n"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        const Outcome o = RunCli({"--interface", "usb7730", "--usb-backend", "d2xx", "identify"});
        EXPECT_EQ(o.status, 1);
        // Only the beginning is compared, as the text after the path comes from the system's
        // loader and differs between systems.
        EXPECT_TRUE(o.err.startsWith(QLatin1String(c.err))) << o.err.toStdString();
    }
}

TEST_F(UsbEndToEnd, LibraryModuleUnpluggedBetweenTransactions) {
    LoadLibrary();
    // Both the handle pointer and the parameters are null, and the answer is 312, so the handle
    // pointer is checked first. Null parameters alone give 311 (see OpenParameters).
    ASSERT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, nullptr, nullptr), 312u);
    // The backend and library that the settings file names, handed to the link.
    Linka::TUsb7730 usb;
    usb.timeoutUsb = 100;
    THandle h = nullptr;
    ASSERT_EQ(Txxx730::LinkOpen(&h, Vedeni::Vyres(Linka::TPopis{usb}).popis.rozhrani), 0u);
    auto request = [&] {
        std::uint8_t b3 = 0, b4 = 59, b5 = 59, b6 = 0, b7 = 0;
        // Starts at -1, so a call that never sets the result cannot pass for a success.
        std::int32_t result = -1;
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        Txxx730::LinkRequest(Txxx730::USB7730, h, 0, 102, 0, b3, b4, b5, b6, b7, result, reply);
        return result;
    };
    EXPECT_EQ(request(), 0);
    ASSERT_EQ(Configure("module=0;unplugged=1"), 0);
    EXPECT_EQ(request(), 314);
    // The module returns and spoils its id in the same step. Getting 327 instead of 314 shows that
    // the link found it again before the exchange failed.
    ASSERT_EQ(Configure("unplugged=0;wrong-id=1"), 0);
    EXPECT_EQ(request(), 327);
    ASSERT_EQ(Configure("wrong-id=0"), 0);
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(Txxx730::LinkClose(Txxx730::USB7730, &h), 0u);
    EXPECT_EQ(h, nullptr);
}

TEST_F(UsbEndToEnd, TtyModuleUnpluggedAndOpenElsewhere) {
    StartTty();
    TPar par;
    // Element 2 is the USB time-out in ms. It is kept short, since the unplugged case below may
    // have to wait for it.
    par[2] = 100;
    THandle h = nullptr;
    ASSERT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &h, &par), 0u);
    std::uint8_t request[Uxxx730_dekl::kFrameSize] = {0, 102, 0, 0, 59, 59};
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint32_t statusR = 0, result = 0;
    auto transact = [&] {
        return Txxx730::LinkTransact(Txxx730::USB7730, h, request, reply, &statusR, &result);
    };
    EXPECT_EQ(transact(), 0u);
    pty.Unplug();  // the terminal hangs up and its entries go
    EXPECT_EQ(transact(), 314u);
    std::string error;
    ASSERT_TRUE(pty.Plug(&error)) << error;  // a new terminal behind the same name
    EXPECT_EQ(transact(), 0u);

    // A second link finds the module busy.
    THandle second = nullptr;
    // The first link is still open and holds the device, even though both belong to this process.
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &second, &par), 314u);
    EXPECT_EQ(Txxx730::LinkClose(Txxx730::USB7730, &h), 0u);
    // So does it when another program holds the device.
    const QByteArray node = dir.filePath(QStringLiteral("root/dev/ttyUSB0")).toLocal8Bit();
    const int fd = ::open(node.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file and not to the process, so the driver's own attempt
    // conflicts with this one although both come from the same process. Closing fd releases it.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &second, &par), 314u);
    ::close(fd);
    EXPECT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &second, &par), 0u);
    EXPECT_EQ(Txxx730::LinkClose(Txxx730::USB7730, &second), 0u);
}

// Finding the module opens nothing but the module chosen: an opening raises DTR and RTS, and
// resets the board on an unrelated adapter beside it. Whether another program holds the module
// is learnt from the kernel's lock list (see TtyModuleUnpluggedAndOpenElsewhere) or a UUCP lock
// file, without opening it.
TEST_F(UsbEndToEnd, TtyFindingOpensOnlyTheChosenModule) {
    // The module goes to ttyUSB1, which leaves ttyUSB0 for the unrelated adapter built by hand
    // below.
    StartTty({"ttyUSB1", "USB-7730", "18000043"});
    const std::string root = dir.filePath(QStringLiteral("root")).toStdString();
    // The unrelated adapter comes first in the list; its node is a file watched for openings.
    const std::string usb = root + "/sys/devices/pci0/usb2/2-1";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(usb + "/2-1:1.0/ttyUSB0")));
    std::ofstream(usb + "/product") << "FT232R USB UART\n";
    std::ofstream(usb + "/serial") << "A1B2C3\n";
    ASSERT_EQ(::symlink((usb + "/2-1:1.0/ttyUSB0").c_str(),
                        (root + "/sys/bus/usb-serial/devices/ttyUSB0").c_str()),
              0);
    const std::string other = root + "/dev/ttyUSB0";
    std::ofstream(other) << "";
    // Non-blocking, so that reading with no event waiting returns at once and counts as no
    // openings.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is added after the file was written, so the test's own opening of it is not
    // counted.
    ASSERT_GE(::inotify_add_watch(watch, other.c_str(), IN_OPEN), 0);
    auto openings = [&] {
        char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        // Events for a watched file, unlike those for a directory, carry no name, so each takes
        // exactly the size of the structure and the division gives their number.
        return n > 0 ? n / static_cast<ssize_t>(sizeof(inotify_event)) : 0;
    };

    TPar par;
    par[2] = 100;
    THandle h = nullptr;
    ASSERT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &h, &par), 0u);
    EXPECT_EQ(Txxx730::LinkClose(Txxx730::USB7730, &h), 0u);

    // A lock file of a running process marks the module busy; one whose process is gone does not.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/run/lock")));
    const std::string lock = root + "/run/lock/LCK..ttyUSB1";
    const pid_t gone = fork();
    // The child leaves with _exit, so it runs none of the test program's exit handlers.
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    // The child has to be collected as well as ended: until then its process id still exists and
    // the lock file would look held.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    struct Case {
        const char* name;
        pid_t holder;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"held by a running process", ::getpid(), 314u},
        {"stale lock file", gone, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id is written right-aligned in ten characters with a newline, the usual text
        // form of such lock files. The temporary stream closes at the end of the statement, so the
        // file is complete before the open below, and a second round replaces it.
        std::ofstream(lock) << std::setw(10) << c.holder << "\n";
        THandle link = nullptr;
        EXPECT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &link, &par), c.code);
        if (link) {
            EXPECT_EQ(Txxx730::LinkClose(Txxx730::USB7730, &link), 0u);
        }
    }
    ::unlink(lock.c_str());
    // Read once at the end, so it covers the plain open as well as the two attempts with a lock
    // file.
    EXPECT_EQ(openings(), 0) << "the unrelated adapter was opened";
    ::close(watch);
}

TEST_F(UsbEndToEnd, TtyWaitForASilentModuleTakesNoCpu) {
    StartTty();
    TPar par;
    par[2] = 150;
    THandle h = nullptr;
    ASSERT_EQ(Txxx730::LinkOpen(Txxx730::USB7730, &h, &par), 0u);
    // The module is silenced only after the link is open, so the time measured is that of the
    // transaction alone.
    pty.With([](sim::UsbModuleSim& m) {
        m.MutableFaults().silent = true;
        return 0;
    });
    std::uint8_t request[Uxxx730_dekl::kFrameSize] = {0, 102, 0, 0, 59, 59};
    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint32_t statusR = 0, result = 0;
    const auto [cpu, wall] = CpuAndWallMs([&] {
        EXPECT_EQ(Txxx730::LinkTransact(Txxx730::USB7730, h, request, reply, &statusR, &result),
                  314u);
    });
    // Two waits of 150 ms each, as with the library backend in WaitingForASilentModuleTakesNoCpu.
    EXPECT_GE(wall, 300.0);
    EXPECT_LT(cpu, wall / 4) << "cpu " << cpu << " ms of " << wall << " ms";
    Txxx730::LinkClose(Txxx730::USB7730, &h);
}

// Wrong usage ends with status 2 and a failure of the link with status 1. The limits are tried
// just beyond the edge: 4294967296 is one more than a 32-bit serial number can hold, and 60001 one
// more than the longest time-out.
TEST_F(UsbEndToEnd, UsageAndFailures) {
    struct Row {
        QStringList args;
        int status;
        const char* err;
    } rows[] = {
        {{"--interface", "usb7730", "--usb-backend", "ftdi", "identify"}, 2, "unknown USB backend"},
        {{"--interface", "usb7730", "--serial", "12x", "identify"}, 2, "--serial wants a number"},
        {{"--interface", "usb7730", "--serial", "4294967296", "identify"},
         2,
         "--serial wants a number"},
        {{"--interface", "usb7730", "--usb-timeout", "60001", "identify"},
         2,
         "--usb-timeout wants a number from 0 to 60000"},
        {{"--serial", "5", "identify"}, 2, "are for usb7730 only"},
        {{"--interface", "usb7730", "--port", "1", "identify"}, 2, "for com and mcom only"},
        // An empty fake tree: no module.
        {{"--interface", "usb7730", "--usb-backend", "tty", "identify"},
         1,
         "COM port failure: USB-7730 module not found (314): USB-7730 module failure (the first "
         "USB-7730 module found)\n"},
        {{"--interface", "usb7730", "--usb-backend", "tty", "--serial", "18000043", "identify"},
         1,
         "COM port failure: USB-7730 module not found (314): USB-7730 module failure (USB-7730 "
         "module 18000043)\n"},
    };
    for (const auto& r : rows) {
        const Outcome o = RunCli(r.args);
        EXPECT_EQ(o.status, r.status) << r.args.join(' ').toStdString();
        // Looks for the text anywhere in the error output, so the rows need only the part that
        // matters.
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.toStdString();
    }
}

}  // namespace
