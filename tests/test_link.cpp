// Tests of frames, checksum, reply recognition, result-code texts, the clock and the transaction
// engine.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Faults.h"
#include "MemLink.h"
#include "converters/Casy.h"
#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "link/Uxxx730_dekl.h"
#include "sim/ConverterSim.h"

using namespace Uxxx730_dekl;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes WithCrc(Bytes b) {
    const std::uint16_t c = Crc16(b.data(), b.size());
    b.push_back(c & 0xFF);
    b.push_back(c >> 8);
    return b;
}

Bytes ReadRequest(std::uint8_t adr, std::uint8_t reg) {
    return {adr, 0x66, 0, 0, reg, reg, 0, 0};
}

}  // namespace

TEST(Crc16, KnownAnswers) {
    struct Row {
        Bytes in;
        std::uint16_t crc;
    } rows[] = {
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},
        {{'a', 'b', 'c'}, 0x5749},
        {{0x00}, 0x40BF},
    };
    for (const auto& r : rows) EXPECT_EQ(Crc16(r.in.data(), r.in.size()), r.crc);
}

TEST(Frames, RequestsOnTheLine) {
    std::uint8_t frame[kFrameSize] = {0x05, 0x66, 0, 0, 0x3B, 0x3B, 0, 0};
    ASSERT_EQ(FramePlainRequest(frame), 10u);
    EXPECT_EQ(Bytes(frame, frame + 10),
              (Bytes{0x05, 0x66, 0x00, 0x00, 0x3B, 0x3B, 0x00, 0x00, 0xFA, 0xDB}));

    std::uint8_t line[kFrameSize] = {};
    BuildEncapsulatedRequest(frame, line);
    ASSERT_EQ(FrameEncapsulatedRequest(line), 14u);
    EXPECT_EQ(Bytes(line, line + 14), (Bytes{0x05, 0x45, 0x00, 0x08, 0x05, 0x66, 0x00, 0x00, 0x3B,
                                             0x3B, 0x00, 0x00, 0xF1, 0x13}));

    // Long requests carry their whole body; the header of the envelope stays the same.
    std::uint8_t longReq[kFrameSize] = {0x01, 0xCD};
    EXPECT_EQ(FramePlainRequest(longReq), 266u);
    std::uint8_t longLine[kFrameSize] = {};
    longReq[1] = 0xCF;
    BuildEncapsulatedRequest(longReq, longLine);
    EXPECT_EQ(longLine[3], 0x08);
    EXPECT_EQ(FrameEncapsulatedRequest(longLine), 526u);
}

// One stream fed to the recogniser and what the final checks make of it.
struct StreamCase {
    const char* name;
    FrameForm form;
    Bytes request;  // the line request (without checksum)
    Bytes stream;
    std::uint32_t code;
    std::uint32_t statusR;
    Bytes data;  // expected reply bytes after the header (first bytes of the data)
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class Recogniser : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Recogniser, DecidesAsExpected) {
    const StreamCase& c = GetParam();
    std::uint8_t req[kFrameSize] = {};
    std::memcpy(req, c.request.data(), c.request.size());
    std::uint8_t reply[kFrameSize];
    std::memset(reply, 0xEE, sizeof reply);
    ReplyRecognizer rec(c.form, req, reply, c.form == FrameForm::Encapsulated);
    for (auto b : c.stream) rec.Feed(b);
    std::uint32_t statusR = 77;
    const std::uint32_t code =
        FinalCheck(c.form, rec, false, !rec.Complete(), 116, req, reply, &statusR, 220);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(statusR, c.statusR);
    if (code != 0) {
        EXPECT_TRUE(std::all_of(reply, reply + kFrameSize, [](auto b) { return b == 0; }));
    } else {
        const std::size_t off = c.form == FrameForm::Plain ? 4 : 8;
        EXPECT_EQ(Bytes(reply + off, reply + off + c.data.size()), c.data);
    }
}

namespace {
const Bytes kReq59 = ReadRequest(5, 59);
const Bytes kReply59 = WithCrc({5, 0x66, 0, 0x11, 59, 59, 0x2A, 0});
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Swapped(Bytes b) {
    std::swap(b[b.size() - 1], b[b.size() - 2]);
    return b;
}
Bytes Envelope(std::initializer_list<std::uint8_t> plain) {
    Bytes line{5, 0x45, 0, 8};
    for (auto b : plain) line.push_back(b);
    return line;
}
const Bytes kLine59 = Envelope({5, 0x66, 0, 0, 59, 59, 0, 0});
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Streams, Recogniser,
    ::testing::Values(
        StreamCase{"Clean", FrameForm::Plain, kReq59, kReply59, 0, 0x11, {59, 59, 0x2A, 0}},
        StreamCase{"NoiseAndAddressWithWrongFunction",
                   FrameForm::Plain,
                   kReq59,
                   Cat({{0xFF, 0x00, 0x05, 0x67, 0x13}, kReply59}),
                   0,
                   0x11,
                   {59, 59, 0x2A, 0}},
        StreamCase{"AddressInFunctionPositionRestarts",
                   FrameForm::Plain,
                   kReq59,
                   Cat({{0x05}, kReply59}),
                   0,
                   0x11,
                   {59, 59, 0x2A, 0}},
        StreamCase{"AddressInThirdPositionRestarts",
                   FrameForm::Plain,
                   kReq59,
                   Cat({{0x05, 0x66}, kReply59}),
                   0,
                   0x11,
                   {59, 59, 0x2A, 0}},
        StreamCase{"SwappedChecksum", FrameForm::Plain, kReq59, Swapped(kReply59), 9, 0, {}},
        StreamCase{"CutShort",
                   FrameForm::Plain,
                   kReq59,
                   Bytes(kReply59.begin(), kReply59.end() - 3),
                   4,
                   0,
                   {}},
        StreamCase{"LongReplyFunction",
                   FrameForm::Plain,
                   {1, 0xCA, 0, 0, 0, 0, 0, 0},
                   WithCrc({1, 0xCA, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                   0,
                   3,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        StreamCase{"LongRequestGetsShortReply",
                   FrameForm::Plain,
                   {1, 0xCD, 0, 0, 0, 0, 0, 0},
                   WithCrc({1, 0xCD, 0, 0, 9, 8, 7, 6}),
                   0,
                   0,
                   {9, 8, 7, 6}},
        StreamCase{"EnvelopeIgnoresBytes2346",
                   FrameForm::Encapsulated,
                   kLine59,
                   WithCrc({5, 0x45, 0xA1, 0xB2, 0xC3, 0x66, 0xD4, 0x21, 59, 59, 3, 4}),
                   0,
                   0x21,
                   {59, 59, 3, 4}},
        StreamCase{"EnvelopeSkipsOtherFunction",
                   FrameForm::Encapsulated,
                   kLine59,
                   Cat({WithCrc({5, 0x46, 0, 8, 5, 0x66, 0, 0, 59, 59, 3, 4}),
                        WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 59, 59, 3, 4})}),
                   0,
                   7,
                   {59, 59, 3, 4}},
        StreamCase{"EnvelopeNeverSeesPlainReply",
                   FrameForm::Encapsulated,
                   kLine59,
                   WithCrc({5, 0x66, 0, 0, 0, 0, 0x2A, 0}),
                   4,
                   0,
                   {}},
        StreamCase{"EnvelopeLongRequestShortReply",
                   FrameForm::Encapsulated,
                   Envelope({5, 0xCF, 0, 0, 0, 0, 0, 0}),
                   WithCrc({5, 0x45, 0, 8, 5, 0xCF, 0, 0, 1, 2, 3, 4}),
                   0,
                   0,
                   {1, 2, 3, 4}},
        StreamCase{"ModbusException",
                   FrameForm::Encapsulated,
                   kLine59,
                   WithCrc({5, 0xC5, 0x01}),
                   220,
                   0,
                   {}},
        StreamCase{"ModbusExceptionBadChecksumIsNoReply",
                   FrameForm::Encapsulated,
                   kLine59,
                   Swapped(WithCrc({5, 0xC5, 0x01})),
                   4,
                   0,
                   {}},
        StreamCase{"ExceptionLookalikeNoiseThenReply",
                   FrameForm::Encapsulated,
                   kLine59,
                   Cat({{5, 0xC5}, WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 59, 59, 3, 4})}),
                   0,
                   7,
                   {59, 59, 3, 4}},
        StreamCase{"BadExceptionThenReply",
                   FrameForm::Encapsulated,
                   kLine59,
                   Cat({Swapped(WithCrc({5, 0xC5, 0x01})),
                        WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 59, 59, 3, 4})}),
                   0,
                   7,
                   {59, 59, 3, 4}},
        // Whole frames that answer another request (a late reply to an earlier attempt, a copy)
        // are passed over, and the reply to the request in flight is taken.
        StreamCase{"StaleReplyOfAnotherRegisterSkipped",
                   FrameForm::Plain,
                   kReq59,
                   Cat({WithCrc({5, 0x66, 0, 0, 58, 58, 0x33, 0}), kReply59}),
                   0,
                   0x11,
                   {59, 59, 0x2A, 0}},
        StreamCase{"StaleWriteReplySkipped",
                   FrameForm::Plain,
                   kReq59,
                   Cat({WithCrc({5, 0x67, 0, 0, 59, 59, 0x33, 0}), kReply59}),
                   0,
                   0x11,
                   {59, 59, 0x2A, 0}},
        StreamCase{"OnlyAStaleReplyIsNoReply",
                   FrameForm::Plain,
                   kReq59,
                   WithCrc({5, 0x66, 0, 0, 58, 58, 0x33, 0}),
                   4,
                   0,
                   {}},
        StreamCase{"StaleIdentPartSkipped",
                   FrameForm::Plain,
                   {5, 0xC8, 1, 0, 0, 0, 0, 0},
                   Cat({WithCrc({5, 0xC8, 0, 0, 'A', 'B', 'C', 'D'}),
                        WithCrc({5, 0xC8, 1, 0, 'E', 'F', 'G', 'H'})}),
                   0,
                   0,
                   {'E', 'F', 'G', 'H'}},
        StreamCase{"EnvelopeStaleRegisterSkipped",
                   FrameForm::Encapsulated,
                   kLine59,
                   Cat({WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 58, 58, 9, 9}),
                        WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 59, 59, 3, 4})}),
                   0,
                   7,
                   {59, 59, 3, 4}},
        StreamCase{"EnvelopeOtherPlainFunctionSkipped",
                   FrameForm::Encapsulated,
                   kLine59,
                   Cat({WithCrc({5, 0x45, 0, 8, 5, 0x67, 0, 7, 59, 59, 9, 9}),
                        WithCrc({5, 0x45, 0, 8, 5, 0x66, 0, 7, 59, 59, 3, 4})}),
                   0,
                   7,
                   {59, 59, 3, 4}},
        StreamCase{"EnvelopeStaleIdentPartSkipped",
                   FrameForm::Encapsulated,
                   Envelope({5, 0xC8, 2, 0, 0, 0, 0, 0}),
                   Cat({WithCrc({5, 0x45, 0, 8, 5, 0xC8, 1, 0, 'E', 'F', 'G', 'H'}),
                        WithCrc({5, 0x45, 0, 8, 5, 0xC8, 2, 0, '1', '.', '0', '0'})}),
                   0,
                   0,
                   {'1', '.', '0', '0'}},
        StreamCase{"StaleFrameWithBadChecksumStillFails",
                   FrameForm::Plain,
                   kReq59,
                   Swapped(WithCrc({5, 0x66, 0, 0, 58, 58, 0x33, 0})),
                   9,
                   0,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Recogniser, ReadFailureWinsOverEverything) {
    std::uint8_t req[kFrameSize] = {5, 0x66, 0, 0, 59, 59, 0, 0};
    std::uint8_t reply[kFrameSize];
    ReplyRecognizer rec(FrameForm::Plain, req, reply);
    for (auto b : kReply59) rec.Feed(b);
    ASSERT_TRUE(rec.Complete());
    std::uint32_t statusR = 5;
    EXPECT_EQ(FinalCheck(FrameForm::Plain, rec, true, true, 116, req, reply, &statusR), 116u);
    EXPECT_EQ(statusR, 0u);
    // A complete frame whose last byte came after the time-out is still a time-out.
    ReplyRecognizer rec2(FrameForm::Plain, req, reply);
    for (auto b : kReply59) rec2.Feed(b);
    EXPECT_EQ(FinalCheck(FrameForm::Plain, rec2, false, true, 116, req, reply, &statusR), 4u);
}

TEST(Clock, MsSince) {
    struct Row {
        std::uint32_t start, now, expected;
    } rows[] = {
        {86399990, 5, 15},        // across midnight
        {1000, 1000, 0},          // no time
        {1000, 4500, 3500},       // plain difference
        {0, 86400005, 86400000},  // a reading past the end of the day is clamped
    };
    for (const auto& r : rows) EXPECT_EQ(MsSince(r.start, r.now), r.expected);
    // A local reading as numbers, and as the texts the monitor and the trace show.
    const std::int64_t local = (20526LL * 86400000) + 3723004;  // 2026-03-14 01:02:03.004
    EXPECT_EQ(Casy::LocalDateText(local),
              QLocale().toString(QDate(2026, 3, 14), QLocale::ShortFormat));
    EXPECT_TRUE(Casy::LocalTimeText(local).endsWith(QStringLiteral("03.004")))
        << Casy::LocalTimeText(local).toStdString();
}

TEST(Codes, MessagesByInterface) {
    struct Row {
        std::uint8_t typ;
        std::uint32_t code;
        const char* text;
    } rows[] = {
        {0, 0, "OK"},
        {0, 13, "File access error"},
        {3, 13, "File access error"},
        {0, 110, "Memory allocation error"},
        {0, 112, "Handle error"},
        {0, 113, "Interface access error"},
        {0, 120, "File access error"},
        {3, 413, "KX-7730 access error"},
        {0, 99, "Unknown error code"},
        {0, 121, "Unknown error code"},
        {2, 331, "File access error"},
        {2, 332, "Unknown error code"},
        {1, 220, "Modbus reply error"},
        {0, 220, "Unknown error code"},
        {2, 220, "Unknown error code"},
        {5, 220, "Unknown error code"},
        {1, 216, "Library error (ReadFile)"},
        {1, 116, "Unknown error code"},
        {4, 513, "Vextu_ox9162.dll library not found"},
        {5, 618, "File access error"},
        {2, 318, "FTD2XX library error (FT_CreateDeviceInfoList)"},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(Txxx730::LinkErrorMessage(r.typ, r.code), r.text)
            << int(r.typ) << " " << r.code;
        char buffer[101];
        std::memset(buffer, 0x55, sizeof buffer);
        EXPECT_EQ(Txxx730::LinkErrorText(r.typ, r.code, buffer), 0u);
        EXPECT_EQ(CharArrayToText(buffer), r.text);
    }
}

// Callers tell failures apart by kind. Every code that has a message of its interface has a
// kind, and none without one does: a driver code added without its kind, or a kind table that
// slipped by one, shows here.
TEST(Codes, KindsByInterface) {
    using Uxxx730_dekl::TDruh;
    namespace k = Uxxx730_dekl;
    const struct {
        std::uint8_t typ;
        std::uint32_t code;
        TDruh druh;
    } rows[] = {
        {Txxx730::COM, 0, TDruh::Ok},
        {Txxx730::KX7730, k::kNoReply, TDruh::NoReply},
        {Txxx730::KX7730, k::kx7730::kBase + k::kNoReply, TDruh::NoReply},
        {Txxx730::KX7730, k::kx7730::NoReply, TDruh::ModuleSilent},
        {Txxx730::KX7730, k::kx7730::Network, TDruh::Network},
        {Txxx730::KX7730, k::kx7730::FileAccess, TDruh::File},
        {Txxx730::USB7730, k::usb7730::NoReply, TDruh::ModuleSilent},
        {Txxx730::USB7730, k::usb7730::NotFound, TDruh::NotFound},
        {Txxx730::USB7730, k::usb7730::LibraryNotFound, TDruh::LibraryNotFound},
        {Txxx730::USB7730, k::usb7730::LibraryEntry, TDruh::Library},
        {Txxx730::COM, k::com::InterfaceAccess, TDruh::InterfaceAccess},
        {Txxx730::COM, k::com::SetCommTimeouts, TDruh::Library},
        {Txxx730::COM, k::com::FileAccess, TDruh::File},
        {Txxx730::MCOM, k::mcom::ModbusReply, TDruh::ModbusReply},
        {Txxx730::MCOM, k::mcom::FileAccess, TDruh::File},
        {Txxx730::MCOM, k::kCrcError, TDruh::Garbled},
        {Txxx730::PCI7730, k::pci7730::LibraryNotFound, TDruh::LibraryNotFound},
        {Txxx730::PCI7730, k::pci7730::NoCard, TDruh::NotFound},
        {Txxx730::PCI7730, k::pci7730::CardCommand, TDruh::Card},
        {Txxx730::PCI7734U, k::pci7734u::NoMatchingCard, TDruh::NotFound},
        {Txxx730::PCI7734U, k::pci7734u::NoReply, TDruh::InterfaceAccess},
        // Another interface's code is no kind of this one's.
        {Txxx730::COM, k::kx7730::NoReply, TDruh::Unknown},
        {Txxx730::PCI7730, k::kx7730::NoReply, TDruh::Unknown},
        {Txxx730::COM, k::mcom::ModbusReply, TDruh::Unknown},
        // A stop is a stop on every interface.
        {Txxx730::KX7730, k::kStopped, TDruh::Stopped},
        {6, k::kStopped, TDruh::Stopped},
        {6, k::kNoReply, TDruh::Unknown},
    };
    for (const auto& r : rows)
        EXPECT_EQ(k::Druh(r.typ, r.code), r.druh) << int(r.typ) << " " << r.code;
    for (std::uint8_t typ = 0; typ <= 5; ++typ)
        for (std::uint32_t code = 0; code < 1000; ++code) {
            const bool zprava =
                std::strcmp(Txxx730::LinkErrorMessage(typ, code), "Unknown error code") != 0;
            EXPECT_EQ(k::Druh(typ, code) != TDruh::Unknown, zprava) << int(typ) << " " << code;
        }
}

// The interface table is where names, sections and rate lists come from: a row that repeats a
// name, or a dialog list that offers a rate its driver refuses, would reach users.
TEST(InterfaceTable, NamesAreOneEachAndTheDialogOffersTheDriversRates) {
    QStringList names, sections, items;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        names << QString::fromStdString(r.Jmeno());
        sections << QString::fromStdString(r.Sekce()).toLower();
        items << QString::fromStdString(r.Nazev());
        EXPECT_EQ(Rozhrani::PodleJmena(r.Jmeno()), &r);
        EXPECT_EQ(Rozhrani::PodleSekce(QString::fromStdString(r.Sekce()).toUpper().toStdString()),
                  &r);
        const std::vector<std::uint32_t> rates = r.Rychlosti();
        for (int code = r.nabidka.od; code <= r.nabidka.po; ++code) {
            const std::uint32_t rate = Txxx730::BaudCodeToRate(static_cast<std::uint8_t>(code));
            // The COM ports' lists have always offered 230400 Bd, which their driver refuses.
            const bool known = (r.volby & Rozhrani::kZarizeni) && rate == 230400;
            EXPECT_EQ(std::count(rates.begin(), rates.end(), rate) == 1, !known)
                << r.volba << " " << rate;
        }
    }
    for (const QStringList* l : {&names, &sections, &items})
        EXPECT_EQ(l->size(), QSet<QString>(l->begin(), l->end()).size())
            << l->join(u',').toStdString();
    EXPECT_EQ(Rozhrani::PodleJmena("COM"), nullptr);
    EXPECT_EQ(Rozhrani::Podle(6), nullptr);
}

// The settings file names the interface by its section in any letter case; the names come in
// UTF-8 and are told apart as Qt's case-blind comparison tells them, which folds two signs that
// are not ASCII letters into ASCII ones.
TEST(InterfaceTable, SectionsAreFoundWithTheLetterCaseIgnored) {
    struct Row {
        std::string_view nazev;
        const char* sekce;  // the row found; null: none
    } rows[] = {
        {"COMx", "COMx"},
        {"comx", "COMx"},
        {"mODBUS cOMX", "Modbus COMx"},
        {"Modbu\u017F COMx", "Modbus COMx"},  // the long s folds to s
        {"\u212AX-7730", "KX-7730"},          // the Kelvin sign folds to k
        {"pci-7734u", "PCI-7734U"},
        {"COMx ", nullptr},
        {" COMx", nullptr},
        {"COM", nullptr},
        {"", nullptr},
        {std::string_view("COMx\0", 5), nullptr},
        {"KX\u20117730", nullptr},  // a non-breaking hyphen is no hyphen
        {"\u00C7OMx", nullptr},     // a C with cedilla is no C
        {"Standardní COMx", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.nazev));
        const Rozhrani::TRadek* found = Rozhrani::PodleSekce(r.nazev);
        EXPECT_STREQ(found ? found->sekce : nullptr, r.sekce);
        const QString nazev = QString::fromUtf8(r.nazev.data(), r.nazev.size());
        for (const Rozhrani::TRadek& radek : Rozhrani::Vsechna())
            EXPECT_EQ(found == &radek, nazev.compare(QString::fromStdString(radek.Sekce()),
                                                     Qt::CaseInsensitive) == 0)
                << radek.sekce;
    }
}

TEST(Codes, TextBufferAndUnknownInterface) {
    char buffer[101];
    std::memset(buffer, 0x55, sizeof buffer);
    Txxx730::LinkErrorText(0, 0, buffer);
    EXPECT_EQ(Bytes(buffer, buffer + 5), (Bytes{0x4F, 0x4B, 0x00, 0x00, 0x55}));

    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(Txxx730::LinkErrorText(6, 0, buffer), 10u);
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[0]), 0x55);  // untouched
    const Bytes fallback{0x6E, 0x65, 0x7A, 0x6E, 0xE1, 0x6D, 0xFD, 0x20, 0x63, 0x68,
                         0x79, 0x62, 0x6F, 0x76, 0xFD, 0x20, 0x6B, 0xF3, 0x64, 0x00};
    const char* t = Txxx730::LinkErrorMessage(6, 0);
    EXPECT_EQ(Bytes(t, t + fallback.size()), fallback);

    char longText[200];
    std::memset(longText, 'x', sizeof longText);
    EXPECT_EQ(CharArrayToText(longText).size(), 100);
    // Each byte is the character of its code, in UTF-8: "neznámý chybový kód" read as Latin-1.
    EXPECT_EQ(QString::fromStdString(CharArrayToText(t)), QString::fromLatin1(t));
    EXPECT_EQ(CharArrayToText(t), "nezn\u00E1m\u00FD chybov\u00FD k\u00F3d");
}

// An identity field from a device is bytes: each becomes the character of its code, the text ends
// at the first zero byte, and the padding goes from both ends as Qt trims Latin-1 text (no-break
// spaces and next-line characters too).
TEST(Codes, IdentityFieldsAsText) {
    struct Row {
        const char* name;
        std::string_view bytes;  // up to 16; the rest of the field is zero
        const char* text;
    } rows[] = {
        {"space padding", "KX-7730  v. 1.00", "KX-7730  v. 1.00"},
        {"spaces at both ends", "  PCI-7730      ", "PCI-7730"},
        {"ends at a zero byte", std::string_view("PCI-7730\0garbage", 16), "PCI-7730"},
        {"all spaces", "                ", ""},
        {"all zero", "", ""},
        {"Latin-1 white space", "\xA0\x85\tGr\xFCn v.1\r\n\x0B\x0C\xA0", "Gr\u00FCn v.1"},
        {"control characters stay", "\x01X\x7F\x80", "\x01X\x7F\xC2\x80"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TPole16 p{};
        std::copy(r.bytes.begin(), r.bytes.end(), p.begin());
        EXPECT_EQ(Text16(p), r.text);
        // As the field was read before: Latin-1 up to the first zero, trimmed.
        QString qt = QString::fromLatin1(reinterpret_cast<const char*>(p.data()), p.size());
        if (qt.indexOf(QChar(0)) >= 0) qt.truncate(qt.indexOf(QChar(0)));
        EXPECT_EQ(QString::fromStdString(Text16(p)), qt.trimmed());
    }
}

// ---- The transaction engine in memory ----------------------------------------------------------

class Engine : public ::testing::Test {
  protected:
    Engine() : port(sim, clock) {
        sim.SetIdentification("ABCDEFGH1.00");
        sim.SetRegister(59, 0x2A);
        s.Timeout = 200;
        s.Opakovani = 2;
    }
    std::uint32_t Transact(std::uint8_t reg = 59, const TComVariant* v = nullptr) {
        std::uint8_t req[kFrameSize] = {};
        const Bytes r = ReadRequest(0, reg);
        std::memcpy(req, r.data(), r.size());
        std::memset(reply, 0xEE, sizeof reply);
        statusR = 99;
        return RunTransaction(s, port, clock, v ? *v : kPlain, req, reply, &statusR, &result);
    }
    bool ReplyCleared() const {
        return std::all_of(reply, reply + kFrameSize, [](auto b) { return b == 0; });
    }

    static constexpr TComVariant kPlain{FrameForm::Plain, &kBlockCOM, false};
    static constexpr TComVariant kModbus{FrameForm::Encapsulated, &kBlockMCOM, true};
    sim::ConverterSim sim;
    testing_link::FakeClock clock;
    testing_link::MemTransport port;
    TComState s;
    std::uint8_t reply[kFrameSize];
    std::uint32_t statusR = 0, result = 0;
};

TEST_F(Engine, SuccessHandsBackDataAndLogs) {
    EXPECT_EQ(Transact(), 0u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(reply[2], 0x2A);
    EXPECT_EQ(reply[300], 0xEE);  // beyond the 260 copied bytes the buffer is left alone
    const TZprava& z = s.Diag_PosledniZ[0];
    EXPECT_EQ(z.Index, 0u);
    EXPECT_EQ(z.Opak, 0u);
    EXPECT_TRUE(Casy::LocalTimeText(z.Cas).endsWith(QStringLiteral("30.007")))
        << Casy::LocalTimeText(z.Cas).toStdString();
    EXPECT_EQ(Casy::LocalDateText(z.Cas),
              QLocale().toString(QDate(2026, 3, 14), QLocale::ShortFormat));
    EXPECT_EQ(z.Znacka, static_cast<std::uint32_t>(QTime(10, 20, 30, 7).msecsSinceStartOfDay()));
    EXPECT_EQ(Bytes(z.Vyslano.begin(), z.Vyslano.end()),
              (Bytes{0, 0x66, 0, 0, 59, 59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(z.Prijato[2], 0x2A);
    EXPECT_EQ(z.DobaRoz, z.Doba485);
    EXPECT_GT(z.DobaRoz, 0u);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0], WithCrc(ReadRequest(0, 59)));
}

TEST_F(Engine, RepetitionsAndOpak) {
    struct Row {
        const char* name;
        std::uint32_t opakovani;
        sim::Faults faults;
        std::uint32_t code;
        std::size_t attempts;
        std::uint32_t opak;
    } rows[] = {
        {"silence", 2, Fault(&sim::Faults::silent, true), 4, 3, 2},
        {"second attempt succeeds", 2, Fault(&sim::Faults::dropFirst, 1), 0, 2, 1},
        {"only the low four bits count", 17, Fault(&sim::Faults::silent, true), 4, 2, 1},
        {"no repetitions", 0, Fault(&sim::Faults::silent, true), 4, 1, 0},
        {"bad checksum every time", 1, Fault(&sim::Faults::badCrc, true), 9, 2, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        sim.SetFaults(r.faults);
        sim.ClearLog();
        port.sent.clear();
        s.Opakovani = r.opakovani;
        EXPECT_EQ(Transact(), r.code);
        EXPECT_EQ(port.sent.size(), r.attempts);
        EXPECT_EQ(s.Diag_AktualniZ.Opak, r.opak);
        if (r.code != 0) {
            EXPECT_TRUE(ReplyCleared());
            EXPECT_EQ(statusR, 0u);
        }
        sim = sim::ConverterSim();  // a fresh converter for the next row
        sim.SetRegister(59, 0x2A);
    }
}

TEST_F(Engine, TheTimeoutCountsFromTheEndOfTheRequest) {
    // The 10-byte request takes 13 ms on the line at 9600 Bd and 100 ms at 1200 Bd; the device
    // here hands it over in 1 ms unless a slower drain is set. The reply's last byte may come
    // up to 200 ms after the later of the two.
    struct Row {
        std::uint32_t baud;
        std::int64_t drainMs, replyMs;  // reply: from the end of the write
        std::uint32_t code;
    } rows[] = {
        {9600, 1, 212, 0}, {9600, 1, 213, 4},  {1200, 1, 299, 0},
        {1200, 1, 300, 4}, {9600, 50, 200, 0}, {9600, 50, 201, 4},
    };
    s.Opakovani = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.baud << " Bd, drain " << r.drainMs << " ms, reply "
                                        << r.replyMs << " ms");
        s.Baud = r.baud;
        port.writeMs = r.drainMs;
        port.replyDelayMs = r.replyMs;
        EXPECT_EQ(Transact(), r.code);
        if (r.code != 0) {
            EXPECT_TRUE(ReplyCleared());
        }
    }
    // Bytes dribbling in one per 30 ms never make it within the time-out.
    port.writeMs = 1;
    port.replyDelayMs = 0;
    port.byteMs = 30;
    EXPECT_EQ(Transact(), 4u);
}

TEST_F(Engine, ALateCopyOfTheLastReplyIsNotTakenForTheNext) {
    // Every reply comes twice, the copy 40 ms later: each copy lands in the next request's wait.
    sim.MutableFaults().duplicateMs = 40;
    port.replyDelayMs = 40;
    s.Opakovani = 0;
    for (std::uint8_t reg = 13; reg < 20; ++reg) sim.SetRegister(reg, 0x60 + reg);
    for (std::uint8_t reg = 13; reg < 20; ++reg) {
        SCOPED_TRACE(static_cast<int>(reg));
        ASSERT_EQ(Transact(reg), 0u);
        EXPECT_EQ(reply[0], reg);
        EXPECT_EQ(reply[2], 0x60 + reg);
    }
}

TEST_F(Engine, LateBytesOfAnEarlierReplyAreDiscarded) {
    s.Opakovani = 0;
    port.replyDelayMs = 250;  // arrives after the time-out of the first transaction
    EXPECT_EQ(Transact(), 4u);
    clock.Advance(100);  // the late reply is now waiting in the input
    port.replyDelayMs = 2;
    sim.SetRegister(58, 0x33);
    EXPECT_EQ(Transact(58), 0u);
    EXPECT_EQ(reply[2], 0x33);
    EXPECT_GE(port.purges, 2);
}

TEST_F(Engine, TransportFailuresGiveDriverCodes) {
    struct Row {
        const char* name;
        bool failPurge, failWrite, shortWrite, failRead;
        std::uint32_t plain, modbus;
    } rows[] = {
        {"purge refused", true, false, false, false, 114, 214},
        {"write refused", false, true, false, false, 115, 215},
        {"short write", false, false, true, false, 3, 3},
        {"read refused", false, false, false, true, 116, 216},
    };
    s.Opakovani = 1;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        port.failPurge = r.failPurge;
        port.failWrite = r.failWrite;
        port.shortWrite = r.shortWrite;
        port.failRead = r.failRead;
        EXPECT_EQ(Transact(), r.plain);
        EXPECT_TRUE(ReplyCleared());
        EXPECT_EQ(s.Diag_AktualniZ.Opak, 1u);  // repeated as allowed
        EXPECT_EQ(Transact(59, &kModbus), r.modbus);
    }
}

TEST_F(Engine, PacingCountsFromTheEndOfTheLastSend) {
    s.Par_Prodleva = 300;
    s.Opakovani = 1;
    sim.SetFaults(Fault(&sim::Faults::silent, true));
    EXPECT_EQ(Transact(), 4u);
    // Two attempts: the second waits 300 ms from the end of the first send, not of its reception,
    // which gave up 213 ms after it (13 ms of line time at 9600 Bd, then the 200 ms time-out).
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_GE(clock.Slept(), 300 - 215);
    EXPECT_LE(clock.Slept(), 300 - 213 + 2);

    // After a success the pause counts from the end of the reception.
    sim.SetFaults({});
    s.Par_Prodleva = 50;
    EXPECT_EQ(Transact(), 0u);
    const std::int64_t before = clock.Slept();
    EXPECT_EQ(Transact(), 0u);
    EXPECT_GE(clock.Slept() - before, 49);
    EXPECT_LE(clock.Slept() - before, 51);
}

TEST_F(Engine, StatisticsAndLogs) {
    s.Opakovani = 0;
    for (int i = 0; i < 4; ++i) {
        sim.SetFaults(i == 1 ? Fault(&sim::Faults::silent, true) : sim::Faults{});
        Transact();
    }
    EXPECT_EQ(s.Diag_CelkemSend, 4u);
    EXPECT_EQ(s.Diag_SendSek1, 4u);
    EXPECT_EQ(s.Diag_SendSek, 0u);
    EXPECT_EQ(s.Diag_CelkemChyb, 1u);
    EXPECT_DOUBLE_EQ(s.Diag_Chybovost, 25.0);
    EXPECT_EQ(s.Diag_PosledniZ[0].Index, 3u);
    EXPECT_EQ(s.Diag_PosledniZ[3].Index, 0u);
    EXPECT_EQ(s.Diag_ChyboveZ[0].Index, 1u);
    EXPECT_EQ(s.Diag_ChyboveZ[0].StatusP, 4u);
    EXPECT_EQ(s.Diag_ChyboveZ[0].Prijato, TPole16{});
    EXPECT_EQ(s.Diag_ChyboveZ[1].Index, 0u);  // a cleared entry
    EXPECT_EQ(s.Diag_ChyboveZ[1].Cas, 0);

    for (int i = 4; i < 201; ++i) Transact();
    EXPECT_EQ(s.Diag_PosledniZ[0].Index, 200u);
    EXPECT_EQ(s.Diag_PosledniZ[199].Index, 1u);  // the first transaction has been pushed out
    EXPECT_EQ(s.Diag_ChyboveZ[0].Index, 1u);
    EXPECT_DOUBLE_EQ(s.Diag_Chybovost, 100.0 / 201.0);
}
