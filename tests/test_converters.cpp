// Tests of the converters' register map, derived values, read and write sequences and the checks.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <tuple>

#include "Faults.h"
#include "SimFixture.h"
#include "converters/CteniJson.h"
#include "converters/Flotila.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "data/Cp1250.h"

using Dekl::TORVA;
using Prevodnik::Vysledek;

namespace {

// Records what a sequence reports.
class RecordingSink : public Prevodnik::Sink {
  public:
    // The sequences send one text before the first register and one after each register they
    // finish, so an index into this list doubles as a register count for the tests that look up
    // texts[1] or texts[8].
    void Status(const QString& t) override { texts << t; }
    // The percentages are kept apart from the texts, so a test can tell how far a sequence came
    // without parsing a message.
    void Progress(int p) override { percents.push_back(p); }
    // Only counts and returns at once. Classes derived from this one override it to act in the gap
    // between two registers, where a real sink would let other work run.
    void Pause() override { ++pauses; }
    QStringList texts;
    std::vector<int> percents;
    int pauses = 0;
};

// Sets the line parameters and leaves the modes and the note at their defaults. Baud is an index,
// not a rate: in these tests 4 gives 9600 Bd and 8 gives 115200 Bd, while 9 takes the rate from
// volitelna. The hold time presah is in microseconds.
TORVA Record(std::uint8_t baud, std::uint8_t delka, std::uint8_t parita, std::uint8_t stop,
             std::uint32_t volitelna, std::uint32_t presah) {
    TORVA r = Dekl::DefaultKX3916();
    r.Baud = baud;
    r.Delka = delka;
    r.Parita = parita;
    r.StopBity = stop;
    r.Volitelna = volitelna;
    r.Presah = presah;
    return r;
}

}  // namespace

// The expected numbers can be worked out by hand. The character time is the bit time multiplied by
// 9.5, plus one for parity and one for a second stop bit; the defaults give 104.17 * 10.5 =
// 1093.75, rounded to 1094. The hold time gains half a bit: 200 + 52.08 gives 252, and at 500000
// Bd 200 + 1 gives 201. The 115200 row carries 9600 as its custom rate and still yields 100, so
// that rate counts only with index 9.
TEST(DerivedValues, CharacterAndHoldTime) {
    struct Row {
        const char* name;
        TORVA r;
        bool ok;
        std::uint16_t cas, pridrzeni;
    } rows[] = {
        {"defaults", Dekl::DefaultKX3916(), true, 1094, 252},
        {"9600 no parity", Record(4, 3, 0, 0, 9600, 200), true, 990, 252},
        {"custom 500000", Record(9, 3, 0, 0, 500000, 200), true, 19, 201},
        {"custom 300, parity, 2 stop", Record(9, 3, 1, 1, 300, 200), false, 0, 0},
        {"hold time 40 ms", Record(4, 3, 1, 0, 9600, 40000), false, 0, 0},
        {"115200 long hold", Record(8, 3, 1, 1, 9600, 32000), true, 100, 32004},
    };
    // Two rows must be refused although their values would fit in 16 bits. At 300 Bd with parity
    // and two stop bits a character takes 3333.3 * 11.5 = 38333 microseconds, and a hold time of
    // 40000 grows to 40052. The last row, with 32004, must still pass.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::uint16_t cas = 0, pridrzeni = 0;
        // The && skips the second call once the first fails, so a row with ok false does not say
        // which of the two values was refused, and the outputs are compared only for rows that
        // succeed.
        const bool ok = Prevodnik::CasZnaku(r.r, &cas) && Prevodnik::DobaPridrzeni(r.r, &pridrzeni);
        EXPECT_EQ(ok, r.ok);
        if (r.ok) {
            EXPECT_EQ(cas, r.cas);
            EXPECT_EQ(pridrzeni, r.pridrzeni);
        }
    }
    // One bit at 9600 Bd lasts 1000000 / 9600 microseconds, which has no exact binary form, hence
    // the comparison with a float tolerance.
    EXPECT_FLOAT_EQ(Prevodnik::BitTime(Dekl::DefaultKX3916()), 104.166664f);
}

// Checks single registers by hand-made values instead of a round trip, since encoding and decoding
// that shared one mistake would still agree with each other.
TEST(RegisterMap, ModeBitsRateAndNote) {
    Prevodnik::TRegistry regs{};
    struct Row {
        std::uint8_t mode, tx, rx;
    } rows[] = {{0x07, 3, 1}, {0xFB, 3, 0}, {0x04, 0, 1}, {0x00, 0, 0}};
    // In register 59 the two lowest bits are TX_Mode and the next one is RX_Mode. 0x07 is binary
    // 111 and gives 3 and 1; 0xFB has that third bit clear and all the higher ones set, and gives
    // 3 and 0, so the higher bits must be ignored.
    for (const auto& r : rows) {
        regs[59] = r.mode;
        const TORVA t = Prevodnik::DecodeRegisters(regs);
        EXPECT_EQ(t.TX_Mode, r.tx) << int(r.mode);
        EXPECT_EQ(t.RX_Mode, r.rx) << int(r.mode);
    }
    // The custom rate is stored in three registers with the lowest byte first: 0x20, 0xA1, 0x07
    // make 0x07A120, which is 500000.
    regs[8] = 0x20, regs[9] = 0xA1, regs[10] = 0x07;
    EXPECT_EQ(Prevodnik::DecodeRegisters(regs).Volitelna, 500000u);

    // The note is kept in Windows-1250, both ways.
    TORVA t = Dekl::DefaultKX3916();
    // The text has 22 characters, so it fills registers 13 to 34 and register 35, checked below as
    // 13 + 22, is the first one padded with a blank. Decoding returns all 45 characters, padding
    // included.
    t.Poznamka = QStringLiteral("Rozvaděč č. 3 – Žďár €");
    const auto noteRegs = Prevodnik::EncodeRegisters(t);
    EXPECT_EQ(noteRegs[13 + 7], 0xE8);   // č
    EXPECT_EQ(noteRegs[13 + 14], 0x96);  // en dash
    EXPECT_EQ(noteRegs[13 + 16], 0x8E);  // Ž
    EXPECT_EQ(noteRegs[13 + 17], 0xEF);  // ď
    EXPECT_EQ(noteRegs[13 + 21], 0x80);  // €
    EXPECT_EQ(noteRegs[13 + 22], ' ');
    EXPECT_EQ(Prevodnik::DecodeRegisters(noteRegs).Poznamka, t.Poznamka.leftJustified(45, ' '));
}

TEST(RegisterMap, EveryNoteByteComesBackAsItWas) {
    // Goes through all 256 byte values, also those the code page leaves without a character. Each
    // needs a character of its own: if two bytes shared one, the way back could return only one of
    // them and a note read from a converter would change when written again.
    for (int b = 0; b < 256; ++b) {
        const QChar c = Cp1250::Char(static_cast<std::uint8_t>(b));
        EXPECT_EQ(Cp1250::Byte(c.unicode()), b) << b;
    }
    // An empty result means that the whole text can be stored; otherwise the first character that
    // cannot is returned as text. For the emoji that is both halves of its surrogate pair, so a
    // message can show it whole.
    EXPECT_EQ(Cp1250::FirstMissing(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")),
              QString());
    EXPECT_EQ(Cp1250::FirstMissing(QStringLiteral("ok → no")), QStringLiteral("→"));
    EXPECT_EQ(Cp1250::FirstMissing(QStringLiteral("ab😀")), QStringLiteral("😀"));
    EXPECT_EQ(Cp1250::FirstMissing(QStringLiteral("Ā")), QStringLiteral("Ā"));  // Latin-4, not 1250
}

// Runs the read and write sequences against the simulated converter and judges them by its request
// log. Connecting sends requests too, so a test that counts or orders requests clears the log
// after Connect and before the sequence.
class Sequences : public SimFixture {
  protected:
    // Lists the register numbers of the logged requests with one function code, in the order they
    // came. In these tests 102 is a read and 103 a write, so a write that is read back shows up
    // once under each code.
    std::vector<std::uint8_t> Registers(std::uint8_t fc) {
        return Sim([fc](sim::ConverterSim& c) {
            std::vector<std::uint8_t> out;
            for (const auto& e : c.Log())
                if (e.fc == fc) out.push_back(e.reg);
            return out;
        });
    }
    // Counts requests of any kind, which lets a test prove that nothing at all was sent.
    std::size_t Requests() {
        return Sim([](sim::ConverterSim& c) { return c.Log().size(); });
    }
    void ClearLog() {
        Sim([](sim::ConverterSim& c) {
            c.ClearLog();
            return 0;
        });
    }
    RecordingSink sink;
};

// A whole read takes 55 registers: eight for modes and line parameters, 45 for the note, two for
// the hold time. Registers 0 to 3, which hold values derived from the others, and 58 are not read.
TEST_F(Sequences, ReadOrderValuesAndProgress) {
    TORVA device = Record(9, 2, 0, 1, 500000, 1234);
    device.TX_Mode = 3;
    device.RX_Mode = 1;
    Sim([&](sim::ConverterSim& c) {
        c.SetConfiguration(device);
        // Forty letters followed by five blanks: the blanks must come back as part of the note,
        // which the check of its ending relies on.
        for (int i = 0; i < 45; ++i) c.SetRegister(13 + i, i < 40 ? 'a' + i % 26 : ' ');
        c.SetRegister(13 + 20, 0);  // a zero byte inside the note is kept
        return 0;
    });
    ASSERT_TRUE(Connect()) << status.toStdString();
    ClearLog();
    // The record starts with defaults that differ from the device in each field checked below, so
    // a value that was never stored cannot pass by chance.
    TORVA r = Dekl::DefaultKX3916();
    EXPECT_EQ(Prevodnik::PrectiData(&dat, &r, sink), Vysledek::Uspech);

    std::vector<std::uint8_t> order = {59, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 13; i <= 57; ++i) order.push_back(static_cast<std::uint8_t>(i));
    order.push_back(11);
    order.push_back(12);
    // The mode register goes first and the hold time last, after the note. The tests of
    // interrupted reads rely on this order to know which fields are already filled.
    EXPECT_EQ(Registers(102), order);

    EXPECT_EQ(r.TX_Mode, 3);
    EXPECT_EQ(r.RX_Mode, 1);
    EXPECT_EQ(r.Baud, 9);
    EXPECT_EQ(r.Delka, 2);
    EXPECT_EQ(r.StopBity, 1);
    EXPECT_EQ(r.Volitelna, 500000u);
    EXPECT_EQ(r.Presah, 1234u);
    ASSERT_EQ(r.Poznamka.size(), 45);
    EXPECT_EQ(r.Poznamka[20], QChar(0));
    EXPECT_TRUE(r.Poznamka.endsWith(QStringLiteral("     ")));

    // The size is asserted first because the lines below index into the list. The percentage is
    // the share of the 55 registers with its fraction cut off: one register is 1.8 and shows as 1,
    // eight are 14.5 and show as 14.
    ASSERT_GE(sink.texts.size(), 3);
    EXPECT_EQ(sink.texts.first(), QStringLiteral(" Reading from device (0 %)"));
    EXPECT_EQ(sink.texts[1], QStringLiteral(" Reading from device (1 %)"));
    EXPECT_EQ(sink.texts[8], QStringLiteral(" Reading from device (14 %)"));
    EXPECT_EQ(sink.texts[sink.texts.size() - 2], QStringLiteral(" Reading from device (100 %)"));
    EXPECT_EQ(sink.texts.last(), QStringLiteral(" Completed successfully."));
    // The characters inside the note are read without a pause between them, and none follows the
    // last register, so 55 registers make only 10 pauses.
    EXPECT_EQ(sink.pauses, 10);  // after the first eight, the last note character and register 11
}

// A read that fails keeps what it already has: the fields read so far are stored, the note is cut
// at the last character received, and fields not reached keep the caller's values.
TEST_F(Sequences, ReadFailureInsideTheNote) {
    TORVA device = Record(9, 2, 0, 1, 500000, 4321);
    device.Poznamka = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    Sim([&](sim::ConverterSim& c) {
        c.SetConfiguration(device);
        // Register 30 holds the note's character with index 30 - 13 = 17, so 17 characters arrive
        // before the silence.
        c.SetFaults(Fault(&sim::Faults::silentRegister, 30));
        return 0;
    });
    ASSERT_TRUE(Connect(0, 20, 0));
    TORVA r = Dekl::DefaultKX3916();
    int precteno = -1;
    EXPECT_EQ(Prevodnik::PrectiData(&dat, &r, sink, &precteno), Vysledek::ChybaLinky);
    EXPECT_EQ(precteno, 8 + 17) << "the registers before the note and 17 of its characters";
    EXPECT_EQ(r.Poznamka, QStringLiteral("0123456789abcdefg"));
    EXPECT_EQ(r.Volitelna, 500000u);
    // The device holds 4321, but the hold time is read after the note, so the default of 200
    // stays.
    EXPECT_EQ(r.Presah, 200u);  // not reached
    EXPECT_EQ(sink.texts.last(), QStringLiteral(" Timeout - no reply"));
    // 25 of 55 registers is 45.45, shown as 45. The last progress text stays in the list and the
    // reason for the stop follows it.
    EXPECT_EQ(sink.texts[sink.texts.size() - 2], QStringLiteral(" Reading from device (45 %)"));
}

// A read stops between two registers when the sink asks, and says how far it got.
TEST_F(Sequences, ReadStopsWhenAsked) {
    class Zastavujici : public RecordingSink {
      public:
        // The question is first put after the first register, so the tenth one comes when ten
        // registers are done. That is why the count read, the number of requests and the register
        // named in the message are all 10.
        bool StopRequested() override { return ++dotazu >= 10; }
        int dotazu = 0;
    } zastavujici;
    ASSERT_TRUE(Connect());
    ClearLog();
    TORVA r = Dekl::DefaultKX3916();
    int precteno = -1;
    EXPECT_EQ(Prevodnik::PrectiData(&dat, &r, zastavujici, &precteno), Vysledek::Zastaveno);
    EXPECT_EQ(precteno, 10);
    EXPECT_EQ(Registers(102).size(), 10u);
    EXPECT_EQ(zastavujici.texts.last(), QStringLiteral(" Read stopped after register 10 of 55."));
}

// Connect is not called here. A sequence without an open link, or with a null pointer in its
// place, must return Neprobehlo and leave the sink untouched, not even reporting 0 %.
TEST_F(Sequences, NothingWithoutALink) {
    TORVA r = Dekl::DefaultKX3916();
    EXPECT_EQ(Prevodnik::PrectiData(&dat, &r, sink), Vysledek::Neprobehlo);
    EXPECT_EQ(Prevodnik::ZapisData(&dat, r, sink), Vysledek::Neprobehlo);
    EXPECT_EQ(Prevodnik::PrectiData(nullptr, &r, sink), Vysledek::Neprobehlo);
    EXPECT_TRUE(sink.texts.isEmpty());
}

// A whole write takes 59 registers: the 55 of a read in the same order, then the four derived
// ones, 0 to 3. Those hold the character time and the hold time computed from the record, so they
// follow from the other fields and are not part of it.
TEST_F(Sequences, WriteOrderDerivedValuesAndAddressZero) {
    Sim([](sim::ConverterSim& c) {
        // The converter is given address 5 and is reached at 5 by Connect, so the zero addresses
        // found in the log later cannot simply be the address used for connecting.
        c.SetAddress(5);
        c.SetIdentification("ABCDEFGH1.00");
        return 0;
    });
    ASSERT_TRUE(Connect(5)) << status.toStdString();
    ClearLog();
    TORVA r = Dekl::DefaultKX3916();
    // The note is 53 characters long, more than the 45 registers hold. Its surplus blanks must not
    // spill into register 58 or beyond, which the comparison of the written registers shows.
    r.Poznamka = QStringLiteral("ABC") + QString(50, ' ');
    EXPECT_EQ(Prevodnik::ZapisData(&dat, r, sink), Vysledek::Uspech);

    std::vector<std::uint8_t> order = {59, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 13; i <= 57; ++i) order.push_back(static_cast<std::uint8_t>(i));
    for (int i : {11, 12, 0, 1, 2, 3}) order.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(Registers(103), order);
    EXPECT_EQ(Registers(102), order);  // each write is read back
    const auto regs = Sim([](sim::ConverterSim& c) { return c.Registers(); });
    // The defaults give a character time of 1094 = 0x0446 and a hold time of 252 = 0x00FC, each
    // stored with its low byte first.
    EXPECT_EQ(regs[0], 0x46);
    EXPECT_EQ(regs[1], 0x04);
    EXPECT_EQ(regs[2], 0xFC);
    EXPECT_EQ(regs[3], 0x00);
    EXPECT_EQ(regs[13], 'A');
    EXPECT_EQ(regs[16], ' ');
    // The log was cleared after Connect, so this covers exactly the requests of the write and its
    // read-backs.
    const bool allToZero = Sim([](sim::ConverterSim& c) {
        for (const auto& e : c.Log())
            if (e.address != 0) return false;
        return true;
    });
    EXPECT_TRUE(allToZero);
    EXPECT_EQ(sink.texts[1], QStringLiteral(" Writing to device (1 %)"));
    EXPECT_EQ(sink.texts.last(), QStringLiteral(" Completed successfully."));
    // Unlike the read, the write pauses after each note character too: 59 registers have 58 gaps
    // between them.
    EXPECT_EQ(sink.pauses, 58);
}

// Both records have a derived value out of range: the first a character time of 38333, the second
// a hold time of 40052. Since registers 0 to 3 are written last, computing them only then would
// leave a converter with new parameters and old times; they must be worked out before the first
// request.
TEST_F(Sequences, WriteRefusedBeforeSending) {
    ASSERT_TRUE(Connect());
    for (const TORVA& r : {Record(9, 3, 1, 1, 300, 200), Record(4, 3, 1, 0, 9600, 40000)}) {
        ClearLog();
        sink.texts.clear();
        EXPECT_EQ(Prevodnik::ZapisData(&dat, r, sink), Vysledek::NespravnyParametr);
        EXPECT_EQ(Requests(), 0u);
        // The whole list is compared, so the refusal is the only text and no progress text comes
        // before it.
        EXPECT_EQ(sink.texts, QStringList{QStringLiteral(" Incorrect parameter.")});
    }
}

// Tells two ways of stopping apart: ChybaZapisu when the converter answers but returns another
// value, ChybaLinky when it does not answer.
TEST_F(Sequences, WriteStopsOnMismatchAndOnLinkError) {
    ASSERT_TRUE(Connect(0, 20, 0));
    TORVA r = Record(9, 3, 0, 0, 500000, 200);

    // Every read-back differs: the first register is sent, then the write stops.
    Sim([](sim::ConverterSim& c) {
        sim::Faults f;
        f.readbackMismatch = true;
        c.SetFaults(f);
        c.ClearLog();
        return 0;
    });
    EXPECT_EQ(Prevodnik::ZapisData(&dat, r, sink), Vysledek::ChybaZapisu);
    EXPECT_EQ(Registers(103), std::vector<std::uint8_t>{59});
    EXPECT_EQ(sink.texts.last(), QStringLiteral(" Write error."));
    // Progress moves only after a successful read-back, so the 0 reported at the start stays the
    // only value.
    EXPECT_EQ(sink.percents, std::vector<int>{0});

    // A link error at register 12: 54 registers written, 12 and 0..3 untouched.
    Sim([](sim::ConverterSim& c) {
        c.SetFaults(Fault(&sim::Faults::silentRegister, 12));
        // Clearing the registers gives the final checks a known state: what the write did not
        // reach must still read 0.
        c.SetRegisters({});
        c.ClearLog();
        return 0;
    });
    // A fresh sink drops the texts and percentages of the first half, which would otherwise mix
    // with those checked below.
    sink = RecordingSink();
    EXPECT_EQ(Prevodnik::ZapisData(&dat, r, sink), Vysledek::ChybaLinky);
    // Before register 12 come 8 parameters, 45 note characters and register 11, which is 54 of 59,
    // or 91.5 cut to 91.
    EXPECT_EQ(sink.percents.back(), 91);
    EXPECT_EQ(sink.texts.last(), QStringLiteral(" Timeout - no reply"));
    const auto regs = Sim([](sim::ConverterSim& c) { return c.Registers(); });
    EXPECT_EQ(regs[8], 0x20);  // 500000 = 0x07A120
    EXPECT_EQ(regs[11], 200);
    for (int reg : {12, 0, 1, 2, 3}) EXPECT_EQ(regs[reg], 0) << reg;
}

// The link closed while events run between registers (the desktop program closes it when its
// device is unplugged): the read or the write stops there with a link failure, sending nothing
// more, rather than taking the closed link's untouched results for a converter's replies.
TEST_F(Sequences, LinkClosedMidwayFailsTheSequence) {
    // Closes the link inside the fifth pause, at a moment when no request is under way. Both
    // sequences pause after each of their first eight registers, so in either case exactly five
    // requests have gone out.
    class Odpojujici : public RecordingSink {
      public:
        explicit Odpojujici(Dekl::TData* d) : dat(d) {}
        void Pause() override {
            if (++pauses == 5) Spojeni::Odpoj(dat);
        }
        Dekl::TData* dat;
    };
    const struct {
        const char* co;
        std::function<Vysledek(RecordingSink&)> sekvence;
        std::uint8_t fc;
    } pripady[] = {
        {"read",
         [&](RecordingSink& s) {
             TORVA r = Dekl::DefaultKX3916();
             return Prevodnik::PrectiData(&dat, &r, s);
         },
         102},
        {"write",
         [&](RecordingSink& s) {
             return Prevodnik::ZapisData(&dat, Record(9, 3, 0, 0, 500000, 200), s);
         },
         103},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.co);
        // Each case needs a new connection, because the case before it ended with its link closed.
        ASSERT_TRUE(Connect());
        ClearLog();
        Odpojujici odpojujici(&dat);
        EXPECT_EQ(p.sekvence(odpojujici), Vysledek::ChybaLinky);
        EXPECT_EQ(Registers(p.fc).size(), 5u);
        EXPECT_EQ(odpojujici.texts.last(),
                  QStringLiteral(" The link was closed: its device is gone."));
    }
}

// One pass over a list of registers goes in the list's order and keeps the books of how it
// ended: the registers done, the one whose write was answered but not its read back, the rest.
TEST_F(Sequences, APassKeepsTheBooksOfHowItEnded) {
    // The order is neither ascending nor that of a whole write, so it can only come from the list
    // itself.
    const std::vector<std::uint8_t> list = {4, 11, 0, 59};
    Prevodnik::TRegistry values{};
    // The values are 0x44, 0x4B, 0x40 and 0x7B. None is 0 or 0xEE, the values that mark a register
    // as not written or not read further down, so the three states cannot be confused.
    for (const std::uint8_t reg : list) values[reg] = static_cast<std::uint8_t>(0x40 + reg);
    using Regs = std::vector<std::uint8_t>;
    // In each row hotove, nejiste and zbyle together make up the whole list, without overlap. The
    // silentAfter row shows when a register is uncertain: write 4, read 4 and write 11 are the
    // three requests answered, and the read-back of 11 is the fourth. With register 11 wholly
    // silent its write is not answered either, so it counts among the rest although it was sent.
    const struct {
        const char* what;
        bool zapis;
        sim::Faults faults;
        int stopAt;      // the watcher's answer to its n-th question stops the pass (0: never)
        int closeAfter;  // the link is closed after this many registers (0: never)
        Vysledek vysledek;
        Regs hotove, nejiste, zbyle;
        Regs sent;  // the registers of the requests of the pass's own kind (writes or reads)
        bool kod;   // the link's result code is kept (not for a link closed between registers)
    } rows[] = {
        {"a whole write", true, {}, 0, 0, Vysledek::Uspech, list, {}, {}, list, false},
        {"a write stopped before its third register",
         true,
         {},
         2,
         0,
         Vysledek::Zastaveno,
         {4, 11},
         {},
         {0, 59},
         {4, 11},
         false},
        {"a write whose second read back goes unanswered",
         true,
         Fault(&sim::Faults::silentAfter, 3),
         0,
         0,
         Vysledek::ChybaLinky,
         {4},
         {11},
         {0, 59},
         {4, 11},
         true},
        {"a write whose second register goes unanswered",
         true,
         Fault(&sim::Faults::silentRegister, 11),
         0,
         0,
         Vysledek::ChybaLinky,
         {4},
         {},
         {11, 0, 59},
         {4, 11},
         true},
        {"a write that reads back otherwise",
         true,
         Fault(&sim::Faults::readbackMismatch, true),
         0,
         0,
         Vysledek::ChybaZapisu,
         {},
         {},
         list,
         {4},
         false},
        {"a write whose link is closed after its first register",
         true,
         {},
         0,
         1,
         Vysledek::ChybaLinky,
         {4},
         {},
         {11, 0, 59},
         {4},
         false},
        {"a whole read", false, {}, 0, 0, Vysledek::Uspech, list, {}, {}, list, false},
        {"a read stopped before its second register",
         false,
         {},
         1,
         0,
         Vysledek::Zastaveno,
         {4},
         {},
         {11, 0, 59},
         {4},
         false},
        {"a read whose third register goes unanswered",
         false,
         Fault(&sim::Faults::silentRegister, 0),
         0,
         0,
         Vysledek::ChybaLinky,
         {4, 11},
         {},
         {0, 59},
         {4, 11, 0},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The faults of the row before must go first, or they could disturb the new connection.
        // The row's own faults are set only after Connect, so that silentAfter counts just the
        // requests of the pass.
        Sim([](sim::ConverterSim& c) {
            c.SetFaults({});
            return 0;
        });
        ASSERT_TRUE(Connect(0, 20, 0));
        Sim([&](sim::ConverterSim& c) {
            // A write starts from empty registers, so anything found later came from the pass. A
            // read starts from the known values.
            c.SetRegisters(row.zapis ? Prevodnik::TRegistry{} : values);
            c.SetFaults(row.faults);
            c.ClearLog();
            return 0;
        });
        int questions = 0;
        Regs told;
        Prevodnik::THlidac hlidac;
        // The counter is raised before the comparison, so the first question is number 1 and a
        // stopAt of 0 never matches.
        hlidac.Zastavit = [&] { return ++questions == row.stopAt; };
        // Called once for each register finished, with a count starting at 1. Closing the link
        // from here puts the closure between two registers, where the pass has to notice it before
        // its next request.
        hlidac.Hotovo = [&](int n, std::uint8_t reg, std::uint8_t value) {
            EXPECT_EQ(n, static_cast<int>(told.size()) + 1);
            EXPECT_EQ(value, values[reg]) << int(reg);
            told.push_back(reg);
            if (n == row.closeAfter) Spojeni::Odpoj(&dat);
        };
        Prevodnik::TPrubeh prubeh;
        prubeh.Zbyle = {99};  // what a pass before left is not kept
        Prevodnik::TRegistry read;
        // A filler that no source register holds: where a read did not get to, the caller's array
        // must still show it.
        read.fill(0xEE);
        const Vysledek v = row.zapis ? Prevodnik::ZapisRegistry(&dat, list, values, hlidac, &prubeh)
                                     : Prevodnik::CtiRegistry(&dat, list, &read, hlidac, &prubeh);
        EXPECT_EQ(v, row.vysledek);
        EXPECT_EQ(prubeh.Hotove, row.hotove);
        EXPECT_EQ(prubeh.Nejiste, row.nejiste);
        EXPECT_EQ(prubeh.Zbyle, row.zbyle);
        // The code is nonzero only if a request itself failed. A stop, a value read back otherwise
        // and a link closed between registers all leave it at 0, and only the result tells them
        // apart.
        EXPECT_EQ(prubeh.Kod != 0, row.kod) << prubeh.Kod;
        EXPECT_EQ(told, row.hotove);
        EXPECT_EQ(Registers(row.zapis ? Prevodnik::kFcZapis : Prevodnik::kFcCti), row.sent);
        const Prevodnik::TRegistry held = Sim([](sim::ConverterSim& c) { return c.Registers(); });
        for (std::uint8_t reg = 0; reg < Prevodnik::kPocetRegistru; ++reg) {
            const bool done = std::count(row.hotove.begin(), row.hotove.end(), reg) > 0;
            if (!row.zapis) {
                EXPECT_EQ(read[reg], done ? values[reg] : 0xEE) << int(reg);
            } else if (!row.faults.readbackMismatch) {
                // What reached the converter: the registers done and the uncertain one.
                EXPECT_EQ(held[reg], done || row.nejiste == Regs{reg} ? values[reg] : 0)
                    << int(reg);
            }
        }
        Spojeni::Odpoj(&dat);
    }
}

// ---- The dialogs' checks -----------------------------------------------------------------------

TEST(Controls, HoldTimeAndRateChecks) {
    // The hold time is typed in milliseconds and stored in microseconds with the fraction cut off,
    // so 0,0009 gives 0. A typed value can land just under its decimal form: 32,767 gives 32766,
    // and 65,001 gives 65000, which is still in range, while 65,002 exceeds it. A status of one
    // blank means accepted.
    struct Row {
        QString edit1, edit2;
        QString status;
        std::uint32_t presah;
    } rows[] = {
        {"9600", "0.2", " ", 200},
        {"9600", "0,2", " ", 200},
        {"9600", "65", " ", 65000},
        {"9600", "65,001", " ", 65000},
        {"9600", "32,767", " ", 32766},
        {"9600", "0,0009", " ", 0},
        {"9600", "65,002", " The Hold time must be in the range 0-65 ms", 0},
        {"9600", "-1", " The Hold time must be in the range 0-65 ms", 0},
        {"9600", "1e9", " The Hold time must be in the range 0-65 ms", 0},
        {"9600", "abc", " Incorrect Hold time", 0},
        {"9600", "", " Incorrect Hold time", 0},
        {"299", "0,2", " The Baud rate must be in the range 300-500000 Bd", 0},
        {"500001", "0,2", " The Baud rate must be in the range 300-500000 Bd", 0},
        {"", "0,2", " The Baud rate must be in the range 300-500000 Bd", 0},
        {"-1", "0,2", " The Baud rate must be in the range 300-500000 Bd", 0},
        {"12x", "0,2", " The Baud rate must be in the range 300-500000 Bd", 0},
        {"300", "0,2", " ", 200},
        {"500000", "0,2", " ", 200},
    };
    // Both the comma and the point must work under either locale, so each row runs with a locale
    // that uses the comma and one that uses the point.
    for (const char* name : {"cs_CZ", "en_US"}) {
        const QLocale locale(QString::fromLatin1(name));
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message()
                         << name << " " << r.edit1.toStdString() << " " << r.edit2.toStdString());
            Prevodnik::TOkno o;
            o.Edit1 = r.edit1;
            o.Edit2 = r.edit2;
            o.Edit3 = QStringLiteral("ABC");
            TORVA t = Dekl::DefaultKX3916();
            // A marker no row produces: after a refusal it must still be there, since a record may
            // not be half filled from controls that failed their check.
            t.Presah = 7;
            EXPECT_EQ(Prevodnik::PrectiOkno(o, locale, true, &t), r.status);
            EXPECT_EQ(t.Presah, r.status == " " ? r.presah : 7u);
            if (r.status == " ") {
                // An accepted note is stored with 50 blanks appended, so it can be longer than the
                // 45 characters the registers hold.
                EXPECT_EQ(t.Poznamka, "ABC" + QString(50, ' '));
            }
        }
    }
}

// The length is judged without trailing blanks. That is what lets a note of 45 characters with its
// stored padding, 95 in all, pass when the dialog is opened and confirmed again, while 46 letters
// are refused.
TEST(Controls, NoteChecks) {
    struct Row {
        QString note;
        QString status;
    } rows[] = {
        {QStringLiteral("Rozvaděč č. 3 – Žďár"), " "},
        {QString(45, 'n'), " "},
        {QString(45, 'n') + QString(50, ' '), " "},  // padding as OK stores it
        {QString(46, 'n'), " The Note has 46 characters; the converter holds at most 45"},
        {QStringLiteral("Line → 7"),
         " The Note cannot hold the character \"→\" (U+2192): the converter keeps its note in "
         "the Central European code page (Windows-1250)"},
        {QStringLiteral("😀"),
         " The Note cannot hold the character \"😀\" (U+1F600): the converter keeps its note in "
         "the Central European code page (Windows-1250)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.note.toStdString());
        // The other controls come from the defaults and are valid, so the status can only concern
        // the note.
        Prevodnik::TOkno o = Prevodnik::ZapisOkno(Dekl::DefaultKX3916(), QLocale::c());
        o.Edit3 = r.note;
        TORVA t = Dekl::DefaultKX3916();
        EXPECT_EQ(Prevodnik::PrectiOkno(o, QLocale::c(), true, &t), r.status);
        if (r.status != " ") {
            EXPECT_EQ(t, Dekl::DefaultKX3916());  // nothing taken
        }
    }
}

TEST(Controls, RecordToControlsAndBack) {
    TORVA r = Dekl::DefaultKX3916();
    r.TX_Mode = 2;
    r.Baud = 12;  // outside the list: OK takes 255 after no selection
    // The hold time is shown in milliseconds with three decimals and the locale's own separator:
    // 200 becomes 0,200 or 0.200.
    EXPECT_EQ(Prevodnik::ZapisOkno(r, QLocale(QStringLiteral("cs_CZ"))).Edit2, "0,200");
    EXPECT_EQ(Prevodnik::ZapisOkno(r, QLocale(QStringLiteral("en_US"))).Edit2, "0.200");
    r.Presah = 65000;
    EXPECT_EQ(Prevodnik::ZapisOkno(r, QLocale(QStringLiteral("cs_CZ"))).Edit2, "65,000");

    Prevodnik::TOkno o = Prevodnik::ZapisOkno(r, QLocale::c());
    // The list's value for no selection; stored in the record's single byte it becomes 255.
    o.Baud = -1;
    TORVA back = r;
    back.TX_Mode = 0;
    // With false as the third argument the modes are not taken from the controls: o was filled
    // from a record with TX_Mode 2, yet back keeps its 0.
    ASSERT_EQ(Prevodnik::PrectiOkno(o, QLocale::c(), false, &back), " ");
    EXPECT_EQ(back.Baud, 255);
    EXPECT_EQ(back.TX_Mode, 0);  // the repeater's dialog keeps the modes
}

// The note deliberately mixes a zero character, quotes, a backslash and an accented letter, which
// the JSON text has to carry without loss. The hold time 32767 also comes back exactly, because
// JSON holds whole microseconds and not the dialog's milliseconds.
TEST(Json, RoundTripAndRefusals) {
    TORVA r = Record(9, 2, 0, 1, 500000, 32767);
    r.TX_Mode = 3;
    r.Poznamka = (QString(QChar(0)) + QStringLiteral("\"quoted\" \\ ") + QChar(0xE9))
                     .leftJustified(45, QLatin1Char(' '));
    TORVA back = Dekl::DefaultKX3916();
    ASSERT_EQ(KonfiguraceJson::FromJson(KonfiguraceJson::ToJson(r), &back), QString());
    EXPECT_EQ(back.Presah, 32767u);
    EXPECT_EQ(back.Poznamka.left(45), r.Poznamka);
    // The record read back may carry padding beyond the 45 characters, so it is cut before whole
    // records are compared.
    back.Poznamka.truncate(45);
    EXPECT_EQ(back, r);

    // A valid text that each row spoils in one place. QByteArray::replace changes every
    // occurrence, so a search pattern has to occur just once in it.
    const QByteArray good =
        R"({"TX_Mode":0,"RX_Mode":0,"Baud":4,"Parita":1,"Delka":3,"StopBity":0,)"
        R"("Volitelna":9600,"Presah":200,"Poznamka":"x"})";
    struct Row {
        QByteArray json;
        QString message;
    } rows[] = {
        {"nonsense", "not valid JSON"},
        {"[1]", "the configuration must be one JSON object"},
        {QByteArray(good).replace("\"Presah\":200,", ""), "missing key \"Presah\""},
        {QByteArray(good).replace("{", "{\"Extra\":1,"), "unknown key \"Extra\""},
        {QByteArray(good).replace("\"TX_Mode\":0", "\"TX_Mode\":4"), "\"TX_Mode\" must be"},
        {QByteArray(good).replace("\"Baud\":4", "\"Baud\":\"4\""), "\"Baud\" must be"},
        {QByteArray(good).replace("9600", "299"), " The Baud rate must be in the range"},
        {QByteArray(good).replace(":200", ":65001"), " The Hold time must be in the range"},
        {QByteArray(good).replace(":200", ":0.5"), " Incorrect Hold time"},
        {QByteArray(good).replace("\"x\"", "5"), "\"Poznamka\" must be a string"},
    };
    for (const auto& row : rows) {
        TORVA t = Dekl::DefaultKX3916();
        const QString m = KonfiguraceJson::FromJson(row.json, &t);
        // Only the beginning is compared, as some messages go on with details. Those starting with
        // a blank are the same texts the dialog's checks give.
        EXPECT_TRUE(m.startsWith(row.message)) << m.toStdString();
        // A refusal must leave the caller's record as it was, even when the spoiled key comes
        // after valid ones.
        EXPECT_EQ(t, Dekl::DefaultKX3916());
    }
}

// Every JSON input goes through one reader: a configuration (orva-cli write and verify, the
// desktop program's Open, orva-sim --config) and an inventory (fleet, --inventory, the Fleet
// window) get the same refusal for the same fault, before any check of their own.
TEST(Json, EveryReaderRefusesTheSameFaultsAlike) {
    const QByteArray config =
        R"({"TX_Mode":0,"RX_Mode":0,"Baud":4,"Parita":1,"Delka":3,"StopBity":0,)"
        R"("Volitelna":9600,"Presah":200,"Poznamka":"x"})";
    // The line breaks are placed on purpose: the expected messages name the line of the fault, so
    // moving one changes the numbers in the rows.
    const QByteArray inventory =
        "{\"defaults\": {\"link\": {\"timeout\": 300}},\n"  // line 1
        " \"converters\": [\n"                              // 2
        "  {\"name\": \"a\", \"model\": \"KX-3916\",\n"     // 3
        "   \"link\": {\"device\": \"/dev/x\"},\n"          // 4
        "   \"config\": {\"Poznamka\": \"x\"}}]}";          // 5
    // Builds arrays nested in each other. The object around them counts as a level too, so
    // nested(32) inside a configuration makes 33 levels and is refused, while nested(31) makes 32
    // and passes.
    const auto nested = [](int levels) {
        return QByteArray(levels, '[') + QByteArray(levels, ']');
    };
    struct Row {
        const char* what;
        QByteArray json;
        QString message;
    } rows[] = {
        {"a configuration's key given twice", QByteArray(config).replace("{", "{\"Presah\":100,"),
         R"(key "Presah" given twice (line 1))"},
        {"the converters listed twice",
         QByteArray(inventory).replace("]}", "], \"converters\": []}"),
         R"(key "converters" given twice (line 5))"},
        {"an entry's config given twice",
         QByteArray(inventory).replace("}}]}", "}, \"config\": {}}]}"),
         R"(key "config" given twice in converters[0] (line 5))"},
        {"an entry's name given twice",
         QByteArray(inventory).replace("\"model\"", "\"name\": \"b\", \"model\""),
         R"(key "name" given twice in converters[0] (line 3))"},
        {"a link key given twice",
         QByteArray(inventory).replace("\"/dev/x\"", "\"/dev/x\", \"device\": \"/dev/y\""),
         R"(key "device" given twice in converters[0].link (line 4))"},
        {"a key of the defaults given twice",
         QByteArray(inventory).replace("300}", "300, \"timeout\": 20}"),
         R"(key "timeout" given twice in defaults.link (line 1))"},
        {"a key given twice that holds control characters",
         QByteArray(config).replace("{", "{\"\\u001b[2J\":1, \"\\u001b[2J\":2,"),
         R"(key "\x1B[2J" given twice (line 1))"},
        {"NUL in a device path",
         QByteArray(inventory).replace("/dev/x", "/dev/x\\u0000/etc/passwd"),
         R"(NUL character (\u0000) in converters[0].link.device (line 4))"},
        {"NUL in a name", QByteArray(inventory).replace("\"a\"", "\"a\\u0000b\""),
         R"(NUL character (\u0000) in converters[0].name (line 3))"},
        {"NUL in an entry's note", QByteArray(inventory).replace("\"x\"}}", "\"x\\u0000\"}}"),
         R"(NUL character (\u0000) in converters[0].config.Poznamka (line 5))"},
        {"NUL in a configuration's model",
         QByteArray(config).replace("{", "{\"Model\":\"KX-3916\\u0000\","),
         R"(NUL character (\u0000) in Model (line 1))"},
        {"a NUL byte as it is in a device path",
         QByteArray(inventory).replace("/dev/x", QByteArray("/dev/x\0/etc/passwd", 19)),
         R"(NUL character (\u0000) in converters[0].link.device (line 4))"},
        {"NUL in a key", QByteArray(config).replace("{", "{\"Pre\\u0000sah\":1,"),
         R"(NUL character (\u0000) in Pre\x00sah (line 1))"},
        {"half a surrogate pair", QByteArray(config).replace("\"x\"", "\"x\\ud800\""),
         R"(half a surrogate pair (\uD800) in Poznamka (line 1))"},
        {"the other half alone", QByteArray(config).replace("\"x\"", "\"\\uDC00\\ud800\""),
         R"(half a surrogate pair (\uDC00) in Poznamka (line 1))"},
        {"33 levels", QByteArray(config).replace("\"x\"", nested(32)),
         "nested deeper than 32 levels (line 1)"},
        {"deeper than the parser goes", QByteArray(inventory).replace("\"/dev/x\"", nested(2000)),
         "nested deeper than 32 levels (line 4)"},
        {"more than 1 MiB", config + QByteArray(CteniJson::kNejvic, ' '),
         "the text is larger than 1 MiB"},
    };
    // Each text goes to all four entry points whichever kind it is. An inventory given to the
    // configuration reader is still refused for the shared fault and not for its unknown keys,
    // which shows that the common reader runs before them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QJsonDocument doc;
        EXPECT_EQ(CteniJson::Precti(row.json, &doc), row.message);
        EXPECT_TRUE(doc.isNull());
        TORVA t = Dekl::DefaultKX3916();
        EXPECT_EQ(KonfiguraceJson::FromJson(row.json, &t), row.message);
        EXPECT_EQ(KonfiguraceJson::FromJsonAsHeld(row.json, &t), row.message);
        EXPECT_EQ(t, Dekl::DefaultKX3916());
        std::vector<Flotila::TPolozka> polozky;
        EXPECT_EQ(Flotila::NactiInventar(row.json, false, {}, &polozky), QStringList{row.message});
        EXPECT_TRUE(polozky.empty());
    }

    // What is no fault: one key in two objects, the deepest nesting, a character beyond the
    // basic plane, the largest text.
    const QByteArray good[] = {
        R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}], "A": 3})",
        QByteArray(config).replace("\"x\"", nested(31)),
        QByteArray(config).replace("\"x\"", "\"\\ud83d\\ude00 \xF0\x9F\x98\x80\""),
        config + QByteArray(CteniJson::kNejvic - config.size(), ' '),
    };
    for (const QByteArray& json : good) {
        QJsonDocument doc;
        EXPECT_EQ(CteniJson::Precti(json, &doc), QString()) << json.left(80).toStdString();
        EXPECT_TRUE(doc.isObject());
    }
    // A configuration's note holds the converter's bytes, byte 0 (U+0000) too: a backup of such a
    // note goes back as it was. Only there.
    for (const QByteArray& note : {QByteArray("\"\\u0000x\""), QByteArray("\"\0x\"", 4)}) {
        TORVA t = Dekl::DefaultKX3916();
        EXPECT_EQ(KonfiguraceJson::FromJsonAsHeld(QByteArray(config).replace("\"x\"", note), &t),
                  QString());
        EXPECT_EQ(t.Poznamka.left(2), QString(QChar(0)) + u'x');
    }
    QJsonDocument doc;
    ASSERT_EQ(CteniJson::Precti(good[2], &doc), QString());
    // The text has the emoji once as two escapes and once as raw UTF-8 bytes; both must come out
    // as the same character, with the blank between them kept.
    EXPECT_EQ(doc.object().value("Poznamka").toString(),
              QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"));
}

// The differences between two configurations: fields in the order of the JSON form with their
// values before and after, each record as it is given; registers in the order of the write, the
// spare register 58 left out.
TEST(Diff, FieldsAndRegisters) {
    const TORVA base = Dekl::DefaultKX3916();
    // Changes a copy of the defaults, so each row differs from base just in what its function
    // touches.
    auto with = [&](const std::function<void(TORVA&)>& change) {
        TORVA r = base;
        change(r);
        return r;
    };
    using Fields = std::vector<std::tuple<QString, QJsonValue, QJsonValue>>;
    const struct {
        const char* what;
        TORVA po;
        Fields fields;
        std::vector<std::uint8_t> registers;
    } rows[] = {
        {"the same", base, {}, {}},
        {"the modes and the hold time",
         with([](TORVA& r) {
             r.Presah = 1500;
             r.TX_Mode = 2;
         }),
         {{"TX_Mode", 0, 2}, {"Presah", 200, 1500}},
         {59, 11, 12, 2, 3}},
        {"the custom rate's upper byte",
         with([](TORVA& r) { r.Volitelna += 0x10000; }),
         {{"Volitelna", 9600, 9600 + 0x10000}},
         {10}},
        {"a note character",
         with([](TORVA& r) { r.Poznamka[0] = u'W'; }),
         {{"Poznamka", base.Poznamka, QString(base.Poznamka).replace(0, 1, u'W')}},
         {13}},
        {"only the note's padding",
         with([](TORVA& r) { r.Poznamka = r.Poznamka.leftJustified(45, u' '); }),
         {{"Poznamka", base.Poznamka, base.Poznamka.leftJustified(45, u' ')}},
         {}},
    };
    // One changed field can touch several registers. A hold time of 1500 = 0x05DC changes 11 and
    // 12, and the derived 1552 = 0x0610 replaces 252 = 0x00FC in 2 and 3; the character time in 0
    // and 1 stays. Adding 0x10000 to the custom rate changes only register 10, and no derived
    // value, as the defaults do not use that rate.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Fields fields;
        for (const KonfiguraceJson::TZmena& z : KonfiguraceJson::Zmeny(base, row.po))
            fields.emplace_back(z.Pole, z.Pred, z.Po);
        // Fields are compared as the records give them, so padding alone counts as a change here
        // although it encodes to the same registers.
        EXPECT_EQ(fields, row.fields);
        EXPECT_EQ(Prevodnik::RozdilneRegistry(Prevodnik::EncodeRegisters(base),
                                              Prevodnik::EncodeRegisters(row.po)),
                  row.registers);
    }
    // As the converter keeps them, a note that differs only in its padding is the same note.
    const TORVA padded = with([](TORVA& r) { r.Poznamka += QStringLiteral("   "); });
    // JakDrzi brings both records to the form the converter stores, in which the extra blanks
    // vanish; without it Zmeny would report the note.
    EXPECT_TRUE(
        KonfiguraceJson::Zmeny(Prevodnik::JakDrzi(base), Prevodnik::JakDrzi(padded)).empty());

    Prevodnik::TRegistry a{}, b{};
    b[58] = 1;
    EXPECT_TRUE(Prevodnik::RozdilneRegistry(a, b).empty());
    // Register 57 comes before 0 in the result, because the derived registers are written last.
    b[0] = b[57] = 1;
    EXPECT_EQ(Prevodnik::RozdilneRegistry(a, b), (std::vector<std::uint8_t>{57, 0}));
}

// ---- The model check ----------------------------------------------------------------------------

// One rule for a converter that identifies as another model, for every operation with and
// without force: the reads warn, the writes (and plan, which tells what apply would do) refuse
// unless forced, the dialog asks before it writes.
TEST(ModelCheck, AnotherModelForEachOperationWithAndWithoutForce) {
    using Modely::Postup;
    using Modely::Ukon;
    const QString varovani = QStringLiteral(
        "the converter identifies as a KX-4916, not a KX-3916; the models read the same registers "
        "differently");
    const QString zapis = QStringLiteral(
        "the converter identifies as a KX-4916, not a KX-3916: the models read the same registers "
        "differently, so nothing was written (--force writes anyway)");
    const QString flotila = QStringLiteral(
        "the converter identifies as a KX-4916, not a KX-3916: nothing was read or written (an "
        "entry's \"force\": true writes anyway)");
    struct Row {
        const char* what;
        Ukon ukon;
        Postup bez, se;  // without force, with it
        QString zprava;  // without force; a forced one goes on with the warning
    } const rows[] = {
        {"read", Ukon::Cteni, Postup::Varovat, Postup::Varovat, varovani},
        {"verify", Ukon::Overeni, Postup::Varovat, Postup::Varovat, varovani},
        {"write", Ukon::Zapis, Postup::Odmitnout, Postup::Varovat, zapis},
        {"fleet backup", Ukon::Zaloha, Postup::Varovat, Postup::Varovat, varovani},
        {"fleet plan", Ukon::Plan, Postup::Odmitnout, Postup::Varovat, flotila},
        {"fleet apply", Ukon::Aplikace, Postup::Odmitnout, Postup::Varovat, flotila},
        {"dialog read", Ukon::OknoCteni, Postup::Varovat, Postup::Varovat, varovani},
        {"dialog write", Ukon::OknoZapis, Postup::Zeptat, Postup::Zeptat, varovani},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The identification carries a version after the model name, so the model has to be found
        // within the text rather than by comparing the whole of it.
        const Modely::TShoda bez = Modely::Shoda("KX-4916  v.1.00", "KX-3916", row.ukon, false);
        EXPECT_EQ(bez.postup, row.bez);
        EXPECT_EQ(bez.zprava, row.zprava);
        // Asserted and not just expected, because the next line dereferences the pointer.
        ASSERT_NE(bez.identifikovany, nullptr);
        EXPECT_EQ(bez.identifikovany->Nazev(), "KX-4916");
        const Modely::TShoda se = Modely::Shoda("KX-4916  v.1.00", "KX-3916", row.ukon, true);
        EXPECT_EQ(se.postup, row.se);
        // Force changes what is done, not what is told: even an operation that may go ahead still
        // carries the warning. The dialog's write ignores force and asks either way.
        EXPECT_EQ(se.zprava, varovani);
    }
}

// The model named in other letters or with other blanks is the model; an identification that
// names none goes on with a warning everywhere but in the dialog (the main window shows what the
// device identifies as), whatever is forced.
TEST(ModelCheck, TheSameModelAndAnIdentificationThatNamesNone) {
    using Modely::Postup;
    using Modely::Ukon;
    struct Row {
        QString ident;
        Ukon ukon;
        Postup postup;
        const char* model;  // what the identification names; null for none
        QString zprava;
    } const rows[] = {
        {"KX-3916  v.1.00", Ukon::Zapis, Postup::Dal, "KX-3916", {}},
        {"kx-3916  v.1.00", Ukon::Zapis, Postup::Dal, "KX-3916", {}},
        {"kx-3916  v.1.00", Ukon::Aplikace, Postup::Dal, "KX-3916", {}},
        {"kx-3916  v.1.00", Ukon::OknoZapis, Postup::Dal, "KX-3916", {}},
        {"ABCDEFGH v.1.00", Ukon::Zapis, Postup::Varovat, nullptr,
         "the device identifies as \"ABCDEFGH v.1.00\", which names no known model; taken as a "
         "KX-3916"},
        {"ABCDEFGH v.1.00", Ukon::Aplikace, Postup::Varovat, nullptr,
         "the device identifies as \"ABCDEFGH v.1.00\", which names no known model; taken as a "
         "KX-3916"},
        // Code-0 characters and the blanks around are left out of what is told.
        {QString::fromUtf8(" ABCD\0 v.1.00 ", 14), Ukon::Cteni, Postup::Varovat, nullptr,
         "the device identifies as \"ABCD v.1.00\", which names no known model; taken as a "
         "KX-3916"},
        {"ABCDEFGH v.1.00", Ukon::OknoCteni, Postup::Dal, nullptr, {}},
        {"ABCDEFGH v.1.00", Ukon::OknoZapis, Postup::Dal, nullptr, {}},
        {"", Ukon::OknoZapis, Postup::Dal, nullptr, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ident.toStdString() + " " + std::to_string(static_cast<int>(row.ukon)));
        // Force matters only when another model is identified, so in these rows both values must
        // give the same action and the same message.
        for (const bool sila : {false, true}) {
            const Modely::TShoda s = Modely::Shoda(row.ident, "KX-3916", row.ukon, sila);
            EXPECT_EQ(s.postup, row.postup);
            EXPECT_EQ(s.zprava, row.zprava);
            // A null pointer is turned into an empty name so that rows with and without a known
            // model go through one comparison and nothing null is dereferenced.
            EXPECT_EQ(s.identifikovany ? s.identifikovany->Nazev() : QString(),
                      row.model ? QString::fromLatin1(row.model) : QString());
        }
    }
}
