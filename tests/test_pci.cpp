// Tests of the PCI-7730 and PCI-7734U card links: the drivers and orva-cli against the simulated
// card libraries of this build.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Vedeni.h"
#include "data/Dekl.h"
#include "drivers/CardPoll.h"
#include "drivers/Upci7730.h"
#include "drivers/Upci7734u.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "platform/SerialPort.h"
#include "sim/VextuSim.h"
#include "tests/CliRun.h"
#include "tests/MemLink.h"

using Uxxx730_dekl::kFrameSize;
using Uxxx730_dekl::THandle;
using Uxxx730_dekl::TPar;

namespace {

std::string Text(const Uxxx730_dekl::TPole16& p) {
    return std::string(p.begin(), p.end());
}

// A card link opened through the dispatcher, with the simulated libraries set up per test and a
// settings file of the test's own.
class Pci : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Dekl::SetSettingsPath(dir.filePath(QStringLiteral("ORVA.ini")));
    }
    void TearDown() override {
        if (h) {
            EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
        }
        // Nothing may be left open: the libraries refuse a new configuration while a card is.
        EXPECT_EQ(OX9162Sim_Configure(""), 0);
        EXPECT_EQ(OX952Sim_Configure(""), 0);
        Dekl::SetSettingsPath(QString());
    }
    void Settings(const QByteArray& text) {
        QFile f(dir.filePath(QStringLiteral("ORVA.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Opens the card of the block's words, with the library that the settings file names (the
    // program hands it to the link as every open does).
    std::uint32_t Open(std::uint8_t type, std::array<std::uint32_t, 4> words) {
        typ = type;
        TPar p;
        for (std::size_t i = 0; i < words.size(); ++i) p[i] = words[i];
        const Linka::TPopis popis{*Linka::ZBloku(typ, p)};
        return Txxx730::LinkOpen(&h, Vedeni::Vyres(popis).popis.rozhrani, nullptr, &detail);
    }
    std::string detail;  // the system's reason for the last open's failure
    // One register read (function 102) of register 4; returns LinkTransact's value.
    std::uint32_t Transact() {
        std::uint8_t request[kFrameSize] = {0, 102, 0, 0, 4, 4, 0, 0};
        std::memset(reply, 0xEE, sizeof reply);
        statusR = result = 0xDEAD;
        return Txxx730::LinkTransact(typ, h, request, reply, &statusR, &result);
    }
    bool ReplyZero() const {
        return std::all_of(reply, reply + 16, [](std::uint8_t b) { return b == 0; });
    }
    Upci7730::TData* Card7730() { return static_cast<Upci7730::TData*>(h); }
    Upci7734u::TData* Card7734u() { return static_cast<Upci7734u::TData*>(h); }

    QTemporaryDir dir;
    std::uint8_t typ = 0;
    THandle h = nullptr;
    std::uint8_t reply[kFrameSize];
    std::uint32_t statusR = 0, result = 0;
};

}  // namespace

TEST(PciWaitLimits, AsComputed) {
    EXPECT_EQ(Upci7730::WaitLimit(200, 9600, 2), 702u);
    EXPECT_EQ(Upci7730::WaitLimit(10000, 600, 15), 179520u);
    EXPECT_EQ(Upci7734u::WaitLimit(200, 9600, 2), 649u);
    EXPECT_EQ(Upci7734u::WaitLimit(50, 115200, 0), 62u);
    EXPECT_EQ(Upci7734u::WaitLimit(50, 1382400, 0), 62u);
    EXPECT_EQ(Upci7730::BaudCode(115200), 8);
    EXPECT_EQ(Upci7730::BaudCode(230400), 4);
    EXPECT_EQ(Upci7734u::BaudCode(1382400), 13);
}

// The first look of an exchange comes at the expected end (less the lead) only for the settings
// the hint was learnt at, never before the shortest exchange, and never after half the wait limit,
// so that a stale hint cannot stretch a wait past its limit.
TEST(CardPollFirstLook, FollowsTheHintWithinBounds) {
    const pcikarta::PollHint hint{3083, 115200, 200, 2, 40};
    const pcikarta::PollHint huge{10'000'000, 9600, 200, 2};
    const pcikarta::PollHint tiny{50, 115200, 200, 2};
    const std::uint32_t shortest = pcikarta::ShortestExchangeUs(115200, 200);
    struct Row {
        const char* name;
        pcikarta::PollHint hint;
        std::uint32_t baud, timeout, repetitions, limitMs, firstLook;
    };
    const Row rows[] = {
        {"no hint", {}, 115200, 200, 2, 62, shortest},
        {"same settings", hint, 115200, 200, 2, 62, 3083 - pcikarta::CardPoll::kLeadUs - 40},
        {"other rate", hint, 9600, 200, 2, 702, pcikarta::ShortestExchangeUs(9600, 200)},
        {"other timeout", hint, 115200, 100, 2, 62, shortest},
        {"other repetitions", hint, 115200, 200, 3, 62, shortest},
        {"hint past half the limit", huge, 9600, 200, 2, 702, 351000 - pcikarta::CardPoll::kLeadUs},
        {"hint before the shortest", tiny, 115200, 200, 2, 62, shortest},
    };
    for (const Row& r : rows) {
        pcikarta::CardPoll poll(Uxxx730_dekl::SystemClock::Instance(), r.hint, r.baud, r.timeout,
                                r.repetitions, r.limitMs);
        EXPECT_EQ(poll.FirstLookUs(), r.firstLook) << r.name;
    }
}

// ---- PCI-7730 ---------------------------------------------------------------------------------

TEST_F(Pci, Pci7730OpensTheRightCardAndReadsItsIdentity) {
    ASSERT_EQ(OX9162Sim_Configure("card=0x181@0:1; card=0x180@3:7; identity=PCI-7730  XY2.05"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0, 0, 0}), 0u);
    auto* s = Card7730();
    EXPECT_EQ(s->Index, 1u);
    EXPECT_EQ(s->Par_BUS, 3u);
    EXPECT_EQ(s->Par_SLOT, 7u);
    EXPECT_EQ(Text(s->TypFW), "PCI-7730  v.2.05");  // bytes 10 and 11 are always "v."
    EXPECT_EQ(s->Otevreno, 1u);
    EXPECT_NE(s->Baze, 0u);
}

TEST_F(Pci, Pci7730SelectionAndOpenStatus) {
    struct Row {
        const char* cards;
        std::array<std::uint32_t, 4> par;
        std::uint32_t code;
    } rows[] = {
        {"card=0x180@1:4; card=0x180@2:9", {1, 2, 9}, 0},
        {"card=0x180@1:4", {1, 1, 5}, 514},           // nobody at that location
        {"card=0x181@1:4", {1, 1, 4}, 514},           // another device id there
        {"card=0x181@1:4", {0, 0, 0}, 514},           // nor in first-found mode
        {"card=0x180@1:4; open-status=2", {0}, 0},    // 2 counts as success
        {"card=0x180@1:4; open-status=1", {0}, 521},  // 1 is failure, nothing stays open
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cards);
        ASSERT_EQ(OX9162Sim_Configure(r.cards), 0);
        EXPECT_EQ(Open(Txxx730::PCI7730, r.par), r.code);
        if (r.code == 0) {
            EXPECT_EQ(Transact(), 0u);
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
        } else {
            EXPECT_EQ(h, nullptr);
        }
        EXPECT_EQ(OX9162Sim_Configure(""), 0) << "a card was left open";
    }
}

TEST_F(Pci, Pci7730ExchangeTakesTheCardsFigures) {
    // 2 x 12.5 ms of line time at 9600 Bd plus this turnaround: the card reports 7000 ms.
    ASSERT_EQ(OX9162Sim_Configure("turnaround=6975000"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0}), 0u);
    ASSERT_EQ(Txxx730::LinkSetup(typ, h, 9600, 200, 2, 0), 0u);
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 0u);
    const auto& z = Card7730()->Diag_PosledniZ[0];
    EXPECT_EQ(z.Doba485, 70000u);
    EXPECT_EQ(z.DobaRoz, 70000u);
    EXPECT_EQ(z.StatusP, 0u);
}

TEST_F(Pci, Pci7730CardResultIsPassedOn) {
    ASSERT_EQ(OX9162Sim_Configure("silent"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0}), 0u);
    ASSERT_EQ(Txxx730::LinkSetup(typ, h, 115200, 10, 1, 0), 0u);
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 4u);
    EXPECT_EQ(Card7730()->Diag_PosledniZ[0].Opak, 1u);
    EXPECT_EQ(Card7730()->Diag_CelkemChyb, 1u);
}

TEST_F(Pci, Pci7730CommandNeverFinishing) {
    ASSERT_EQ(OX9162Sim_Configure("never-finish"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0}), 0u);
    testing_link::FakeClock clock;
    Card7730()->Hodiny = &clock;
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 529u);
    EXPECT_EQ(statusR, 0u);
    EXPECT_TRUE(ReplyZero());
    EXPECT_EQ(clock.Elapsed(), 702);  // the limit at 9600 Bd, 200 ms, 2 repetitions
    EXPECT_EQ(Card7730()->Diag_ChyboveZ[0].StatusP, 529u);
    Card7730()->Hodiny = &Uxxx730_dekl::SystemClock::Instance();
}

// A stop ends the wait for a card's exchange at once, with kStopped, on both cards; the card is
// left to finish on its own and the link closes as usual. Asked before, nothing goes to the card.
TEST_F(Pci, AStopEndsTheWaitForTheCard) {
    struct Row {
        std::uint8_t typ;
        int (*configure)(const char*);
    } rows[] = {{Txxx730::PCI7730, OX9162Sim_Configure}, {Txxx730::PCI7734U, OX952Sim_Configure}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.typ));
        ASSERT_EQ(row.configure("never-finish"), 0);
        const auto stop = std::make_shared<Uxxx730_dekl::TZastaveni>();
        typ = row.typ;
        ASSERT_EQ(Txxx730::LinkOpen(&h, *Linka::Vychozi(typ), stop, &detail), 0u) << detail;
        ASSERT_EQ(Txxx730::LinkSetup(typ, h, 9600, 2000, 15, 0), 0u);
        std::thread t([&] { Transact(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop->Zastav(SIGINT);
        t.join();
        EXPECT_EQ(result, Uxxx730_dekl::kStopped);
        EXPECT_TRUE(ReplyZero());
        Transact();
        EXPECT_EQ(result, Uxxx730_dekl::kStopped);
        EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
        EXPECT_EQ(row.configure(""), 0);
    }
}

// The clock of a program that the system keeps from running: each look at the time comes after a
// real stall, long enough for the card to finish, and finds the wait limit long past.
class StalledClock : public Uxxx730_dekl::Clock {
  public:
    Uxxx730_dekl::WallTime Now() override { return real_.Now(); }
    std::uint32_t MsOfDay() override {
        real_.SleepMs(60);
        stalled_ += 5000;
        return real_.MsOfDay() + stalled_;
    }
    void SleepMs(std::uint32_t ms) override { real_.SleepMs(ms); }

  private:
    Uxxx730_dekl::SystemClock real_;
    std::uint32_t stalled_ = 0;
};

// A card that finished while the program was kept waiting past the limit has finished: the last
// look at the card comes after the limit is seen to have passed.
TEST_F(Pci, ACardThatFinishedWhileTheProgramStalledPastTheLimitIsTakenAsFinished) {
    ASSERT_EQ(OX9162Sim_Configure("card=0x180@1:4"), 0);
    ASSERT_EQ(OX952Sim_Configure("card=0x401@2:5"), 0);
    for (const std::uint8_t type : {Txxx730::PCI7730, Txxx730::PCI7734U}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Open(type, {0}), 0u);
        StalledClock clock;
        auto*& hodiny = type == Txxx730::PCI7730 ? Card7730()->Hodiny : Card7734u()->Hodiny;
        hodiny = &clock;
        EXPECT_EQ(Transact(), 0u);
        EXPECT_EQ(result, 0u);
        EXPECT_FALSE(ReplyZero());
        hodiny = &Uxxx730_dekl::SystemClock::Instance();
        EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
    }
}

TEST_F(Pci, Pci7730ModeFallingBackReopensTheCard) {
    ASSERT_EQ(OX9162Sim_Configure("mode-drop=1"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0}), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Transact(), 0u);
        EXPECT_EQ(result, 0u);
    }
    EXPECT_EQ(Card7730()->Diag_CelkemChyb, 0u);
    EXPECT_EQ(Text(Card7730()->TypFW), "PCI-7730  v.1.00");
}

TEST_F(Pci, Pci7730FailedReopenGives524FromThenOn) {
    // The mode falls back after the first exchange; the reopen's OX9162_Open fails.
    ASSERT_EQ(OX9162Sim_Configure("mode-drop=1; open-fail-from=2"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7730, {0}), 0u);
    ASSERT_EQ(Transact(), 0u);
    ASSERT_EQ(result, 0u);
    for (std::uint32_t n = 2; n <= 3; ++n) {
        EXPECT_EQ(Transact(), 524u);
        EXPECT_EQ(result, 524u);
        EXPECT_EQ(statusR, 0u);
        EXPECT_EQ(reply[0], 0);
        auto* s = Card7730();
        EXPECT_EQ(s->Diag_CelkemSend, n);
        EXPECT_EQ(s->Diag_CelkemChyb, n - 1);
        // The failed transaction is logged as failed, not left behind as an unfinished entry
        // that reads as a success.
        EXPECT_EQ(s->Diag_PosledniZ[0].Index, n - 1);
        EXPECT_EQ(s->Diag_PosledniZ[0].StatusP, 524u);
        EXPECT_EQ(s->Diag_ChyboveZ[0].Index, n - 1);
    }
    std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
    std::int32_t code = 0;
    Txxx730::LinkRequest(typ, h, 0, 102, 0, b3, b4, b5, b6, b7, code, reply);
    EXPECT_EQ(code, 524);
}

TEST_F(Pci, LibraryNotFoundOrIncomplete) {
    const QByteArray lib9162 = ORVA_SIM_OX9162, lib952 = ORVA_SIM_OX952;
    struct Row {
        std::uint8_t typ;
        QByteArray settings;
        std::array<std::uint32_t, 4> par;
        std::uint32_t code;
    } rows[] = {
        {Txxx730::PCI7730, "[Libraries]\nOX9162=/nonexistent/libvextu_ox9162.so\n", {0}, 513},
        {Txxx730::PCI7730, "[Libraries]\nOX9162=" + lib952 + "\n", {0}, 516},
        {Txxx730::PCI7730, "[Libraries]\nOX9162=" + lib9162 + "\n", {0}, 0},
        {Txxx730::PCI7734U, "[Libraries]\nOX952=/nonexistent/libvextu_ox952.so\n", {0}, 617},
        {Txxx730::PCI7734U, "[Libraries]\nOX952=" + lib9162 + "\n", {0}, 614},
        {Txxx730::PCI7734U, "[Libraries]\nOX952=" + lib952 + "\n", {0}, 0},
        // the channel is checked before the library is looked for
        {Txxx730::PCI7734U, "[Libraries]\nOX952=/nonexistent/x.so\n", {0, 0, 0, 4}, 611},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.settings.toStdString());
        Settings(r.settings);
        EXPECT_EQ(Open(r.typ, r.par), r.code);
        if (h) {
            EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
        }
    }
}

// What a card interface's row lists as present: its own cards by bus and slot, in the order in
// which the first-found open takes them, none of them left open; nothing when its library does
// not load.
TEST_F(Pci, RowsListTheCardsPresentAsTheFirstFoundOpenTakesThem) {
    using Mista = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Row {
        std::uint8_t typ;
        const char* cards;
        QByteArray settings;
        Mista present;
    } rows[] = {
        {Txxx730::PCI7730, "card=0x181@0:1; card=0x180@3:7; card=0x401@2:2; card=0x180@1:4", "",
         Mista{{3, 7}, {1, 4}}},
        {Txxx730::PCI7730, "card=0x181@0:1; card=0x401@2:5", "", Mista{}},
        {Txxx730::PCI7730, "card=0x180@1:4",
         "[Libraries]\nOX9162=/nonexistent/libvextu_ox9162.so\n", Mista{}},
        {Txxx730::PCI7734U, "card=0x180@0:1; card=0x401@2:5; card=0x401@0:3", "",
         Mista{{2, 5}, {0, 3}}},
        {Txxx730::PCI7734U, "card=0x180@2:5", "", Mista{}},
        {Txxx730::PCI7734U, "card=0x401@2:5", "[Libraries]\nOX952=/nonexistent/libvextu_ox952.so\n",
         Mista{}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cards + (" " + r.settings.toStdString()));
        Settings(r.settings);
        auto configure = r.typ == Txxx730::PCI7730 ? &OX9162Sim_Configure : &OX952Sim_Configure;
        ASSERT_EQ(configure(r.cards), 0);
        Mista present;
        for (const Uxxx730_dekl::TPritomny& k : Rozhrani::Podle(r.typ)->Pritomne(
                 Vedeni::Vyres(Linka::TPopis{*Linka::Vychozi(r.typ)}).popis.rozhrani)) {
            EXPECT_EQ(k.serial, "");
            present.emplace_back(k.bus, k.slot);
        }
        EXPECT_EQ(present, r.present);
        EXPECT_EQ(configure(r.cards), 0) << "listing left a card open";
        if (present.empty()) continue;
        ASSERT_EQ(Open(r.typ, {0, 0, 0, 0}), 0u);
        const Uxxx730_dekl::TDosah& d = Txxx730::LinkState(h)->Dosah;
        EXPECT_EQ(std::pair(d.bus, d.slot), present.front());
        EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
    }
}

// ---- PCI-7734U --------------------------------------------------------------------------------

TEST_F(Pci, Pci7734uSelectionAndOpenStatus) {
    struct Row {
        const char* cards;
        std::array<std::uint32_t, 4> par;
        std::uint32_t code;
    } rows[] = {
        {"card=0x180@0:1; card=0x401@2:5; open-status=0x40000", {0, 0, 0, 1}, 0},
        {"card=0x401@2:5", {1, 2, 6, 0}, 616},
        {"card=0x180@2:5", {0, 0, 0, 0}, 616},
        // A failed open is the driver's library error; the library's status goes to the detail.
        {"card=0x401@2:5; open-fail-from=1", {0, 0, 0, 0}, 614},
        {"card=0x401@2:5; open-status=5", {0, 0, 0, 0}, 614},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cards);
        ASSERT_EQ(OX952Sim_Configure(r.cards), 0);
        EXPECT_EQ(Open(Txxx730::PCI7734U, r.par), r.code);
        if (r.code == 614) {
            EXPECT_NE(detail.find("OX952_OpenMulti status 0x"), std::string::npos) << detail;
        } else {
            EXPECT_EQ(detail, "");
        }
        if (r.code == 0) {
            auto* s = Card7734u();
            EXPECT_EQ(s->Index, 1u);
            EXPECT_EQ(s->Par_BUS, 2u);
            EXPECT_EQ(s->Par_SLOT, 5u);
            EXPECT_EQ(Text(s->TypKarty), "PCI-7734U       ");
            EXPECT_EQ(Text(s->VyrCislo), "00012345        ");
            EXPECT_EQ(Text(s->TypFW), "1.10            ");
            EXPECT_EQ(Transact(), 0u);
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(Txxx730::LinkClose(typ, &h), 0u);
        }
        EXPECT_EQ(OX952Sim_Configure(""), 0) << "a card was left open";
    }
}

namespace {

struct Access {
    bool write;
    std::uint32_t offset;
    std::uint8_t data;
};
std::vector<Access> gAccesses;
platform::TOX952 gLib;

void RecordWrite(std::uintptr_t base, std::uint32_t offset, std::uint8_t data) {
    gAccesses.push_back({true, offset, data});
    gLib.MemWrite(base, offset, data);
}

std::uint8_t RecordRead(std::uintptr_t base, std::uint32_t offset) {
    const std::uint8_t v = gLib.MemRead(base, offset);
    gAccesses.push_back({false, offset, v});
    return v;
}

}  // namespace

TEST_F(Pci, Pci7734uChannelTwoUsesItsWindow) {
    ASSERT_EQ(Open(Txxx730::PCI7734U, {0, 0, 0, 2}), 0u);
    auto* s = Card7734u();
    gLib = s->OX952;
    gAccesses.clear();
    s->OX952.MemWrite = RecordWrite;
    s->OX952.MemRead = RecordRead;
    EXPECT_EQ(Transact(), 0u);
    s->OX952 = gLib;
    EXPECT_EQ(result, 0u);
    std::vector<std::uint8_t> request;  // bytes written to the data write port
    bool started = false;
    int dataReads = 0;
    for (const Access& a : gAccesses) {
        if (a.write && a.offset == 128) request.push_back(a.data);
        if (a.write && a.offset == 184 && a.data == 1) started = true;
        if (!a.write && a.offset == 144) ++dataReads;
        EXPECT_TRUE(a.offset >= 128 && a.offset < 192) << a.offset;
    }
    ASSERT_GE(request.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.begin() + 8),
              (std::vector<std::uint8_t>{0, 102, 0, 0, 4, 4, 0, 0}));
    EXPECT_TRUE(started);
    EXPECT_EQ(dataReads, 32);  // status block and reply data
}

TEST_F(Pci, Pci7734uStatusBlockDuration) {
    // 2 x 12.5 ms of line time at 9600 Bd plus this turnaround: bytes 8..11 are 10 27 00 00.
    ASSERT_EQ(OX952Sim_Configure("turnaround=975000"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7734U, {0}), 0u);
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 0u);
    const auto& z = Card7734u()->Diag_PosledniZ[0];
    EXPECT_EQ(z.Doba485, 10000u);
    EXPECT_GE(z.DobaRoz, 10000u);
}

TEST_F(Pci, Pci7734uExchangeNeverFinishing) {
    ASSERT_EQ(OX952Sim_Configure("never-finish"), 0);
    ASSERT_EQ(Open(Txxx730::PCI7734U, {0}), 0u);
    ASSERT_EQ(Txxx730::LinkSetup(typ, h, 115200, 50, 0, 0), 0u);  // a 62 ms limit
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 613u);
    EXPECT_EQ(statusR, 0u);
    EXPECT_TRUE(ReplyZero());
    const auto& z = Card7734u()->Diag_PosledniZ[0];
    EXPECT_EQ(z.Doba485, 0u);
    EXPECT_GE(z.DobaRoz, 620u);
}

// ---- orva-cli ---------------------------------------------------------------------------------

namespace {

using cli_run::Outcome;
using cli_run::RunCli;

QByteArray ConfigurationOf(const char* model, int channel) {
    Dekl::TORVA r = Dekl::DefaultKX4916();
    r.Baud = 9;
    r.Volitelna = 250000 + static_cast<std::uint32_t>(channel);
    r.Presah = 1500;
    r.TX_Mode = QLatin1String(model) == QLatin1String("KX-4916") ? 1 : 3;
    r.Poznamka = QStringLiteral("%1 on channel %2").arg(model).arg(channel).leftJustified(45, ' ');
    return KonfiguraceJson::ToJson(r, QLatin1String(model)) + "\n";
}

}  // namespace

TEST_F(Pci, CliIdentifyAndRoundTripThroughBothCards) {
    ASSERT_EQ(OX9162Sim_Configure("card=0x180@1:4"), 0);
    ASSERT_EQ(OX952Sim_Configure("card=0x401@2:5"), 0);
    const Outcome id7730 = RunCli({"--interface", "pci7730", "identify"});
    EXPECT_EQ(id7730.status, 0) << id7730.err.toStdString();
    EXPECT_EQ(id7730.out, "KX-3916  v.1.00\ncard: PCI-7730  v.1.00, bus 1, slot 4\n");
    const Outcome id7734 =
        RunCli({"--interface", "pci7734u", "--bus", "2", "--slot", "5", "--uart", "3", "identify"});
    EXPECT_EQ(id7734.status, 0) << id7734.err.toStdString();
    EXPECT_TRUE(id7734.out.startsWith("KX-3916  v.1.00\ncard: PCI-7734U, serial 00012345"))
        << id7734.out.toStdString();
    EXPECT_TRUE(id7734.out.endsWith("bus 2, slot 5, EUART4\n")) << id7734.out.toStdString();

    const QList<QStringList> links = {
        {"--interface", "pci7730", "--baud", "115200"},
        {"--interface", "pci7734u", "--uart", "0"},
        {"--interface", "pci7734u", "--uart", "2", "--baud", "1382400"}};
    for (const char* model : {"KX-3916", "KX-4916", "KX-4958"}) {
        // Write every link first, then read each back: the two channels keep their own. The
        // simulated converters identify as KX-3916s, so the other models' writes are forced.
        for (int i = 0; i < links.size(); ++i) {
            const Outcome w = RunCli(links[i] + QStringList{"write", model, "-", "--force"},
                                     ConfigurationOf(model, i));
            EXPECT_EQ(w.status, 0) << model << " " << w.err.toStdString();
        }
        for (int i = 0; i < links.size(); ++i) {
            const Outcome r = RunCli(links[i] + QStringList{"read", model, "--json"});
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_EQ(r.out.toUtf8(), ConfigurationOf(model, i)) << model << " link " << i;
        }
    }
}

// A card that does not open is named after the driver's message, in the link's words; the
// status text before them stays the program's own.
TEST_F(Pci, CliNamesTheCardThatDidNotOpen) {
    const struct {
        QByteArray ini;
        QStringList args;
        const char* err;
    } rows[] = {
        {"[Libraries]\nOX9162=/nonexistent/libvextu_ox9162.so\n",
         {"--interface", "pci7730", "identify"},
         "COM port failure: Vextu_ox9162.dll library not found (513): PCI-7730 card failure\n"},
        {"[Libraries]\nOX952=/nonexistent/libvextu_ox952.so\n",
         {"--interface", "pci7734u", "identify"},
         "COM port failure: Vextu_ox952.dll library not found (617): PCI-7734U card failure\n"},
        {"",
         {"--interface", "pci7730", "--bus", "9", "--slot", "9", "identify"},
         "COM port failure: PCI-7730 card not found (514): PCI-7730 card failure\n"},
        {"",
         {"--interface", "pci7734u", "--bus", "2", "--slot", "6", "identify"},
         "COM port failure: Selected PCI-7734U card not found (616): PCI-7734U card failure\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        Settings(r.ini);
        const Outcome o = RunCli(r.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(o.err.startsWith(QLatin1String(r.err))) << o.err.toStdString();
    }
}

TEST_F(Pci, CliOptionsAndFailures) {
    struct Row {
        QStringList args;
        int status;
        const char* err;
    } rows[] = {
        {{"--interface", "pci7734u", "--uart", "4", "identify"},
         2,
         "--uart wants a number from 0 to 3"},
        {{"--interface", "pci7730", "--uart", "1", "identify"}, 2, "--uart is for pci7734u only"},
        {{"--interface", "pci7730", "--bus", "1", "identify"}, 2, "--bus and --slot together"},
        {{"--bus", "1", "--slot", "4", "identify"}, 2, "are for pci7730 and pci7734u only"},
        {{"--interface", "pci7730", "--port", "1", "identify"}, 2, "for com and mcom"},
        {{"--interface", "pci7730", "--baud", "230400", "identify"},
         2,
         "not a rate of the pci7730"},
        {{"--interface", "pci7730", "--bus", "9", "--slot", "9", "identify"},
         1,
         "COM port failure: PCI-7730 card not found (514)"},
        {{"--interface", "pci7734u", "--bus", "2", "--slot", "6", "identify"},
         1,
         "COM port failure: Selected PCI-7734U card not found (616)"},
    };
    for (const Row& r : rows) {
        const Outcome o = RunCli(r.args);
        EXPECT_EQ(o.status, r.status) << r.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.toStdString();
    }
    ASSERT_EQ(OX9162Sim_Configure("never-finish"), 0);
    const Outcome stuck = RunCli({"--interface", "pci7730", "--baud", "115200", "--timeout", "5",
                                  "--repetitions", "0", "read", "KX-3916"});
    EXPECT_EQ(stuck.status, 1);
    EXPECT_TRUE(stuck.err.contains("PCI-7730 card error (command)")) << stuck.err.toStdString();
}
