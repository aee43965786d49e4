// Tests of the settings file ORVA.ini: loading, saving, the INI layer beneath and the COM port map.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "data/Dekl.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "platform/WholeFile.h"
#include "tests/SmallDisk.h"

namespace {

using Dekl::TData;

// Gives the record the program starts with. The tests build both input and expectation from it, so
// a case needs to name just the fields that differ. By the save cases below, the defaults include
// COM_Port 1, KX7730_PortUDP 5000 and KX7730_TimeoutLAN 2000.
TData Fresh() {
    TData d;
    Dekl::SetDefaults(&d);
    return d;
}

// The fields that the settings file touches, one per line, so that a failure shows a diff.
std::string Dump(const TData& d) {
    // Two records are compared through this text instead of field by field. A new field that the
    // settings file reads or writes needs a line here, or a wrong value in it goes unnoticed by
    // every test that compares dumps.
    std::ostringstream s;
// The unary plus promotes a byte-sized field to int, so that the stream prints its number and not
// a character: a COM_Port of 7 comes out as "COM_Port=7", not as a control character. #f turns the
// field's own name into the label.
#define ORVA_FIELD(f) s << #f << '=' << +d.f << '\n'
    ORVA_FIELD(Rozhrani);
    ORVA_FIELD(Adresa);
    ORVA_FIELD(Rychlost);
    ORVA_FIELD(Timeout);
    ORVA_FIELD(Opakovani);
    ORVA_FIELD(COM_Port);
    ORVA_FIELD(MCOM_Port);
    ORVA_FIELD(MCOM_Parita);
    ORVA_FIELD(USB7730_Detekce);
    ORVA_FIELD(USB7730_VyrobniCislo);
    ORVA_FIELD(USB7730_TimeoutUSB);
    ORVA_FIELD(KX7730_PortUDP);
    ORVA_FIELD(KX7730_TimeoutLAN);
    ORVA_FIELD(PCI7730_Detekce);
    ORVA_FIELD(PCI7730_BUS);
    ORVA_FIELD(PCI7730_SLOT);
    ORVA_FIELD(PCI7734U_Detekce);
    ORVA_FIELD(PCI7734U_BUS);
    ORVA_FIELD(PCI7734U_SLOT);
    ORVA_FIELD(PCI7734U_EUART);
#undef ORVA_FIELD
    // This field stands outside the macro because it is a QString, to which the unary plus does
    // not apply.
    s << "KX7730_AdresaIP=" << d.KX7730_AdresaIP.toStdString() << '\n';
    return s.str();
}

// What every successful load sets, whatever the file says.
void FixedLinkParameters(TData& d) {
    // Callers apply this to the expected record where LoadSettings returns true. After a refused
    // load the record must keep the values it had, so these must not be set there.
    d.Rozhrani = 0;
    d.Adresa = 0;
    d.Rychlost = 9600;
    d.Timeout = 500;
    d.Opakovani = 2;
}

// A Qt message handler is a plain function pointer with no room for a context, so the handler and
// the tests share this one list. It lives for the whole process, so whoever counts warnings has to
// clear it first.
QStringList& Warnings() {
    static QStringList list;
    return list;
}

// Keeps warnings and drops every other message. Nothing is handed on to the previous handler, so
// during a SettingsTest the program's log output does not appear on the console; failing checks
// print the list themselves where it matters.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) Warnings() << text;
}

// Gives each test a temporary folder of its own and points the process-wide settings path at
// ORVA.ini in it. That path, the devices set for COM ports and the message handler are global
// state, so SetUp establishes them and TearDown takes them back; otherwise one test would leak
// into the next.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // When this fails, gtest skips the test body but still runs TearDown. previousHandler is
        // then still nullptr, which makes Qt go back to its default handler.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ORVA.ini"));
        // This only names the file and does not create it: a test that wants one on disk calls
        // Put, and a test that does not starts with none.
        Dekl::SetSettingsPath(path);
        platform::ClearComDevices();
        Warnings().clear();
        previousHandler = qInstallMessageHandler(CollectWarnings);
    }
    void TearDown() override {
        // TearDown runs while dir still exists, since the folder is removed by the member's
        // destructor later. The path is dropped here so that nothing refers to the removed folder
        // afterwards.
        qInstallMessageHandler(previousHandler);
        Dekl::SetSettingsPath(QString());
        platform::ClearComDevices();
    }

    // Writes the bytes exactly as given, with no text mode that could alter line ends. The ASSERTs
    // leave only this function, not the test that called it; the test is marked as failed but goes
    // on.
    static void Put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Get(const QString& file) {
        QFile f(file);
        // The marker keeps a file that is missing or cannot be opened apart from an empty one, so
        // a comparison with expected contents fails with a readable reason.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }

    QTemporaryDir dir;
    QString path;
    QtMessageHandler previousHandler = nullptr;
};

// ---- Loading ------------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    // nullopt means that no file exists at all, which is a different case from an empty file.
    std::optional<QByteArray> file;
    bool loaded;
    std::function<void(TData&)> expect;  // changes from the defaults besides the fixed link values
    std::function<void(TData&)> before = nullptr;  // the record before the load, from defaults
};

// The text as a Windows tool saves it in "Unicode": UTF-16 little endian behind its BOM.
QByteArray Utf16Le(const QString& text) {
    // The two mark bytes hold no NUL, so the C string constructor takes both. The text cannot be
    // added that way, because the high byte of an ASCII character is zero and would end the
    // string.
    QByteArray bytes("\xFF\xFE");
    // Low byte first for each UTF-16 unit: '[' (U+005B) becomes 5B 00 and 'Ř' (U+0158) becomes 58
    // 01.
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

TEST_F(SettingsTest, LoadFillsTheRecordFromTheFile) {
    // Each case gives the file, whether the load succeeds and the fields that change. The load
    // succeeds exactly in the cases where [COMx] holds a Port key, even when its value is
    // unusable: Port=abc and Port=256 still load and leave COM_Port as it was, while Port=jkl is
    // treated as if the key were absent.
    const LoadCase cases[] = {
        {"no file: nothing loaded, the 200 ms default stays", std::nullopt, false, [](TData&) {}},
        {"only the port", "[COMx]\nPort=3\n", true, [](TData& d) { d.COM_Port = 3; }},
        {"port text jkl counts as no presence key", "[COMx]\nPort=jkl\n[KX-7730]\nUDP port=7\n",
         false, [](TData&) {}},
        {"presence key commented out", "[COMx]\n;Port=5\n#Port=6\nPort7=1\n", false, [](TData&) {}},
        {"presence key outside its section", "Port=5\n[Connection]\nPort=4\n", false,
         [](TData&) {}},
        {"numbers outside a byte field's range are refused, not cut to their low 8 bits",
         "[COMx]\nPort=256\n[Modbus COMx]\nParita=-1\nČíslo portu=300\n", true, [](TData&) {}},
        {"port 0 and parity 3 are refused", "[COMx]\nPort=0\n[Modbus COMx]\nParita=3\n", true,
         [](TData&) {}},
        {"the ends of the byte fields' ranges are taken",
         "[COMx]\nPort=255\n[Modbus COMx]\nParita=2\nČíslo portu=1\n", true,
         [](TData& d) {
             // 255 is the largest value a byte holds and 1 the smallest port number taken, while
             // parity runs from 0 to 2. The case before this one shows the neighbours outside
             // these ranges, port 0 and parity 3, being refused.
             d.COM_Port = 255;
             d.MCOM_Parita = 2;
             d.MCOM_Port = 1;
         }},
        {"cardinal fields keep the 32-bit pattern",
         "[COMx]\nPort=1\n[USB-7730]\nVýrobní číslo=-1\nDetekce=-2147483648\n"
         "USB timeout=4294967295\n",
         true,
         [](TData& d) {
             // Numbers from -2147483648 to 4294967295 are accepted and stored modulo 2^32. So -1
             // and 4294967295 both give 0xFFFFFFFF, and -2147483648 gives 0x80000000. COM_Port is
             // not named because Port=1 equals its default.
             d.USB7730_VyrobniCislo = 0xFFFFFFFFu;
             d.USB7730_Detekce = 0x80000000u;
             d.USB7730_TimeoutUSB = 0xFFFFFFFFu;
         }},
        {"a value beyond 32 bits is no number",
         "[COMx]\nPort=1\n[USB-7730]\nUSB timeout=99999999999\n", true,
         [](TData& d) { d.COM_Port = 1; }},
        {"the link of the last run is not applied, the interface sections are",
         "[COMx]\nPort=2\n[Connection]\nInterface=KX-7730\nAddress=5\nBaud=19200\n"
         "Timeout=1000\nRepetition=7\n[KX-7730]\nIP adresa=10.0.0.5\nUDP port=6000\n"
         "LAN timeout=300\n",
         true,
         [](TData& d) {
             d.COM_Port = 2;
             d.KX7730_AdresaIP = QStringLiteral("10.0.0.5");
             d.KX7730_PortUDP = 6000;
             d.KX7730_TimeoutLAN = 300;
         },
         [](TData& d) {
             // The record starts with link values that differ both from the defaults and from the
             // file's. Address=5, Baud=19200 and the values here must all give way to the fixed
             // ones: a load yields Rozhrani 0, Adresa 0, Rychlost 9600 and Opakovani 2 although
             // the file names the KX-7730.
             d.Rozhrani = 3;
             d.Adresa = 9;
             d.Rychlost = 115200;
             d.Opakovani = 7;
         }},
        {"values that are no decimal integers keep their fields",
         "[COMx]\nPort=abc\n[KX-7730]\nUDP port=0x1388\nLAN timeout=12.5\n"
         "[PCI-7730]\nBUS=\nSLOT=7 \nDetekce=1x\n",
         true, [](TData& d) { d.PCI7730_SLOT = 7; }},
        {"names without regard to case, blanks around names and '=' ignored",
         "[ comx ]\n  port =  4 \n[usb-7730]\nVÝROBNÍ ČÍSLO = 99\n[pci-7734u]\nřadič euart=2\n",
         true,
         [](TData& d) {
             // Case is ignored for non-ASCII letters too: VÝROBNÍ ČÍSLO has to match Výrobní číslo
             // and řadič has to match Řadič, so an ASCII-only comparison would fail here.
             d.COM_Port = 4;
             d.USB7730_VyrobniCislo = 99;
             d.PCI7734U_EUART = 2;
         }},
        {"the first of two equal sections counts", "[COMx]\nPort=3\n[COMx]\nPort=4\n", true,
         [](TData& d) { d.COM_Port = 3; }},
        {"CR LF line ends", "[COMx]\r\nPort=6\r\n[KX-7730]\r\nIP adresa=10.1.1.1\r\n", true,
         [](TData& d) {
             d.COM_Port = 6;
             d.KX7730_AdresaIP = QStringLiteral("10.1.1.1");
         }},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[COMx]\nPort=7\n", true,
         [](TData& d) { d.COM_Port = 7; }},
        {"UTF-16 with byte order mark",
         Utf16Le(QStringLiteral("[COMx]\r\nPort=8\r\n[PCI-7734U]\r\nŘadič EUART=1\r\n")), true,
         [](TData& d) {
             d.COM_Port = 8;
             d.PCI7734U_EUART = 1;
         }},
        {"Windows-1250 keys",
         "[COMx]\r\nPort=1\r\n[Modbus COMx]\r\n\xC8\xEDslo portu=9\r\n[USB-7730]\r\n"
         "V\xFDrobn\xED \xE8\xEDslo=123\r\n[PCI-7734U]\r\n\xD8"
         "adi\xE8 EUART=3\r\n",
         true,
         [](TData& d) {
             // The bytes are no valid UTF-8, so each key has to be recognized through
             // Windows-1250, for example C8 ED as "Čí". The literal is split after D8 because the
             // next letter, 'a', would otherwise be read as part of the hex escape.
             d.MCOM_Port = 9;
             d.USB7730_VyrobniCislo = 123;
             d.PCI7734U_EUART = 3;
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path. Without the removal, a case with no file would load the file
        // of the case before it.
        QFile::remove(path);
        if (c.file) Put(path, *c.file);
        TData d = Fresh();
        if (c.before) c.before(d);
        // The expectation is copied after c.before has run and before the load, so every field a
        // case does not name has to come out as it went in. That is how a value wrongly taken from
        // the file is caught.
        TData expected = d;
        c.expect(expected);
        // Only a successful load sets the link values. For a refused one the expectation stays
        // equal to the input, which checks that the load does not change part of the record and
        // then give up.
        if (c.loaded) FixedLinkParameters(expected);

        EXPECT_EQ(Dekl::LoadSettings(&d), c.loaded);
        EXPECT_EQ(Dump(d), Dump(expected));
    }
}

TEST_F(SettingsTest, NullRecordIsNeitherLoadedNorSaved) {
    // The file would load and holds a valid port, so the two refusals can only come from the null
    // pointer. The last check makes sure that the refused save did not touch the file.
    Put(path, "[COMx]\nPort=3\n");
    EXPECT_FALSE(Dekl::LoadSettings(nullptr));
    EXPECT_FALSE(Dekl::SaveSettings(nullptr));
    EXPECT_EQ(Get(path), QByteArray("[COMx]\nPort=3\n"));
}

// ---- Saving -------------------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    // What is on disk before the save; nullopt means no file, so the save has to create it.
    std::optional<QByteArray> before;
    std::function<void(TData&)> record;
    QByteArray after;
};

TEST_F(SettingsTest, SaveChangesOnlyTheKeysOfTheInterfaceInUse) {
    // The expected files are compared byte for byte, so they fix the layout rules as well: a new
    // section follows a blank line, a changed line keeps its indentation and the blanks before its
    // value but loses trailing ones, and a last line without a line end gets one. The standard COM
    // port writes only Port and leaves Interface alone.
    const SaveCase cases[] = {
        {"new file for the standard COM port", std::nullopt, [](TData&) {}, "[COMx]\nPort=1\n"},
        {"an unknown interface type saves as the standard COM port", std::nullopt,
         [](TData& d) {
             // 9 lies outside the interface numbers 0 to 5 used in these tests. The expected file
             // holds only [COMx] with the port and no [Connection] section.
             d.Rozhrani = 9;
             d.COM_Port = 7;
         },
         "[COMx]\nPort=7\n"},
        {"new file for the KX-7730", std::nullopt, [](TData& d) { d.Rozhrani = 3; },
         "[Connection]\nInterface=KX-7730\n\n[KX-7730]\nIP adresa=192.168.0.99\nUDP port=5000\n"
         "LAN timeout=2000\n"},
        {"standard COM port: comments, foreign keys, Interface and Ports stay",
         "; ORVA settings, edited by hand\n"
         "[Connection]\nInterface=USB-7730\nAddress=5\n\n"
         "[comx]\n  Port = 2   \nSpeed=fast\n# note\n"
         "[USB-7730]\nVýrobní číslo=18000043\n\n"
         "[Ports]\nCOM5=/dev/ttyUSB0\n[Unknown]\nx=1",
         [](TData& d) {
             // The serial number in the record differs from the file's 18000043 on purpose. The
             // USB-7730 is not the interface in use, so the file's number has to survive the save.
             d.COM_Port = 5;
             d.USB7730_VyrobniCislo = 1;
         },
         "; ORVA settings, edited by hand\n"
         "[Connection]\nInterface=USB-7730\nAddress=5\n\n"
         "[comx]\n  Port = 5\nSpeed=fast\n# note\n"
         "[USB-7730]\nVýrobní číslo=18000043\n\n"
         "[Ports]\nCOM5=/dev/ttyUSB0\n[Unknown]\nx=1\n"},
        {"new keys go behind the last key of their section",
         "[COMx]\nPort=2\n[Connection]\nInterface=COMx\nAddress=1\n"
         "[KX-7730]\nip ADRESA = 10.0.0.1\nPoznamka=lab\n; end of KX\n\n[PCI-7730]\nBUS=1\n",
         [](TData& d) {
             // The existing address line is changed in place and keeps its spelling "ip ADRESA"
             // and its blanks. UDP port and LAN timeout are missing, so they go behind Poznamka,
             // the last key, and before the comment and the blank line that close the section.
             d.Rozhrani = 3;
             d.KX7730_AdresaIP = QStringLiteral("192.168.1.20");
             d.KX7730_PortUDP = 6000;
         },
         "[COMx]\nPort=2\n[Connection]\nInterface=KX-7730\nAddress=1\n"
         "[KX-7730]\nip ADRESA = 192.168.1.20\nPoznamka=lab\nUDP port=6000\nLAN timeout=2000\n"
         "; end of KX\n\n[PCI-7730]\nBUS=1\n"},
        {"CR LF line ends stay, added lines get them too",
         "[COMx]\r\nPort=2\r\n[Modbus COMx]\r\nParita=1\r\n",
         [](TData& d) {
             // Parita exists and is changed in place; Číslo portu is new and follows it, although
             // a save into an empty section might order them differently. [Connection] does not
             // exist yet and is added at the end behind a blank line, with CR LF like the rest of
             // the file.
             d.Rozhrani = 1;
             d.MCOM_Port = 4;
             d.MCOM_Parita = 2;
         },
         "[COMx]\r\nPort=2\r\n[Modbus COMx]\r\nParita=2\r\nČíslo portu=4\r\n\r\n"
         "[Connection]\r\nInterface=Modbus COMx\r\n"},
        {"Windows-1250 keys are found and the file comes out in UTF-8",
         "[COMx]\r\nPort=1\r\n[Modbus COMx]\r\n\xC8\xEDslo portu=3\r\nParita=0\r\n"
         "[Connection]\r\nInterface=COMx\r\n",
         [](TData& d) {
             // Changing the value on a Windows-1250 line writes that line in UTF-8, key included.
             // Contrast the next case: there nothing changes, so the old bytes C8 ED stay on disk.
             d.Rozhrani = 1;
             d.MCOM_Port = 8;
             d.MCOM_Parita = 1;
         },
         "[COMx]\r\nPort=1\r\n[Modbus COMx]\r\nČíslo portu=8\r\nParita=1\r\n"
         "[Connection]\r\nInterface=Modbus COMx\r\n"},
        {"unchanged values leave the file as it is, Windows-1250 included",
         "[COMx]\r\nPort=3\r\n[Modbus COMx]\r\n\xC8\xEDslo portu=3\r\n",
         [](TData& d) { d.COM_Port = 3; },
         "[COMx]\r\nPort=3\r\n[Modbus COMx]\r\n\xC8\xEDslo portu=3\r\n"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.before) Put(path, *c.before);
        TData d = Fresh();
        c.record(d);
        EXPECT_TRUE(Dekl::SaveSettings(&d));
        // Compared as std::string so that gtest prints a line by line diff for files of several
        // lines.
        EXPECT_EQ(Get(path).toStdString(), c.after.toStdString());
        // A successful save must be silent. SaveSettings returns true even when writing fails, so
        // the return value alone would prove little; the contents and the empty log do.
        EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'\n').toStdString();
    }
}

TEST_F(SettingsTest, EveryInterfaceReadsBackWhatItSaved) {
    // One record filled with values for all interfaces serves every case. The values are chosen to
    // be told apart from the defaults or to sit at the edge of a type, so a field that is not
    // saved or is swapped with another shows up in the dump.
    TData src = Fresh();
    src.COM_Port = 6;
    src.MCOM_Port = 17;
    src.MCOM_Parita = 2;
    src.USB7730_Detekce = 1;
    // The top bit is set, so the file shows the number as signed: 0x80000001 is 2147483649, and
    // 2147483649 - 4294967296 = -2147483647. In the same way 0xFFFFFFFF is written as -1 and
    // 0xFFFFFFFE as -2. Loading has to turn them back into the same 32 bits.
    src.USB7730_VyrobniCislo = 0x80000001u;
    src.USB7730_TimeoutUSB = 4000;
    src.KX7730_AdresaIP = QStringLiteral("10.20.30.40");
    src.KX7730_PortUDP = 0xFFFFFFFFu;
    src.KX7730_TimeoutLAN = 1500;
    src.PCI7730_Detekce = 1;
    src.PCI7730_BUS = 3;
    src.PCI7730_SLOT = 0xFFFFFFFEu;
    src.PCI7734U_Detekce = 1;
    src.PCI7734U_BUS = 4;
    src.PCI7734U_SLOT = 9;
    src.PCI7734U_EUART = 3;

    struct Case {
        Dekl::Byte rozhrani;
        const char* interfaceName;
        const char* line;  // a line the file must hold, as written
        // Copies from the saved record the fields that this interface stores. Fields of the other
        // interfaces are left at their defaults, so the check also fails if a save writes more
        // than its own section.
        std::function<void(const TData&, TData&)> take;
    };
    const Case cases[] = {
        {1, "Modbus COMx", "Číslo portu=17",
         [](const TData& s, TData& e) {
             e.MCOM_Port = s.MCOM_Port;
             e.MCOM_Parita = s.MCOM_Parita;
         }},
        {2, "USB-7730", "Výrobní číslo=-2147483647",
         [](const TData& s, TData& e) {
             e.USB7730_Detekce = s.USB7730_Detekce;
             e.USB7730_VyrobniCislo = s.USB7730_VyrobniCislo;
             e.USB7730_TimeoutUSB = s.USB7730_TimeoutUSB;
         }},
        {3, "KX-7730", "UDP port=-1",
         [](const TData& s, TData& e) {
             e.KX7730_AdresaIP = s.KX7730_AdresaIP;
             e.KX7730_PortUDP = s.KX7730_PortUDP;
             e.KX7730_TimeoutLAN = s.KX7730_TimeoutLAN;
         }},
        {4, "PCI-7730", "SLOT=-2",
         [](const TData& s, TData& e) {
             e.PCI7730_Detekce = s.PCI7730_Detekce;
             e.PCI7730_BUS = s.PCI7730_BUS;
             e.PCI7730_SLOT = s.PCI7730_SLOT;
         }},
        {5, "PCI-7734U", "Řadič EUART=3",
         [](const TData& s, TData& e) {
             e.PCI7734U_Detekce = s.PCI7734U_Detekce;
             e.PCI7734U_BUS = s.PCI7734U_BUS;
             e.PCI7734U_SLOT = s.PCI7734U_SLOT;
             e.PCI7734U_EUART = s.PCI7734U_EUART;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interfaceName);
        // The file starts with a Port key because none of the interfaces in this table writes one,
        // and without it the load below would be refused. Writing it anew also wipes the sections
        // saved by the case before.
        Put(path, "[COMx]\nPort=1\n");
        src.Rozhrani = c.rozhrani;
        ASSERT_TRUE(Dekl::SaveSettings(&src));

        const QByteArray file = Get(path);
        // The line feeds around the text make this a match of a whole line. "Interface=USB-7730"
        // inside a longer line would not count.
        EXPECT_TRUE(file.contains(QByteArray("\nInterface=") + c.interfaceName + '\n'))
            << file.toStdString();
        EXPECT_TRUE(file.contains(QByteArray("\n") + c.line + '\n')) << file.toStdString();

        TData loaded = Fresh();
        ASSERT_TRUE(Dekl::LoadSettings(&loaded));
        TData expected = Fresh();
        // The interface number itself does not come back: the file says for example
        // Interface=USB-7730, yet the loaded record has Rozhrani 0 like after every load.
        FixedLinkParameters(expected);
        c.take(src, expected);  // the port stays 1: only the standard COM port saves it
        EXPECT_EQ(Dump(loaded), Dump(expected));
    }
}

TEST_F(SettingsTest, FileSavedWithoutThePortKeyDoesNotLoad) {
    // The save creates a file with [Connection] and [KX-7730] only. Since [COMx] Port is missing,
    // the load is refused as a whole and the saved UDP port 6000 is not taken over either.
    TData d = Fresh();
    d.Rozhrani = 3;
    d.KX7730_PortUDP = 6000;
    ASSERT_TRUE(Dekl::SaveSettings(&d));
    TData loaded = Fresh();
    EXPECT_FALSE(Dekl::LoadSettings(&loaded));
    EXPECT_EQ(Dump(loaded), Dump(Fresh()));
}

// Restores the file size limit and the SIGXFSZ disposition when it goes out of scope.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limit has to be read before it is changed, both to restore it later and because
        // the new one is built from it.
        getrlimit(RLIMIT_FSIZE, &old_);
        // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write fails with EFBIG instead, which is the error the save is meant
        // to meet.
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back first and the signal second. The other way round, there would be a
    // moment in which the default action is active while the small limit still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }
    // A constructor has no return value, so the caller asks here whether the limit is in force.
    // Without this check a test could pass or fail with no limit set at all.
    bool ok() const { return ok_; }

  private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
    bool ok_ = false;
};

// These failures happen for root too, where a read-only folder would not stop the write.
TEST_F(SettingsTest, FailedSaveLeavesTheOldFileAndIsLogged) {
    struct Case {
        const char* name;
        QString file;         // the settings file's path
        QString keep;         // a file that must come out unchanged
        QByteArray contents;  // its contents
        bool limitFileSize;   // the file system refuses to let the new file grow
        int reason;           // errno expected in the log
    };
    // In the first case "plain" is a regular file used as if it were a folder, so opening
    // plain/ORVA.ini gives ENOTDIR for every user. In the second the settings file is fine, and
    // the size limit stops the new copy with EFBIG.
    const Case cases[] = {
        {"the folder path runs through a regular file", dir.filePath("plain/ORVA.ini"),
         dir.filePath("plain"), "not a folder\n", false, ENOTDIR},
        {"no room for the new file", path, path, "[COMx]\nPort=2\n; old\n", true, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings().clear();
        QFile::remove(c.keep);
        // Put before the size limit is set, since the limit applies to the whole process and the
        // test's own writes would fail too.
        Put(c.keep, c.contents);
        Dekl::SetSettingsPath(c.file);
        // Taken after the files of the case are in place. The file "plain" of the first case is
        // still there in the second, so comparing with a fixed list would not do.
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        TData d = Fresh();
        // With the KX-7730 chosen the save has two sections to write, so the file needs changing
        // and the write cannot be skipped as having nothing to do.
        d.Rozhrani = 3;
        d.KX7730_AdresaIP = QStringLiteral("192.168.100.100");
        bool saved = false;
        if (c.limitFileSize) {
            // Eight bytes hold little more than the line "[COMx]", so the write of the new file
            // has to break off. The inner block ends the limit before the checks below run, and
            // the destructor does so as well when the ASSERT leaves the function early.
            FileSizeLimit limit(8);
            ASSERT_TRUE(limit.ok());
            saved = Dekl::SaveSettings(&d);
        } else {
            saved = Dekl::SaveSettings(&d);
        }

        EXPECT_TRUE(saved) << "a record that exists is always reported saved";
        EXPECT_EQ(Get(c.keep), c.contents);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore)
            << "no temporary file is left behind";
        ASSERT_FALSE(Warnings().isEmpty());
        // strerror gives text in the locale's encoding, hence fromLocal8Bit. Comparing with the
        // text of the expected errno avoids fixing the system's wording in the test.
        EXPECT_TRUE(Warnings().first().contains(QString::fromLocal8Bit(std::strerror(c.reason))))
            << Warnings().join(u'\n').toStdString();
    }
}

TEST_F(SettingsTest, SaveThroughALinkReplacesTheTargetAndKeepsItsMode) {
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    Put(target, "[COMx]\nPort=2\n");
    // 0640 is unlike the 0644 or 0600 that a newly made file commonly gets, so the check at the
    // end can tell a mode that was carried over from a default one.
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, path));

    TData d = Fresh();
    d.COM_Port = 9;
    ASSERT_TRUE(Dekl::SaveSettings(&d));

    // The link has to survive: replacing the name itself would turn path into a regular file and
    // leave real.ini with the old port.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(Get(target), QByteArray("[COMx]\nPort=9\n"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Runs f in a child process as the unprivileged user "nobody" and gives what it returned; none
// when this process may not switch users.
std::optional<bool> AsNobody(const std::function<bool()>& f) {
    // Only root may take on another user's identity. Callers turn nullopt into a skipped test, not
    // into a failure.
    if (geteuid() != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to be changed first: once the user ID is given up, the process may no
        // longer change its group. Exit code 3 keeps this failure apart from the answers 0 and 1.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // _exit ends the child at once, without static destructors, gtest's reporting or a second
        // flush of output buffers copied from the parent. So only this exit code gets out: a
        // change that f makes to variables, or a check failing inside it, stays in the child.
        _exit(f() ? 0 : 1);
    }
    int status = 0;
    // nullopt covers everything that gives no answer: fork failed, waitpid failed, the child was
    // ended by a signal, or it returned a code above 1. A crash in f is therefore not mistaken for
    // false.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// A file that the user may not write stays as it was, whoever owns the folder.
TEST_F(SettingsTest, FileTheUserMayNotWriteIsNotReplaced) {
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    // In the first case the user owns the file but its mode forbids writing; in the second the
    // mode lets only the owner write, and that is root. 65534 is the user AsNobody switches to.
    const Case cases[] = {
        {"read-only file of the user", 0444, 65534},
        {"root's file", 0644, 0},
    };
    // The temporary folder is open to its owner only. Opened to everyone, it lets the other user
    // create and rename files in it, so a refusal can come only from the rights on the file and
    // not from those on the folder.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray contents = "[COMx]\nPort=2\n";
        QFile::remove(path);
        Put(path, contents);
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(chmod(name.constData(), c.mode), 0);
        // Only root may give a file away. Without root the test goes on to AsNobody, gets nullopt
        // there and is skipped.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(name.constData(), c.owner, c.owner), 0);
        }
        // Uses IniFile directly because its Save reports failure, whereas SaveSettings returns
        // true for any record that exists. WriteInteger changes the port from 2 to 9, so there is
        // something to write.
        const auto saved = AsNobody([] {
            platform::IniFile ini(Dekl::SettingsPath());
            ini.WriteInteger(QStringLiteral("COMx"), QStringLiteral("Port"), 9);
            return ini.Save();
        });
        if (!saved) GTEST_SKIP() << "needs root to act as another user";
        EXPECT_FALSE(*saved);
        EXPECT_EQ(Get(path), contents);
        struct stat st {};
        ASSERT_EQ(stat(name.constData(), &st), 0);
        // Replacing a file by renaming a new one over it would leave a different owner or mode,
        // even with equal contents. These two checks would reveal that.
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

TEST_F(SettingsTest, ReplacedFileKeepsItsOwnerAndLinksStay) {
    // Another user's file saved by root stays theirs.
    Put(path, "[COMx]\nPort=2\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(chmod(name.constData(), 0640), 0);
    // Without root the ownership part is left out and the test still checks the contents and the
    // mode.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(name.constData(), 65534, 65534), 0);
    }
    TData d = Fresh();
    d.COM_Port = 9;
    ASSERT_TRUE(Dekl::SaveSettings(&d));
    EXPECT_EQ(Get(path), QByteArray("[COMx]\nPort=9\n"));
    struct stat st {};
    ASSERT_EQ(stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        // The new file is created by root, so the owner and group match only if the save hands
        // them over to it explicitly.
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// A settings path that is no regular file, or leads to none, is never read nor replaced: the
// program starts with its defaults, says once why, and a save writes nothing anywhere.
TEST_F(SettingsTest, OnlyARegularFileIsReadAndReplaced) {
    // A folder beside the settings files into which some of the links lead. Comparing its listing
    // before and after shows whether a save followed a link and created something there.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QByteArray large = "[COMx]\nPort=3\n";
    // The 14 bytes of valid settings plus kMaxSize semicolons exceed the limit by 14 bytes. The
    // beginning alone would load, so the size is the only reason for refusing the file.
    large += QByteArray(platform::IniFile::kMaxSize, ';');
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;  // makes the settings file at the path
        const char* skipped;   // in the warning at the load, or nullptr when none is due
        const char* notSaved;  // in the warning at the save
    };
    const Case cases[] = {
        {"a link to /dev/zero",
         [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); },
         "a character device", "a character device"},
        {"a FIFO",
         [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "a FIFO", "a FIFO"},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "a folder",
         "a folder"},
        {"a file larger than 1 MiB", [&](const QString& p) { Put(p, large); }, "larger than",
         "not read"},
        {"a link that loops through another folder",
         [&](const QString& p) {
             // The two links point at each other: elsewhere/loopA leads to the settings path and
             // the settings path leads back to loopA. Resolving either one never ends at a file,
             // which the system reports as ELOOP.
             ASSERT_TRUE(QFile::link(p, elsewhere + "/loopA"));
             ASSERT_TRUE(QFile::link(elsewhere + "/loopA", p));
         },
         std::strerror(ELOOP), "not read"},
        {"a link to a file that does not exist",
         [&](const QString& p) { ASSERT_TRUE(QFile::link(elsewhere + "/missing.ini", p)); },
         nullptr, "does not exist"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings().clear();
        // Every case has a name of its own, so the folder or FIFO left by an earlier one is not in
        // the way and needs no clean-up.
        const QString file = dir.filePath(QStringLiteral("ORVA-%1.ini").arg(++n));
        c.make(file);
        Dekl::SetSettingsPath(file);
        QFileInfo before(file);
        // QDir::System is needed in the filter because links that lead nowhere, and special files,
        // are left out of the listing without it.
        const QStringList elsewhereBefore =
            QDir(elsewhere).entryList(QDir::AllEntries | QDir::System);

        TData d = Fresh();
        EXPECT_FALSE(Dekl::LoadSettings(&d));
        EXPECT_EQ(Dump(d), Dump(Fresh()));
        // Everything else that looks into the file at start finds the same; a file that is
        // there but was not read may map COM1 elsewhere, so COM1 has no device then.
        EXPECT_EQ(platform::ComDevicePath(1), c.skipped ? "" : "/dev/ttyS0");
        // The file has now been looked at three times: by two loads and by the COM port lookup in
        // between. Exactly one warning is expected from all of them together, and none for the
        // link without a target, which counts as having no file.
        EXPECT_FALSE(Dekl::LoadSettings(&d));
        if (c.skipped) {
            ASSERT_EQ(Warnings().size(), 1) << Warnings().join(u'\n').toStdString();
            EXPECT_TRUE(Warnings().first().contains(QString::fromUtf8(c.skipped)))
                << Warnings().first().toStdString();
        } else {
            EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'\n').toStdString();
        }

        Warnings().clear();
        // The port differs from the default 1, and the save is asked to write it. The refusal
        // shows only in the log, as SaveSettings returns true here too.
        d.COM_Port = 9;
        EXPECT_TRUE(Dekl::SaveSettings(&d));
        ASSERT_FALSE(Warnings().isEmpty());
        EXPECT_TRUE(Warnings().first().contains(QString::fromUtf8(c.notSaved)))
            << Warnings().first().toStdString();
        const QFileInfo after(file);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System), elsewhereBefore);
        // exists() follows links, so it is false for a looping link as well as for a missing name.
        // The check therefore holds before the loop case has made loopA and after it, and fails if
        // loopA has become a regular file.
        EXPECT_TRUE(QFileInfo(elsewhere + "/loopA").isSymLink() ||
                    !QFileInfo::exists(elsewhere + "/loopA"))
            << "nothing is written where a link leads";
    }
}

// Root may write any file; one that nobody may write is still left as it is.
TEST_F(SettingsTest, ReadOnlyFileIsNotReplacedByAnyone) {
    const QByteArray contents = "[COMx]\nPort=2\n";
    Put(path, contents);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    TData d = Fresh();
    // Mode 0444 still allows reading, so the load works as usual and only the save is refused.
    ASSERT_TRUE(Dekl::LoadSettings(&d));
    d.COM_Port = 9;
    EXPECT_TRUE(Dekl::SaveSettings(&d));
    EXPECT_EQ(Get(path), contents);
    ASSERT_FALSE(Warnings().isEmpty());
    // The reason in the log depends on who runs the test. For root the system would permit the
    // write, so the refusal is based on the mode and names it; any other user gets the system's
    // own EACCES.
    EXPECT_TRUE(Warnings().first().contains(geteuid() == 0 ? "read-only (mode 0444)"
                                                           : std::strerror(EACCES)))
        << Warnings().first().toStdString();
}

// A settings path that leads to a file which is something else than settings (a link to a copy
// of /etc/passwd, a shell profile) is never saved over: the save would add its keys to it.
TEST_F(SettingsTest, FileThatIsNoSettingsFileIsNeverSavedOver) {
    const QByteArray passwd =
        "root:x:0:0:root:/root:/bin/bash\n"
        "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n";
    struct Case {
        const char* name;
        QByteArray contents;
        bool link;        // the settings path is a link to the file
        const char* why;  // in the warning of the save
    };
    const Case cases[] = {
        {"a link to a copy of /etc/passwd", passwd, true, "line 1 is neither"},
        {"a copy of /etc/passwd itself", passwd, false, "line 1 is neither"},
        {"keys before any section", "# profile\nPATH=/usr/bin\n[COMx]\nPort=2\n", true,
         "line 2 is a key before any section"},
        {"a section header left open", "[COMx]\nPort=2\n[Ports\nCOM1=/dev/ttyS4\n", false,
         "line 3 is neither"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warnings().clear();
        const QString file = dir.filePath(QStringLiteral("other-%1").arg(++n));
        Put(file, c.contents);
        // With a link, the settings path and the file are two names and both are checked
        // afterwards: the file for its contents, the path for still being a link. Without one they
        // are the same name.
        const QString settings = c.link ? dir.filePath(QStringLiteral("ORVA-%1.ini").arg(n)) : file;
        if (c.link) {
            ASSERT_TRUE(QFile::link(file, settings));
        }
        Dekl::SetSettingsPath(settings);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::System);

        TData d = Fresh();
        // The result is not checked because it differs between the cases: some of these files hold
        // a [COMx] Port key and others do not. What counts is the save that follows.
        Dekl::LoadSettings(&d);
        // Where the files have a port it is 2, and the passwd copies have none. Port 1 therefore
        // always asks for a change, and the save cannot leave the file alone merely because
        // nothing differs.
        d.COM_Port = 1;
        EXPECT_TRUE(Dekl::SaveSettings(&d));
        EXPECT_EQ(Get(file), c.contents);
        EXPECT_EQ(QFileInfo(settings).isSymLink(), c.link);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), filesBefore);
        ASSERT_FALSE(Warnings().isEmpty());
        EXPECT_TRUE(Warnings().first().contains("no settings file") &&
                    Warnings().first().contains(QString::fromUtf8(c.why)))
            << Warnings().first().toStdString();
    }

    // An older version's file beside an installed program is carried over only when it is a
    // settings file; otherwise the first save starts the user's file afresh.
    const QString seed = dir.filePath(QStringLiteral("seed.ini"));
    const QString own = dir.filePath(QStringLiteral("own/ORVA.ini"));
    Put(seed, passwd);
    // The first path is the file to be saved, the second one is read in its place while the first
    // does not exist. The folder "own" does not exist yet either, so Save has to create it.
    platform::IniFile ini(own, seed);
    ini.WriteInteger(QStringLiteral("COMx"), QStringLiteral("Port"), 1);
    ASSERT_TRUE(ini.Save());
    // Only the new key is in the file. A line from the passwd text here would mean that the seed
    // was carried over without being checked.
    EXPECT_EQ(Get(own), QByteArray("[COMx]\nPort=1\n"));
    EXPECT_EQ(Get(seed), passwd);
}

// A real file system out of room: the old settings stay as they were and the log says why.
TEST_F(SettingsTest, SaveOnAFullDiskKeepsTheOldFile) {
    const SmallDisk disk;
    // Unavailable gives the reason why there is no such disk on this machine, and an empty text
    // when it can be used. The reason becomes the message of the skipped test.
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString file = disk.Path() + QStringLiteral("/ORVA.ini");
    const QByteArray contents = "[COMx]\nPort=2\n; old\n";
    Put(file, contents);
    // The old file has to be written first, since nothing more fits afterwards. In this order the
    // disk runs full for the new copy and not for the preparation.
    ASSERT_TRUE(disk.Fill());
    Dekl::SetSettingsPath(file);

    TData d = Fresh();
    ASSERT_TRUE(Dekl::LoadSettings(&d));
    // Choosing the KX-7730 makes the save add [Connection] and [KX-7730], so a longer file has to
    // be written and the missing room matters.
    d.Rozhrani = 3;
    EXPECT_TRUE(Dekl::SaveSettings(&d)) << "a record that exists is always reported saved";
    EXPECT_EQ(Get(file), contents);
    // "filler" is the file that takes up the room. QDir sorts without regard to case by default,
    // which puts it before ORVA.ini.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files), (QStringList{"filler", "ORVA.ini"}))
        << "no temporary file is left behind";
    ASSERT_FALSE(Warnings().isEmpty());
    EXPECT_TRUE(Warnings().first().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << Warnings().join(u'\n').toStdString();
}

// ---- Whole-file writes --------------------------------------------------------------------------

class WholeFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Puts the real write and flush calls back. The tests do this themselves in the normal course,
    // but an ASSERT can leave a test early, and the replaced calls are shared by the whole
    // process.
    void TearDown() override { platform::SetWholeFileCalls(nullptr, nullptr); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    static QByteArray Get(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Lists everything in the folder, with links that lead nowhere and special files included, so
    // a leftover of a failed write shows up whatever its kind.
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(WholeFile, NoRoomLeftKeepsTheOldFileAndSaysWhy) {
    const SmallDisk disk;
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString file = disk.Path() + QStringLiteral("/backup.json");
    Put(file, "old contents\n");
    ASSERT_TRUE(disk.Fill());

    // WriteWholeFile reports by text: an empty string for success, otherwise the step that failed
    // and the system's reason. The old file must still be complete, which holds because the new
    // contents first go to a temporary file.
    const QString error = platform::WriteWholeFile(file, QByteArray(100, 'n'));
    EXPECT_EQ(error, "writing the temporary file failed: " +
                         QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(Get(file), QByteArray("old contents\n"));
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files), (QStringList{"backup.json", "filler"}));
}

// What the failing calls do; each keeps its own count of calls.
std::atomic<int> calls{0};

ssize_t WriteFails(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}
// Writes a little, then finds the disk full: the end of a buffered write on a full disk.
ssize_t WritesThenFull(int fd, const void* data, std::size_t size) {
    // The first call gets through and the second fails, so the writer has already written part of
    // the data when the error comes. Of the 17 bytes used below, 3 are written and 14 remain. The
    // counter has to be set to 0 before each use.
    if (calls++ > 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 3));
}
ssize_t WritesNothing(int, const void*, std::size_t) {
    // Zero is no error to the system, so errno is not set here. A writer that merely repeats the
    // call would never finish; the table below expects it to stop and report EIO.
    return 0;
}
// A byte at a time: a slow pipe or a signal between the bytes; the writer goes on.
ssize_t WritesAByteAtATime(int fd, const void* data, std::size_t) {
    // The 17 bytes of the test data take 17 calls. A writer that ignored the returned count would
    // leave out all but the first byte.
    return ::write(fd, data, 1);
}
int SyncFails(int) {
    errno = EIO;
    return -1;
}

TEST_F(WholeFile, AFailingWriteOrFlushKeepsTheOldFile) {
    struct Case {
        const char* name;
        // nullptr for write or sync stands for the system's own call, so each case replaces just
        // the one that it is about.
        platform::WriteCall write;
        platform::SyncCall sync;
        QString error;  // empty: written
    };
    const QString io = QString::fromLocal8Bit(std::strerror(EIO));
    const Case cases[] = {
        {"the first write fails", WriteFails, nullptr, "writing the temporary file failed: " + io},
        {"a short write, then the disk is full", WritesThenFull, nullptr,
         "writing the temporary file failed: " + QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"a write that takes nothing", WritesNothing, nullptr,
         "writing the temporary file failed: " + io},
        {"the flush to disk fails", nullptr, SyncFails,
         "flushing the temporary file failed: " + io},
        {"short writes are carried on", WritesAByteAtATime, nullptr, {}},
    };
    const QString file = Path("settings.json");
    const QByteArray data = "{\"Presah\": 1234}\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(file, "old\n");
        // WritesThenFull lets only its first call through, so a count left from an earlier case
        // would change what it does.
        calls = 0;
        platform::SetWholeFileCalls(c.write, c.sync);
        EXPECT_EQ(platform::WriteWholeFile(file, data), c.error);
        platform::SetWholeFileCalls(nullptr, nullptr);
        // Either all of the new data or all of the old: the cases leave no mixture, not even the
        // one where 3 bytes had been written before the failure.
        EXPECT_EQ(Get(file), c.error.isEmpty() ? data : QByteArray("old\n"));
        EXPECT_EQ(Entries(), QStringList{"settings.json"}) << "no temporary file is left behind";
    }
}

// The name is replaced itself: nothing is written where a link there leads, and a link to a
// file that does not exist makes no file there.
TEST_F(WholeFile, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    const QString elsewhere = Path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        const char* name;
        const char* target;  // where the link leads, in elsewhere
        bool targetExists;
    };
    const Case cases[] = {
        {"a link to an existing file", "precious.conf", true},
        {"a link to a file that does not exist", "missing.conf", false},
        {"a link to a folder", ".", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the target "." this is the folder elsewhere itself. isDir is therefore asked before
        // writing to the target or reading it.
        const QString target = elsewhere + u'/' + QString::fromUtf8(c.target);
        if (c.targetExists && !QFileInfo(target).isDir()) Put(target, "precious\n");
        const QString file = Path("a1.json");
        QFile::remove(file);
        ASSERT_TRUE(QFile::link(target, file));
        // Taken after the target is in place and before the write, so a file created through the
        // link would show as an additional entry.
        const QStringList before = QDir(elsewhere).entryList(QDir::AllEntries | QDir::System);

        EXPECT_EQ(platform::WriteWholeFile(file, "new\n"), QString());
        // The name now belongs to a regular file with the new contents. This differs from
        // SaveSettings, which keeps a link at the settings path and replaces the file it leads to.
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(Get(file), QByteArray("new\n"));
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System), before);
        if (c.targetExists && !QFileInfo(target).isDir()) {
            EXPECT_EQ(Get(target), QByteArray("precious\n"));
        }
    }
}

// A new file's mode comes from the umask; where asked, a regular file at the name passes its own
// on, but a link's target does not.
TEST_F(WholeFile, ModeComesFromTheUmaskOrTheOldFile) {
    // The umask belongs to the whole process and differs between users, so the test sets a known
    // one and keeps the old value for the end. With 022 a new file gets 0666 without the write
    // bits of group and others, that is 0644.
    const mode_t mask = ::umask(022);
    struct Case {
        const char* name;
        bool link;  // the name is a link to a file of mode 0600
        platform::Inherit inherit;
        mode_t mode;
    };
    const Case cases[] = {
        {"from the umask", false, platform::Inherit::Nothing, 0644},
        {"kept from the old file", false, platform::Inherit::ModeAndOwner, 0600},
        {"not taken from a link's target", true, platform::Inherit::ModeAndOwner, 0644},
    };
    const QString file = Path("link.csv"), target = Path("target.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name is a regular file in one case and a link in another, so both names are
        // cleared before each case. Removing a link removes the link and not its target.
        QFile::remove(file);
        QFile::remove(target);
        Put(c.link ? target : file, "old\n");
        // The mode 0600 goes to the old file or to the link's target, whichever the case is about.
        // It differs from the 0644 of a new file, so the result shows where the mode came from.
        ASSERT_EQ(::chmod(QFile::encodeName(c.link ? target : file).constData(), 0600), 0);
        if (c.link) {
            ASSERT_TRUE(QFile::link(target, file));
        }
        EXPECT_EQ(platform::WriteWholeFile(file, "new\n", c.inherit), QString());
        struct stat st {};
        // lstat looks at the name itself. stat would follow a link that was left in place, and the
        // check for a regular file would then pass wrongly.
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    ::umask(mask);
}

// Each line is read in its own encoding and written back as it was unless the save changed it:
// one stray Windows-1250 byte in a comment spoils nothing else of a UTF-8 file.
TEST_F(SettingsTest, EncodingIsDecidedLineByLine) {
    const QByteArray before =
        "; caf\xe9\n"
        "[COMx]\nPort=2\n"
        "[Modbus COMx]\n\xC4\x8C\xC3\xADslo portu=4\nParita=1\n"
        "[USB-7730]\nV\xFDrobn\xED \xE8\xEDslo=123\n"
        "[Ports]\nCOM1=/dev/serial/by-id/usb-P\xC5\x99\xC3\xADstroj_\xC5\xBE-if00\n";
    // The file mixes both encodings: a lone E9 in the comment and the USB-7730 key are
    // Windows-1250, while the Modbus key and the device path are UTF-8. Choosing one encoding for
    // the whole file would lose one of the two keys.
    Put(path, before);
    TData d = Fresh();
    ASSERT_TRUE(Dekl::LoadSettings(&d));
    EXPECT_EQ(d.MCOM_Port, 4) << "the UTF-8 key is found";
    EXPECT_EQ(d.USB7730_VyrobniCislo, 123u) << "the Windows-1250 key is found";
    EXPECT_EQ(platform::ComDevicePath(1), "/dev/serial/by-id/usb-Přístroj_ž-if00");

    // Parita is 1 in the file and in the record that was loaded from it, so of the Modbus section
    // only the port line changes.
    d.Rozhrani = 1;
    d.MCOM_Port = 5;
    ASSERT_TRUE(Dekl::SaveSettings(&d));
    // The changed line alone is written anew; the new section goes at the end.
    QByteArray after = before;
    // The pattern leaves out the non-ASCII first letters and still fits only one line, since the
    // USB-7730 key goes on with "=" right after "slo". All other bytes of the expected file, the
    // odd E9 included, are those of the original.
    after.replace("slo portu=4", "slo portu=5");
    after += "\n[Connection]\nInterface=Modbus COMx\n";
    EXPECT_EQ(Get(path).toStdString(), after.toStdString());
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'\n').toStdString();
}

// Only the file's own byte-order mark is dropped: a U+FEFF at the start of a later line is part of
// that line, so a key beginning with it is not taken for a section on the next reading.
TEST_F(SettingsTest, AMarkInsideTheFileIsText) {
    Put(path, "\xEF\xBB\xBF[A]\nk=1\n\xEF\xBB\xBF[B]x=2\n");
    // The third line is U+FEFF followed by "[B]x=2". With the mark kept as text it does not start
    // with a bracket, so it is a key of section A named U+FEFF "[B]x" with the value 2.
    const QString key = QString(QChar(0xFEFF)) + QStringLiteral("[B]x");
    platform::IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), key, QStringLiteral("none")), "2");
    ini.WriteString(QStringLiteral("A"), key, QStringLiteral("3"));
    ASSERT_TRUE(ini.Save());
    // A second object reads the file back from disk. Asking the first one would only show what it
    // holds in memory.
    const platform::IniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("A"), key, QStringLiteral("none")), "3");
    EXPECT_EQ(again.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), "1");
}

// An installed program keeps its settings in the user's folder, root's too, and carries over
// the file an older version kept beside it.
TEST_F(SettingsTest, InstalledProgramKeepsItsSettingsInTheUsersFolder) {
    const QString config = dir.filePath(QStringLiteral("config"));
    // Moves the user's configuration folder into the temporary one, so the paths below can be
    // predicted and the real settings of whoever runs the test stay out of it.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const QString own = config + QStringLiteral("/orva/ORVA.ini");
    struct Case {
        const char* exeDir;
        bool installed;
    };
    // /usr/bin/ checks that a trailing slash makes no difference, and /usrlocal/bin that the
    // folder is not recognized merely by beginning with "/usr".
    const Case cases[] = {
        {"/usr/bin", true},       {"/usr/local/bin", true}, {"/usr/bin/", true},
        {"/usrlocal/bin", false}, {"/opt/orva/bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeDir);
        const QString exeDir = QString::fromUtf8(c.exeDir);
        EXPECT_EQ(platform::IsInstalledFolder(exeDir), c.installed);
        if (c.installed) {
            EXPECT_EQ(platform::IniPathFor(exeDir), own) << "whoever runs it";
            // cleanPath drops the trailing slash, so both spellings of /usr/bin give the seed
            // /usr/bin/ORVA.ini.
            EXPECT_EQ(platform::IniSeedFor(exeDir), QDir::cleanPath(exeDir) + "/ORVA.ini");
        } else {
            EXPECT_TRUE(platform::IniSeedFor(exeDir).isEmpty());
        }
    }
    EXPECT_EQ(platform::IniPathFor(dir.path()), dir.path() + QStringLiteral("/ORVA.ini"))
        << "a copy in a folder of its own keeps the file beside itself";
    qunsetenv("XDG_CONFIG_HOME");

    // The old file is read while there is no own file; the first save makes the own file from
    // it, and from then on the own file alone counts.
    const QString old = dir.filePath(QStringLiteral("usr-bin/ORVA.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(old).path()));
    const QByteArray oldContents = "; kept from 1.40\n[COMx]\nPort=3\n[Ports]\nCOM3=/dev/ttyUSB1\n";
    Put(old, oldContents);
    {
        // The object lives in a block of its own, so the next one reads the state on disk afresh.
        // Existed speaks of the own file alone: it is false although the values come from the old
        // one.
        platform::IniFile ini(own, old);
        EXPECT_FALSE(ini.Existed());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("COMx"), QStringLiteral("Port"), 0), 3);
        ASSERT_TRUE(ini.Save()) << "saved although nothing changed: the own file is new";
    }
    EXPECT_EQ(Get(own), oldContents);
    // The old file now says 7 and the own one still 3, so the next read shows which of the two was
    // used.
    Put(old, "[COMx]\nPort=7\n");
    {
        platform::IniFile ini(own, old);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("COMx"), QStringLiteral("Port"), 0), 3);
        ini.WriteInteger(QStringLiteral("COMx"), QStringLiteral("Port"), 4);
        ASSERT_TRUE(ini.Save());
    }
    EXPECT_EQ(Get(own),
              QByteArray("; kept from 1.40\n[COMx]\nPort=4\n[Ports]\nCOM3=/dev/ttyUSB1\n"));
    EXPECT_EQ(Get(old), QByteArray("[COMx]\nPort=7\n")) << "the old file is never written";
}

TEST_F(SettingsTest, FileLivesBesideTheProgramOrInTheUsersFolder) {
    const QString config = dir.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QByteArray oldHome = qgetenv("HOME");
    // With HOME moved too, the fallback to ~/.config can be checked without reaching into the real
    // home folder.
    qputenv("HOME", home.toUtf8());

    // A folder we may write keeps the file beside the program.
    EXPECT_EQ(platform::IniPathFor(dir.path()), dir.path() + QStringLiteral("/ORVA.ini"));

    // An installed program's folder belongs to root: the user's folder takes the file, unless a
    // file is already beside the program.
    const QString installed = dir.filePath(QStringLiteral("usr-bin"));
    ASSERT_TRUE(QDir().mkpath(installed));
    // Others may pass through the folder but not write in it. The child needs the first to look
    // into "usr-bin" at all, and lacking the right to write there is what sends the settings to
    // the user's folder.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    struct Case {
        const char* name;
        QByteArray xdg;
        bool fileBeside;
        QString expected;
    };
    const Case cases[] = {
        {"configuration folder", config.toUtf8(), false, config + "/orva/ORVA.ini"},
        {"no XDG_CONFIG_HOME", "", false, home + "/.config/orva/ORVA.ini"},
        {"a relative XDG_CONFIG_HOME is ignored", "rel/dir", false,
         home + "/.config/orva/ORVA.ini"},
        {"a file beside the program", config.toUtf8(), true, installed + "/ORVA.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("XDG_CONFIG_HOME", c.xdg);
        // The file is not removed again, so a case that needs the folder without it has to stand
        // before this one in the table.
        if (c.fileBeside) Put(installed + "/ORVA.ini", "[COMx]\nPort=3\n");
        const QString expected = c.expected;
        // The child inherits the environment at the fork, so XDG_CONFIG_HOME and HOME have to be
        // set before this call. The comparison is done inside, since only a bool comes back from
        // there.
        const auto same = AsNobody([&] { return platform::IniPathFor(installed) == expected; });
        if (!same) GTEST_SKIP() << "needs root to act as another user";
        EXPECT_TRUE(*same) << expected.toStdString();
    }
    qputenv("HOME", oldHome);
    qunsetenv("XDG_CONFIG_HOME");

    // The first save makes the folder.
    Dekl::SetSettingsPath(config + "/orva/ORVA.ini");
    TData d = Fresh();
    d.COM_Port = 6;
    ASSERT_TRUE(Dekl::SaveSettings(&d));
    EXPECT_EQ(Get(config + "/orva/ORVA.ini"), QByteArray("[COMx]\nPort=6\n"));
}

TEST_F(SettingsTest, TemporaryFilesOfAKilledSaveAreRemoved) {
    Put(path, "[COMx]\nPort=2\n");
    const QString gone = path + QStringLiteral(".tmp99999999-0");  // no such process
    // The name of a temporary file holds the number of the process that writes it. The parent is a
    // process other than this one that is sure to be known to the system, so its file counts as
    // belonging to a running save.
    const QString running = path + QStringLiteral(".tmp%1-0").arg(getppid());
    // It begins like a temporary file, but no process number follows, so it could be a user's own
    // file and has to stay.
    const QString foreign = path + QStringLiteral(".tmpnotes");
    for (const QString& f : {gone, running, foreign}) Put(f, "half a file");
    TData d = Fresh();
    d.COM_Port = 4;
    ASSERT_TRUE(Dekl::SaveSettings(&d));
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(running)) << "a save in progress elsewhere is left alone";
    EXPECT_TRUE(QFile::exists(foreign));
}

TEST_F(SettingsTest, OddTextFilesRoundTrip) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray saved;  // after COM port 9 is saved over it
    };
    // The save keeps every line's own ending, CR CR LF included, and drops marks at the start
    // however many there are. The UTF-16 file comes out in UTF-8, and the last line of the mixed
    // file gains the line end it lacked.
    const Case cases[] = {
        {"three UTF-8 byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[COMx]\nPort=2\n",
         "[COMx]\nPort=9\n"},
        {"three UTF-16 byte-order marks",
         Utf16Le(QString(QChar(0xFEFF)) + QChar(0xFEFF) + QStringLiteral("[COMx]\nPort=2\n")),
         "[COMx]\nPort=9\n"},
        {"CR CR LF line ends", "; hand-made\r\r\n[COMx]\r\r\nPort=2\r\r\n[Other]\r\r\nx=1\r\r\n",
         "; hand-made\r\r\n[COMx]\r\r\nPort=9\r\r\n[Other]\r\r\nx=1\r\r\n"},
        {"mixed line ends", "[COMx]\nPort=2\r\n[Other]\r\r\nx=1",
         "[COMx]\nPort=9\r\n[Other]\r\r\nx=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(path, c.file);
        TData d = Fresh();
        ASSERT_TRUE(Dekl::LoadSettings(&d));
        // Checks that the file was really understood. Were the port not found, the save could
        // still add a new key and part of the damage would go unseen.
        EXPECT_EQ(d.COM_Port, 2);
        d.COM_Port = 9;
        ASSERT_TRUE(Dekl::SaveSettings(&d));
        EXPECT_EQ(Get(path), c.saved);
        // Saving once more must find nothing to change. Line ends or blank lines that grow with
        // each save would show up here.
        ASSERT_TRUE(Dekl::SaveSettings(&d));
        EXPECT_EQ(Get(path), c.saved) << "a second save changes nothing";
        TData again = Fresh();
        ASSERT_TRUE(Dekl::LoadSettings(&again));
        EXPECT_EQ(again.COM_Port, 9);
    }
}

// ---- The INI layer ------------------------------------------------------------------------------

TEST_F(SettingsTest, IntegersAreDecimalWithAnOptionalSign) {
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    // 77 is the result of none of the valid texts, so getting it back means that the text was
    // refused.
    constexpr std::int64_t def = 77;
    // The accepted range joins the signed and the unsigned 32-bit numbers, -2147483648 to
    // 4294967295; one step beyond either end gives the default. 007 is 7 and not octal, blanks
    // around the number are allowed but not behind the sign, and a digit from another script is no
    // digit.
    const Case cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"  42  ", 42},
        {"007", 7},
        {"4294967295", 4294967295},
        {"-2147483648", -2147483648LL},
        {"4294967296", def},
        {"-2147483649", def},
        {"99999999999", def},
        {"9223372036854775808", def},
        {"0x10", def},
        {"$10", def},
        {"12abc", def},
        {"1.5", def},
        {"1e3", def},
        {"", def},
        {"-", def},
        {"+ 5", def},
        {"٣", def},
    };
    // Writes one key per case into a single section: k0=42, k1=+42 and so on. The loop below
    // builds the same names from the same index, so the order of the table does not matter.
    QByteArray file = "[N]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += "k" + QByteArray::number(static_cast<qulonglong>(i)) + "=" + cases[i].value + "\n";
    Put(path, file);

    const platform::IniFile ini(path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("k%1").arg(i), def),
                  cases[i].expected);
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("missing"), def), def);
}

// ---- COM port map -------------------------------------------------------------------------------

TEST_F(SettingsTest, ComPortsMapToDevices) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<std::string> override3;  // device set in the process for COM3
        unsigned port;
        std::string device;
        QString description;
    };
    // Section and keys are in mixed case and one entry has blanks around "=", so the lookup has to
    // be as tolerant here as for the other settings. COM5 is present but has no value.
    const QByteArray ports =
        "[COMx]\nPort=3\n[ports]\ncom3 = /dev/ttyUSB0\n"
        "COM4=/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0\nCOM5=\n";
    // The device comes from the first source that has one: the process, then [Ports] in the file,
    // then the Linux numbering, which starts at 0 and so gives COM1 ttyS0 and COM255 ttyS254. The
    // description names the source.
    const Case cases[] = {
        {"no file: Linux numbering", std::nullopt, std::nullopt, 1, "/dev/ttyS0",
         "/dev/ttyS0 (default)"},
        {"highest port", std::nullopt, std::nullopt, 255, "/dev/ttyS254", "/dev/ttyS254 (default)"},
        {"mapped in the settings file", ports, std::nullopt, 3, "/dev/ttyUSB0",
         "/dev/ttyUSB0 (from ORVA.ini)"},
        {"mapped to a stable name", ports, std::nullopt, 4,
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0 (from ORVA.ini)"},
        {"empty entry falls back to the default", ports, std::nullopt, 5, "/dev/ttyS4",
         "/dev/ttyS4 (default)"},
        {"port not in the map", ports, std::nullopt, 2, "/dev/ttyS1", "/dev/ttyS1 (default)"},
        {"set in the process, ahead of the file", ports, "/dev/pts/7", 3, "/dev/pts/7",
         "/dev/pts/7 (command line)"},
        {"set for another port only", ports, "/dev/pts/7", 4,
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0 (from ORVA.ini)"},
        {"port 0 does not exist", ports, std::nullopt, 0, "", "no device (COM ports are 1 to 255)"},
        {"port 256 does not exist", ports, std::nullopt, 256, "",
         "no device (COM ports are 1 to 255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.file) Put(path, *c.file);
        // Devices set in the process outlive a case, so one set for COM3 earlier would hide the
        // file's entry in the cases after it.
        platform::ClearComDevices();
        if (c.override3) platform::SetComDevice(3, *c.override3);
        EXPECT_EQ(platform::ComDevicePath(c.port), c.device);
        EXPECT_EQ(platform::ComDeviceDescription(c.port).toStdString(),
                  c.description.toStdString());
    }

    Put(path, ports);
    platform::SetComDevice(3, "/dev/pts/7");
    platform::ClearComDevices();
    EXPECT_EQ(platform::ComDevicePath(3), "/dev/ttyUSB0") << "cleared devices give way to the file";
}

// A path that the system would cut short (at a NUL) or refuse (too long) is no device at all.
TEST_F(SettingsTest, UnusableDevicePathsAreNoDevice) {
    struct Case {
        const char* name;
        QByteArray device;
        QString problem;
    };
    // The length 17 is given because the text holds a NUL: 12 bytes of "/dev/ttyUSB0", the NUL and
    // 4 bytes of ".bak". Without it the array would end at the NUL and look like a usable path.
    // The long path has 5 + 5000 = 5005 bytes; Linux allows 4096 with the closing NUL, hence 4095.
    const Case cases[] = {
        {"a NUL inside", QByteArray("/dev/ttyUSB0\0.bak", 17), " holds a NUL character"},
        {"longer than any path", "/dev/" + QByteArray(5000, 'x'),
         " is 5005 bytes long; a path has at most 4095"},
        {"usable", "/dev/ttyUSB0", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(path, "[Ports]\nCOM2=" + c.device + "\n");
        // The message says where the entry stands, so a user can find it: port, section, file and
        // then the problem. ComDeviceDescription repeats the same text in brackets.
        EXPECT_EQ(platform::ComDeviceProblem(2),
                  c.problem.isEmpty() ? QString() : "COM2 in [Ports] of " + path + c.problem);
        if (c.problem.isEmpty()) {
            EXPECT_EQ(platform::ComDevicePath(2), "/dev/ttyUSB0");
        } else {
            // An unusable entry gives no device at all. It does not fall back to /dev/ttyS1 as an
            // empty entry would, since that could open a port the user did not mean.
            EXPECT_EQ(platform::ComDevicePath(2), "");
            EXPECT_EQ(platform::ComDeviceDescription(2),
                      "no device (COM2 in [Ports] of " + path + c.problem + ")");
        }
        EXPECT_EQ(platform::ComDeviceProblem(3), QString()) << "other ports are not affected";
    }
}

}  // namespace

TEST_F(SettingsTest, SerialDevicesPresentAreListedOnce) {
    // A fake machine: one USB adapter with its by-id link, a real and a phantom ttyS, and a
    // pseudo-terminal mapped as COM7 on the command line.
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString usbDev = root + "/sys/devices/pci0/usb1/1-2";
    // The tty lies two levels below the USB device, behind the interface folder 1-2:1.0. product
    // and serial are files of the device, so the listing has to climb from the tty to find them.
    const QString ttyDir = usbDev + "/1-2:1.0/ttyUSB3";
    for (const QString& d : {ttyDir, root + "/sys/class/tty/ttyS0", root + "/sys/class/tty/ttyS1",
                             root + "/sys/class/tty/ttyUSB3", root + "/dev/serial/by-id"})
        ASSERT_TRUE(QDir().mkpath(d));
    Put(usbDev + "/product", "USB-RS485 Cable\n");
    Put(usbDev + "/serial", "FT4XYZ\n");
    // A type of 0 marks a ttyS that has a name but no hardware behind it. ttyS0 has type 4 and is
    // listed, ttyS1 has 0 and must be missing from the result.
    Put(root + "/sys/class/tty/ttyS0/type", "4\n");
    Put(root + "/sys/class/tty/ttyS1/type", "0\n");
    ASSERT_TRUE(QFile::link(ttyDir, root + "/sys/class/tty/ttyUSB3/device"));
    // Empty regular files stand in for the device nodes, so the test needs neither hardware nor
    // the rights to create real ones.
    for (const char* node : {"/dev/ttyUSB3", "/dev/ttyS0", "/dev/ttyS1", "/dev/pts7"})
        Put(root + node, "");
    ASSERT_TRUE(QFile::link(root + "/dev/ttyUSB3",
                            root + "/dev/serial/by-id/usb-FTDI_USB-RS485_FT4XYZ-if00-port0"));
    // The path is given with the fake root in front, as it is on the real disk. It lies outside
    // the sysfs tree, so it can get into the list only through this mapping.
    platform::SetComDevice(7, (root + "/dev/pts7").toStdString());
    // Makes the listing look for /sys and /dev below the fake root. It is unset right after the
    // call so that later tests see the real machine again.
    qputenv("ORVA_SYSROOT", root.toUtf8());
    const std::vector<platform::TSerialDevice> found = platform::ListSerialDevices();
    qunsetenv("ORVA_SYSROOT");

    std::vector<std::string> lines;
    // The fake root has a different name in every run, so it is cut off the front of both paths.
    // "-" stands for a device without a by-id link, and COM0 for one that no port has been mapped
    // to.
    for (const auto& d : found)
        lines.push_back(d.path.substr(root.size()) + " " +
                        (d.byId.empty() ? "-" : d.byId.substr(root.size())) + " " + d.product +
                        "/" + d.serial + " COM" + std::to_string(d.comPort));
    // Sorted because the test makes no demand on the order of the list. ttyUSB3 appears once
    // although it can be reached by its node and by its by-id link.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "/dev/pts7 - / COM7",
                         "/dev/ttyS0 - / COM0",
                         "/dev/ttyUSB3 /dev/serial/by-id/usb-FTDI_USB-RS485_FT4XYZ-if00-port0 "
                         "USB-RS485 Cable/FT4XYZ COM0",
                     }));
}
