// Tests of the desktop program's windows, driven as a user would against the simulated converter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QXmlStreamReader>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "converters/Casy.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"
#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Popis.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"
#include "platform/Doktor.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "sim/ConverterSim.h"
#include "sim/LanModuleSim.h"
#include "sim/PtySim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "tests/SmallDisk.h"
#include "ui/About.h"
#include "ui/Flotila.h"
#include "ui/Hlavni.h"
#include "ui/HlidacZarizeni.h"
#include "ui/Monitor.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"
#include "ui/Pripojeni.h"
#include "ui/Ukonceni.h"
#include "ui/VyberPortu.h"

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The description of a standard COM port, and of a Modbus one with its parity code, by number.
Linka::TCom ComPort(std::uint32_t port) {
    // Members other than the port keep the values that TCom's own initialisation gives them. The
    // description opens nothing by itself: Spojeni::Nastav puts it into a record, and
    // Spojeni::Pripoj then opens the link.
    Linka::TCom c;
    c.port = port;
    return c;
}
// The parity is passed as the code that the Modbus panel's parity list uses by position. Position
// 2 there is "žádná", and the Modbus panel test expects the same 2 in the record and in the link's
// parameter words.
Linka::TMcom ModbusPort(std::uint32_t port, std::uint32_t parita) {
    Linka::TMcom c;
    c.port = port;
    c.parita = parita;
    return c;
}

// A configuration far from the defaults in every field: RTS, RS-422, a custom rate at the top of
// its range, 7 data bits, no parity bit, 2 stop bits, a 1.5 ms hold time, and the note given.
Dekl::TORVA VzorovyZaznam(const QString& poznamka) {
    // The fields hold codes, not the quantities themselves. Baud 9 is the "custom" item, which is
    // what makes Volitelna count. Delka 2 is the third of 5, 6, 7 and 8, so 7 data bits. StopBity
    // 1 means 2 stop bits. Presah is in microseconds, so 1500 shows as "1.500" ms in the dialogs.
    Dekl::TORVA r;
    r.TX_Mode = 3;
    r.RX_Mode = 1;
    r.Baud = 9;
    r.Parita = 0;
    r.Delka = 2;
    r.StopBity = 1;
    r.Volitelna = 500000;
    r.Presah = 1500;
    r.Poznamka = poznamka;
    return r;
}

// The fixture gives the simulator "ABCDEFGH1.00", eight characters of type and four of version.
// The program shows it with " v." put between the two parts, and the comparisons in these tests
// are with that shown form.
const QString kIdent = QStringLiteral("ABCDEFGH v.1.00");  // what the simulator identifies as
// The leading space belongs to the expected text. The status texts are compared whole, so a
// message that lost its space would fail as surely as one with other words. The same holds for the
// constants below.
const QString kRateMessage =
    QStringLiteral(" Custom baud rate: The Baud rate must be in the range 300-500000 Bd");
const QString kHoldMessage =
    QStringLiteral(" Incorrect Hold time: enter a number in the range 0-65 ms, such as 0.200");
const QString kHoldRange = QStringLiteral(" The Hold time must be in the range 0-65 ms");
const QString kReadDone = QStringLiteral(" Read completed successfully.");
const QString kWriteDone = QStringLiteral(" Write completed successfully.");

// A control by its object name; a missing one fails the test.
template <class T>
T* Ovladac(const QObject* form, const char* name) {
    // findChild searches the whole tree below the form and also checks the class, so a control of
    // this name but of another type counts as missing. Throwing ends the test at once, where a
    // null pointer would crash at the first use. GoogleTest catches the exception and reports the
    // text.
    T* c = form->findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return c;
}
QLineEdit* Edit(const QObject* f, const char* name) {
    return Ovladac<QLineEdit>(f, name);
}
QComboBox* Combo(const QObject* f, const char* name) {
    return Ovladac<QComboBox>(f, name);
}
QString Text(const QObject* f, const char* name) {
    return Ovladac<QLabel>(f, name)->text();
}
// The click goes through Qt's mouse events, so a disabled button ignores it as it would ignore a
// user. When the handler runs its own event loop, for a read, a write or a question, this call
// returns only after that loop ends. Whatever must happen meanwhile has to be on a timer before
// the call.
void Klik(const QObject* f, const char* name) {
    QTest::mouseClick(Ovladac<QPushButton>(f, name), Qt::LeftButton);
}
// Gives the items in list order, so a comparison checks their texts, their number and their
// positions together. The positions matter because the records store an item's index and not its
// text.
QStringList Polozky(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

// Whether a program could take the port now: our serial layer locks it while a link is open.
bool PortVolny(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the test program's controlling terminal, and
    // O_NONBLOCK keeps the open from waiting for a line signal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A path that cannot be opened counts as not free, so a terminal that has gone never passes
    // for a released one.
    if (fd < 0) return false;
    // flock ties the lock to the open file description, not to the process. A lock held through
    // another descriptor of this same program therefore makes this attempt fail, which is what
    // lets a test see its own open link. LOCK_NB turns the wait into an immediate answer. Closing
    // the descriptor afterwards gives up a lock that was taken here.
    const bool volny = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return volny;
}

// Used mostly as Mezery(50), the padding that OK puts after the note before it stores it: "ABC" is
// expected in the record as "ABC" followed by 50 spaces.
QString Mezery(int n) {
    return QString(n, QLatin1Char(' '));
}

// Sets the default locale for the life of the object.
class Jazyk {
  public:
    // QLocale() is a copy of the default in force, and the member is initialised before the body
    // runs, so the old default is kept before the new one replaces it. Widgets format their
    // numbers when they are shown, so the object has to exist before the dialog under test does.
    explicit Jazyk(const QLocale& l) : old_(QLocale()) { QLocale::setDefault(l); }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT. The
    // default locale belongs to the whole program and would otherwise change the texts of the
    // tests that follow.
    ~Jazyk() { QLocale::setDefault(old_); }

  private:
    QLocale old_;
};

// The ground that the window tests stand on: a settings file in a temporary folder, a simulated
// converter behind a pseudo-terminal mapped as COM1, and a record with the defaults. GoogleTest
// builds a new object for each test, so dat_, the simulator and the folder start anew. The
// settings path, the COM map and the environment are global to the program and have to be put back
// by whoever changes them.
class Okna : public ::testing::Test {
  public:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir_.isValid());
        // Set before anything reads or writes settings, so that the tests work on a file in their
        // own folder instead of on a user's ORVA.ini.
        Dekl::SetSettingsPath(dir_.filePath(QStringLiteral("ORVA.ini")));
        sim_.With([](sim::ConverterSim& c) { c.SetIdentification("ABCDEFGH1.00"); });
        std::string error;
        // The simulator is started before its path is asked for, since the path names the
        // pseudo-terminal that the simulator opened. The stream after the macro puts its reason
        // into the failure message.
        ASSERT_TRUE(sim_.Start(&error)) << error;
        platform::SetComDevice(1, sim_.SlavePath());
        Dekl::SetDefaults(&dat_);
    }
    void TearDown() override {
        // The link is closed while its far end still runs, and only then does the simulator stop.
        // The COM map and the settings path are program-wide, so they are reset here for the next
        // test, whatever this one mapped.
        Spojeni::Odpoj(&dat_);
        sim_.Stop();
        platform::ClearComDevices();
        Dekl::SetSettingsPath(QString());
    }

    // Connects through the connection dialog with the port typed in; returns the status text.
    QString Pripoj(const QString& port = QStringLiteral("1")) {
        // The dialog lives only in this function, but the link it opens is kept in dat_ and stays
        // open after the return. That is how the converter dialogs of the tests get a connected
        // record. The text typed goes into the field as it is, so refused numbers can be tried the
        // same way as good ones.
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        Edit(&f, "Edit2")->setText(port);
        Klik(&f, "Button1");
        // Read right after the click, because the click returns only when the attempt has ended,
        // with a success or with a reason.
        return Text(&f, "Panel1");
    }

    std::vector<sim::LogEntry> Log() {
        // The lambda returns by value, so the caller gets a copy of the log. Requests that arrive
        // later do not change what a test is looking at.
        return sim_.With([](sim::ConverterSim& c) { return c.Log(); });
    }
    // Counts the requests of one function code, whether or not the simulator answered them; the
    // comparison adds 1 or 0. Prevodnik::kFcCti counts register reads and kFcZapis register
    // writes.
    int Pocet(std::uint8_t fc) {
        int n = 0;
        for (const sim::LogEntry& e : Log()) n += e.fc == fc;
        return n;
    }
    // Called after a connect in tests that count requests or expect an empty log, because the
    // identification already left three entries there.
    void ZapomenLog() {
        sim_.With([](sim::ConverterSim& c) { c.ClearLog(); });
    }
    // The set given replaces the one before, so Poruchy({}) takes the faults away again. A test
    // can thus let a connect pass undisturbed and bring the trouble in only afterwards.
    void Poruchy(const sim::Faults& f) {
        sim_.With([&](sim::ConverterSim& c) { c.SetFaults(f); });
    }
    // Sets what the converter holds, without going through the link. The program learns of it only
    // by a read, which lets a test tell the dialog's values from the converter's.
    void Konfigurace(const Dekl::TORVA& r) {
        sim_.With([&](sim::ConverterSim& c) { c.SetConfiguration(r); });
    }
    // The registers as the simulator holds them now, returned as a copy. Writes are checked
    // against these rather than against what the dialog says it wrote.
    Prevodnik::TRegistry Registry() {
        return sim_.With([](sim::ConverterSim& c) { return c.Registers(); });
    }

    // Members are destroyed from the last to the first, so the folder goes after the simulator and
    // the record, and nothing that uses its files outlives it.
    QTemporaryDir dir_;
    sim::PtySim sim_;
    Dekl::TData dat_;
};

// ---- Connection dialog
// ---------------------------------------------------------------------------

TEST_F(Okna, ConnectionDialogShowsOnlyTheComPort) {
    TFormPripojeni f;
    // The record is set before show() here and in the other tests, because the fields are expected
    // to hold the record's values as soon as the dialog is visible.
    f.Dat = &dat_;
    f.show();

    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Device connect"));
    QComboBox* typ = Combo(&f, "ComboBox2");
    EXPECT_EQ(Polozky(typ), QStringList{QStringLiteral("Standardní COMx")});
    EXPECT_EQ(typ->currentIndex(), 0);
    // isHidden() asks whether the control itself was hidden, while isVisible() also depends on its
    // parents. A control inside a hidden panel is invisible without being hidden, so the two
    // questions are not interchangeable here.
    EXPECT_TRUE(typ->isHidden());
    EXPECT_FALSE(typ->isEnabled());
    QComboBox* rychlost = Combo(&f, "ComboBox1");
    EXPECT_TRUE(rychlost->isHidden());
    EXPECT_FALSE(rychlost->isEnabled());
    EXPECT_EQ(rychlost->currentText(), QStringLiteral("9600 Bd"));
    EXPECT_EQ(Combo(&f, "ComboBox4")->itemText(1), QStringLiteral("1200 Bs"));

    // The hidden edits carry the record's link values.
    const std::pair<const char*, QString> skryte[] = {
        {"Edit1", "0"}, {"Edit3", "200"}, {"Edit12", "2"}};
    for (const auto& [name, text] : skryte) {
        EXPECT_TRUE(Edit(&f, name)->isHidden()) << name;
        EXPECT_EQ(Edit(&f, name)->text(), text) << name;
    }
    EXPECT_EQ(Edit(&f, "Edit2")->text(), QStringLiteral("1"));
    EXPECT_TRUE(Ovladac<QWidget>(&f, "Panel_COMx")->isVisible());
    for (const char* panel :
         {"Panel_MCOMx", "Panel_USB7730", "Panel_KX7730", "Panel_PCI7730", "Panel_PCI7734U"})
        EXPECT_TRUE(Ovladac<QWidget>(&f, panel)->isHidden()) << panel;
    EXPECT_EQ(Text(&f, "Panel1"), QStringLiteral("Disconnected"));
}

// "From inventory...": the fields from an entry's link where the dialog shows such a link, and in
// words where it does not; the link filled in connects.
TEST_F(Okna, ConnectionDialogTakesTheLinkOfAnInventoryEntry) {
    // The four entries cover a port number, a device path that some COM number reaches, a device
    // that none reaches, and a link of an interface that the plain dialog does not offer.
    const QString inventar = dir_.filePath(QStringLiteral("plant.json"));
    {
        // The block ends before the dialog reads the inventory, which closes the file and so puts
        // its text on disk.
        QFile f(inventar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two paths are filled in by one arg() call with two arguments, so a percent sign
        // inside the first path could not be taken for the second placeholder. The timeout of 300
        // stands in the defaults and is expected for the entries, since none of them gives one of
        // its own.
        f.write(QStringLiteral(R"({"defaults": {"link": {"timeout": 300}}, "converters": [
            {"name": "by-port", "model": "KX-3916", "link": {"port": 1, "repetitions": 1}},
            {"name": "by-device", "model": "KX-3916", "link": {"device": "%1", "address": 5}},
            {"name": "unmapped", "model": "KX-3916", "link": {"device": "%2"}},
            {"name": "lan", "model": "KX-4958",
             "link": {"interface": "kx7730", "ip": "192.0.2.7", "udp-port": 5001}}]})")
                    .arg(QString::fromStdString(sim_.SlavePath()), dir_.filePath("ttyNONE"))
                    .toUtf8());
    }
    // The file question and the choice of an entry are static functions shared by all connection
    // dialogs. The test puts its own answers in their place, and the ones kept here go back at its
    // end.
    const auto vyberInventar = TFormPripojeni::VyberInventar;
    const auto vyberPolozku = TFormPripojeni::VyberPolozku;
    TFormPripojeni::VyberInventar = [&](QWidget*) { return inventar; };
    // by-device gives a path instead of a number, and the field must come out as 1 because the
    // fixture maps the simulator's path to COM1. Its repetitions stay at the record's 2, where
    // by-port brings its own 1. Where adresa is null, the entry is refused and the address and
    // repetitions are not compared.
    struct {
        const char* nazev;
        bool vsechna;  // ShowInterfaces=1: every interface's panel
        const char* port;
        const char* adresa;
        const char* opakovani;
        const char* stav;
    } pripady[] = {
        {"by-port", false, "1", "0", "1", "The link of by-port (KX-3916) from plant.json"},
        {"by-device", false, "1", "5", "2", "The link of by-device"},
        {"unmapped", false, "9", "0", "2", "no COM port of ORVA.ini: map a port to it"},
        {"lan", false, "9", nullptr, nullptr, "does not offer"},  // nothing taken
        {"lan", true, "9", "0", "2", "The link of lan (KX-4958)"},
    };
    for (const auto& c : pripady) {
        SCOPED_TRACE(c.nazev);
        {
            // Opening for writing empties the file, so each case starts from its own settings and
            // not from those of the case before. The block closes the file before the dialog looks
            // at it.
            QFile ini(Dekl::SettingsPath());
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.vsechna ? "[Connection]\nShowInterfaces=1\n" : "");
        }
        QStringList nabidka;
        // Picks the row that starts with the entry's name and a space; the space keeps a name from
        // matching a longer one that begins the same way. The texts offered are kept for the
        // checks below. The result -1 stands for no choice.
        TFormPripojeni::VyberPolozku = [&](QWidget*, const QStringList& texty) {
            nabidka = texty;
            for (int i = 0; i < texty.size(); ++i)
                if (texty[i].startsWith(QLatin1String(c.nazev) + ' ')) return i;
            return -1;
        };
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        // The 9 is a mark: it is still there afterwards when the entry gave no port, and is
        // replaced by 1 when it did.
        Edit(&f, "Edit2")->setText("9");
        Klik(&f, "ButtonInventar");
        EXPECT_EQ(nabidka.size(), 4);
        EXPECT_TRUE(nabidka.value(0).startsWith("by-port   KX-3916, "))
            << nabidka.value(0).toStdString();
        EXPECT_TRUE(Text(&f, "Panel1").contains(QLatin1String(c.stav)))
            << Text(&f, "Panel1").toStdString();
        EXPECT_EQ(Edit(&f, "Edit2")->text(), QLatin1String(c.port));
        if (c.adresa) {
            EXPECT_EQ(Edit(&f, "Edit1")->text(), QLatin1String(c.adresa));
            EXPECT_EQ(Edit(&f, "Edit12")->text(), QLatin1String(c.opakovani));
        }
        // With every interface offered, the lan entry fills the panel's own fields too, and the
        // 300 ms from the inventory's defaults shows in the hidden timeout.
        if (c.vsechna) {
            EXPECT_TRUE(Ovladac<QWidget>(&f, "Panel_KX7730")->isVisible());
            EXPECT_EQ(Edit(&f, "Edit9")->text(), QStringLiteral("192.0.2.7"));
            EXPECT_EQ(Edit(&f, "Edit10")->text(), QStringLiteral("5001"));
            EXPECT_EQ(Edit(&f, "Edit3")->text(), QStringLiteral("300"));
        }
        // One entry is followed to the end, to show that the fields filled in are the ones the
        // connect uses: the 300 ms and the single repetition must arrive in the record. The link
        // is closed again so that the next case starts without one.
        if (QLatin1String(c.nazev) == QLatin1String("by-port")) {
            EXPECT_EQ(Edit(&f, "Edit3")->text(), QStringLiteral("300"));
            Klik(&f, "Button1");
            EXPECT_TRUE(dat_.Init) << Text(&f, "Panel1").toStdString();
            EXPECT_EQ(dat_.Timeout, 300u);
            EXPECT_EQ(dat_.Opakovani, 1u);
            Spojeni::Odpoj(&dat_);
        }
    }
    TFormPripojeni::VyberInventar = vyberInventar;
    TFormPripojeni::VyberPolozku = vyberPolozku;
}

TEST_F(Okna, ComPortFieldNamesTheDeviceItReaches) {
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QLineEdit* port = Edit(&f, "Edit2");
    port->clear();
    // Typed key by key, so the field passes through 1, 12 and 1200, and the hint must follow each
    // change. 1200 is above the largest port that can be connected, yet the hint still describes
    // it in platform::ComDeviceDescription's words.
    QTest::keyClicks(port, QStringLiteral("1"));
    EXPECT_TRUE(Text(&f, "LabelZarizeni").startsWith(QString::fromStdString(sim_.SlavePath())));
    QTest::keyClicks(port, QStringLiteral("2"));
    EXPECT_EQ(Text(&f, "LabelZarizeni"), platform::ComDeviceDescription(12));
    QTest::keyClicks(port, QStringLiteral("00"));
    EXPECT_EQ(Text(&f, "LabelZarizeni"), platform::ComDeviceDescription(1200));
}

// A settings file that is there but cannot be read may map COM numbers elsewhere: the dialog
// says so where it names the port's device, and a connect by the number opens nothing.
TEST_F(Okna, AnUnreadableSettingsFileMapsNoComNumber) {
    const QString ini = dir_.filePath(QStringLiteral("ORVA.ini"));
    QFile::remove(ini);
    // A folder under the settings file's name exists but cannot be read as a file. This holds for
    // root as well, whom a file without read permission would not stop.
    ASSERT_TRUE(QDir().mkdir(ini));
    platform::ForgetComDevice(1);
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QLineEdit* port = Edit(&f, "Edit2");
    port->clear();
    QTest::keyClicks(port, QStringLiteral("3"));
    EXPECT_TRUE(Text(&f, "LabelZarizeni").contains("the settings file " + ini))
        << Text(&f, "LabelZarizeni").toStdString();
    // An empty path means that no device is known for the number. The connect below must then fail
    // without opening anything, which the empty log of the simulator confirms.
    EXPECT_EQ(platform::ComDevicePath(3), "");
    Klik(&f, "Button1");
    EXPECT_FALSE(dat_.Init);
    EXPECT_TRUE(Text(&f, "Panel1").contains("skipped")) << Text(&f, "Panel1").toStdString();
    EXPECT_TRUE(Log().empty());
    QDir(ini).removeRecursively();
}

// The port picker lists what is present and maps the typed number after asking.
TEST_F(Okna, PortPickerMapsTheChosenDevice) {
    // A small copy of the places where Linux describes serial devices: the USB device's folder
    // with its product and serial number, the tty class entry that links to it, the node, and
    // udev's by-id name.
    const QString root = dir_.filePath(QStringLiteral("root"));
    const QString usb = root + "/sys/devices/usb1/1-2";
    for (const QString& d :
         {usb + "/1-2:1.0/ttyUSB3", root + "/sys/class/tty/ttyUSB3", root + "/dev/serial/by-id"})
        ASSERT_TRUE(QDir().mkpath(d));
    // A lambda without a result, because ASSERT_TRUE returns from the function it stands in and
    // needs that function to return nothing. The file is closed when the lambda ends.
    auto put = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(usb + "/product", "USB-RS485 Cable\n");
    put(usb + "/serial", "FT4XYZ\n");
    // An empty ordinary file serves as the node. The list needs it to be there and does not open
    // it as a terminal.
    put(root + "/dev/ttyUSB3", "");
    ASSERT_TRUE(QFile::link(usb + "/1-2:1.0/ttyUSB3", root + "/sys/class/tty/ttyUSB3/device"));
    const QString byId = root + "/dev/serial/by-id/usb-FTDI_USB-RS485_FT4XYZ-if00-port0";
    ASSERT_TRUE(QFile::link(root + "/dev/ttyUSB3", byId));
    // The simulator's terminal is mapped in the settings file, among lines of the user's own.
    const QByteArray before =
        "; mine\n[Ports]\nCOM5=" + QByteArray::fromStdString(sim_.SlavePath()) + "\n[Other]\nx=1\n";
    put(Dekl::SettingsPath(), before);
    platform::ClearComDevices();  // only the settings file maps ports here
    // Set before the dialog is created, so that everything it looks up comes from the fake tree,
    // and taken away as soon as the picker has closed.
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());

    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    Edit(&f, "Edit2")->setText("4");
    QStringList radky;
    bool zeptal = false;
    QTimer obsluha;
    // The click below does not return while the picker or the question is open, so a timer plays
    // the user from inside their event loops. The class of the active modal window tells which of
    // the two is there. The picker comes first and is accepted; a later tick finds the question,
    // answers Yes and stops the timer.
    QObject::connect(&obsluha, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* vyber = qobject_cast<TFormVyberPortu*>(w)) {
            for (int i = 0; i < vyber->Seznam->topLevelItemCount(); ++i) {
                QStringList sloupce;
                // The five columns are the device, its by-id name, the product, the serial number
                // and the COM number mapped to it. Joined by bars, an empty column shows as two
                // bars side by side.
                for (int c = 0; c < 5; ++c) sloupce << vyber->Seznam->topLevelItem(i)->text(c);
                radky << sloupce.join(u'|');
                if (sloupce[2] == "USB-RS485 Cable")
                    vyber->Seznam->setCurrentItem(vyber->Seznam->topLevelItem(i));
            }
            vyber->accept();
        } else if (auto* otazka = qobject_cast<QMessageBox*>(w)) {
            zeptal = true;
            otazka->button(QMessageBox::Yes)->click();
            obsluha.stop();
        }
    });
    obsluha.start(20);
    Klik(&f, "ButtonPorty");
    qunsetenv("ORVA_SYSROOT");

    // The simulator's terminal is not in the fake tree and is listed because the settings file
    // maps COM5 to it. Three of its columns are therefore empty.
    EXPECT_TRUE(radky.contains(QString::fromStdString(sim_.SlavePath()) + "|||" + "|COM5"))
        << radky.join(u'\n').toStdString();
    EXPECT_TRUE(radky.contains(root + "/dev/ttyUSB3|usb-FTDI_USB-RS485_FT4XYZ-if00-port0|"
                                      "USB-RS485 Cable|FT4XYZ|"))
        << radky.join(u'\n').toStdString();
    EXPECT_TRUE(zeptal);
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The new line joins the end of [Ports], before the next section. It names the adapter's by-id
    // name and not /dev/ttyUSB3, because the node's number can change with the order of plugging
    // while the by-id name belongs to the adapter.
    EXPECT_EQ(ini.readAll(),
              "; mine\n[Ports]\nCOM5=" + QByteArray::fromStdString(sim_.SlavePath()) +
                  "\nCOM4=" + byId.toUtf8() + "\n[Other]\nx=1\n");
    EXPECT_TRUE(Text(&f, "LabelZarizeni").startsWith(byId));
}

TEST_F(Okna, ConnectOutcomes) {
    // Each case prepares the dialog, and the test as well where faults or a second port are
    // needed. The loop then presses Connect and checks the dialog, the record, the port itself and
    // the next showing of the dialog.
    struct Pripad {
        const char* nazev;
        std::function<void(Okna&, TFormPripojeni&)> priprava;
        QString status;
        bool spojeno;
        QString portPotom;   // Edit2 after the attempt
        QString spripojeni;  // the outcome kept for the next showing; empty: the status shown
    };
    // Makes a preparation that types the given text as the port, for the cases that differ in
    // nothing else.
    auto port = [](const char* text) {
        return [text](Okna&, TFormPripojeni& f) { Edit(&f, "Edit2")->setText(text); };
    };
    const QString selhani = QStringLiteral("COM port failure");
    // What the next showing says of an open link: what it is connected to.
    const QString ok = "Connected to COM1 (" + kIdent + ")";
    // Text that is no number leaves the record's port in force, so "abc" connects to port 1 and
    // the field shows 1 afterwards. Numbers outside 1 to 255 are refused instead, and stay in the
    // field for the user to correct.
    const Pripad pripady[] = {
        {"identified", port("1"), "Connected to device " + kIdent, true, "1", ok},
        {"letters reach port 1", port("abc"), "Connected to device " + kIdent, true, "1", ok},
        {"no interface selected",
         [](Okna&, TFormPripojeni& f) { Combo(&f, "ComboBox2")->setCurrentIndex(-1); },
         "Unknown interface",
         false,
         "1",
         {}},
        {"port beyond 255",
         port("300"),
         "COM ports are 1 to 255: there is no COM port 300",
         false,
         "300",
         {}},
        {"port 0", port("0"), "COM ports are 1 to 255: there is no COM port 0", false, "0", {}},
        {"port without a device",
         [](Okna& t, TFormPripojeni& f) {
             // Maps COM2 to a path in the test's folder where nothing exists, so the open fails
             // for a known reason.
             platform::SetComDevice(2, t.dir_.filePath(QStringLiteral("none")).toStdString());
             Edit(&f, "Edit2")->setText("2");
         },
         selhani,
         false,
         "2",
         {}},
        {"second identification part unanswered",
         [](Okna& t, TFormPripojeni& f) {
             Edit(&f, "Edit2")->setText("1");
             sim::Faults faults;
             // One request is answered and the simulator is silent from then on. The first part of
             // the identification passes and the second times out, so the attempt fails after the
             // port was already open, and the port must be free again afterwards.
             faults.silentAfter = 1;
             t.Poruchy(faults);
         },
         "Timeout - no reply",
         false,
         "1",
         {}},
        {"a failing attempt closes the link that was open",
         [](Okna& t, TFormPripojeni& f) {
             // The link is opened through another dialog on the same record. The refused number
             // that follows must close it: a failed attempt may not leave the earlier link in the
             // record.
             ASSERT_EQ(t.Pripoj(), "Connected to device " + kIdent);
             Edit(&f, "Edit2")->setText("300");
         },
         "COM ports are 1 to 255: there is no COM port 300",
         false,
         "300",
         {}},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        // The link is closed before the defaults go into the record, since the record carries the
        // open link's handle.
        Spojeni::Odpoj(&dat_);
        Dekl::SetDefaults(&dat_);
        Poruchy({});
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        p.priprava(*this, f);
        Klik(&f, "Button1");

        // A failed open says why after the fixed text (see OpenFailuresSayWhy).
        const QString status = Text(&f, "Panel1");
        // The reason after the colon differs from system to system, so here only its beginning is
        // compared.
        if (p.status == selhani)
            EXPECT_TRUE(status.startsWith(selhani + ": ")) << status.toStdString();
        else
            EXPECT_EQ(status, p.status);
        EXPECT_EQ(dat_.Init, p.spojeno);
        // The handle and the flag must agree in each outcome; code elsewhere may then rely on
        // either.
        EXPECT_EQ(dat_.HNDL != nullptr, p.spojeno);
        EXPECT_EQ(dat_.TypVerze, p.spojeno ? kIdent : QString());
        EXPECT_EQ(dat_.SPripojeni, p.spripojeni.isEmpty() ? status : p.spripojeni);
        // Looks at the port itself and not at the record: the lock is held exactly while the link
        // is open.
        EXPECT_EQ(PortVolny(sim_.SlavePath()), !p.spojeno);
        EXPECT_EQ(Edit(&f, "Edit2")->text(), p.portPotom);
        // Only the refused port numbers are about a field the user can correct, so only they are
        // expected to move the focus there.
        if (status.startsWith(QStringLiteral("COM ports are"))) {
            EXPECT_EQ(f.focusWidget(), Edit(&f, "Edit2")) << "the refused number has the focus";
        }

        // The next showing starts from this outcome, not from an earlier success.
        TFormPripojeni znovu;
        znovu.Dat = &dat_;
        znovu.show();
        EXPECT_EQ(Text(&znovu, "Panel1"), p.spojeno ? ok : status);
    }
    EXPECT_EQ(dat_.COM_Port, 1) << "a refused port number is not stored";
}

TEST_F(Okna, ModbusPanelConnectsThroughTheEnvelope) {
    // With the envelope on, the simulator expects the requests wrapped in Modbus frames, as this
    // interface sends them.
    sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QComboBox* typ = Combo(&f, "ComboBox2");
    // By default the interface list holds a single item, hidden. The dialog goes by the position
    // in the list, so adding a second item is enough to reach the Modbus panel. The text added
    // serves the reader alone.
    typ->addItem(QStringLiteral("Modbus COMx"));
    typ->setCurrentIndex(1);
    Edit(&f, "Edit4")->setText("1");
    Combo(&f, "ComboBox3")->setCurrentIndex(2);  // "žádná"
    Klik(&f, "Button1");
    EXPECT_EQ(Text(&f, "Panel1"), "Connected to device " + kIdent);
    EXPECT_EQ(dat_.Rozhrani, 1);
    EXPECT_EQ(dat_.MCOM_Parita, 2);
    // The second parameter word of the link carries the parity, so the choice from the list has to
    // reach the driver's block and not only the record. value() throws when the record holds no
    // description, which fails the test.
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 2u);
    EXPECT_TRUE(dat_.Init);
}

TEST_F(Okna, ConnectTidiesTheHiddenEdits) {
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    // 256 and "soon" cannot be used as an address and a timeout, so the fields return to the
    // record's 0 and 200. The 3 for the repetitions is good and stays. The record must end with
    // the same three values as the fields.
    Edit(&f, "Edit1")->setText("256");
    Edit(&f, "Edit3")->setText("soon");
    Edit(&f, "Edit12")->setText("3");
    Klik(&f, "Button1");
    EXPECT_EQ(Edit(&f, "Edit1")->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit(&f, "Edit3")->text(), QStringLiteral("200"));
    EXPECT_EQ(Edit(&f, "Edit12")->text(), QStringLiteral("3"));
    EXPECT_EQ(dat_.Adresa, 0);
    EXPECT_EQ(dat_.Timeout, 200u);
    EXPECT_EQ(dat_.Opakovani, 3u);
}

// The other interfaces are reachable only by interface type; the hidden list gets their items here.
TEST_F(Okna, EachInterfaceShowsItsPanelAndRate) {
    struct Pripad {
        int typ;
        const char* panel;
        const char* seznam;
        Dekl::Cardinal rychlost, rychlostPotom;
        int polozka;
    };
    // When the interface's list does not offer the record's rate, the first item is taken and the
    // record follows it. With 600 Bd in the record, the LAN module comes out at 1200 and the
    // PCI-7734U at 4800, both at position 0, while the Modbus port offers 600 and keeps it. Rates
    // the lists do offer are found at their positions.
    const Pripad pripady[] = {
        {1, "Panel_MCOMx", "ComboBox4", 600, 600, 0},
        {2, "Panel_USB7730", "ComboBox6", 115200, 115200, 8},
        {3, "Panel_KX7730", "ComboBox7", 600, 1200, 0},
        {4, "Panel_PCI7730", "ComboBox9", 9600, 9600, 4},
        {5, "Panel_PCI7734U", "ComboBox12", 600, 4800, 0},
        {5, "Panel_PCI7734U", "ComboBox12", 1382400, 1382400, 10},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.panel);
        dat_.Rychlost = p.rychlost;
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        QComboBox* typ = Combo(&f, "ComboBox2");
        // The texts are of no account here; the five items only make the positions 1 to 5
        // selectable.
        typ->addItems({"MCOM", "USB", "LAN", "PCI", "PCI-U"});
        typ->setCurrentIndex(p.typ);
        EXPECT_TRUE(Ovladac<QWidget>(&f, p.panel)->isVisible());
        EXPECT_TRUE(Ovladac<QWidget>(&f, "Panel_COMx")->isHidden());
        EXPECT_EQ(dat_.Rychlost, p.rychlostPotom);
        EXPECT_EQ(Combo(&f, p.seznam)->currentIndex(), p.polozka);
    }
}

TEST_F(Okna, LanModuleFieldsAreChecked) {
    struct Pripad {
        const char *ip, *port, *timeout;
        QString status;
    };
    // In each row one field is wrong and the others are good, so the message must name that field.
    // 65536 is the first value past the 16 bits of a UDP port, and the same limit holds for the
    // timeout.
    const Pripad pripady[] = {
        {"", "5000", "2000", "Neplatná IP adresa"},
        {"127.0.0.1", "-1", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "65536", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "port", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "5000", "x", "Neplatný UDP timeout"},
        {"127.0.0.1", "5000", "65536", "Neplatný UDP timeout"},
    };
    // One dialog serves the whole table. A refused attempt must leave it usable, with the earlier
    // message replaced by the next one.
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QComboBox* typ = Combo(&f, "ComboBox2");
    typ->addItems({"MCOM", "USB", "LAN"});
    typ->setCurrentIndex(3);
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.status.toStdString() + " " + p.port + " " + p.timeout);
        Edit(&f, "Edit9")->setText(p.ip);
        Edit(&f, "Edit10")->setText(p.port);
        Edit(&f, "Edit11")->setText(p.timeout);
        Klik(&f, "Button1");
        EXPECT_EQ(Text(&f, "Panel1"), p.status);
        EXPECT_FALSE(dat_.Init);
    }

    // A short LAN timeout is raised to one second before the link opens.
    Edit(&f, "Edit9")->setText("127.0.0.1");
    // Here the fields are good and the link is tried. Nothing is said about its outcome, because
    // the test looks only at the values: the timeout of 500 becomes 1000 both in the record and in
    // the link's third parameter word.
    Edit(&f, "Edit10")->setText("5001");
    Edit(&f, "Edit11")->setText("500");
    Klik(&f, "Button1");
    EXPECT_EQ(dat_.KX7730_AdresaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dat_.KX7730_PortUDP, 5001u);
    EXPECT_EQ(dat_.KX7730_TimeoutLAN, 1000u);
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value()).Text, "127.0.0.1");
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 5001u);
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[2], 1000u);
}

// Answers every message box that opens while it lives with the button that the choice picks,
// and keeps each box's name and texts in the order they came.
class Odpovidac {
  public:
    // A message box runs its own event loop, so a timer inside that loop is what can answer it. It
    // ticks every 5 ms and looks at the active modal window. The name and texts are kept before
    // the click, as the click closes the box. A choice that finds no button leaves the box open,
    // and the next tick records it again. The object must be created before the click that leads
    // to the question.
    explicit Odpovidac(std::function<QAbstractButton*(QMessageBox*)> volba) {
        QObject::connect(&casovac_, &QTimer::timeout, [this, volba] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!m || !m->isVisible()) return;
            boxy << m->objectName();
            texty << m->text() + "\n" + m->informativeText();
            if (QAbstractButton* b = volba(m)) b->click();
        });
        casovac_.start(5);
    }
    // The two lists run in step: texty[i] belongs to boxy[i], with the main text and the
    // informative text joined by a line break. An empty boxy means that no question was asked.
    QStringList boxy, texty;

  private:
    // Owned by the object, so its destruction stops the timer and ends the answering.
    QTimer casovac_;
};

// The choices for an Odpovidac: the button of an object name, or a standard button.
std::function<QAbstractButton*(QMessageBox*)> Tlacitko(const char* jmeno) {
    // Only the pointer is kept, so the name has to outlive the function returned; the tests pass
    // string literals. A box without a button of this name gives null, and the Odpovidac then
    // leaves it open.
    return [jmeno](QMessageBox* m) {
        return m->findChild<QAbstractButton*>(QString::fromLatin1(jmeno));
    };
}
std::function<QAbstractButton*(QMessageBox*)> Tlacitko(QMessageBox::StandardButton b) {
    return [b](QMessageBox* m) { return m->button(b); };
}

// ---- Converter dialogs
// ---------------------------------------------------------------------------

struct Model {
    // What distinguishes one converter model for the tests that run over all three: how to create
    // its dialog, which record it edits, and under which names it has the controls that the models
    // share.
    const char* nazev;
    std::function<std::unique_ptr<TFormNastavKX>()> novy;
    // A pointer to a member of TData, so dat_.*m.zaznam is the record of this model in whatever
    // TData a test uses.
    Dekl::TORVA Dekl::TData::*zaznam;
    QString titulek;
    QStringList rezimyTX;  // empty: no mode lists
    // The object names of the rate list, the data bits list and the custom rate's label. They
    // differ because the repeater has no mode lists: its numbering starts with the rate, so
    // ComboBox1 there is what ComboBox3 is in the other two.
    const char *baud, *delka, *label;
};

// The order counts, since the device menu test picks the entries by index 0, 1 and 2.
const Model kModely[] = {
    {"KX-3916",
     [] { return std::make_unique<TFormNastavKX3916>(); },
     &Dekl::TData::CFGKX3916,
     " KX-3916  -  RS-232 <=> RS-422/RS-485 converter",
     {"ORVA", "ON", "DTR", "RTS"},
     "ComboBox3",
     "ComboBox5",
     "Label7"},
    {"KX-4916",
     [] { return std::make_unique<TFormNastavKX4916>(); },
     &Dekl::TData::CFGKX4916,
     " KX-4916  -  RS-422 <=> RS-422/RS-485 converter",
     {"ORVA", "ON"},
     "ComboBox3",
     "ComboBox5",
     "Label7"},
    {"KX-4958",
     [] { return std::make_unique<TFormNastavKX4958>(); },
     &Dekl::TData::CFGKX4958,
     " KX-4958  -  RS-485 <=> RS-485 repeater",
     {},
     "ComboBox1",
     "ComboBox3",
     "Label5"},
};

TEST_F(Okna, ConverterDialogsDifferOnlyInTheirModel) {
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        EXPECT_EQ(f->windowTitle(), m.titulek);
        if (m.rezimyTX.isEmpty()) {
            // The repeater has two lists fewer, so its numbering ends at ComboBox4. findChild is
            // asked directly because a missing control is the expected answer here, where the
            // helper would throw.
            EXPECT_EQ(f->findChild<QComboBox*>("ComboBox5"), nullptr);
            EXPECT_EQ(f->findChild<QComboBox*>("ComboBox6"), nullptr);
        } else {
            EXPECT_EQ(Polozky(Combo(f.get(), "ComboBox1")), m.rezimyTX);
            EXPECT_EQ(Polozky(Combo(f.get(), "ComboBox2")), (QStringList{"RS-485", "RS-422"}));
        }
        QComboBox* baud = Combo(f.get(), m.baud);
        EXPECT_EQ(baud->count(), 10);
        EXPECT_EQ(baud->itemText(9), QStringLiteral("custom"));
        EXPECT_EQ(Polozky(Combo(f.get(), m.delka)), (QStringList{"5", "6", "7", "8"}));
        EXPECT_EQ(Text(f.get(), "StatusBar1_Panel0"), QStringLiteral(" "));

        // The custom rate can be edited only while "custom" is selected.
        QLineEdit* volitelna = Edit(f.get(), "Edit1");
        QLabel* label = Ovladac<QLabel>(f.get(), m.label);
        EXPECT_EQ(label->text(), QStringLiteral("C&ustom baud rate"));
        // Goes to "custom", away, back and away again, so the field has to follow each change and
        // not only the first one.
        for (int i : {9, 8, 9, 0}) {
            baud->setCurrentIndex(i);
            EXPECT_EQ(volitelna->isEnabled(), i == 9) << i;
            EXPECT_EQ(label->isEnabled(), i == 9) << i;
        }
    }
}

TEST_F(Okna, OkStoresOnlyItsOwnModelAndCancelNothing) {
    // The three records start equal, so one default serves as the expected value for all of them.
    const Dekl::TORVA vychozi = Dekl::DefaultKX3916();
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        Dekl::SetDefaults(&dat_);
        {
            // Both a text and a list are changed, and the closing question is answered with
            // Discard. The block destroys the first dialog before a new one is opened on the same
            // record.
            auto f = m.novy();
            f->Dat = &dat_;
            f->show();
            Edit(f.get(), "Edit3")->setText("XYZ");
            Combo(f.get(), m.baud)->setCurrentIndex(2);
            // Created before the click, because the question keeps the click from returning.
            Odpovidac zahodit(Tlacitko("Zahodit"));
            Klik(f.get(), "Button4");
            EXPECT_EQ(zahodit.boxy, QStringList{"OtazkaZavreni"});
            EXPECT_EQ(f->result(), QDialog::Rejected);
            EXPECT_FALSE(f->isVisible());
        }
        EXPECT_EQ(dat_.CFGKX3916, vychozi);
        EXPECT_EQ(dat_.CFGKX4916, vychozi);
        EXPECT_EQ(dat_.CFGKX4958, vychozi);

        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        Edit(f.get(), "Edit3")->setText("ABC");
        Combo(f.get(), m.baud)->setCurrentIndex(2);
        if (!m.rezimyTX.isEmpty()) Combo(f.get(), "ComboBox1")->setCurrentIndex(1);
        Klik(f.get(), "Button3");
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_FALSE(f->isVisible());

        Dekl::TORVA ocekavany = vychozi;
        // The note is stored with its 50 spaces of padding. The rate and, where the model has it,
        // the transmitter mode are the other two changes; the remaining fields have to keep their
        // defaults.
        ocekavany.Poznamka = "ABC" + Mezery(50);
        ocekavany.Baud = 2;
        if (!m.rezimyTX.isEmpty()) ocekavany.TX_Mode = 1;
        // Goes through all three records and expects the change in the edited model's own. The
        // comparison of pointers to members tells which one that is.
        for (auto zaznam :
             {&Dekl::TData::CFGKX3916, &Dekl::TData::CFGKX4916, &Dekl::TData::CFGKX4958})
            EXPECT_EQ(dat_.*zaznam, zaznam == m.zaznam ? ocekavany : vychozi);
    }
}

TEST_F(Okna, InputChecksKeepTheDialogOpen) {
    struct Pripad {
        const char *volitelna, *presah, *poznamka;
        QString status;
        const char* pole;  // the control that the message is about, which gets the focus
    };
    // "custom" is selected: the custom rate is checked.
    const Pripad pripady[] = {
        {"", "0.2", "n", kRateMessage, "Edit1"},
        {"299", "0.2", "n", kRateMessage, "Edit1"},
        {"500001", "0.2", "n", kRateMessage, "Edit1"},
        {"-1", "0.2", "n", kRateMessage, "Edit1"},
        {"12a", "0.2", "n", kRateMessage, "Edit1"},
        {"300", "", "n", kHoldMessage, "Edit2"},
        {"300", "abc", "n", kHoldMessage, "Edit2"},
        {"300", "65,002", "n", kHoldRange, "Edit2"},
        {"300", "-1", "n", kHoldRange, "Edit2"},
        {"500000", "65.1", "n", kHoldRange, "Edit2"},
        {"300", "0.2", "Αθήνα",
         " The Note cannot hold the character \"Α\" (U+0391): the converter keeps its note in "
         "the Central European code page (Windows-1250)",
         "Edit3"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(std::string(p.volitelna) + " / " + p.presah);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        // The custom rate is checked only while "custom" is selected, so it is selected before the
        // fields are filled.
        Combo(&f, "ComboBox3")->setCurrentIndex(9);
        Edit(&f, "Edit1")->setText(p.volitelna);
        Edit(&f, "Edit2")->setText(p.presah);
        Edit(&f, "Edit3")->setText(QString::fromUtf8(p.poznamka));
        // The focus starts on OK, so finding it on the faulty field afterwards shows that the
        // check moved it there.
        Ovladac<QPushButton>(&f, "Button3")->setFocus();
        Klik(&f, "Button3");
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.status);
        EXPECT_EQ(f.focusWidget(), Ovladac<QWidget>(&f, p.pole));
        EXPECT_TRUE(f.isVisible());
        // Zaznam() is the dialog's own record. Checked beside dat_, it shows that nothing was
        // taken over in part before the faulty field was met.
        EXPECT_EQ(f.Zaznam(), Dekl::DefaultKX3916()) << "a refused input changes nothing";
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
    }

    // A greyed-out custom rate is not checked: OK and Write go on, and the record keeps its rate.
    for (const char* volitelna : {"299", "", "x"}) {
        SCOPED_TRACE(volitelna);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        Combo(&f, "ComboBox3")->setCurrentIndex(9);
        Edit(&f, "Edit1")->setText(volitelna);
        // The bad text was typed while the field was open for editing, and the choice of another
        // rate then greys it out. The rate index 4 is stored, and the custom rate in the record
        // keeps its default, not the text in the grey field.
        Combo(&f, "ComboBox3")->setCurrentIndex(4);  // 9600
        ASSERT_FALSE(Edit(&f, "Edit1")->isEnabled());
        Klik(&f, "Button3");
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(dat_.CFGKX3916.Baud, 4);
        EXPECT_EQ(dat_.CFGKX3916.Volitelna, Dekl::DefaultKX3916().Volitelna);
    }

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Combo(&f, "ComboBox3")->setCurrentIndex(9);
    // The lowest custom rate and the highest hold time lie inside their ranges. 65 ms becomes
    // 65000, as the record counts microseconds.
    Edit(&f, "Edit1")->setText("300");
    Edit(&f, "Edit2")->setText("65");
    Klik(&f, "Button3");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dat_.CFGKX3916.Volitelna, 300u);
    EXPECT_EQ(dat_.CFGKX3916.Presah, 65000u);
}

TEST_F(Okna, HoldTimeTakesCommaOrPointInEveryLocale) {
    struct Pripad {
        const char* text;
        Dekl::Cardinal presah;
    };
    // The value in microseconds is cut, not rounded: 0,0009 ms gives 0, and 32,767 gives 32766,
    // one less than was typed. For the same reason 65,001 still passes as 65000, while the input
    // checks refuse 65,002.
    const Pripad pripady[] = {{"0.2", 200},      {"0,2", 200},      {"65", 65000},
                              {"65,001", 65000}, {"32,767", 32766}, {"0,0009", 0}};
    // Only the display follows the locale, with a comma in Czech and a point in English. Typing is
    // expected to accept both signs under either locale.
    const std::pair<QLocale, QString> jazyky[] = {
        {QLocale(QLocale::Czech, QLocale::Czechia), "0,200"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.200"},
    };
    for (const auto& [locale, zobrazeno] : jazyky) {
        SCOPED_TRACE(locale.name().toStdString());
        // Comes before the dialog, which formats the hold time when it is shown.
        Jazyk jazyk(locale);
        for (const Pripad& p : pripady) {
            SCOPED_TRACE(p.text);
            Dekl::SetDefaults(&dat_);
            TFormNastavKX3916 f;
            f.Dat = &dat_;
            f.show();
            EXPECT_EQ(Edit(&f, "Edit2")->text(), zobrazeno);
            Edit(&f, "Edit2")->setText(p.text);
            Klik(&f, "Button3");
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" "));
            EXPECT_EQ(dat_.CFGKX3916.Presah, p.presah);
        }
    }
}

// A value that a list does not offer (read from a converter) shows as an item of its own and is
// kept by OK and Write; nothing is ever stored or written from a blank list.
TEST_F(Okna, ValuesOutsideAListShowAsUnknownAndAreKept) {
    // Mode 3 lies past the two that this model offers, and rate 12 lies past the ten of the rate
    // list. Values like these can reach the record from a converter.
    dat_.CFGKX4916.TX_Mode = 3;  // the KX-4916 offers two transmitter modes
    dat_.CFGKX4916.Baud = 12;
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    QComboBox* tx = Combo(&f, "ComboBox1");
    QComboBox* baud = Combo(&f, "ComboBox3");
    EXPECT_EQ(tx->currentText(), QStringLiteral("3 - unknown"));
    // The two known modes and the item added for the unknown one.
    EXPECT_EQ(tx->count(), 3);
    EXPECT_EQ(baud->currentText(), QStringLiteral("12 - unknown"));
    // An unknown rate is not "custom", so the custom rate stays closed for editing.
    EXPECT_FALSE(Edit(&f, "Edit1")->isEnabled());
    Klik(&f, "Button3");
    EXPECT_EQ(dat_.CFGKX4916.TX_Mode, 3);
    EXPECT_EQ(dat_.CFGKX4916.Baud, 12);

    // Choosing a known item and showing the record again drops the extra item.
    TFormNastavKX4916 g;
    // The second dialog still shows the unknown mode, because the first stored it back. It is
    // replaced by a known one, and the third dialog must then offer two items again.
    g.Dat = &dat_;
    g.show();
    Combo(&g, "ComboBox1")->setCurrentIndex(1);
    Klik(&g, "Button3");
    EXPECT_EQ(dat_.CFGKX4916.TX_Mode, 1);
    TFormNastavKX4916 h;
    h.Dat = &dat_;
    h.show();
    EXPECT_EQ(Combo(&h, "ComboBox1")->count(), 2);

    // A blank list is refused.
    Combo(&h, "ComboBox1")->setCurrentIndex(-1);
    Klik(&h, "Button3");
    EXPECT_EQ(Text(&h, "StatusBar1_Panel0"),
              QStringLiteral(" Select a value in every list: TX Mode has none"));
    EXPECT_EQ(h.focusWidget(), Combo(&h, "ComboBox1"));
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(dat_.CFGKX4916.TX_Mode, 1);
}

// A value that the dialog cannot show, and the bits of register 59 that no control covers, go
// back as they were read.
TEST_F(Okna, WriteKeepsAnUnknownValueItRead) {
    Dekl::TORVA r;
    r.TX_Mode = 2;  // DTR: not one of the KX-4916's modes
    Konfigurace(r);
    // Done after the configuration is set, so the configuration does not overwrite it. The lower
    // bits of register 59 hold the modes: 2 for DTR with the RS-485 receiver. The upper four,
    // 0xF0, belong to no control and must survive the write.
    sim_.With([](sim::ConverterSim& c) { c.SetRegister(59, 0xF2); });
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    EXPECT_EQ(Combo(&f, "ComboBox1")->currentText(), QStringLiteral("2 - unknown"));
    Combo(&f, "ComboBox2")->setCurrentIndex(1);  // RS-422
    Klik(&f, "Button1");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    // The upper bits as they were read, 4 for the RS-422 receiver chosen in the dialog, and the
    // unknown transmitter mode 2 as it came: 0xF6.
    EXPECT_EQ(Registry()[59], 0xF0 + 4 + 2);
}

TEST_F(Okna, ReadAndWriteNeedALink) {
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    for (const char* tlacitko : {"Button2", "Button1"}) {
        // Both buttons give the same text, so the label is emptied first; the text found
        // afterwards then comes from this click.
        Ovladac<QLabel>(&f, "StatusBar1_Panel0")->clear();
        Klik(&f, tlacitko);
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected.")) << tlacitko;
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(Okna, ReadFillsTheControls) {
    const Dekl::TORVA r = VzorovyZaznam("Line 7 east");
    // Set in the converter only. The record in dat_ keeps its defaults, so what the dialog shows
    // after the read can have come only over the link.
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);
    // The positions are the codes of VzorovyZaznam. The parity is ComboBox4 and the data bits are
    // ComboBox5, the reverse of the order in the record's description.
    const std::pair<const char*, int> seznamy[] = {{"ComboBox1", 3}, {"ComboBox2", 1},
                                                   {"ComboBox3", 9}, {"ComboBox4", 0},
                                                   {"ComboBox5", 2}, {"ComboBox6", 1}};
    for (const auto& [name, index] : seznamy)
        EXPECT_EQ(Combo(&f, name)->currentIndex(), index) << name;
    EXPECT_EQ(Edit(&f, "Edit1")->text(), QStringLiteral("500000"));
    EXPECT_TRUE(Edit(&f, "Edit1")->isEnabled());
    EXPECT_EQ(Edit(&f, "Edit2")->text(), QStringLiteral("1.500"));
    EXPECT_EQ(Edit(&f, "Edit3")->text(), QStringLiteral("Line 7 east")) << "without the padding";
    QLineEdit* poznamka = Edit(&f, "Edit3");
    // Puts the cursor at the end without selecting the text, so the keys add to the note. The
    // converter's padding spaces must be gone by then, or they would use up the 45 characters and
    // leave no room to type.
    poznamka->end(false);
    QTest::keyClicks(poznamka, QStringLiteral(", pump 2"));
    EXPECT_EQ(poznamka->text(), QStringLiteral("Line 7 east, pump 2")) << "room to type at its end";
    EXPECT_EQ(Text(&f, "LabelDelkaPoznamky"), QStringLiteral("19 of 45 characters"));
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916()) << "only OK stores into the record";
    // The progress bar belongs to a running operation and must be hidden again once it has ended.
    EXPECT_TRUE(Ovladac<QWidget>(&f, "ProgressBar1")->isHidden());
}

TEST_F(Okna, FailedReadShowsWhatArrived) {
    Dekl::TORVA r;
    r.Presah = 1500;
    // A note of the full 45 characters, so the count of those that arrived can be read off the
    // box.
    r.Poznamka = QString(45, QLatin1Char('n'));
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    sim::Faults faults;
    // The note starts at register 13, so register 30 holds the character with index 17. The 17
    // characters before it, from registers 13 to 29, have arrived. The hold time is read after the
    // note and so does not arrive at all.
    faults.silentRegister = 30;  // note character 17
    Poruchy(faults);

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"),
              QStringLiteral(" Timeout - no reply - read: TX/RX mode, baud rate, data bits, parity "
                             "bit, stop bits, custom baud rate, the first 17 of 45 note characters "
                             "(the note box holds only these); not read, shown as before: hold "
                             "time"));
    EXPECT_EQ(Edit(&f, "Edit3")->text(), QString(17, QLatin1Char('n')));
    EXPECT_EQ(Edit(&f, "Edit2")->text(), QStringLiteral("0.200")) << "the hold time comes later";

    // Write asks before it writes that mix: No writes nothing, Yes writes.
    Poruchy({});
    ZapomenLog();
    // No comes first and must write nothing, so the dialog is still in its mixed state when Yes is
    // tried.
    for (const auto tlacitko : {QMessageBox::No, QMessageBox::Yes}) {
        bool otazka = false;
        // Posted before the click, so it runs inside the question's own event loop. If the
        // question does not come, otazka stays false and the check after the click fails.
        QTimer::singleShot(0, &f, [&] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!m) return;
            otazka = true;
            m->button(tlacitko)->click();
        });
        Klik(&f, "Button1");
        EXPECT_TRUE(otazka);
        // A full write covers 59 registers: the mode in 59, seven from 4 to 10, the 45 of the note
        // from 13 to 57, the hold time in 11 and 12, and four from 0 to 3.
        EXPECT_EQ(Pocet(Prevodnik::kFcZapis), tlacitko == QMessageBox::Yes ? 59 : 0);
    }
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    // The note has 17 letters, so index 16 is its last one and index 17 is already a padding
    // space. The n's that the converter held there before are overwritten.
    EXPECT_EQ(Registry()[13 + 16], 'n') << "the note as the dialog showed it";
    EXPECT_EQ(Registry()[13 + 17], ' ');

    // After a successful write there is nothing to ask.
    ZapomenLog();
    // This time a question is a failure. It is still answered, with No, because an open box would
    // keep the click below from ever returning.
    QTimer::singleShot(0, &f, [] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "asked again";
            m->button(QMessageBox::No)->click();
        }
    });
    Klik(&f, "Button1");
    EXPECT_EQ(Pocet(Prevodnik::kFcZapis), 59);
}

// The repeater shows no mode lists, so a read that stops early does not name them.
TEST_F(Okna, RepeaterSaysWhatItReadWithoutModes) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    sim::Faults faults;
    // The read begins with 59, 4 and 5, so the rate and the data bits have arrived when register 6
    // fails. The first register brought the modes too, but this dialog has no lists for them and
    // its message leaves them out.
    faults.silentRegister = 6;  // parity, the fourth register
    Poruchy(faults);
    TFormNastavKX4958 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"),
              QStringLiteral(" Timeout - no reply - read: baud rate, data bits; not read, shown "
                             "as before: parity bit, stop bits, custom baud rate, note, hold "
                             "time"));
}

// A number that arrived in part would be wrong: the read keeps what the dialog had for it; a note
// of which nothing arrived stays as it was too.
TEST_F(Okna, ReadCutOffInsideANumberKeepsTheOldNumber) {
    Dekl::TORVA r;
    r.Baud = 9;
    r.Volitelna = 250000;
    r.Presah = 1500;
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    // konec is the list of what was not read, as the status text ends with it. The other three
    // strings are what the fields must show after the failed read.
    struct Pripad {
        int registr;
        QString volitelna, presah, poznamka, konec;
    };
    const QString poznamka = Dekl::DefaultKX3916().Poznamka.left(45);
    // The custom rate takes three registers, 8 to 10, with the low byte first. When register 9
    // fails, one byte of 250000 has arrived, and a rate built from it alone would be wrong, so the
    // field keeps 9600. The hold time in 11 and 12 is treated the same way when its second byte
    // fails.
    const Pripad pripady[] = {
        {9, "9600", "0.200", poznamka,
         "custom baud rate, note, hold time"},                 // the second byte of the custom rate
        {13, "250000", "0.200", poznamka, "note, hold time"},  // the note's first character
        {12, "250000", "0.200", r.Poznamka.left(45).trimmed(),
         "hold time"},  // the hold time's high byte
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.registr);
        sim::Faults faults;
        faults.silentRegister = p.registr;
        Poruchy(faults);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        Klik(&f, "Button2");
        EXPECT_EQ(Edit(&f, "Edit1")->text(), p.volitelna);
        EXPECT_EQ(Edit(&f, "Edit2")->text(), p.presah);
        EXPECT_EQ(Edit(&f, "Edit3")->text(), p.poznamka);
        EXPECT_TRUE(Text(&f, "StatusBar1_Panel0").endsWith("not read, shown as before: " + p.konec))
            << Text(&f, "StatusBar1_Panel0").toStdString();
    }
}

TEST_F(Okna, WriteReachesTheConverter) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Combo(&f, "ComboBox1")->setCurrentIndex(2);  // DTR
    Combo(&f, "ComboBox2")->setCurrentIndex(1);  // RS-422
    Combo(&f, "ComboBox3")->setCurrentIndex(9);  // custom
    Combo(&f, "ComboBox4")->setCurrentIndex(0);  // no parity bit
    Combo(&f, "ComboBox5")->setCurrentIndex(3);  // 8 data bits
    Combo(&f, "ComboBox6")->setCurrentIndex(0);  // 1 stop bit
    Edit(&f, "Edit1")->setText("500000");
    Edit(&f, "Edit2")->setText("0,5");
    Edit(&f, "Edit3")->setText("Hello");
    Klik(&f, "Button1");

    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    const Prevodnik::TRegistry regs = Registry();
    // Register 59 is 2 for DTR plus 4 for RS-422. 500000 is 0x07A120, so registers 8 to 10 hold
    // 0x20, 0xA1 and 0x07. The hold time of 500 microseconds is 0x01F4, in 11 and 12. The note
    // starts at 13, "Hello" ends at 17, and spaces follow up to 57.
    const std::pair<int, int> ocekavane[] = {
        {59, 6},   {4, 9},     {5, 3},     {6, 0},     {7, 0},    {8, 0x20},
        {9, 0xA1}, {10, 0x07}, {11, 0xF4}, {12, 0x01}, {0, 19},   {1, 0},
        {2, 0xF5}, {3, 0x01},  {13, 'H'},  {17, 'o'},  {18, ' '}, {57, ' '}};
    for (const auto& [reg, value] : ocekavane) EXPECT_EQ(regs[reg], value) << "register " << reg;
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916()) << "only OK stores into the record";
}

TEST_F(Okna, RepeaterWritesTheModesItDoesNotShow) {
    // The repeater's dialog has no controls for the two modes, but the register is written all the
    // same. With these values it must come out as 2 + 4 = 6, and OK must hand the record back with
    // both modes as they were.
    dat_.CFGKX4958.TX_Mode = 2;
    dat_.CFGKX4958.RX_Mode = 1;
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    TFormNastavKX4958 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button1");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    EXPECT_EQ(Registry()[59], 6);
    Klik(&f, "Button3");
    EXPECT_EQ(dat_.CFGKX4958.TX_Mode, 2);
    EXPECT_EQ(dat_.CFGKX4958.RX_Mode, 1);
}

TEST_F(Okna, WriteSendsNothingForValuesThatDoNotFit) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    // Leaves out the identification, so that the log is empty unless Write sent something.
    ZapomenLog();
    struct Pripad {
        const char* nazev;
        int baud, parita, stopBity;
        const char *volitelna, *presah;
        QString status;
    };
    // The first case fails a field's own check. The other two pass the ranges, 300 Bd and 40 ms
    // being allowed, but the times worked out from them do not fit. All three have to be refused
    // before the first register goes out, since a write stopped midway would leave the converter
    // with mixed settings.
    const Pripad pripady[] = {
        {"custom rate refused", 9, 1, 0, "299", "0.2", kRateMessage},
        {"character time too long", 9, 1, 1, "300", "0.2", " Incorrect parameter."},
        {"driver hold time too long", 4, 1, 0, "9600", "40", " Incorrect parameter."},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        Combo(&f, "ComboBox3")->setCurrentIndex(p.baud);
        Combo(&f, "ComboBox4")->setCurrentIndex(p.parita);
        Combo(&f, "ComboBox6")->setCurrentIndex(p.stopBity);
        Edit(&f, "Edit1")->setText(p.volitelna);
        Edit(&f, "Edit2")->setText(p.presah);
        Klik(&f, "Button1");
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.status);
        EXPECT_TRUE(Log().empty());
    }
}

// Events run between registers: clicks that arrive meanwhile must not start a second sequence.
TEST_F(Okna, ClicksDuringAReadStartNothing) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    ZapomenLog();
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    // Both flags start false, so the test also fails if the timer below does not get to run during
    // the read.
    bool probihalo = false;
    bool vypnuto = false;
    // Runs from the event loop that the read keeps going. It presses Read, Write and OK in turn by
    // click(), which like a mouse click does nothing on a disabled button.
    QTimer::singleShot(0, &f, [&] {
        probihalo = f.Probiha();
        vypnuto = true;
        for (const char* tlacitko : {"Button2", "Button1", "Button3"}) {
            vypnuto = vypnuto && !Ovladac<QPushButton>(&f, tlacitko)->isEnabled();
            Ovladac<QPushButton>(&f, tlacitko)->click();  // as a click that got through would
        }
    });
    Klik(&f, "Button2");
    EXPECT_TRUE(probihalo) << "the clicks came while the read ran";
    EXPECT_TRUE(vypnuto) << "Read, Write and OK look disabled while the read runs";
    for (const char* tlacitko : {"Button2", "Button1", "Button3", "Button4"})
        EXPECT_TRUE(Ovladac<QPushButton>(&f, tlacitko)->isEnabled()) << tlacitko;
    // 55 is one complete read: register 59, 4 to 10, the 45 of the note, and the hold time's two.
    // A second sequence started by the clicks would add to it.
    EXPECT_EQ(Pocet(Prevodnik::kFcCti), 55);
    EXPECT_EQ(Pocet(Prevodnik::kFcZapis), 0);
    EXPECT_TRUE(f.isVisible()) << "OK during the read did nothing";
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
}

// The status bar names the read or write that succeeded until the user changes a control; the
// next operation starts without the last one's message, also while its first answer is awaited.
TEST_F(Okna, SuccessNamesTheOperationAndOldMessagesGo) {
    // The default note leaves room for one more letter, and parity is on, so that the Up key has
    // an earlier item to move to. Otherwise the edits below would change nothing and the message
    // would rightly stay.
    Konfigurace(Dekl::DefaultKX3916());  // room in the note, parity on
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    struct Uprava {
        const char* co;
        std::function<void(QWidget*)> udelej;
    } const upravy[] = {
        {"hold time typed", [](QWidget* f) { QTest::keyClicks(Edit(f, "Edit2"), "5"); }},
        {"note typed", [](QWidget* f) { QTest::keyClicks(Edit(f, "Edit3"), "x"); }},
        {"parity picked", [](QWidget* f) { QTest::keyClick(Combo(f, "ComboBox4"), Qt::Key_Up); }},
    };
    // Both operations are tried with each of the three edits, in a new dialog each time, so no
    // message comes from the round before.
    const std::pair<const char*, QString> operace[] = {{"Button2", kReadDone},
                                                       {"Button1", kWriteDone}};
    for (const auto& [tlacitko, hotovo] : operace)
        for (const Uprava& u : upravy) {
            SCOPED_TRACE(std::string(tlacitko) + ", " + u.co);
            TFormNastavKX3916 f;
            f.Dat = &dat_;
            f.show();
            Klik(&f, tlacitko);
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), hotovo);
            u.udelej(&f);
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" "));
        }

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    // Leaves an error in the status bar for the read below to clear.
    Edit(&f, "Edit2")->setText("abc");
    Klik(&f, "Button1");
    ASSERT_EQ(Text(&f, "StatusBar1_Panel0"), kHoldMessage);
    sim::Faults ticho;
    // A silent converter keeps the read waiting for its first answer, which gives the timer a
    // moment to look at the status bar.
    ticho.silent = true;
    Poruchy(ticho);
    QString behem;
    QTimer::singleShot(0, &f, [&] {
        // The text is taken only while the read runs. If it did not, behem stays empty and the
        // comparison with a single space fails.
        if (f.Probiha()) behem = Text(&f, "StatusBar1_Panel0");
    });
    Klik(&f, "Button2");
    EXPECT_EQ(behem, QStringLiteral(" ")) << "the read waits for its first answer without it";
}

// Read over what the user changed since the controls were filled asks first; Cancel keeps the
// changes and reads nothing.
TEST_F(Okna, ReadOverChangesAsksFirst) {
    Konfigurace(VzorovyZaznam("Line 7 east"));
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    struct Pripad {
        const char* co;
        std::function<void(TFormNastavKX*)> predtim;
        const char* odpoved;  // the button chosen; none when nothing is to be asked
        bool cte;
    } const pripady[] = {
        {"nothing changed", [](TFormNastavKX*) {}, nullptr, true},
        {"a note changed and changed back",
         [](TFormNastavKX* f) {
             QTest::keyClicks(Edit(f, "Edit3"), "x");
             QTest::keyClick(Edit(f, "Edit3"), Qt::Key_Backspace);
         },
         nullptr, true},
        {"a note changed, Cancel",
         [](TFormNastavKX* f) { QTest::keyClicks(Edit(f, "Edit3"), "x"); }, "Zrusit", false},
        {"a list changed, Read",
         [](TFormNastavKX* f) { QTest::keyClick(Combo(f, "ComboBox4"), Qt::Key_Up); }, "Cist",
         true},
        {"a note changed and written",
         [](TFormNastavKX* f) {
             QTest::keyClicks(Edit(f, "Edit3"), "x");
             Klik(f, "Button1");
         },
         nullptr, true},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.co);
        // Set anew for each case, because the last one writes its changed note into the converter.
        Konfigurace(VzorovyZaznam("Line 7 east"));
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        p.predtim(&f);
        // Taken after the edit and before the read: this is what Cancel has to leave in the box.
        const QString poznamka = Edit(&f, "Edit3")->text();
        ZapomenLog();
        // A case that expects no question still gets an answer ready. An unexpected box is then
        // closed and shows up in the list, and does not hang the test.
        Odpovidac odpovedi(Tlacitko(p.odpoved ? p.odpoved : "Zrusit"));
        Klik(&f, "Button2");
        if (p.odpoved) {
            ASSERT_EQ(odpovedi.boxy, QStringList{"OtazkaCteni"});
            EXPECT_TRUE(
                odpovedi.texty[0].startsWith("Discard your changes and read the converter?"));
        } else {
            EXPECT_EQ(odpovedi.boxy, QStringList());
        }
        // A full read, or not one register.
        EXPECT_EQ(Pocet(Prevodnik::kFcCti), p.cte ? 55 : 0);
        // What the converter holds after a read; what was typed after Cancel.
        const QString drzi =
            sim_.With([](sim::ConverterSim& c) { return c.Configuration().Poznamka; }).trimmed();
        EXPECT_EQ(Edit(&f, "Edit3")->text(), p.cte ? drzi : poznamka);
    }
}

// A close during a read or write says that it stops, and stops after the register in flight. A
// stopped read lets the dialog close; a stopped write keeps it open to say what the converter
// holds now.
TEST_F(Okna, ClosingDuringAReadOrWriteStopsAfterTheRegisterInFlight) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    for (const char* tlacitko : {"Button1", "Button2"}) {
        SCOPED_TRACE(tlacitko);
        // Compared as strings, since comparing two character pointers would compare addresses.
        const bool zapis = tlacitko == std::string("Button1");
        ZapomenLog();
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        // Both start as the opposite of what is expected, so a timer that did not run during the
        // operation is noticed.
        bool zavreno = true, viditelne = false;
        QString stav;
        Odpovidac odpovedi(Tlacitko("Zahodit"));
        QTimer::singleShot(0, &f, [&] {
            // close() returns false while the dialog refuses to go. The request is remembered, and
            // the operation ends after the current register.
            zavreno = f.close();  // the title bar's close button
            viditelne = f.isVisible();
            stav = Text(&f, "StatusBar1_Panel0");
        });
        Klik(&f, tlacitko);
        EXPECT_FALSE(zavreno);
        EXPECT_TRUE(viditelne);
        EXPECT_EQ(stav, QStringLiteral(" Stopping after the register in flight ..."));
        const int zapsano = Pocet(Prevodnik::kFcZapis);
        if (zapis) {
            EXPECT_GE(zapsano, 1);
            // One register may be confirmed and another in flight when the request is seen, so two
            // writes are the most that may go out.
            EXPECT_LE(zapsano, 2) << "stopped after the register in flight";
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), " " + Prevodnik::ZastavenyZapis(zapsano) +
                                                         " Write again to set all of them.");
            EXPECT_TRUE(f.isVisible()) << "a stopped write keeps the dialog open";
            // The dialog still shows the defaults, which are also what the record holds. Its
            // second close therefore goes through without a question.
            EXPECT_TRUE(f.close()) << "nothing differs from the stored record: no question";
        } else {
            EXPECT_EQ(zapsano, 0);
            // The read side has the same bound: the register in flight and at most one more.
            EXPECT_LE(Pocet(Prevodnik::kFcCti), 2);
            EXPECT_FALSE(f.isVisible()) << "a stopped read lets the dialog close";
        }
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
        EXPECT_TRUE(odpovedi.boxy.isEmpty()) << odpovedi.boxy.join(',').toStdString();
    }
}

// ---- Configuration files and the comparison with the converter

// Answers the dialogs' file questions with a chosen path while it lives.
class VybranySoubor {
  public:
    // Replaces the static file question of all converter dialogs and puts the earlier one back at
    // its end. Several of these objects may be alive at once: the newest decides, and as they are
    // destroyed in reverse order, each restores what it found.
    explicit VybranySoubor(const QString& cesta) : old_(TFormNastavKX::VyberSoubor) {
        TFormNastavKX::VyberSoubor = [cesta](QWidget*, bool) { return cesta; };
    }
    ~VybranySoubor() { TFormNastavKX::VyberSoubor = old_; }

  private:
    std::function<QString(QWidget*, bool)> old_;
};

void Spust(const QObject* f, const char* akce) {
    // Sets off the action as its menu entry would, without opening the menu. A disabled action
    // does nothing.
    Ovladac<QAction>(f, akce)->trigger();
}

// Answers every message box that opens while it lives, and keeps what the last one said.
class Odpovedi {
  public:
    // Unlike an Odpovidac it needs no choice of button, as it closes the box by accepting it. It
    // keeps the last text only, which is enough for boxes that inform and do not ask.
    Odpovedi() {
        QObject::connect(&casovac_, &QTimer::timeout, [this] {
            if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = m->text() + "\n" + m->informativeText();
                m->accept();
            }
        });
        casovac_.start(5);
    }
    QString text;  // empty: no box opened

  private:
    QTimer casovac_;
};

QByteArray Obsah(const QString& cesta) {
    QFile f(cesta);
    // A file that cannot be opened gives the same empty result as an empty one, so the checks that
    // use this compare with contents that are not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What every control of a dialog shows.
QStringList StavOvladacu(const QWidget* f) {
    // The lists go in by index and the fields by text, each with its name, so a failed comparison
    // names the control that differs. Two dialogs of the same class are built alike and give their
    // controls in the same order, which makes their results comparable.
    QStringList stav;
    for (const QComboBox* c : f->findChildren<QComboBox*>())
        stav << c->objectName() + "=" + QString::number(c->currentIndex());
    for (const QLineEdit* e : f->findChildren<QLineEdit*>())
        stav << e->objectName() + "=" + e->text();
    return stav;
}

TEST_F(Okna, SavedConfigurationOpensInEveryModelsDialog) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        const QString cesta = dir_.filePath(QString::fromLatin1(m.nazev) + ".json");
        VybranySoubor soubor(cesta);
        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        // "custom" is selected before the rate is typed, which also makes the field open for
        // editing in the dialog that opens the file later.
        Combo(f.get(), m.baud)->setCurrentIndex(9);
        Edit(f.get(), "Edit1")->setText("250000");
        // Typed as the dialog shows what it opens, so that the texts compare too.
        Edit(f.get(), "Edit2")->setText("12.000");
        Edit(f.get(), "Edit3")->setText("Pump 3");
        if (!m.rezimyTX.isEmpty()) Combo(f.get(), "ComboBox2")->setCurrentIndex(1);
        Spust(f.get(), "ActionUlozit");
        EXPECT_EQ(Text(f.get(), "StatusBar1_Panel0"), " Saved to " + QFileInfo(cesta).fileName());
        // The model stands first in the file; a dialog of another model refuses the file by it.
        const QByteArray json = Obsah(cesta);
        EXPECT_TRUE(json.startsWith("{\"Model\": \"" + QByteArray(m.nazev) + "\", "))
            << json.data();

        // The second dialog starts from the defaults, so what it shows after opening can have come
        // only from the file. The emptied log then shows that opening a file sends nothing.
        ZapomenLog();
        auto g = m.novy();
        g->Dat = &dat_;
        g->show();
        Spust(g.get(), "ActionOtevrit");
        EXPECT_EQ(Text(g.get(), "StatusBar1_Panel0"),
                  " Opened " + QFileInfo(cesta).fileName() + "; Write sends it to the converter");
        EXPECT_EQ(StavOvladacu(g.get()), StavOvladacu(f.get()));
        EXPECT_TRUE(Edit(g.get(), "Edit1")->isEnabled());
        EXPECT_TRUE(Log().empty()) << "nothing goes to the converter before Write";
        EXPECT_EQ(dat_.*m.zaznam, Dekl::DefaultKX3916()) << "only OK stores into the record";
    }
}

TEST_F(Okna, CommandLineFileOpensAndSavesTheSameBytes) {
    const Dekl::TORVA r = VzorovyZaznam("Line 7 \"east\"");
    // What orva-cli read --json prints for a converter set so.
    const Dekl::TORVA precteny = Prevodnik::DecodeRegisters(Prevodnik::EncodeRegisters(r));
    const QByteArray cli = KonfiguraceJson::ToJson(precteny, QStringLiteral("KX-3916")) + "\n";
    const QString vstup = dir_.filePath("cli.json"), vystup = dir_.filePath("dialog.json");
    {
        QFile f(vstup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cli);
    }
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    {
        // The answer to the file question holds for this block only; a second object below points
        // the saving elsewhere.
        VybranySoubor soubor(vstup);
        Spust(&f, "ActionOtevrit");
    }
    EXPECT_EQ(Combo(&f, "ComboBox1")->currentIndex(), 3);
    EXPECT_EQ(Edit(&f, "Edit2")->text(), QStringLiteral("1.500"));
    VybranySoubor soubor(vystup);
    Spust(&f, "ActionUlozit");
    // Compared byte for byte, the final line break included. Opening and saving may not reorder,
    // reformat or lose anything.
    EXPECT_EQ(Obsah(vystup), cli);

    // A file the dialog cannot write to says why.
    VybranySoubor nikam(dir_.filePath("missing/dir.json"));
    Spust(&f, "ActionUlozit");
    EXPECT_TRUE(Text(&f, "StatusBar1_Panel0")
                    .startsWith(" Cannot save " + dir_.filePath("missing/dir.json") + ": "))
        << Text(&f, "StatusBar1_Panel0").toStdString();
}

// On a disk that is full, the dialog's configuration file and the monitor's CSV keep their old
// contents, and what failed is said.
TEST_F(Okna, FilesSavedOnAFullDiskKeepTheirOldContents) {
    const SmallDisk disk;
    // Where such a disk cannot be set up, the reason is given and the test is skipped, not failed.
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString konfigurace = disk.Path() + "/pump.json", csv = disk.Path() + "/link.csv";
    // The old files are written while there is still room; the disk is filled after that.
    for (const QString& cesta : {konfigurace, csv}) {
        QFile f(cesta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    }
    ASSERT_TRUE(disk.Fill());
    // The system's own words for a full disk, asked from the same source instead of being spelled
    // out here.
    const QString plny = QString::fromLocal8Bit(std::strerror(ENOSPC));

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    VybranySoubor soubor(konfigurace);
    Spust(&f, "ActionUlozit");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"),
              " Cannot save " + konfigurace + ": writing the temporary file failed: " + plny);
    EXPECT_EQ(Obsah(konfigurace), QByteArray("old\n"));

    TMonitor m;
    EXPECT_EQ(m.UlozCsv(csv), "writing the temporary file failed: " + plny);
    EXPECT_EQ(Obsah(csv), QByteArray("old\n"));
    // The folder is listed after both attempts: the two old files and the one that fills the disk.
    // The message speaks of a temporary file, so this also shows that it was cleared away.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files),
              (QStringList{"filler", "link.csv", "pump.json"}))
        << "no temporary file is left behind";
}

TEST_F(Okna, RefusedFileChangesNoControl) {
    Dekl::TORVA dtr;
    dtr.TX_Mode = 2;  // DTR: not one of the KX-4916's modes
    const QString dir = dir_.path();
    struct Pripad {
        const char* soubor;
        QByteArray obsah;
        QString zprava;
    };
    // The size limit is tried with one byte more than 1 MiB, 1048577 in all. The case with empty
    // contents gets no file, so its name leads nowhere. The KX-4916 has two transmitter modes,
    // hence the range 0 to 1 in the message for DTR.
    const Pripad pripady[] = {
        {"kx3916.json", KonfiguraceJson::ToJson(Dekl::TORVA{}, "KX-3916"),
         " kx3916.json: the file holds a configuration of the KX-3916, not of the KX-4916"},
        {"dtr.json", KonfiguraceJson::ToJson(dtr, "KX-4916"),
         " dtr.json: \"TX_Mode\" must be a whole number from 0 to 1"},
        {"big.json", QByteArray((1 << 20) + 1, ' '),
         " " + dir + "/big.json is larger than 1 MiB: not a configuration"},
        {"none.json", {}, " Cannot read " + dir + "/none.json: No such file or directory"},
    };
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    Edit(&f, "Edit3")->setText("as typed");
    // Taken once, before the first refusal. Each later comparison is with this same state, so a
    // change that built up over several refusals would show too.
    const QStringList pred = StavOvladacu(&f);
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.soubor);
        const QString cesta = dir + "/" + p.soubor;
        if (!p.obsah.isEmpty()) {
            QFile soubor(cesta);
            ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
            soubor.write(p.obsah);
        }
        VybranySoubor soubor(cesta);
        Spust(&f, "ActionOtevrit");
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.zprava);
        EXPECT_EQ(StavOvladacu(&f), pred);
    }
}

TEST_F(Okna, CompareShowsWhatDiffersWithoutChangingTheControls) {
    Dekl::TORVA r;
    // Differs from the defaults in the hold time, so the read below visibly changes the dialog,
    // and the first comparison is with values that came from the converter.
    r.Presah = 1500;
    r.Poznamka = "Line 7";
    Konfigurace(r);
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "ButtonPorovnat");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected."));
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    Klik(&f, "Button2");
    ASSERT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);

    // Equal: no message box, only the status.
    {
        Odpovedi odpovedi;
        Klik(&f, "ButtonPorovnat");
        EXPECT_EQ(odpovedi.text, QString());
    }
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" The converter is set as shown"));

    // Two fields are changed, so the message must count two. They are listed by the record's field
    // names and codes: the 0.2 ms typed shows as 200 and the converter's 1.5 ms as 1500.
    Edit(&f, "Edit2")->setText("0.2");
    Combo(&f, "ComboBox2")->setCurrentIndex(1);
    const QStringList pred = StavOvladacu(&f);
    ZapomenLog();
    Odpovedi odpovedi;
    Klik(&f, "ButtonPorovnat");
    const QString zprava = odpovedi.text;
    EXPECT_EQ(zprava, QStringLiteral("The converter differs from the dialog in 2 fields:\n"
                                     "RX_Mode: dialog 1, converter 0\n"
                                     "Presah: dialog 200, converter 1500"));
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" 2 differences"));
    EXPECT_EQ(StavOvladacu(&f), pred);
    // Comparing reads the converter and must not write to it.
    EXPECT_EQ(Pocet(Prevodnik::kFcZapis), 0);
    EXPECT_TRUE(Ovladac<QPushButton>(&f, "ButtonPorovnat")->isEnabled());
}

// ---- Main window
// ---------------------------------------------------------------------------------

// Triggers the action and, in the modal dialog it opens, runs act, which must close the dialog.
void VDialogu(QAction* action, const std::function<void(QDialog*)>& act) {
    bool otevreno = false;
    QTimer casovac;
    // Single-shot, so act runs once per start. The waiting loop below starts it again when it
    // fired before a dialog was there.
    casovac.setSingleShot(true);
    QObject::connect(&casovac, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        // Set before act runs, because act may itself keep events going, and the dialog counts as
        // found from here on.
        otevreno = true;
        act(d);
        // A dialog left open would hold the event loop it runs in, so it is reported and closed
        // here.
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            d->reject();
        }
    });
    // Started before the action, since an action that opens its dialog directly does not return
    // until the dialog is closed.
    casovac.start(0);
    action->trigger();
    // Menu commands open their dialogs from the event loop, once the menu has let go.
    QElapsedTimer t;
    t.start();
    // Covers a dialog that opens only after trigger() has returned. Events run until one is found,
    // for 5 seconds at most, after which the check below fails with its reason.
    while (!otevreno && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!casovac.isActive() && !otevreno) casovac.start(0);
    }
    EXPECT_TRUE(otevreno) << "no modal dialog opened";
}

QAction* Akce(const TForm1& w, const char* name) {
    return Ovladac<QAction>(&w, name);
}

void PripojVDialogu(TForm1& w, const QString& port) {
    // Connect and then OK, as a user would. The outcome is left to the caller to check: the same
    // steps serve for a port that is refused. An ASSERT in the lambda leaves the lambda only, not
    // the test.
    VDialogu(Akce(w, "Pipojen1"), [&](QDialog* d) {
        ASSERT_NE(qobject_cast<TFormPripojeni*>(d), nullptr);
        Edit(d, "Edit2")->setText(port);
        Klik(d, "Button1");
        Klik(d, "Button2");
    });
}

TEST_F(Okna, MainWindowStartsFromTheSettingsFile) {
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file has Windows line ends, which the settings reader has to accept.
    ini.write("[COMx]\r\nPort=7\r\n");
    ini.close();

    TForm1 w;
    // The main window has no record until it is shown. The tests that use w.Dat therefore call
    // show() first.
    EXPECT_EQ(w.Dat, nullptr);
    w.show();
    ASSERT_NE(w.Dat, nullptr);
    EXPECT_EQ(w.Dat->COM_Port, 7);
    // The main window starts with a timeout of 500, while Dekl::SetDefaults alone gives the 200
    // that the dialog tests see in the hidden field.
    EXPECT_EQ(w.Dat->Timeout, 500u);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ORVA Configuration Utility"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ORVA"));
    EXPECT_EQ(w.Panel(0)->text(), QStringLiteral(" Device"));
    EXPECT_EQ(w.Panel(1)->text(), QString());
}

TEST_F(Okna, MainWindowShowsTheConnectedDevice) {
    TForm1 w;
    w.show();
    PripojVDialogu(w, "1");
    EXPECT_EQ(w.Panel(0)->text(), " Device  " + kIdent);
    EXPECT_TRUE(w.Dat->Init);
    // The refused port ends the link opened before, and the panel must lose the old identification
    // with it. The two spaces at the end of the panel's text remain.
    PripojVDialogu(w, "300");
    EXPECT_EQ(w.Panel(0)->text(), QStringLiteral(" Device  "));
    EXPECT_FALSE(w.Dat->Init);
    EXPECT_TRUE(PortVolny(sim_.SlavePath()));
}

TEST_F(Okna, DeviceMenuOpensEachModelOnTheRecord) {
    TForm1 w;
    w.show();
    for (const auto& [akce, model] :
         {std::pair{"TypKX3916", &kModely[0]}, std::pair{"TypKX4916", &kModely[1]},
          std::pair{"TypKX4958", &kModely[2]}}) {
        SCOPED_TRACE(akce);
        VDialogu(Akce(w, akce), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), model->titulek);
            Edit(d, "Edit3")->setText("stored");
            Klik(d, "Button3");
        });
        // Looked up through the model's own member, so a menu entry that opened the dialog on
        // another model's record would be found out.
        EXPECT_EQ((w.Dat->*model->zaznam).Poznamka, "stored" + Mezery(50));
    }
}

// Receives the links that the program asks the desktop to open, so that no browser starts.
// QDesktopServices calls the slot by its name, which needs Q_OBJECT and thus the generated file
// included at the end of this source.
class Prohlizec : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> otevreno;
  public slots:
    void Otevri(const QUrl& url) { otevreno << url; }
};

TEST_F(Okna, AboutShowsTheVersionOnceAndOpensTheLink) {
    Prohlizec prohlizec;
    QDesktopServices::setUrlHandler("https", &prohlizec, "Otevri");
    TForm1 w;
    w.show();
    // The dialog is opened twice in one run: the version must stand there once on the second
    // opening as well, and each click on the link must arrive.
    for (int i = 0; i < 2; ++i) {
        VDialogu(Akce(w, "About1"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral(" About ORVA"));
            EXPECT_EQ(Text(d, "Label2"), QStringLiteral("Version  1.50"));
            EXPECT_EQ(Text(d, "Label6"), "Settings: " + Dekl::SettingsPath());
            QTest::mouseClick(Ovladac<QLabel>(d, "Label5"), Qt::LeftButton);
            Klik(d, "Button1");
        });
    }
    // The handler is taken away before the object that it points to goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(prohlizec.otevreno,
              (QList<QUrl>{QUrl(TFormOProgramu::kAdresa), QUrl(TFormOProgramu::kAdresa)}));
}

// The kernel's record of file closes: whether the settings were written before the port closed.
class Poradi {
  public:
    // Both places are watched through one inotify instance, because only then do their events come
    // in one queue with a common order. A settings file counts as written when it is closed after
    // writing or when a finished file is renamed into the folder. The port counts as closed
    // however it had been opened.
    Poradi(const QString& slozka, const std::string& port)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        slozka_ = inotify_add_watch(fd_, QFile::encodeName(slozka).constData(),
                                    IN_CLOSE_WRITE | IN_MOVED_TO);
        port_ = inotify_add_watch(fd_, port.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    // Closing the descriptor removes both watches.
    ~Poradi() { ::close(fd_); }
    // Checked before use: with a watch missing, an absent event would look like something that did
    // not happen.
    bool Platne() const { return fd_ >= 0 && slozka_ >= 0 && port_ >= 0; }
    // 'S' for a settings file written, 'P' for the port closed, in the order they happened.
    std::string Udalosti() {
        // Takes what has gathered since the last call, so a second call gives only later events.
        // The descriptor does not block, and the loop ends when read has nothing more to give. The
        // records vary in length: each is a header followed by len bytes of name, so the step is
        // the sum of the two. The buffer is aligned for the header type.
        std::string s;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                s += e->wd == port_ ? 'P' : 'S';
                p += sizeof(inotify_event) + e->len;
            }
        }
        return s;
    }

  private:
    int fd_, slozka_ = -1, port_ = -1;
};

TEST_F(Okna, ExitSavesTheSettingsBeforeClosingTheLink) {
    TForm1 w;
    w.show();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);

    // Watching begins after the connect, so that closes and saves from before the exit do not
    // count.
    Poradi poradi(dir_.path(), sim_.SlavePath());
    ASSERT_TRUE(poradi.Platne());
    Akce(w, "Konec2")->trigger();
    QElapsedTimer t;
    t.start();
    // The exit command may finish from the event loop, so events run until the window has gone,
    // for 5 seconds at most.
    while (w.isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Read before PortVolny is called below, which opens and closes the port itself and would add
    // a close of its own.
    const std::string udalosti = poradi.Udalosti();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Dat, nullptr);
    // Has to hold before the order is compared. find gives the largest possible number for a
    // letter that is missing, so without a P the comparison would hold for a reason that means
    // nothing. A missing S makes it fail, as it should.
    ASSERT_NE(udalosti.find('P'), std::string::npos) << "the link was closed";
    EXPECT_LT(udalosti.find('S'), udalosti.find('P')) << udalosti;
    EXPECT_TRUE(PortVolny(sim_.SlavePath()));
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("Port=1"));
}

TEST_F(Okna, ClosingWithoutALinkOnlySavesTheSettings) {
    TForm1 w;
    w.show();
    Poradi poradi(dir_.path(), sim_.SlavePath());
    ASSERT_TRUE(poradi.Platne());
    // Closing through the window itself, where the test above used the menu command.
    EXPECT_TRUE(w.close());
    const std::string udalosti = poradi.Udalosti();
    EXPECT_NE(udalosti.find('S'), std::string::npos);
    EXPECT_EQ(udalosti.find('P'), std::string::npos);
    EXPECT_TRUE(QFile::exists(Dekl::SettingsPath()));
    EXPECT_TRUE(Log().empty());
}

// A logout or kill ends the program through the main window's close, with a dialog open or not.
TEST_F(Okna, TerminationSignalsSaveTheSettings) {
    enum Stav { JenOkno, SDialogem, SUpravami };
    for (const Stav stav : {JenOkno, SDialogem, SUpravami}) {
        SCOPED_TRACE(stav == JenOkno ? "main window only"
                     : stav == SDialogem
                         ? "with a converter dialog open"
                         : "with edits in a converter dialog, which are not asked about");
        // Removed in each round, so that the file found at the end was written by this round.
        QFile::remove(Dekl::SettingsPath());
        TForm1 w;
        w.show();
        // Turns the termination signal into an orderly close of the window. Without it the signal
        // would end the test program.
        TUkonceni ukonceni(&w);
        QTimer signal;
        QObject::connect(&signal, &QTimer::timeout, [&] {
            // For the round with edits, the ticks go on until the dialog is there and the note has
            // been changed. The close that follows must not stop to ask about it, since nobody may
            // be there to answer.
            if (stav == SUpravami) {
                auto* d = qobject_cast<TFormNastavKX*>(QApplication::activeModalWidget());
                if (!d) return;
                Edit(d, "Edit3")->setText("edited");
            }
            // Stopped first, so the signal is raised once. raise() sends it to the calling thread,
            // which here is the one that runs the windows.
            signal.stop();
            ::raise(SIGTERM);
        });
        signal.start(0);
        if (stav != JenOkno) Akce(w, "TypKX3916")->trigger();  // returns once the signal closed it
        QElapsedTimer t;
        t.start();
        while (w.isVisible() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(w.isVisible());
        // The record has gone with the close, which shows that the window went through its
        // ordinary ending and was not just hidden.
        EXPECT_EQ(w.Dat, nullptr);
        EXPECT_TRUE(QFile::exists(Dekl::SettingsPath()));
    }
}

// ---- Every interface, the monitor, and what a first-time user tripped over
// -------------------------------------------------------

void ZapisIni(const QByteArray& text) {
    // Opening for writing empties the file, so the text given becomes the whole of the settings.
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

QByteArray CtiIni() {
    // Gives nothing when the file cannot be read, so a search in the result fails instead of
    // meeting an older text.
    QFile ini(Dekl::SettingsPath());
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

TEST_F(Okna, ShowInterfacesOffersAllSixTypes) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QComboBox* typ = Combo(&f, "ComboBox2");
    EXPECT_EQ(Polozky(typ), (QStringList{"Standardní COMx", "Modbus COMx", "USB-7730", "KX-7730",
                                         "PCI-7730", "PCI-7734U"}));
    EXPECT_TRUE(typ->isVisible());
    EXPECT_TRUE(typ->isEnabled());
    // The fuller list changes the interfaces on offer and nothing else: the address, the timeout,
    // the repetitions and the rate of the COM port remain hidden.
    for (const char* skryty : {"Edit1", "Edit3", "Edit12", "ComboBox1"})
        EXPECT_TRUE(Ovladac<QWidget>(&f, skryty)->isHidden()) << skryty;

    // Any other value, or none, keeps the single hidden item.
    ZapisIni("[Connection]\nShowInterfaces=yes\n");
    TFormPripojeni g;
    g.Dat = &dat_;
    g.show();
    EXPECT_EQ(Combo(&g, "ComboBox2")->count(), 1);
    EXPECT_TRUE(Combo(&g, "ComboBox2")->isHidden());
}

// The dialog keeps one size whatever the interface and however long the status text.
TEST_F(Okna, DialogsHaveAFixedSize) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    // The connection dialog can be resized by hand, but keeps its size by itself.
    const QSize velikost = f.size();
    const int vyskaStavu = Ovladac<QLabel>(&f, "Panel1")->height();
    // Goes through the panels and back to the first one, with events run after each change so that
    // a pending layout is done before the size is read.
    for (int typ : {1, 2, 3, 4, 5, 0}) {
        Combo(&f, "ComboBox2")->setCurrentIndex(typ);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.size(), velikost) << typ;
    }
    // The refused port 0 gives a longer status text than the one before. Neither the dialog nor
    // the text's own box may grow with it.
    Edit(&f, "Edit2")->setText("0");
    Klik(&f, "Button1");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), velikost);
    EXPECT_EQ(Ovladac<QLabel>(&f, "Panel1")->height(), vyskaStavu);

    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        auto d = m.novy();
        d->Dat = &dat_;
        d->show();
        EXPECT_EQ(d->size(), QSize(548, 300));
        // Equal limits mean that the size cannot be changed by hand either.
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
    }
}

// Each link connects from the dialog against its simulator; the cards, without a driver in this
// build, get as far as their fields and parameter words.
TEST_F(Okna, EachInterfaceConnectsFromTheDialog) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    // Creates the dialog on the fixture's record and selects the interface by its position; the
    // caller fills in what that interface needs. The order in the list is also the number stored
    // in Rozhrani.
    auto dialog = [this](int typ) {
        auto f = std::make_unique<TFormPripojeni>();
        f->Dat = &dat_;
        f->show();
        Combo(f.get(), "ComboBox2")->setCurrentIndex(typ);
        return f;
    };
    const QString spojeno = "Connected to device " + kIdent;
    {
        SCOPED_TRACE("COM");
        auto f = dialog(0);
        Edit(f.get(), "Edit2")->setText("1");
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.Rozhrani, 0);
    }
    {
        SCOPED_TRACE("Modbus COM");
        // The simulator has to expect Modbus frames for this link alone. It is switched back at
        // the end of the block, since it serves the plain COM port otherwise.
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
        auto f = dialog(1);
        Edit(f.get(), "Edit4")->setText("1");
        Combo(f.get(), "ComboBox3")->setCurrentIndex(1);
        Combo(f.get(), "ComboBox4")->setCurrentIndex(5);
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.Rozhrani, 1);
        EXPECT_EQ(dat_.Rychlost, 19200u);
        // Position 1 of the parity list arrives as 1 in the link's second word.
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 1u);
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
    }
    {
        SCOPED_TRACE("USB-7730 through the kernel's USB serial device");
        sim::UsbPtySim usb;
        usb.With(
            [](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
        const QString root = dir_.filePath(QStringLiteral("root"));
        // The fake tree is named before the start, so the simulated module puts its entries there.
        // The environment variable below then makes the program look in the same tree.
        usb.SetSysroot(root.toStdString());
        std::string error;
        ASSERT_TRUE(usb.Start(&error)) << error;
        qputenv("ORVA_SYSROOT", root.toLocal8Bit());
        auto f = dialog(2);
        // Position 1 selects the module by its serial number, which is what makes the number typed
        // below count. It shows as 1 in the link's first word, and the timeout as 500 in the
        // third.
        Combo(f.get(), "ComboBox5")->setCurrentIndex(1);  // by serial number
        Edit(f.get(), "Edit6")->setText("18000043");
        Edit(f.get(), "Edit7")->setText("500");
        Combo(f.get(), "ComboBox6")->setCurrentIndex(8);
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.USB7730_VyrobniCislo, 18000043u);
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[0], 1u);
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[2], 500u);
        EXPECT_EQ(dat_.Rychlost, 115200u);
        // Closed while the simulated module still exists, since the module goes with the end of
        // the block.
        Spojeni::Odpoj(&dat_);
        qunsetenv("ORVA_SYSROOT");
    }
    {
        SCOPED_TRACE("KX-7730 over loopback");
        sim::LanModuleSim module;
        module.Converter().SetIdentification("ABCDEFGH1.00");
        sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return module.Answer(d); });
        std::string error;
        // Port 0 lets the system pick a free one, so test runs beside each other do not collide.
        // The dialog is given the number that was picked.
        ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
        auto f = dialog(3);
        Edit(f.get(), "Edit9")->setText("127.0.0.1");
        Edit(f.get(), "Edit10")->setText(QString::number(lan.Port()));
        Edit(f.get(), "Edit11")->setText("1000");
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.Rozhrani, 3);
        // The module's simulator ends with this block, so the link has to be closed first.
        Spojeni::Odpoj(&dat_);
    }
    struct Karta {
        int typ;
        const char *detekce, *bus, *slot, *uart, *rychlost;
        // The words that the driver gets: how the card is found, its bus, its slot and the UART on
        // it. For the PCI-7730, which has no UART to choose, the last one is 0.
        std::array<std::uint32_t, 4> par;
        Dekl::Cardinal rate;
    };
    // The simulated card libraries of this build, named in the settings file; their default
    // cards sit at bus 1, slot 4 (PCI-7730) and bus 2, slot 5 (PCI-7734U).
    {
        // Saved before the dialogs below open their links. ShowInterfaces=1, written at the start
        // of the test, has to survive this change, because the dialogs still need the full list.
        platform::IniFile ini(Dekl::SettingsPath());
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX9162"),
                        QStringLiteral(ORVA_SIM_OX9162));
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX952"),
                        QStringLiteral(ORVA_SIM_OX952));
        ASSERT_TRUE(ini.Save());
    }
    // The cards are asked for by the bus and slot of the simulated ones. Detection at position 1
    // makes the two numbers count, as the serial number did for the USB module.
    const Karta karty[] = {
        {4, "ComboBox8", "Edit13", "Edit14", nullptr, "ComboBox9", {1, 1, 4, 0}, 57600},
        {5, "ComboBox10", "Edit5", "Edit8", "ComboBox11", "ComboBox12", {1, 2, 5, 2}, 57600},
    };
    for (const Karta& k : karty) {
        SCOPED_TRACE(k.typ);
        auto f = dialog(k.typ);
        Combo(f.get(), k.detekce)->setCurrentIndex(1);
        Edit(f.get(), k.bus)->setText(QString::number(k.par[1]));
        Edit(f.get(), k.slot)->setText(QString::number(k.par[2]));
        if (k.uart) Combo(f.get(), k.uart)->setCurrentIndex(2);
        Combo(f.get(), k.rychlost)->setCurrentText("57600 Bd");
        Klik(f.get(), "Button1");
        EXPECT_EQ(dat_.Rozhrani, k.typ);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[i], k.par[i]) << "word " << i;
        if (k.typ == 4) {
            EXPECT_EQ(dat_.PCI7730_BUS, 1u);
            EXPECT_EQ(dat_.PCI7730_SLOT, 4u);
        } else {
            EXPECT_EQ(dat_.PCI7734U_EUART, 2u);
        }
        EXPECT_TRUE(Text(f.get(), "Panel1").startsWith(QStringLiteral("Connected to device")))
            << Text(f.get(), "Panel1").toStdString();
        // The rate is chosen by its text and not by its position, because the lists of the two
        // cards differ.
        EXPECT_EQ(dat_.Rychlost, k.rate);
        Spojeni::Odpoj(&dat_);
    }
}

// The reason of a failed open stands beside the fixed text.
TEST_F(Okna, OpenFailuresSayWhy) {
    platform::SetComDevice(2, dir_.filePath(QStringLiteral("none")).toStdString());
    EXPECT_TRUE(Pripoj(QStringLiteral("2")).contains(QStringLiteral("No such file or directory")));

    Dekl::TData jiny;
    Dekl::SetDefaults(&jiny);
    Spojeni::Nastav(&jiny, ComPort(1));
    // A second record opens the same port in the same program. Its lock belongs to its own
    // descriptor, so the dialog's attempt is turned away as another program's would be.
    ASSERT_TRUE(Spojeni::Pripoj(&jiny, 0, 9600, 200, 0).ok);
    EXPECT_TRUE(Pripoj(QStringLiteral("1")).contains(QStringLiteral("already in use")));
    Spojeni::Odpoj(&jiny);

    if (::geteuid() != 0) {  // root opens anything
        QFile zamceny(dir_.filePath(QStringLiteral("locked")));
        ASSERT_TRUE(zamceny.open(QIODevice::WriteOnly));
        zamceny.close();
        // With no permission left, the owner cannot open the file either. The message must give
        // the system's reason and also name the dialout group, the usual cause with serial ports.
        zamceny.setPermissions({});
        platform::SetComDevice(3, zamceny.fileName().toStdString());
        const QString text = Pripoj(QStringLiteral("3"));
        EXPECT_TRUE(text.contains(QStringLiteral("Permission denied"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("dialout"))) << text.toStdString();
    }
}

// With the full list the interface of the last session comes back at the next start.
TEST_F(Okna, TheLastInterfaceIsSelectedAgain) {
    // The string pieces join to the key "IP adresa", with a space in it. The address is the
    // loopback in IPv6 form, so a value with colons has to come through the settings reader whole.
    ZapisIni(
        "[COMx]\nPort=1\n[Connection]\nShowInterfaces=1\nInterface=KX-7730\n[KX-7730]\nIP "
        "adresa=::1\n");
    {
        TForm1 w;
        w.show();
        EXPECT_EQ(w.Dat->Rozhrani, 3);
        EXPECT_EQ(w.Dat->KX7730_AdresaIP, QStringLiteral("::1"));
        VDialogu(Akce(w, "Pipojen1"), [&](QDialog* d) {
            EXPECT_EQ(Combo(d, "ComboBox2")->currentText(), QStringLiteral("KX-7730"));
            EXPECT_TRUE(Ovladac<QWidget>(d, "Panel_KX7730")->isVisible());
            // Going back to the standard port and connecting makes it the last interface used.
            // Closing the window then has to save that in place of KX-7730.
            Combo(d, "ComboBox2")->setCurrentIndex(0);
            Klik(d, "Button1");  // the port of the standard COM port is the simulator
            Klik(d, "Button2");
        });
        EXPECT_TRUE(w.close());
    }
    // Read after the block, when the window has been closed and its settings are on disk.
    const QByteArray ini = CtiIni();
    EXPECT_TRUE(ini.contains("Interface=COMx")) << ini.constData();
    EXPECT_TRUE(ini.contains("Port=1")) << ini.constData();
    TForm1 w;
    w.show();
    EXPECT_EQ(w.Dat->Rozhrani, 0);

    // Without the list every start is on the standard COM port.
    ZapisIni("[COMx]\nPort=1\n[Connection]\nInterface=KX-7730\n");
    TForm1 v;
    v.show();
    EXPECT_EQ(v.Dat->Rozhrani, 0);
}

// What a screen reader says of each control that takes the keyboard or a click: a name of its
// own, a label that names it (its buddy), or a button's text. The main window (with and without
// a link) and every model's converter dialog, walked whole.
TEST_F(Okna, EveryControlHasANameForScreenReaders) {
    // Returns the class and name of the controls that a screen reader could not announce, so an
    // empty list is the good result and a failure says where to look.
    auto bezJmena = [](const QWidget* okno) {
        QStringList chybi;
        QSet<const QWidget*> popsane;
        for (const QLabel* l : okno->findChildren<QLabel*>())
            if (l->buddy() && !l->text().remove(u'&').trimmed().isEmpty()) popsane << l->buddy();
        for (const QWidget* w : okno->findChildren<QWidget*>()) {
            // Hidden or disabled controls cannot be reached, so they need no name at this moment.
            // That is why the main window is walked again with a link, when more of it may be in
            // use.
            if (!w->isVisibleTo(okno) || !w->isEnabled()) continue;
            const auto* tlacitko = qobject_cast<const QAbstractButton*>(w);
            // A control that takes no focus is of interest only if it is a button, as a click on
            // it still does something.
            if (w->focusPolicy() == Qt::NoFocus && !tlacitko) continue;
            if (!w->accessibleName().trimmed().isEmpty() || popsane.contains(w)) continue;
            if (tlacitko && !tlacitko->text().remove(u'&').trimmed().isEmpty()) continue;
            chybi << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                 w->objectName());
        }
        return chybi;
    };
    {
        SCOPED_TRACE("main window");
        TForm1 w;
        w.show();
        EXPECT_EQ(bezJmena(&w), QStringList());
        PripojVDialogu(w, "1");
        ASSERT_TRUE(w.Dat->Init);
        EXPECT_EQ(bezJmena(&w), QStringList());
    }
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        EXPECT_EQ(bezJmena(f.get()), QStringList());
    }
}

// ---- Translations ------------------------------------------------------------------------------

// Every text of each translation is translated, keeps the source's placeholders and has an Alt key
// where the source has one; none is left over from texts the program no longer has.
TEST(Preklady, EveryTextIsTranslatedWithItsPlaceholdersAndKey) {
    // ORVA_TS_DIR comes from the build and names the folder of the translation files in the
    // sources.
    const QStringList soubory =
        QDir(QStringLiteral(ORVA_TS_DIR)).entryList({QStringLiteral("orva_*.ts")}, QDir::Files);
    // The names are listed in full, so a translation that is added or lost has to be entered here
    // too, and the loop below cannot pass over an empty list.
    EXPECT_EQ(soubory, QStringList({QStringLiteral("orva_cs.ts"), QStringLiteral("orva_en.ts")}));
    for (const QString& soubor : soubory) {
        SCOPED_TRACE(soubor.toStdString());
        QFile f(QStringLiteral(ORVA_TS_DIR "/") + soubor);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QString kontext, zdroj;
        int zprav = 0;
        while (!xml.atEnd()) {
            // Works on the start of each element and keeps the last context and source seen. In
            // these files a message's source stands before its translation, and the context's name
            // before its messages.
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"name") kontext = xml.readElementText();
            if (xml.name() == u"source") zdroj = xml.readElementText();
            if (xml.name() != u"translation") continue;
            // Taken before the element's text is read, since reading the text moves on to the
            // element's end, where the attributes are gone.
            const QString typ = xml.attributes().value(QStringLiteral("type")).toString();
            const QString preklad = xml.readElementText();
            ++zprav;
            SCOPED_TRACE((kontext + ": " + zdroj).toStdString());
            // A finished translation carries no type; Qt's tools mark the unfinished and the
            // vanished ones with it.
            EXPECT_TRUE(typ.isEmpty()) << typ.toStdString();
            EXPECT_FALSE(preklad.isEmpty());
            // Matches a percent sign and one digit. The placeholders are compared as sets, sorted
            // and without repetitions, because a translation may need them in another order or
            // more than once.
            static const QRegularExpression misto(QStringLiteral("%\\d"));
            QStringList vZdroji, vPrekladu;
            for (const auto& m : misto.globalMatch(zdroj)) vZdroji << m.captured();
            for (const auto& m : misto.globalMatch(preklad)) vPrekladu << m.captured();
            vZdroji.sort();
            vPrekladu.sort();
            vZdroji.removeDuplicates();
            vPrekladu.removeDuplicates();
            EXPECT_EQ(vPrekladu, vZdroji);
            // Only the presence of an Alt key is compared. Its letter may differ, and whether the
            // letters clash within a window is tested on the windows themselves.
            EXPECT_EQ(preklad.count(u'&') > 0, zdroj.count(u'&') > 0) << preklad.toStdString();
            EXPECT_EQ(preklad.startsWith(u' '), zdroj.startsWith(u' ')) << "a status text's space";
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // Guards against a file that parses but holds nothing, over which the checks in the loop
        // would pass without having run.
        EXPECT_GT(zprav, 0);
    }
}

// The texts of a translation file, "context: source", and those among them still to translate.
struct TextyPrekladu {
    QStringList vsechny, nehotove;
};
TextyPrekladu CtiPreklad(const QString& cesta) {
    TextyPrekladu t;
    QFile f(cesta);
    // A file that cannot be read gives empty lists. The caller compares two files, so a lost one
    // shows as texts that have disappeared.
    if (!f.open(QIODevice::ReadOnly)) return t;
    QXmlStreamReader xml(&f);
    QString kontext, zdroj;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") kontext = xml.readElementText();
        if (xml.name() == u"source") zdroj = xml.readElementText();
        if (xml.name() != u"translation") continue;
        // The context is part of the key, since the same source text may stand in several contexts
        // with different translations.
        const QString klic = kontext + QStringLiteral(": ") + zdroj;
        t.vsechny << klic;
        // lupdate marks a text that it has just added as unfinished, so after its run these are
        // the texts that the file did not have before.
        if (xml.attributes().value(QStringLiteral("type")) == u"unfinished") t.nehotove << klic;
    }
    t.vsechny.sort();
    t.nehotove.sort();
    return t;
}

// Every text the sources give to tr() (and its kin), and every text of the core marked ORVA_TEXT,
// is in each translation file, and no file keeps a text the sources no longer have: lupdate over
// the sources, run on copies of the files, adds nothing and drops nothing.
TEST(Preklady, EveryTextOfTheSourcesIsInEachTranslation) {
    // lupdate rewrites the files given to it, so it works on copies and the sources stay as they
    // are.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList soubory =
        QDir(QStringLiteral(ORVA_TS_DIR)).entryList({QStringLiteral("orva_*.ts")}, QDir::Files);
    ASSERT_FALSE(soubory.isEmpty());
    QStringList kopie;
    for (const QString& s : soubory) {
        kopie << dir.filePath(s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_TS_DIR "/") + s, kopie.back()));
    }
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(ORVA_SOURCE_DIR));
    // -no-obsolete makes it drop the texts that the sources no longer have, where it would
    // otherwise keep them marked. The alias makes it take ORVA_TEXT for Qt's own marking macro.
    // The copies come last, as the arguments of -ts.
    lupdate.start(
        QStringLiteral(ORVA_LUPDATE),
        QStringList{
            QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
            QStringLiteral("none"), QStringLiteral("-tr-function-alias"),
            QStringLiteral("QT_TRANSLATE_NOOP+=ORVA_TEXT"), QStringLiteral("-I"),
            QStringLiteral(ORVA_SOURCE_DIR), QStringLiteral(ORVA_SOURCE_DIR "/ui"),
            QStringLiteral(ORVA_SOURCE_DIR "/converters"), QStringLiteral(ORVA_SOURCE_DIR "/data"),
            QStringLiteral(ORVA_SOURCE_DIR "/drivers"), QStringLiteral(ORVA_SOURCE_DIR "/link"),
            QStringLiteral(ORVA_SOURCE_DIR "/platform"), QStringLiteral("-ts")} +
            kopie);
    // Going through all the sources takes a while, so it gets up to two minutes. A failed start
    // ends here as well, with the reason.
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    for (const QString& s : soubory) {
        SCOPED_TRACE(s.toStdString());
        const TextyPrekladu pred = CtiPreklad(QStringLiteral(ORVA_TS_DIR "/") + s);
        const TextyPrekladu po = CtiPreklad(dir.filePath(s));
        EXPECT_EQ(po.nehotove, QStringList()) << "texts of the sources missing from the file";
        QStringList navic;
        // Texts that were in the file before the run and are missing after it.
        for (const QString& t : pred.vsechny)
            if (!po.vsechny.contains(t)) navic << t;
        EXPECT_EQ(navic, QStringList()) << "texts the sources no longer have";
    }
}

// The language of the windows: the settings' choice first, else the system's language, with
// the texts as written for the C locale.
TEST(Preklady, LanguageFromTheSettingAndTheSystem) {
    const QLocale cesky(QLocale::Czech, QLocale::Czechia),
        nemecky(QLocale::German, QLocale::Germany),
        anglicky(QLocale::English, QLocale::UnitedStates), c(QLocale::C);
    struct Pripad {
        QLocale system;
        const char* volba;
        const char* jazyk;
    } const pripady[] = {
        {cesky, "auto", "cs"},   {anglicky, "auto", "en"}, {nemecky, "auto", "en"},
        {c, "auto", ""},         {nemecky, "", "en"},      {cesky, "nonsense", "cs"},
        {cesky, "en", "en"},     {c, "en", "en"},          {anglicky, "cs", "cs"},
        {nemecky, " CS ", "cs"}, {cesky, "source", ""},    {anglicky, "Source", ""},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.system.name().toStdString() + " / " + p.volba);
        EXPECT_EQ(Preklad::Jazyk(p.system, QString::fromLatin1(p.volba)),
                  QString::fromLatin1(p.jazyk));
    }
}

// The converter sequences' messages show in Czech with their numbers, and with what the dialog
// added after them; the driver's own texts stay as they are. The messages are taken from the
// converter code where it gives them out, so a changed wording there fails here.
TEST(Preklady, ConverterMessagesInCzech) {
    // Loaded for the whole program. The last part of the test unloads it, so that later tests find
    // the texts as written.
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    // Has the converter code itself refuse the given input and returns its message. The custom
    // rate is selected so that the first field is checked. The C locale keeps the decimal sign
    // independent of the machine.
    auto okno = [](const char* volitelna, const char* presah, const char* poznamka) {
        Prevodnik::TOkno o;
        o.Baud = 9;  // custom
        o.Edit1 = QString::fromLatin1(volitelna);
        o.Edit2 = QString::fromLatin1(presah);
        o.Edit3 = QString::fromLatin1(poznamka);
        Dekl::TORVA r;
        return Prevodnik::PrectiOkno(o, QLocale::c(), true, &r);
    };
    struct Pripad {
        QString zprava;
        const char* cesky;
    } const pripady[] = {
        {" Reading from device (40 %)", " Čtení ze zařízení (40 %)"},
        {" Writing to device (5 %)", " Zápis do zařízení (5 %)"},
        {" Read stopped after register 12 of 59. - read: note",
         " Čtení se zastavilo po registru 12 z 59. - read: note"},
        {" The link was closed: its device is gone.",
         " Spojení bylo uzavřeno: jeho zařízení zmizelo."},
        {" Completed successfully.", " Úspěšně dokončeno."},
        {" Write error.", " Chyba zápisu."},
        {okno("100", "0", ""), " Rychlost musí být v rozsahu 300-500000 Bd"},
        {okno("9600", "abc", ""), " Chybná doba přesahu"},
        {okno("9600", "70", ""), " Doba přesahu musí být v rozsahu 0-65 ms"},
        {okno("9600", "0", "0123456789012345678901234567890123456789012345678901234567890"),
         " Poznámka má 61 znaků; převodník uchová nejvýše 45"},
        {Prevodnik::ZastavenyZapis(0),
         "Zápis se zastavil před potvrzením prvního registru: převodník už může mít jeho novou "
         "hodnotu."},
        {Prevodnik::ZastavenyZapis(7),
         "Zápis se zastavil po registru 7 z 59: převodník nyní obsahuje směs starých a nových "
         "hodnot."},
        {" 4 Timeout - no reply", " 4 Timeout - no reply"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.zprava.toStdString());
        EXPECT_EQ(Ovladace::ZpravaPrevodniku(p.zprava), QString::fromUtf8(p.cesky));
    }
    // The message inside is itself one of those texts, so both the sentence around it and the
    // message have to come out in Czech.
    EXPECT_EQ(Ovladace::Ztracena(Txxx730::COM, 0,
                                 QStringLiteral("The link was closed: its device is gone.")),
              QStringLiteral("Spojení bylo ztraceno: zařízení zmizelo (odpojeno?) - Spojení bylo "
                             "uzavřeno: jeho zařízení zmizelo."));
    // An empty language unloads the translation, and the same message must then come back in its
    // own words.
    Preklad::Nacti(QString());
    EXPECT_EQ(Ovladace::ZpravaPrevodniku(QStringLiteral(" Write error.")),
              QStringLiteral(" Write error."));
}

// A text of the core in Czech by its source text, or by the template it was made from with its
// values (themselves the core's texts where they are); what is not the core's stays byte for
// byte, a value that looks like a placeholder too. Without a translation every text stays as the
// core gave it.
TEST(Preklady, CoreTextsByTheirSourceOrTemplate) {
    // Each row has a text as the core gives it and what the window should show for it. Some are
    // taken from the core's functions, so their wording is compared as it is now; the others are
    // composed with values that a real message would carry.
    struct Pripad {
        QString jadro;
        const char* cesky;
    } const pripady[] = {
        {Spojeni::CodeText(Txxx730::COM, Uxxx730_dekl::kNoReply), "Vypršel čas - žádná odpověď"},
        {Spojeni::CodeText(Txxx730::MCOM, 200 + Uxxx730_dekl::kModbusReply),
         "Chyba odpovědi Modbus"},
        {Spojeni::CodeText(Txxx730::COM, 9999), "Neznámý chybový kód"},
        {Flotila::StavTextem(Flotila::TStav::Zmenil), "změnil by se"},
        {Flotila::Pocet(5), "Převodníky (5)"},
        {Flotila::PocetRegistru(1), "1 registr"},
        {QStringLiteral("serial device /dev/ttyUSB0 (188:0, by-id usb-FTDI_A1-if00-port0, serial "
                        "A1B2)"),
         "sériové zařízení /dev/ttyUSB0 (188:0, by-id usb-FTDI_A1-if00-port0, sériové číslo A1B2)"},
        {QStringLiteral("PCI-7734U card at bus 2 slot 5 EUART2 (the first found)"),
         "karta PCI-7734U na sběrnici 2, slot 5 EUART2 (první nalezená)"},
        {QStringLiteral("KX-7730 module plc.local (10.0.0.7) UDP port 5000"),
         "modul KX-7730 plc.local (10.0.0.7), port UDP 5000"},
        {QStringLiteral("COM port failure: Interface access error (113) detail: open: Permission "
                        "denied"),
         "Chyba portu COM: Chyba přístupu k rozhraní (113), podrobnosti: open: Permission denied"},
        {QStringLiteral("read back: Reply CRC error (the module said: 0x1F)"),
         "zpětné čtení: Chyba CRC odpovědi (the module said: 0x1F)"},
        {QStringLiteral("Connected to device %2 v.1.00"), "Připojeno k zařízení %2 v.1.00"},
        // The refusals of the one JSON reader, and a name too long for its backup.
        {QStringLiteral("key \"device\" given twice in converters[0].link (line 4)"),
         "klíč \"device\" je v converters[0].link uveden dvakrát (řádek 4)"},
        {QStringLiteral("converters[1] \"x\": name: has 229 characters, more than the 228 that fit "
                        "in the name of its backup file"),
         "converters[1] „x“: name: má 229 znaků, víc než 228, které se vejdou do názvu "
         "souboru jeho zálohy"},
        // The serial port's reasons under a failed connect, the doctor's finding in one of them.
        {QStringLiteral("/dev/ttyUSB7: cannot open: No such file or directory: /dev/ttyUSB7 does "
                        "not exist: the device is not plugged in, its driver is not loaded, or the "
                        "name is wrong (`orva-cli doctor` lists the serial devices present)"),
         "/dev/ttyUSB7: nelze otevřít: No such file or directory: /dev/ttyUSB7 neexistuje: "
         "zařízení není zapojeno, jeho ovladač není zaveden, nebo je jméno chybné (`orva-cli "
         "doctor` vypíše přítomná sériová zařízení)"},
        {QStringLiteral("/dev/ttyUSB0: cannot lock: Input/output error"),
         "/dev/ttyUSB0: nelze zamknout: Input/output error"},
        {QStringLiteral("/dev/ttyUSB0: cannot open: device gone (unplugged?): No such device"),
         "/dev/ttyUSB0: nelze otevřít: zařízení zmizelo (odpojeno?): No such device"},
        {QStringLiteral("/dev/ttyS3: not a serial device"), "/dev/ttyS3: není sériové zařízení"},
        {QStringLiteral("/dev/ttyS0: cannot open: Permission denied (is the user in the dialout "
                        "group? Log in again after adding)"),
         "/dev/ttyS0: nelze otevřít: Permission denied (je uživatel ve skupině dialout? Po přidání "
         "se přihlaste znovu)"},
        // The doctor's findings about the machine: a USB serial chip held by brltty, and one
        // that no driver took (the vendor's name holds a parenthesis, the product a name).
        {QStringLiteral("USB device 1a86:7523 (QinHeng (CH340), at 1-1) is held by brltty, which "
                        "took it for a braille display: `sudo systemctl stop brltty-udev brltty`, "
                        "`sudo systemctl mask brltty-udev`, then replug it"),
         "zařízení USB 1a86:7523 (QinHeng (CH340), na 1-1) drží brltty, které ho považovalo za "
         "braillský řádek: `sudo systemctl stop brltty-udev brltty`, `sudo systemctl mask "
         "brltty-udev`, pak ho znovu připojte"},
        {QStringLiteral(
             "USB device 0403:fa2c \"USB-7730\" (FTDI, at 1-2) has an interface that no driver "
             "took, so it has no serial device (its product id is not one the ftdi_sio driver "
             "knows): `sudo modprobe ftdi_sio && echo 0403 fa2c | sudo tee "
             "/sys/bus/usb/drivers/ftdi_sio/new_id`; to make it last, a udev rule in "
             "/etc/udev/rules.d/99-orva.rules: `ACTION==\"add\", SUBSYSTEM==\"usb\", "
             "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"fa2c\", RUN+=\"/sbin/modprobe "
             "ftdi_sio\", RUN+=\"/bin/sh -c 'echo 0403 fa2c > "
             "/sys/bus/usb/drivers/ftdi_sio/new_id'\"`"),
         "zařízení USB 0403:fa2c \"USB-7730\" (FTDI, na 1-2) má rozhraní, které nepřevzal žádný "
         "ovladač, a tak nemá sériové zařízení (ovladač ftdi_sio jeho číslo produktu nezná): "
         "`sudo modprobe ftdi_sio && echo 0403 fa2c | sudo tee "
         "/sys/bus/usb/drivers/ftdi_sio/new_id`; natrvalo pravidlem udev v "
         "/etc/udev/rules.d/99-orva.rules: `ACTION==\"add\", SUBSYSTEM==\"usb\", "
         "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"fa2c\", RUN+=\"/sbin/modprobe "
         "ftdi_sio\", RUN+=\"/bin/sh -c 'echo 0403 fa2c > "
         "/sys/bus/usb/drivers/ftdi_sio/new_id'\"`"},
        // A configuration's values out of the dialogs' ranges, as the fleet and a loaded file
        // report them, and a file that is not a configuration.
        {[] {
             // 70000 microseconds is above the limit of 65 ms. The lambda runs at once and yields
             // the first complaint about the record; value(0) gives an empty text if there is
             // none, which would then fail the comparison.
             Dekl::TORVA r = Dekl::DefaultKX3916();
             r.Presah = 70000;
             return KonfiguraceJson::OutsideRanges(r, QStringLiteral("KX-3916"),
                                                   KonfiguraceJson::kDrziPrevodnik)
                 .value(0);
         }(),
         "\"Presah\": Doba přesahu musí být v rozsahu 0-65 ms (převodník obsahuje 70000)"},
        {[] {
             // The complaint about a key that the format does not have: the words are translated,
             // and the key stays as the file gives it.
             Dekl::TORVA r = Dekl::DefaultKX3916();
             return KonfiguraceJson::FromJson("{\"Model\": \"KX-3916\", \"Speed\": 1}", &r,
                                              QStringLiteral("KX-3916"));
         }(),
         "neznámý klíč \"Speed\""},
        {QStringLiteral("/dev/ttyS0 (from ORVA.ini)"), "/dev/ttyS0 (z ORVA.ini)"},
        {QStringLiteral(
             "cannot save /tmp/b/a.json: No such file or directory; nothing was written"),
         "nelze uložit /tmp/b/a.json: No such file or directory; nic nebylo zapsáno"},
        {QStringLiteral(
             "write of register 12 answered, its read back: Timeout - no reply; register "
             "12 may already hold the new value, and the converter holds a mix of old "
             "and new values"),
         "zápis registru 12 odpověděl, jeho zpětné čtení: Vypršel čas - žádná odpověď; registr 12 "
         "už může mít novou hodnotu a převodník obsahuje směs starých a nových hodnot"},
        {QStringLiteral("write of register 5: Timeout - no reply; the converter now holds a mix of "
                        "old and new values"),
         "zápis registru 5: Vypršel čas - žádná odpověď; převodník nyní obsahuje směs starých a "
         "nových hodnot"},
        {QStringLiteral("--bus and --slot are for pci7734u only"),
         "--bus and --slot platí jen pro pci7734u"},
        {QStringLiteral("nothing of the core: 5 (x), y"), "nothing of the core: 5 (x), y"},
        {QString(), ""},
    };
    // Loaded only after the table has been filled, so the left-hand texts were all made without a
    // translation in force.
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.jadro.toStdString());
        EXPECT_EQ(Preklad::Jadro(p.jadro), QString::fromUtf8(p.cesky));
    }
    // Run over the same table without a translation, where each text must pass through as it is.
    Preklad::Nacti(QString());
    for (const Pripad& p : pripady) EXPECT_EQ(Preklad::Jadro(p.jadro), p.jadro);
}

// What the link is connected to, as the status panels say it, and what failed to open, in English
// and in Czech for every interface: the words come from the link's description and take their
// translation where they are shown.
TEST(Preklady, ConnectedLinkAndFailedOpenInEachLanguage) {
    Linka::TUsb7730 usb;
    // Selecting by number makes the description name the module's serial number. The default
    // selection, used in another row, speaks of the first module found.
    usb.vyber = Linka::TVyber::Podle;
    Linka::TCom com;
    com.port = 3;
    Linka::TMcom mcom;
    mcom.port = 12;
    const char* ident = "KX-3916 v.1.00";
    // The expected words for one link in both languages, and the heading under which a failure to
    // open it is reported in Czech. The English heading needs no column, because it is compared
    // with the core's own text.
    struct Pripad {
        Linka::TRozhrani popis;
        const char* ident;
        const char* en;
        const char* cs;
        const char* selhaniCs;
    } const pripady[] = {
        {com, ident, "Connected to COM3 (KX-3916 v.1.00)", "Připojeno: COM3 (KX-3916 v.1.00)",
         "Chyba portu COM"},
        {mcom, "", "Connected to COM12 (Modbus) (no identification)",
         "Připojeno: COM12 (Modbus) (bez identifikace)", "Chyba portu COM"},
        {Linka::TUsb7730{}, ident, "Connected to the first USB-7730 module found (KX-3916 v.1.00)",
         "Připojeno: první nalezený modul USB-7730 (KX-3916 v.1.00)", "Chyba modulu USB-7730"},
        {usb, ident, "Connected to USB-7730 module 18000043 (KX-3916 v.1.00)",
         "Připojeno: modul USB-7730 18000043 (KX-3916 v.1.00)", "Chyba modulu USB-7730"},
        {Linka::TKx7730{"plc.local", 5001, 2000}, ident,
         "Connected to KX-7730 module plc.local, UDP port 5001 (KX-3916 v.1.00)",
         "Připojeno: modul KX-7730 plc.local, port UDP 5001 (KX-3916 v.1.00)",
         "Chyba modulu KX-7730"},
        {Linka::TPci7730{}, ident, "Connected to PCI-7730 card (KX-3916 v.1.00)",
         "Připojeno: karta PCI-7730 (KX-3916 v.1.00)", "Chyba karty PCI-7730"},
        {Linka::TPci7734u{}, ident, "Connected to PCI-7734U card (KX-3916 v.1.00)",
         "Připojeno: karta PCI-7734U (KX-3916 v.1.00)", "Chyba karty PCI-7734U"},
    };
    // The empty language and "en" must give the same words, as English is what the texts are
    // written in.
    for (const char* jazyk : {"", "en", "cs"}) {
        SCOPED_TRACE(jazyk);
        Preklad::Nacti(QString::fromLatin1(jazyk));
        const bool cesky = jazyk == std::string("cs");
        for (const Pripad& p : pripady) {
            SCOPED_TRACE(p.en);
            Dekl::TData d;
            Dekl::SetDefaults(&d);
            // Puts the link's description into the record and opens nothing, so the words can be
            // tried for interfaces that are not there.
            Spojeni::Nastav(&d, p.popis);
            d.TypVerze = QString::fromLatin1(p.ident);
            EXPECT_EQ(Ovladace::Pripojeno(d), QString::fromUtf8(cesky ? p.cs : p.en));
            const QString selhani = Preklad::Jadro(QString::fromStdString(Linka::Selhani(p.popis)));
            if (cesky)
                EXPECT_EQ(selhani, QString::fromUtf8(p.selhaniCs));
            else
                EXPECT_EQ(selhani.toStdString(), Linka::Selhani(p.popis));
        }
        Dekl::TData d;
        Dekl::SetDefaults(&d);
        // A number outside the list of interfaces must still give a usable sentence, with neutral
        // words for the link.
        d.Rozhrani = 99;  // no such interface
        EXPECT_EQ(Ovladace::Pripojeno(d),
                  QString::fromUtf8(cesky ? "Připojeno: linka (bez identifikace)"
                                          : "Connected to the link (no identification)"));
    }
    Preklad::Nacti(QString());
}

// LANG=cs_CZ gives the windows in Czech, each with Alt keys of its own; English and a language
// without a translation give them as written.
TEST_F(Okna, CzechTranslationLoadsAndEnglishComesBack) {
    // Local to this test, where it hides the class of the same name that sets the default locale.
    struct Jazyk {
        QLocale locale;
        const char* nacteno;
        const char* cist;  // the Read button
        const char* titulek;
    } const jazyky[] = {
        {QLocale(QLocale::Czech, QLocale::Czechia), "cs", "&Načíst",
         "ORVA – konfigurace převodníků"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en", "&Read",
         "ORVA Configuration Utility"},
        {QLocale(QLocale::German, QLocale::Germany), "en", "&Read", "ORVA Configuration Utility"},
        {QLocale(QLocale::C), "", "&Read", "ORVA Configuration Utility"},
    };
    for (const Jazyk& j : jazyky) {
        SCOPED_TRACE(j.locale.name().toStdString());
        EXPECT_EQ(Preklad::Nacti(j.locale), QString::fromUtf8(j.nacteno));
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        EXPECT_EQ(Ovladac<QPushButton>(&f, "Button2")->text(), QString::fromUtf8(j.cist));
        // One map for the labels and the buttons, as they share the Alt keys of the window. The
        // key is the letter after the ampersand, in lower case because Alt keys ignore the case.
        QMap<QChar, QString> klavesy;
        for (const QLabel* l : f.findChildren<QLabel*>())
            if (l->buddy()) {
                const QChar k = l->text()[l->text().indexOf(u'&') + 1].toLower();
                EXPECT_FALSE(klavesy.contains(k))
                    << l->text().toStdString() << " and " << klavesy[k].toStdString();
                klavesy[k] = l->text();
            }
        // The buttons go into the same map, so a button that shares its letter with a field's
        // label is found too. The message names both texts.
        for (const QPushButton* b : f.findChildren<QPushButton*>()) {
            const QChar k = b->text()[b->text().indexOf(u'&') + 1].toLower();
            EXPECT_FALSE(klavesy.contains(k))
                << b->text().toStdString() << " and " << klavesy[k].toStdString();
            klavesy[k] = b->text();
        }
        // A window takes its texts when it is created, so a new one is made for each language.
        TForm1 w;
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(j.titulek));
    }
    Preklad::Nacti(QString());  // the texts as written, for the tests that follow
}

// [Options] Language in ORVA.ini chooses the language over the system's; the windows follow it.
TEST_F(Okna, LanguageSettingChoosesTheTranslation) {
    struct Pripad {
        const char* soubor;  // the settings file's text
        QLocale system;
        const char* nacteno;
        const char* titulek;
    } const pripady[] = {
        {"[COMx]\nPort=1\n[Options]\nLanguage=cs\n", QLocale(QLocale::English), "cs",
         "ORVA – konfigurace převodníků"},
        {"[COMx]\nPort=1\n[options]\nlanguage = en\n", QLocale(QLocale::Czech), "en",
         "ORVA Configuration Utility"},
        {"[COMx]\nPort=1\n[Options]\nLanguage=source\n", QLocale(QLocale::Czech), "",
         "ORVA Configuration Utility"},
        {"[COMx]\nPort=1\n[Options]\nLanguage=auto\n", QLocale(QLocale::Czech), "cs",
         "ORVA – konfigurace převodníků"},
        {"[COMx]\nPort=1\n", QLocale(QLocale::German), "en", "ORVA Configuration Utility"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.soubor);
        QFile ini(Dekl::SettingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(p.soubor);
        ini.close();
        // Reads the settings file itself and gets only the system's locale from the test. The
        // value returned is the language in force, empty for the texts as written.
        EXPECT_EQ(Preklad::NactiPodleNastaveni(p.system), QString::fromLatin1(p.nacteno));
        TForm1 w;
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(p.titulek));
    }
    Preklad::Nacti(QString());
}

// The connection dialog with all six interfaces: in each language, the Alt keys of what one
// interface's panel shows (its rows, the interface list, the buttons) differ from each other, and
// the design's Czech texts are its texts as written.
TEST_F(Okna, ConnectionDialogKeysDifferInEachLanguage) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    struct Jazyk {
        const char* jazyk;
        const char* rozhrani;  // the interface list's label
    } const jazyky[] = {
        {"", "Komunikační &rozhraní"},
        {"en", "Communication inte&rface"},
        {"cs", "Komunikační &rozhraní"},
    };
    for (const Jazyk& j : jazyky) {
        SCOPED_TRACE(j.jazyk);
        EXPECT_EQ(Preklad::Nacti(QString::fromLatin1(j.jazyk)), QString::fromLatin1(j.jazyk));
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        // Looks for the interface list's label by its text, because the label's object name is not
        // what matters here but the words.
        bool nalezeno = false;
        for (const QLabel* l : f.findChildren<QLabel*>())
            nalezeno = nalezeno || l->text() == QString::fromUtf8(j.rozhrani);
        EXPECT_TRUE(nalezeno);
        for (int typ = 0; typ < Combo(&f, "ComboBox2")->count(); ++typ) {
            SCOPED_TRACE(typ);
            Combo(&f, "ComboBox2")->setCurrentIndex(typ);
            QCoreApplication::processEvents();
            // New for each interface: panels that are not shown together may use the same letters.
            QMap<QChar, QString> klavesy;
            // Texts without an ampersand, or with one at the very end, are passed over. Whether
            // every field has a key at all is the matter of another test.
            auto klavesa = [&](const QString& text) {
                const qsizetype i = text.indexOf(u'&');
                if (i < 0 || i + 1 >= text.size()) return;
                const QChar k = text[i + 1].toLower();
                EXPECT_FALSE(klavesy.contains(k))
                    << text.toStdString() << " and " << klavesy[k].toStdString();
                klavesy[k] = text;
            };
            for (const QLabel* l : f.findChildren<QLabel*>())
                if (l->buddy() && l->isVisibleTo(&f)) klavesa(l->text());
            for (const QPushButton* b : f.findChildren<QPushButton*>())
                if (b->isVisibleTo(&f)) klavesa(b->text());
        }
    }
    Preklad::Nacti(QString());
}

TEST_F(Okna, ConverterDialogKeysAndOrder) {
    dat_.CFGKX3916.Poznamka = "Line 7" + Mezery(50);  // as OK stores it
    // With the custom rate selected, its field can be edited and takes part in the Tab order
    // checked below.
    dat_.CFGKX3916.Baud = 9;                          // all fields enabled
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();

    // Tab goes down the left column of the ORVA group, then the right one.
    auto dalsi = [&](QWidget* w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&f) || !w->isEnabled());
        return w->objectName();
    };
    // The data bits come before the parity although ComboBox5 has the higher number, because the
    // order follows the columns on the screen.
    const std::pair<const char*, const char*> poradi[] = {
        {"ComboBox1", "ComboBox2"}, {"ComboBox2", "ComboBox3"}, {"ComboBox3", "ComboBox5"},
        {"ComboBox5", "ComboBox4"}, {"ComboBox4", "ComboBox6"}, {"ComboBox6", "Edit1"},
        {"Edit1", "Edit2"},         {"Edit2", "Edit3"},         {"Edit3", "Button1"}};
    for (const auto& [od, k] : poradi)
        EXPECT_EQ(dalsi(Ovladac<QWidget>(&f, od)), QString::fromLatin1(k)) << od;

    // The note shows from its start and takes no more than the converter keeps.
    QLineEdit* poznamka = Edit(&f, "Edit3");
    EXPECT_EQ(poznamka->cursorPosition(), 0);
    EXPECT_EQ(poznamka->text(), QStringLiteral("Line 7")) << "without the padding";
    poznamka->clear();
    // Typed and not set, so that the limit works as it does for a user: of 60 letters 45 are
    // taken.
    QTest::keyClicks(poznamka, QString(60, QLatin1Char('x')));
    EXPECT_EQ(poznamka->text(), QString(45, QLatin1Char('x')));

    // Alt+R reads (no link here), Enter is OK.
    f.activateWindow();
    // Shortcuts work only in the active window, so the test waits until it is one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Ovladac<QLabel>(&f, "StatusBar1_Panel0")->clear();
    QTest::keyClick(f.windowHandle(), Qt::Key_R, Qt::AltModifier);  // through the shortcuts
    QElapsedTimer t;  // a mnemonic clicks the button after a short show of it pressed
    t.start();
    // The label was emptied beforehand, so the first text in it means that the button has been
    // pressed.
    while (Text(&f, "StatusBar1_Panel0").isEmpty() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected."));
    QTest::keyClick(poznamka, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The 45 letters and the padding that OK adds to any note, however long it is.
    EXPECT_EQ(dat_.CFGKX3916.Poznamka, QString(45, QLatin1Char('x')) + Mezery(50));
}

// The menu bar lets go of its item before the dialog opens.
TEST_F(Okna, MenuItemIsNotHighlightedWhileItsDialogIsOpen) {
    TForm1 w;
    w.show();
    QMenuBar* menu = w.menuBar();
    QAction* pripojit = Akce(w, "Pipojen1");
    bool otevreno = false;
    // Starts as an item and not as null, so a dialog that did not open cannot look like a menu
    // that let go.
    QAction* aktivni = pripojit;
    QTimer casovac;
    // Looks at the menu bar from inside the dialog's event loop, which is the moment when a
    // highlight left behind would show.
    QObject::connect(&casovac, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        otevreno = true;
        aktivni = menu->activeAction();
        d->reject();
    });
    casovac.start(10);
    // A real click in the middle of the item. Setting off the action directly would leave out the
    // menu bar, which is what this test is about.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pripojit).center());
    QElapsedTimer t;
    t.start();
    while (!otevreno && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(otevreno);
    EXPECT_EQ(aktivni, nullptr);
}

// Help / Check serial ports... shows the doctor's report, and checks again on request.
TEST_F(Okna, CheckSerialPortsShowsTheDoctorsReport) {
    QTemporaryDir root;
    // The least of a machine that the check needs: the folders it looks in and one serial port in
    // the tty class, still without a node under /dev.
    for (const char* d : {"/proc", "/dev", "/sys/class/tty/ttyS0"})
        ASSERT_TRUE(QDir().mkpath(root.path() + d));
    QFile type(root.path() + "/sys/class/tty/ttyS0/type");
    ASSERT_TRUE(type.open(QIODevice::WriteOnly));
    type.write("4\n");
    type.close();
    // Set before the window opens the check, so the report is about the fake machine and not about
    // the one the test runs on.
    qputenv("ORVA_SYSROOT", root.path().toUtf8());
    TForm1 w;
    w.show();
    VDialogu(Akce(w, "KontrolaPortu"), [&](QDialog* d) {
        auto* zprava = Ovladac<QPlainTextEdit>(d, "Zprava");
        const QString uart = root.path() + "/dev/ttyS0\n";
        EXPECT_TRUE(zprava->toPlainText().endsWith("No problem found.\n"))
            << zprava->toPlainText().toStdString();
        // The port has no node yet and is not reported. Once the node has been made, pressing the
        // button for a new check must bring it in, which shows that the report is drawn up again
        // and not merely shown again.
        EXPECT_FALSE(zprava->toPlainText().contains(uart));
        QFile node(root.path() + "/dev/ttyS0");
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.close();
        Klik(d, "Znovu");
        EXPECT_TRUE(zprava->toPlainText().contains(uart)) << zprava->toPlainText().toStdString();
        d->reject();
    });
    qunsetenv("ORVA_SYSROOT");
}

// The monitor after a read that failed midway: figures, both logs and the CSV.
TEST_F(Okna, MonitorShowsTheLinkAndItsTransactions) {
    TForm1 w;
    w.show();
    TMonitor* m = w.Monitor();
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isEnabled()) << "drawn in the ordinary colour";

    // Short, so that the failing register costs two attempts of 30 ms and no more.
    w.Dat->Timeout = 30;
    w.Dat->Opakovani = 1;
    // Taken before the connect, so the opening time that the link states can be enclosed between
    // two readings of the clock.
    const auto predOtevrenim = std::chrono::system_clock::now();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    EXPECT_FALSE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    // The link says when it was opened, in the locale's short date and time.
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(w.Dat->HNDL);
    ASSERT_TRUE(s && s->CasSpusteni);
    EXPECT_GE(*s->CasSpusteni, predOtevrenim);
    EXPECT_LE(*s->CasSpusteni, std::chrono::system_clock::now());
    // Asks for a refresh at once, where the monitor would otherwise take up the change by itself a
    // little later.
    m->Obnov();
    EXPECT_EQ(Text(m, "MonitorRozhrani"), QStringLiteral("Standardní COMx, open since ") +
                                              Casy::ShortDateTimeText(*s->CasSpusteni));
    sim::Faults faults;
    faults.silentRegister = 30;
    Poruchy(faults);
    VDialogu(Akce(w, "TypKX3916"), [&](QDialog* d) {
        Klik(d, "Button2");
        Odpovidac zahodit(Tlacitko("Zahodit"));
        Klik(d, "Button4");
    });

    // 3 identification requests, 25 registers read, the 26th failed after one repetition.
    EXPECT_EQ(Text(m, "MonitorRozhrani").section(',', 0, 0), QStringLiteral("Standardní COMx"));
    EXPECT_TRUE(Text(m, "MonitorZarizeni")
                    .startsWith("COM1 = " + QString::fromStdString(sim_.SlavePath())));
    EXPECT_EQ(Text(m, "MonitorIdentifikace"), kIdent);
    EXPECT_EQ(Text(m, "MonitorTransakce"), QStringLiteral("29"));
    EXPECT_EQ(Text(m, "MonitorChyby"), QStringLiteral("1"));
    // One failure in 29 transactions is 3.448 percent, shown with one decimal.
    EXPECT_EQ(Text(m, "MonitorChybovost"), QStringLiteral("3.4 %"));
    const TModelLogu& log = m->Model();
    ASSERT_EQ(log.rowCount(), 29);
    auto bunka = [&](int row, int col) { return log.index(row, col).data().toString(); };
    // The newest transaction is on top, and the numbers start at 0, so the last of 29 is number
    // 28.
    EXPECT_EQ(bunka(0, TModelLogu::Cislo), QStringLiteral("28"));
    // The second byte is the function, 0x66 for reading a register, and the fifth the register,
    // 0x1E for 30. The row below has 0x1D, the register before it. The oldest row begins with
    // function 0xC8, the first part of the identification.
    EXPECT_EQ(bunka(0, TModelLogu::Vyslano), QStringLiteral("00 66 00 00 1E 1E 00 00"));
    EXPECT_EQ(bunka(0, TModelLogu::Vysledek), QStringLiteral("4 Timeout - no reply"));
    EXPECT_EQ(bunka(0, TModelLogu::Opak), QStringLiteral("1"));
    EXPECT_GE(bunka(0, TModelLogu::DobaRoz).toDouble(), 60.0) << "two attempts of 30 ms";
    EXPECT_EQ(bunka(1, TModelLogu::Vysledek), QStringLiteral("0 OK"));
    EXPECT_EQ(bunka(1, TModelLogu::Vyslano), QStringLiteral("00 66 00 00 1D 1D 00 00"));
    EXPECT_EQ(bunka(28, TModelLogu::Vyslano), QStringLiteral("00 C8 00 00 00 00 00 00"));

    const QStringList csv = log.Csv().split('\n', Qt::SkipEmptyParts);
    // The heading and 29 rows.
    ASSERT_EQ(csv.size(), 30);
    EXPECT_EQ(csv[0], QStringLiteral("No.,Date,Time,Sent,Received,StatusR,Result,Message,"
                                     "Repetitions,Doba485 [ms],DobaRoz [ms]"));
    const QStringList prvni = csv[1].split(',');
    ASSERT_EQ(prvni.size(), 11) << csv[1].toStdString();
    EXPECT_EQ(prvni[0], QStringLiteral("28"));
    EXPECT_EQ(prvni[3], QStringLiteral("00 66 00 00 1E 1E 00 00"));
    // Sixteen bytes of zero, since no reply came to fill the field.
    EXPECT_EQ(prvni[4], Mezery(0) + "00" + QStringLiteral(" 00").repeated(15));
    EXPECT_EQ(prvni[6], QStringLiteral("4"));
    EXPECT_EQ(prvni[7], QStringLiteral("Timeout - no reply"));
    EXPECT_EQ(prvni[8], QStringLiteral("1"));
    // The file must hold exactly what the model gives as its CSV, so the two ways out cannot drift
    // apart.
    const QString soubor = dir_.filePath(QStringLiteral("link.csv"));
    ASSERT_EQ(m->UlozCsv(soubor), QString());
    QFile f(soubor);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), log.Csv());

    // The failed transactions alone.
    Ovladac<QCheckBox>(m, "MonitorJenChybne")->setChecked(true);
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(bunka(0, TModelLogu::Cislo), QStringLiteral("28"));
    // Two line ends: the heading and the one failed row. The CSV follows the filter that the table
    // shows.
    EXPECT_EQ(log.Csv().count('\n'), 2);

    // It follows the link by itself: a read in the dialog shows without a refresh asked for.
    Poruchy({});
    Ovladac<QCheckBox>(m, "MonitorJenChybne")->setChecked(false);
    // A dialog made by the test on the main window's own record, so that its read runs over the
    // link that the monitor is watching.
    TFormNastavKX3916 d(&w);
    d.Dat = w.Dat;
    d.show();
    Klik(&d, "Button2");
    QElapsedTimer t;
    t.start();
    // No refresh is asked for here: events run until the 55 registers of a full read have joined
    // the 29 transactions from before.
    while (log.rowCount() < 29 + 55 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Text(m, "MonitorTransakce"), QString::number(29 + 55));

    // Without a link the hint comes back.
    Spojeni::Odpoj(w.Dat);
    m->Obnov();
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    EXPECT_EQ(log.rowCount(), 0);
}

// "Log to file": on, every transaction of the program's link goes to the file as orva-cli --log
// writes it; off, none does. A file that cannot be opened, or a link, leaves it off and says why.
TEST_F(Okna, MonitorLogsTransactionsToAFile) {
    TForm1 w;
    w.show();
    TMonitor* m = w.Monitor();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    auto* prepinac = Ovladac<QPushButton>(m, "MonitorDenik");
    ASSERT_TRUE(prepinac->isCheckable());

    const QString log = dir_.filePath(QStringLiteral("link.jsonl"));
    // A link to where the log will be: not followed, as orva-cli --log follows none.
    const QString odkaz = dir_.filePath(QStringLiteral("odkaz.jsonl"));
    // The link is made before the log exists. Following it would create the log under a name that
    // was not chosen.
    ASSERT_TRUE(QFile::link(log, odkaz));
    // The file question is a static function, replaced for each row below and put back after the
    // loop.
    const auto vyber = TMonitor::VyberDenik;
    struct {
        QString path;
        bool zapnuto;
        // The path that the question returns, whether the logging must be on afterwards, and a
        // part of what the monitor says. The order matters: the three refusals come first and must
        // leave it off, so the last row starts from there.
        const char* text;
    } volby[] = {
        {QString(), false, ""},  // the file dialog cancelled
        {dir_.filePath(QStringLiteral("no/such/folder.jsonl")), false, "No such file or directory"},
        {odkaz, false, "a symbolic link, which is not followed"},
        {log, true, "Logging to "},
    };
    for (const auto& v : volby) {
        TMonitor::VyberDenik = [&](QWidget*) { return v.path; };
        prepinac->click();
        EXPECT_EQ(prepinac->isChecked(), v.zapnuto) << v.path.toStdString();
        EXPECT_EQ(m->Loguje(), v.zapnuto);
        EXPECT_TRUE(Text(m, "MonitorUlozeno").contains(QLatin1String(v.text)))
            << Text(m, "MonitorUlozeno").toStdString();
    }
    TMonitor::VyberDenik = vyber;

    // One read in a dialog with the log on: 55 transactions that have to appear in the file.
    VDialogu(Akce(w, "TypKX3916"), [&](QDialog* d) {
        Klik(d, "Button2");
        Odpovidac zahodit(Tlacitko("Zahodit"));
        Klik(d, "Button4");
    });
    // The second press turns it off, and the file is complete from here on.
    prepinac->click();
    EXPECT_FALSE(prepinac->isChecked());
    EXPECT_FALSE(m->Loguje());
    EXPECT_TRUE(Text(m, "MonitorUlozeno").startsWith("Log closed"));
    m->Obnov();
    const TModelLogu& model = m->Model();
    auto celyLog = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray data = celyLog();
    const QList<QByteArray> lines = data.split('\n');
    // One line per transaction, and an empty piece after the last line break.
    ASSERT_EQ(lines.size(), 55 + 1) << "the read's transactions and the end of the last line";
    EXPECT_TRUE(lines.back().isEmpty());
    // The read, oldest first in the file, newest first in the monitor's table.
    for (int i = 0; i < 55; ++i) {
        // Every line must stand as a JSON object by itself, so that a file cut off at some line
        // can still be read up to there.
        const QJsonObject o = QJsonDocument::fromJson(lines[i]).object();
        ASSERT_FALSE(o.isEmpty()) << lines[i].toStdString();
        EXPECT_EQ(o.value("interface").toString(), QStringLiteral("com"));
        EXPECT_EQ(o.value("link").toString(), QString::fromStdString(sim_.SlavePath()));
        EXPECT_EQ(o.value("address").toInt(-1), 0);
        EXPECT_EQ(o.value("result").toInt(-1), 0);
        EXPECT_EQ(o.value("text").toString(), QStringLiteral("OK"));
        EXPECT_TRUE(o.value("time").toString().endsWith('Z'));
        EXPECT_TRUE(o.value("line_ms").isDouble() && o.value("total_ms").isDouble());
        const int row = 54 - i;
        // The table writes the bytes in capitals with spaces between them and the file in lower
        // case without, so the table's form is converted before they are compared.
        EXPECT_EQ(o.value("request").toString(),
                  model.index(row, TModelLogu::Vyslano).data().toString().remove(' ').toLower());
        EXPECT_EQ(o.value("reply").toString().left(16),  // the table shows the first 8 bytes
                  model.index(row, TModelLogu::Prijato).data().toString().remove(' ').toLower());
    }
    // Off, nothing more is logged.
    Spojeni::Odpoj(w.Dat);
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    // Connecting again brings new transactions over the same port, and the file must not have
    // grown by them.
    EXPECT_EQ(celyLog(), data);
}

// ---- The moments that matter: a cut-off write, another model, values about to be lost
// ---------------------------------------------------------------------------

// A write that the link cuts off says after which register it stopped, what the converter holds
// now and the system's reason, in the status bar and in a warning.
TEST_F(Okna, CutOffWriteSaysWhereItStoppedAndWhy) {
    struct Pripad {
        const char* nazev;
        std::function<void(Okna&)> porucha;  // before the write
        bool odpojit;                        // the converter goes away after 10 registers
        QString zacatek;                     // the status text's start: the link's message
        int zapsano;                         // -1: as many as were confirmed before it went
        QString znovu, detail;
    };
    // For the cases that are the link's fault. Where the converter itself does not keep a value,
    // other advice is expected, since waiting for the link would not help.
    const QString poSpojeni = QStringLiteral("Write again when the link is back.");
    const Pripad pripady[] = {
        {"the converter unplugged",
         [](Okna&) {},
         true,
         {},
         -1,
         poSpojeni,
         "device gone (unplugged?)"},
        {"a register unanswered",
         [](Okna& t) {
             sim::Faults f;
             // With 15 registers confirmed before it, the failure lies in the middle of the note.
             f.silentRegister = 20;  // the 16th register written: 59, 4 to 10, 13 to 20
             t.Poruchy(f);
         },
         false,
         " Timeout - no reply - ",
         15,
         poSpojeni,
         {}},
        {"a register that does not read back",
         [](Okna& t) {
             sim::Faults f;
             // Each write is answered, but the value read back differs. The first register already
             // fails, so none is confirmed.
             f.readbackMismatch = true;
             t.Poruchy(f);
         },
         false,
         " Write error. - ",
         0,
         "Write again; a register that does not read back what was written stops it at the same "
         "place.",
         {}},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        Spojeni::Odpoj(&dat_);
        // The unplugged case stops the simulator. A new start may give it another terminal, so
        // COM1 is mapped again.
        if (!sim_.Running()) {
            std::string error;
            ASSERT_TRUE(sim_.Start(&error)) << error;
            platform::SetComDevice(1, sim_.SlavePath());
        }
        Poruchy({});
        ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
        p.porucha(*this);
        // From here on the log holds only the write. The reads in it are then the read-backs,
        // which the count below relies on.
        ZapomenLog();
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        QTimer odpojeni;
        // Looks once a millisecond for the tenth write and then takes the simulator away, while
        // the write goes on in the click below.
        QObject::connect(&odpojeni, &QTimer::timeout, [&] {
            if (Pocet(Prevodnik::kFcZapis) < 10) return;
            odpojeni.stop();
            sim_.Stop();
        });
        if (p.odpojit) odpojeni.start(1);
        Odpovidac odpovedi(Tlacitko(QMessageBox::Ok));
        Klik(&f, "Button1");

        int zapsano = p.zapsano;
        const QString stav = Text(&f, "StatusBar1_Panel0");
        if (zapsano < 0) {  // confirmed: written and read back
            zapsano = 0;
            // A register counts as confirmed when its read-back was answered.
            for (const sim::LogEntry& e : Log()) zapsano += e.fc == Prevodnik::kFcCti && e.answered;
            // The simulator is stopped from another thread while the write goes on: the last
            // read back it answered may be lost with the line before the program takes it, and
            // that register is then rightly not counted as confirmed.
            if (zapsano > 0 && !stav.contains(Prevodnik::ZastavenyZapis(zapsano))) --zapsano;
        }
        const QString zastaveno = Prevodnik::ZastavenyZapis(zapsano);
        EXPECT_TRUE(stav.startsWith(p.zacatek.isEmpty() ? " " : p.zacatek)) << stav.toStdString();
        EXPECT_TRUE(stav.endsWith(" - " + zastaveno + " " + p.znovu)) << stav.toStdString();
        // The name of the library call may show up only when the device itself went away. The
        // other two failures happen on a link that still works.
        EXPECT_FALSE(stav.contains("PurgeComm") && !p.odpojit);
        ASSERT_EQ(odpovedi.boxy, QStringList{"PrerusenyZapis"});
        EXPECT_TRUE(odpovedi.texty[0].startsWith(zastaveno + "\n" + p.znovu))
            << odpovedi.texty[0].toStdString();
        // The cases without a system reason give an empty text, which any text contains, so the
        // check then asks for nothing.
        EXPECT_TRUE(odpovedi.texty[0].contains(p.detail)) << odpovedi.texty[0].toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(Ovladac<QPushButton>(&f, "Button1")->isEnabled()) << "ready to write again";
    }
}

// A converter that identifies as another model is named at once; a write to it asks first.
TEST_F(Okna, AnotherModelIsNamedAndAWriteToItAsks) {
    sim_.With([](sim::ConverterSim& c) { c.SetIdentification("KX-3916 1.00"); });
    ASSERT_TRUE(Pripoj().startsWith("Connected to device KX-3916"));
    const QString cizi = QStringLiteral(
        " The connected converter identifies as a KX-3916, not a KX-4916: this dialog reads and "
        "writes its registers as a KX-4916's.");
    {
        // The dialog of the matching model shows no remark, so the one below depends on the
        // difference and not on the identification alone.
        TFormNastavKX3916 vlastni;
        vlastni.Dat = &dat_;
        vlastni.show();
        EXPECT_EQ(Text(&vlastni, "StatusBar1_Panel0"), QStringLiteral(" "));
    }
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), cizi);
    Klik(&f, "Button2");
    // The success of the read does not push the remark aside: both stand in the status bar.
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone + cizi);

    for (const auto odpoved : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(odpoved == QMessageBox::Yes ? "Yes" : "No");
        ZapomenLog();
        Odpovidac odpovedi(Tlacitko(odpoved));
        Klik(&f, "Button1");
        ASSERT_EQ(odpovedi.boxy, QStringList{"OtazkaModelu"});
        EXPECT_TRUE(odpovedi.texty[0].startsWith(
            "The connected converter identifies as a KX-3916, not a KX-4916."));
        EXPECT_EQ(Pocet(Prevodnik::kFcZapis), odpoved == QMessageBox::Yes ? 59 : 0);
        // Yes ends with the plain message of a write, and No says expressly that the converter was
        // left alone.
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), odpoved == QMessageBox::Yes
                                                     ? kWriteDone
                                                     : QStringLiteral(" Nothing was written."));
    }
}

// Esc, Cancel and the close button ask before they drop values that differ from the stored
// record; padding after the note is no difference.
TEST_F(Okna, ClosingAsksBeforeValuesAreLost) {
    struct Pripad {
        const char* nazev;
        std::function<void(TFormNastavKX3916&)> zmena;
        std::function<void(TFormNastavKX3916&)> zavri;
        const char* odpoved;  // nullptr: no question expected
        bool otevreno;
        QString poznamka;  // stored afterwards
        QString stav;      // the status text when it stays open
    };
    auto poznamka = [](const char* text) {
        return [text](TFormNastavKX3916& f) { Edit(&f, "Edit3")->setText(text); };
    };
    // The three ways to close without OK. They have to behave alike, so the cases are spread over
    // them.
    auto esc = [](TFormNastavKX3916& f) { QTest::keyClick(&f, Qt::Key_Escape); };
    auto cancel = [](TFormNastavKX3916& f) { Klik(&f, "Button4"); };
    auto krizek = [](TFormNastavKX3916& f) { f.close(); };
    const QString puvodni = Dekl::DefaultKX3916().Poznamka;
    // The padded text is the default note with spaces after it, which is the same note once the
    // padding is left out. In the last case Keep is chosen with a hold time that OK would refuse,
    // so the dialog has to stay open with the reason, and nothing is stored.
    const Pripad pripady[] = {
        {"unchanged, Cancel", [](TFormNastavKX3916&) {}, cancel, nullptr, false, puvodni, {}},
        {"padding only, Esc",
         poznamka("www.kx-converters.example      "),
         esc,
         nullptr,
         false,
         puvodni,
         {}},
        {"edited, Esc, Discard", poznamka("edited"), esc, "Zahodit", false, puvodni, {}},
        {"edited, close button, Keep",
         poznamka("edited"),
         krizek,
         "Ponechat",
         false,
         "edited" + Mezery(50),
         {}},
        {"edited, Cancel, Go back", poznamka("edited"), cancel, "Zpet", true, puvodni, " "},
        {"refused input, Keep", [](TFormNastavKX3916& f) { Edit(&f, "Edit2")->setText("abc"); },
         cancel, "Ponechat", true, puvodni, kHoldMessage},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        Dekl::SetDefaults(&dat_);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        p.zmena(f);
        // Cases that expect no question get the answer "go back" ready, so an unexpected box is
        // closed and shows in the list.
        Odpovidac odpovedi(Tlacitko(p.odpoved ? p.odpoved : "Zpet"));
        p.zavri(f);
        EXPECT_EQ(odpovedi.boxy, p.odpoved ? QStringList{"OtazkaZavreni"} : QStringList())
            << p.nazev;
        // It names what the values are compared with: the program's record, not the converter.
        if (p.odpoved) {
            EXPECT_EQ(odpovedi.texty,
                      QStringList{"The values in this window differ from the KX-3916 "
                                  "configuration kept in the program (taken with OK earlier in "
                                  "this session, or the defaults).\nThe converter is not "
                                  "compared, and neither choice writes to it. Keep the values (as "
                                  "OK), discard them (as Cancel), or go back to the dialog?"});
        }
        EXPECT_EQ(f.isVisible(), p.otevreno);
        EXPECT_EQ(dat_.CFGKX3916.Poznamka, p.poznamka);
        if (p.otevreno) {
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.stav);
        }
    }

    // Values read from the converter count as much as typed ones: Keep stores them.
    Dekl::SetDefaults(&dat_);
    // Not typed by anyone: the hold time comes from the converter and makes the values differ from
    // the record.
    Dekl::TORVA r;
    r.Presah = 1500;
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    ASSERT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);
    Odpovidac odpovedi(Tlacitko("Ponechat"));
    Klik(&f, "Button4");
    EXPECT_EQ(odpovedi.boxy, QStringList{"OtazkaZavreni"});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dat_.CFGKX3916.Presah, 1500u);
}

// Failures of modules and cards name their link; a LAN module that stays silent says where it
// was asked and how long the dialog waited; a host that does not resolve, the resolver's reason.
TEST_F(Okna, FailuresNameTheLinkAndSayWhy) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    {
        platform::IniFile ini(Dekl::SettingsPath());
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX9162"),
                        QStringLiteral(ORVA_SIM_OX9162));
        ASSERT_TRUE(ini.Save());
    }
    // The full list lets the position select the interface. Without repetitions a silent far end
    // costs one timeout.
    auto dialog = [this](int typ) {
        auto f = std::make_unique<TFormPripojeni>();
        f->Dat = &dat_;
        f->show();
        Combo(f.get(), "ComboBox2")->setCurrentIndex(typ);
        Edit(f.get(), "Edit12")->setText("0");  // no repetitions
        return f;
    };
    {
        SCOPED_TRACE("a card that is not there");
        auto f = dialog(4);
        Combo(f.get(), "ComboBox8")->setCurrentIndex(1);
        // The simulated card sits at another bus and slot, so this request finds none.
        Edit(f.get(), "Edit13")->setText("9");
        Edit(f.get(), "Edit14")->setText("9");
        Klik(f.get(), "Button1");
        const QString text = Text(f.get(), "Panel1");
        EXPECT_TRUE(text.startsWith("PCI-7730 card failure: ")) << text.toStdString();
        EXPECT_FALSE(text.contains("COM port")) << text.toStdString();
    }
    {
        SCOPED_TRACE("a LAN module that stays silent");
        // A socket that takes the requests and sends nothing back. A port with nobody on it could
        // be reported by the system as refused, which would be another failure than silence.
        sim::UdpSim ticho(
            [](std::span<const std::uint8_t>) { return std::vector<sim::LanDatagram>{}; });
        std::string error;
        ASSERT_TRUE(ticho.Start("127.0.0.1", 0, &error)) << error;
        auto f = dialog(3);
        Edit(f.get(), "Edit9")->setText("127.0.0.1");
        Edit(f.get(), "Edit10")->setText(QString::number(ticho.Port()));
        Edit(f.get(), "Edit11")->setText("1000");
        Klik(f.get(), "Button1");
        const QString text = Text(f.get(), "Panel1");
        EXPECT_TRUE(
            text.endsWith(QStringLiteral("No reply from 127.0.0.1, UDP port %1 within 1000 ms")
                              .arg(ticho.Port())))
            << text.toStdString();
        EXPECT_FALSE(dat_.Init);
    }
    {
        SCOPED_TRACE("a host name that does not resolve");
        auto f = dialog(3);
        // The ending .invalid is reserved for names that do not exist, so the lookup fails
        // whatever network the machine is on.
        Edit(f.get(), "Edit9")->setText("no-such-host.invalid");
        Edit(f.get(), "Edit10")->setText("5000");
        Edit(f.get(), "Edit11")->setText("1000");
        Klik(f.get(), "Button1");
        const QString text = Text(f.get(), "Panel1");
        EXPECT_TRUE(text.contains("\nno-such-host.invalid: ")) << text.toStdString();
        EXPECT_FALSE(dat_.Init);
    }
}

// OK pressed while the dialog connects waits for the outcome: a success closes the dialog, a
// failure keeps it open with its reason.
TEST_F(Okna, OkWhileConnectingWaitsForTheOutcome) {
    for (const bool uspech : {true, false}) {
        SCOPED_TRACE(uspech ? "success" : "failure");
        Spojeni::Odpoj(&dat_);
        sim::Faults faults;
        if (uspech)
            faults.lateMs = 100;  // each identification part takes a while
        else
            faults.silent = true;
        Poruchy(faults);
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        // Longer than the 100 ms delay, so the slow case succeeds, and with no repetitions the
        // silent one ends after a single wait.
        Edit(&f, "Edit3")->setText("300");
        Edit(&f, "Edit12")->setText("0");
        QString behem;
        bool otevrenoBehem = false;
        // Runs from the events that the attempt lets through. It notes what the dialog says and
        // whether it is still there right after OK was pressed.
        QTimer::singleShot(50, &f, [&] {
            Klik(&f, "Button2");
            behem = Text(&f, "Panel1");
            otevrenoBehem = f.isVisible();
        });
        Klik(&f, "Button1");
        EXPECT_TRUE(otevrenoBehem);
        EXPECT_EQ(behem,
                  QStringLiteral("Connecting ... (the dialog closes when this attempt ends)"));
        // A success closes the dialog as OK asked, and a failure leaves it open so that its reason
        // can be read.
        EXPECT_EQ(f.isVisible(), !uspech);
        EXPECT_EQ(Text(&f, "Panel1"),
                  uspech ? "Connected to device " + kIdent : QStringLiteral("Timeout - no reply"));
        EXPECT_EQ(dat_.Init, uspech);
    }
}

// Every labelled field and every button has an Alt key of its own; the note says how much of
// it is used; the Modbus COM panel names its device; fixed-size dialogs offer no maximize.
TEST_F(Okna, KeysHintsAndWindowButtons) {
    // The Alt keys of what is shown, which must all differ.
    auto klavesy = [](const QWidget* okno) {
        QStringList chyby;
        QMap<QChar, QString> pouzite;
        auto pridej = [&](const QString& text, const QString& kdo) {
            const int i = text.indexOf(QLatin1Char('&'));
            if (i < 0 || i + 1 >= text.size()) {
                chyby << kdo + ": no Alt key";
                return;
            }
            const QChar k = text[i + 1].toLower();
            if (pouzite.contains(k)) chyby << kdo + " and " + pouzite[k] + " share Alt+" + k;
            pouzite[k] = kdo;
        };
        for (const QLabel* l : okno->findChildren<QLabel*>())
            if (l->buddy() && l->isVisible()) pridej(l->text(), l->text());
        for (const QPushButton* b : okno->findChildren<QPushButton*>())
            if (b->isVisible()) pridej(b->text(), b->objectName());
        return chyby;
    };
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        EXPECT_EQ(klavesy(f.get()), QStringList());
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(f->windowFlags() & Qt::CustomizeWindowHint);
        // The spaces at the end are not counted, as the converter's padding could not be told from
        // them: "Pump 3" is 6 characters.
        Edit(f.get(), "Edit3")->setText("Pump 3   ");
        EXPECT_EQ(Text(f.get(), "LabelDelkaPoznamky"), QStringLiteral("6 of 45 characters"));
        EXPECT_FALSE(Ovladac<QLabel>(f.get(), "LabelDelkaPoznamky")->font().bold());
        Edit(f.get(), "Edit3")->setText(QString(45, QLatin1Char('x')));
        EXPECT_EQ(Text(f.get(), "LabelDelkaPoznamky"), QStringLiteral("45 of 45 characters"));
        EXPECT_TRUE(Ovladac<QLabel>(f.get(), "LabelDelkaPoznamky")->font().bold())
            << "a full note box says so";
        // One character fewer and the warning goes, so the bold type follows the text in both
        // directions.
        Edit(f.get(), "Edit3")->backspace();
        EXPECT_FALSE(Ovladac<QLabel>(f.get(), "LabelDelkaPoznamky")->font().bold());
    }

    ZapisIni("[Connection]\nShowInterfaces=1\n");
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::CustomizeWindowHint);
    for (int typ = 0; typ < 6; ++typ) {
        SCOPED_TRACE(typ);
        Combo(&f, "ComboBox2")->setCurrentIndex(typ);
        EXPECT_EQ(klavesy(&f), QStringList());
    }
    // The Modbus panel has its own port field, device hint and button for the list of devices,
    // beside those of the plain COM port.
    Combo(&f, "ComboBox2")->setCurrentIndex(1);
    Edit(&f, "Edit4")->setText("1");
    EXPECT_TRUE(Ovladac<QPushButton>(&f, "ButtonPorty2")->isVisible());
    EXPECT_TRUE(Text(&f, "LabelZarizeni2").startsWith(QString::fromStdString(sim_.SlavePath())));

    TFormOProgramu o;
    EXPECT_FALSE(o.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The link monitor's columns fit the main window at its first size, and say in words what the
// times are; the log's own names stay in the tooltips.
TEST_F(Okna, MonitorColumnsFitAndSayWhatTheTimesAre) {
    TForm1 w;
    w.show();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    w.resize(940, 560);  // as it opens on a screen large enough
    QCoreApplication::processEvents();
    auto* tabulka = Ovladac<QTableView>(w.Monitor(), "MonitorTabulka");
    QHeaderView* h = tabulka->horizontalHeader();
    int sirka = 0;
    // Adds up the columns except the last one, of which only the width of its heading is required.
    // The sum has to fit what can be seen without scrolling sideways.
    for (int i = 0; i < h->count() - 1; ++i) sirka += h->sectionSize(i);
    const QFontMetrics fm(h->font());
    const QString posledni =
        tabulka->model()->headerData(h->count() - 1, Qt::Horizontal).toString();
    sirka += fm.horizontalAdvance(posledni);
    EXPECT_LE(sirka, tabulka->viewport()->width());
    const TModelLogu& log = w.Monitor()->Model();
    EXPECT_EQ(log.headerData(TModelLogu::Doba485, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("On line [ms]"));
    EXPECT_EQ(log.headerData(TModelLogu::DobaRoz, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("In all [ms]"));
    EXPECT_TRUE(log.headerData(TModelLogu::Doba485, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .startsWith("Doba485: "));
    EXPECT_TRUE(log.headerData(TModelLogu::DobaRoz, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .startsWith("DobaRoz: "));
}
// The monitor's two times show what each link measures: the module's or card's own time on the
// serial line (none on a COM port, whose entry only repeats the transaction's time) and the
// program's time of the whole transaction (none on the PCI-7730, whose entry repeats the card's).
TEST_F(Okna, MonitorTimesAreThoseEachLinkMeasures) {
    {
        platform::IniFile ini(Dekl::SettingsPath());
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX9162"),
                        QStringLiteral(ORVA_SIM_OX9162));
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX952"),
                        QStringLiteral(ORVA_SIM_OX952));
        ASSERT_TRUE(ini.Save());
    }
    sim::LanModuleSim modul;
    modul.Converter().SetIdentification("ABCDEFGH1.00");
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return modul.Answer(d); });
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
    const QString root = dir_.filePath(QStringLiteral("root"));
    usb.SetSysroot(root.toStdString());
    std::string error;
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());

    // naLince and celkem say whether the link has a figure of its own for the time on the line and
    // for the whole transaction. Where it has none, the cell stays empty so that a repeated number
    // does not pass for a measurement.
    struct Pripad {
        const char* linka;
        std::function<void(Dekl::TData*)> nastav;
        std::uint32_t rychlost;
        bool naLince, celkem;
    } const pripady[] = {
        {"COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ComPort(1)); }, 9600, false, true},
        {"Modbus COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ModbusPort(1, 2)); }, 9600, false,
         true},
        {"USB-7730",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, Linka::TUsb7730{Linka::TVyber::Podle, 18000043, 500, {}});
         },
         9600, true, true},
        {"KX-7730",
         [&](Dekl::TData* d) {
             Spojeni::Nastav(d, Linka::TKx7730{"127.0.0.1", lan.Port(), 500});
         },
         9600, true, true},
        {"PCI-7730",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, Linka::TPci7730{{Linka::TVyber::Podle, 1, 4}});
         },
         57600, true, false},
        {"PCI-7734U",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, Linka::TPci7734u{{Linka::TVyber::Podle, 2, 5}, 2});
         },
         57600, true, true},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.linka);
        // The Modbus port and the plain one share the simulator, so its framing is set before each
        // case.
        sim_.With([&](sim::ConverterSim& c) {
            c.SetEnvelope(std::string_view(p.linka) == "Modbus COM");
        });
        Dekl::TData dat;
        Dekl::SetDefaults(&dat);
        p.nastav(&dat);
        const Spojeni::TVysledek v = Spojeni::Pripoj(&dat, 0, p.rychlost, 300, 0);
        ASSERT_TRUE(v.ok) << v.text.toStdString() << " " << v.detail.toStdString();
        // A model without a window: it is given the record and reads the link's log from it.
        TModelLogu log;
        log.Nastav(&dat, false);
        ASSERT_GT(log.rowCount(), 0);
        const QString naLince = log.index(0, TModelLogu::Doba485).data().toString();
        const QString celkem = log.index(0, TModelLogu::DobaRoz).data().toString();
        // One decimal and nothing around it. An empty cell does not match, and the separate check
        // below makes sure that a cell without a match is really empty and not filled with
        // something else.
        static const QRegularExpression ms(QStringLiteral("^\\d+\\.\\d$"));
        EXPECT_EQ(ms.match(naLince).hasMatch(), p.naLince) << naLince.toStdString();
        EXPECT_EQ(naLince.isEmpty(), !p.naLince) << naLince.toStdString();
        EXPECT_EQ(ms.match(celkem).hasMatch(), p.celkem) << celkem.toStdString();
        EXPECT_EQ(celkem.isEmpty(), !p.celkem) << celkem.toStdString();
        // The header says why a column stays empty; the CSV keeps the log's figures.
        const QString popis =
            log.headerData(TModelLogu::Doba485, Qt::Horizontal, Qt::ToolTipRole).toString();
        // The tooltip of the heading explains the empty column, for exactly those links that leave
        // it empty.
        EXPECT_EQ(popis.contains(QStringLiteral("does not measure")), !p.naLince)
            << popis.toStdString();
        const QStringList csv = log.Csv().split(u'\n');
        ASSERT_GT(csv.size(), 1);
        // The last two columns of the CSV are the two times. They hold figures for every link,
        // also where the table leaves a cell empty.
        EXPECT_TRUE(ms.match(csv[1].section(u',', -2, -2)).hasMatch()) << csv[1].toStdString();
        EXPECT_TRUE(ms.match(csv[1].section(u',', -1, -1)).hasMatch()) << csv[1].toStdString();
        // The model lets go of the record before the link is closed and before the record itself
        // ends with this round.
        log.Nastav(nullptr, false);
        Spojeni::Odpoj(&dat);
    }
    sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
    qunsetenv("ORVA_SYSROOT");
}

// ---- Fleet window ------------------------------------------------------------------------------

// The fixture's converter and a second one, each on its own pseudo-terminal, both KX-3916s holding
// the defaults, and an inventory of the two.
class OknoFlotily : public Okna {
  public:
    // The base class goes first, as it sets the settings path and starts the first converter. The
    // second one is reached by its device path in the inventory and needs no COM number.
    void SetUp() override {
        Okna::SetUp();
        std::string error;
        ASSERT_TRUE(druhy_.Start(&error)) << error;
        for (sim::PtySim* s : {&sim_, &druhy_})
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                return c.SetIdentification("KX-3916 1.00");
            });
    }
    void TearDown() override {
        // In the reverse order of the start: the simulator of this class first, then what the base
        // set up.
        druhy_.Stop();
        Okna::TearDown();
    }
    // Lets the tests go over both converters by the row that they have in the inventory.
    sim::PtySim& Sim(int i) { return i == 0 ? sim_ : druhy_; }
    // The inventory file of both converters wanting the config members given.
    QString Inventar(const QString& config0, const QString& config1) {
        const QString cesta = dir_.filePath(QStringLiteral("fleet.json"));
        // The failure here is only noted and does not end the test, because a fatal check cannot
        // be used in a function that returns a value.
        QFile f(cesta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Four values go in at once, so a percent sign in a path or in a configuration cannot be
        // taken for a placeholder. The configurations are given without braces, which lets a test
        // write just the members it wants. The timeout of 100 with one repetition keeps the silent
        // cases short.
        f.write(QStringLiteral(R"({"defaults": {"link": {"timeout": 100, "repetitions": 1}},
              "converters": [
                {"name": "boiler-a", "model": "KX-3916", "link": {"device": "%1"}, "config": {%2}},
                {"name": "boiler-b", "model": "KX-3916", "link": {"device": "%3"}, "config": {%4}}
              ]})")
                    .arg(QString::fromStdString(sim_.SlavePath()), config0,
                         QString::fromStdString(druhy_.SlavePath()), config1)
                    .toUtf8());
        return cesta;
    }
    // The registers each converter was asked to write, in order.
    std::vector<std::uint8_t> Zapsane(int i) {
        return Sim(i).With([](sim::ConverterSim& c) {
            std::vector<std::uint8_t> regs;
            // 103 is the function that writes a register. The order is kept, as the tests also
            // compare in what order the registers were written.
            for (const sim::LogEntry& e : c.Log())
                if (e.fc == 103) regs.push_back(e.reg);
            return regs;
        });
    }
    long Pozadavky(int i) {
        return Sim(i).With([](sim::ConverterSim& c) { return static_cast<long>(c.Log().size()); });
    }
    void ZapomenLogy() {
        for (int i = 0; i < 2; ++i) Sim(i).With([](sim::ConverterSim& c) { c.ClearLog(); });
    }
    // Clicks a command button and waits for the run to end.
    static void Prikaz(TFormFlotila* f, const char* tlacitko) {
        // The run goes on beside the window, so the click returns while it is still busy. It must
        // have begun by then, and events run until it ends, for 30 seconds at most. A failure in
        // here leaves only this function.
        Klik(f, tlacitko);
        ASSERT_TRUE(f->Bezi());
        ASSERT_TRUE(QTest::qWaitFor([f] { return !f->Bezi(); }, 30000));
    }
    static QString Bunka(const TFormFlotila* f, int radek, int sloupec) {
        // A cell without an item gives a text of its own, so it differs from a cell that is there
        // and empty.
        const QTableWidgetItem* i = Ovladac<QTableWidget>(f, "Tabulka")->item(radek, sloupec);
        return i ? i->text() : QStringLiteral("<none>");
    }

    sim::PtySim druhy_;
};

// From the main menu: Plan shows what would change and writes nothing; Apply writes exactly
// that, each row showing its progress; a second Apply finds nothing to change.
TEST_F(OknoFlotily, PlanShowsTheChangesApplyMakesThemAndASecondApplyChangesNothing) {
    const QString cesta = Inventar(R"("Presah": 800)", R"("TX_Mode": 1)");
    const auto puvodni = TFormFlotila::VyberInventar;
    const auto puvodniAdresar = TFormFlotila::VyberAdresar;
    // Replaced before the main menu opens the window, where the button Otevrit asks for the file.
    // Both questions are static functions, so the earlier ones are put back afterwards.
    TFormFlotila::VyberInventar = [cesta](QWidget*, const QString&) { return cesta; };
    TForm1 w;
    w.show();
    VDialogu(Akce(w, "Flotila1"), [&](QDialog* d) {
        auto* f = qobject_cast<TFormFlotila*>(d);
        ASSERT_NE(f, nullptr);
        // Without an inventory there is nothing to plan.
        EXPECT_FALSE(Ovladac<QPushButton>(f, "Plan")->isEnabled());
        Klik(f, "Otevrit");
        EXPECT_EQ(Text(f, "Cesta"), cesta);
        EXPECT_EQ(Bunka(f, 1, TFormFlotila::Nazev), "boiler-b");
        EXPECT_EQ(Bunka(f, 1, TFormFlotila::Vedeni),
                  "serial device " + QString::fromStdString(druhy_.SlavePath()));

        Prikaz(f, "Plan");
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Stav), "would-change");
        // The changes in the dialogs' words, as the inventory names them in the tooltip; the
        // registers counted, by number in the tooltip.
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Zmeny),
                  QString::fromUtf8("Hold time: 0.200 → 0.800 ms"));
        EXPECT_EQ(f->findChild<QTableWidget*>("Tabulka")->item(0, TFormFlotila::Zmeny)->toolTip(),
                  "Presah: 200 -> 800");
        // The hold time itself is in 11 and 12. Registers 2 and 3 hold a time derived from it and
        // change along with it, so one changed field makes four registers.
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Registry), "to write: 4 registers");
        EXPECT_EQ(
            f->findChild<QTableWidget*>("Tabulka")->item(0, TFormFlotila::Registry)->toolTip(),
            "to write: 11 12 2 3");
        EXPECT_EQ(Bunka(f, 1, TFormFlotila::Zmeny), QString::fromUtf8("TX Mode: ORVA → ON"));
        EXPECT_EQ(Text(f, "Souhrn"), "2 converters: 2 would-change");
        EXPECT_TRUE(Zapsane(0).empty());
        EXPECT_TRUE(Zapsane(1).empty());

        // The steps of the first row are gathered from the signal that also drives the display.
        // Three of them are looked for below, the connect, the last write and the end of the
        // reading back, since the steps between depend on the timing.
        QStringList kroky;
        QObject::connect(f, &TFormFlotila::Krok, f, [&](int radek, const QString& text) {
            if (radek == 0) kroky << text;
        });
        Prikaz(f, "Aplikace");
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Stav), "changed");
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Zmeny),
                  QString::fromUtf8("Hold time: 0.200 → 0.800 ms"));
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Registry), "written: 4 registers");
        EXPECT_EQ(Bunka(f, 1, TFormFlotila::Registry), "written: 1 register");
        EXPECT_EQ(Zapsane(0), (std::vector<std::uint8_t>{11, 12, 2, 3}));
        EXPECT_EQ(Zapsane(1), std::vector<std::uint8_t>{59});
        EXPECT_EQ(Text(f, "Souhrn"), "2 converters: 2 changed");
        EXPECT_TRUE(kroky.contains("connecting"));
        EXPECT_TRUE(kroky.contains("writing 4/4"));
        EXPECT_TRUE(kroky.contains("reading back 59/59"));
        EXPECT_EQ(Sim(0).With([](sim::ConverterSim& c) { return c.Configuration().Presah; }), 800u);

        // The second Apply reads the converters again and must find that they already hold what
        // the inventory wants. The logs are emptied so that a single write would show.
        ZapomenLogy();
        Prikaz(f, "Aplikace");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Stav), "unchanged");
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Zmeny), "");
            EXPECT_TRUE(Zapsane(i).empty());
        }
        EXPECT_EQ(Text(f, "Souhrn"), "2 converters: 2 unchanged");

        // Backup asks for its folder, and saves each converter there as NAME.json.
        const QString zalohy = dir_.filePath(QStringLiteral("backups"));
        TFormFlotila::VyberAdresar = [zalohy](QWidget*) { return zalohy; };
        Prikaz(f, "Zaloha");
        // The folder is asked for at the start of the backup, which has ended by now, so the
        // earlier question can go back.
        TFormFlotila::VyberAdresar = puvodniAdresar;
        for (int i = 0; i < 2; ++i) {
            const QString soubor = zalohy + (i == 0 ? "/boiler-a.json" : "/boiler-b.json");
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Stav), "saved");
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Registry), soubor);
            // Each file has to hold its own converter's value from the first Apply, so files
            // swapped between the rows would be found.
            EXPECT_TRUE(Obsah(soubor).contains(i == 0 ? "\"Presah\": 800" : "\"TX_Mode\": 1"))
                << Obsah(soubor).toStdString();
        }
        Klik(f, "Zavrit");
    });
    TFormFlotila::VyberInventar = puvodni;
}

// A bad inventory shows the core's message, naming the entry and the key, and nothing is sent:
// refused when opened, or (two converters on one line) when applied.
// The backup's folder may be new: the picker shows folders only and makes a new one in the
// folder it shows.
TEST_F(OknoFlotily, BackupFolderPickerMakesANewFolder) {
    const QString slozka = dir_.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(slozka));
    // Asked for without a parent, so the test owns the dialog and destroys it at the end.
    std::unique_ptr<QFileDialog> vyber(TFormFlotila::NovyVyberAdresare(nullptr));
    EXPECT_EQ(vyber->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(vyber->testOption(QFileDialog::ShowDirsOnly));
    vyber->setDirectory(slozka);
    vyber->show();
    // The name that Qt's own file dialog gives to this button. It exists only when Qt draws the
    // dialog itself.
    auto* nova = vyber->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    ASSERT_NE(nova, nullptr);
    ASSERT_TRUE(nova->isVisible());
    ASSERT_TRUE(nova->isEnabled());
    nova->click();
    // The folder begins empty, so one entry in it is the new folder.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QDir(slozka).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1; },
        5000));
}

TEST_F(OknoFlotily, BadInventoryShowsWhyAndSendsNothing) {
    const QString dev = QString::fromStdString(sim_.SlavePath());
    struct Row {
        QString inventory;
        const char* button;  // nullptr: refused when opened
        const char* message;
    } rows[] = {
        {QStringLiteral(R"({"converters": [
            {"name": "a", "model": "KX-3916", "link": {"device": "%1"}},
            {"name": "b", "model": "KX-3916", "link": {"device": "%1"}, "config": {"Presah": "x"}}]})")
             .arg(dev),
         nullptr, R"(converters[1] "b": config.Presah: )"},
        {QStringLiteral(R"({"converters": [
            {"name": "a", "model": "KX-3916", "link": {"device": "%1", "udp-port": 70000}}]})")
             .arg(dev),
         nullptr, R"(converters[0] "a": link)"},
        {QStringLiteral(R"({"converters": [
            {"name": "a", "model": "KX-3916", "link": {"device": "%1"}},
            {"name": "b", "model": "KX-3916", "link": {"device": "%1"}}]})")
             .arg(dev),
         "Aplikace", R"(converters[1] "b": )"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const QString cesta = dir_.filePath(QStringLiteral("bad.json"));
        QFile soubor(cesta);
        ASSERT_TRUE(soubor.open(QIODevice::WriteOnly | QIODevice::Truncate));
        soubor.write(row.inventory.toUtf8());
        soubor.close();
        TFormFlotila f;
        f.show();
        EXPECT_EQ(f.Otevri(cesta), row.button != nullptr);
        if (row.button) {
            Klik(&f, row.button);
            EXPECT_FALSE(f.Bezi());
        } else {
            EXPECT_FALSE(Ovladac<QPushButton>(&f, "Plan")->isEnabled());
            EXPECT_FALSE(Ovladac<QPushButton>(&f, "Aplikace")->isEnabled());
        }
        EXPECT_TRUE(Ovladac<QLabel>(&f, "Zprava")->isVisible());
        EXPECT_TRUE(Text(&f, "Zprava").startsWith(row.message)) << Text(&f, "Zprava").toStdString();
        // Gives a request sent by mistake the time to arrive before the log is looked at.
        QTest::qWait(50);
        EXPECT_EQ(Pozadavky(0), 0);
    }
}

// One converter failing (silent from the start) leaves the other to be changed; the row says why.
TEST_F(OknoFlotily, OneConverterFailingLeavesTheOtherToGoOn) {
    // Silent from its first request, so it fails at the identification and there is nothing to
    // show as a change.
    druhy_.With([](sim::ConverterSim& c) {
        sim::Faults f;
        f.silent = true;
        c.SetFaults(f);
    });
    TFormFlotila f;
    f.show();
    ASSERT_TRUE(f.Otevri(Inventar(R"("Presah": 800)", R"("Presah": 800)")));
    Prikaz(&f, "Aplikace");
    EXPECT_EQ(Bunka(&f, 0, TFormFlotila::Stav), "changed");
    // The other converter gets its full set of registers, in the same order as when it runs alone.
    EXPECT_EQ(Zapsane(0), (std::vector<std::uint8_t>{11, 12, 2, 3}));
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Stav), "failed");
    EXPECT_FALSE(Bunka(&f, 1, TFormFlotila::Registry).isEmpty());
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Zmeny), "");
    EXPECT_EQ(Text(&f, "Souhrn"), "2 converters: 1 changed, 1 failed");
}

// A converter that answers a register's write and then falls silent: that register is told as
// one that may already hold the new value, not as one left unwritten.
TEST_F(OknoFlotily, ARegisterAnsweredButNotReadBackIsShownAsUncertain) {
    druhy_.With([](sim::ConverterSim& c) {
        sim::Faults f;
        // 67 requests are answered: 3 for the identification, 59 for the read, 4 for the write and
        // read-back of registers 11 and 12, and the write of register 2. Its read-back is then the
        // first one without an answer, and register 3 is not reached.
        f.silentAfter = 3 + 59 + 2 * 2 + 1;  // identification, read, two registers, a write
        c.SetFaults(f);
    });
    TFormFlotila f;
    f.show();
    ASSERT_TRUE(f.Otevri(Inventar(R"("Presah": 800)", R"("Presah": 800)")));
    Prikaz(&f, "Aplikace");
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Stav), "failed");
    const QTableWidgetItem* registry =
        f.findChild<QTableWidget*>("Tabulka")->item(1, TFormFlotila::Registry);
    EXPECT_TRUE(
        registry->text().startsWith("written: 2 registers; may already hold the new "
                                    "value: 1 register; not written: 1 register; write "
                                    "of register 2 answered"))
        << registry->text().toStdString();
    // The tooltip gives the numbers where the cell counts: 11 and 12 confirmed, 2 uncertain, 3 not
    // written.
    EXPECT_TRUE(registry->toolTip().startsWith(
        "written: 11 12; may already hold the new value: 2; not written: 3; write of register 2 "
        "answered"))
        << registry->toolTip().toStdString();
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Zmeny), QString::fromUtf8("Hold time: 0.200 → 0.800 ms"));
}

// Stop, and closing the window during a run, end each line after its register in flight: the rows
// say truly what was written, and no thread is left running. A stop while the converters are
// still being read writes nothing at all.
TEST_F(OknoFlotily, StopAndCloseEndEachLineAfterItsRegisterInFlight) {
    for (int i = 0; i < 2; ++i) Sim(i).SetBaud(9600);
    // A long note changes many registers, so a stop after the third write still finds work left to
    // do.
    const QString cesta = Inventar(R"("Poznamka": "Boiler house, line A, cabinet 4, new note!")",
                                   R"("Poznamka": "Boiler house, line B, cabinet 5, new note!")");
    struct Row {
        bool cteni;   // stopped during the read, else during the write
        bool zavrit;  // by closing the window, else by Stop
    } rows[] = {{false, false}, {false, true}, {true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.cteni ? "reading, " : "writing, ") +
                     (row.zavrit ? "close" : "Stop"));
        for (int i = 0; i < 2; ++i)
            Sim(i).With([](sim::ConverterSim& c) {
                // Puts the old note back, because a converter that already holds part of the new
                // one would have less to write in the next round.
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
            });
        TFormFlotila f;
        f.show();
        ASSERT_TRUE(f.Otevri(cesta));
        Klik(&f, "Aplikace");
        // Waits until both lines are well into the part where they are to be stopped: three
        // requests for the read, or three registers written.
        auto dost = [&](int i) { return row.cteni ? Pozadavky(i) >= 3 : Zapsane(i).size() >= 3; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return dost(0) && dost(1); }, 20000));
        if (row.zavrit) {
            // Closing must itself wait for the lines to end, as the checks right below it find
            // nothing running. Stop returns at once, and there the test waits.
            f.reject();
            EXPECT_FALSE(f.isVisible());
        } else {
            Klik(&f, "Stop");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Bezi(); }, 20000));
        }
        EXPECT_FALSE(f.Bezi());
        for (int i = 0; i < 2; ++i) {
            const Flotila::TVysledek& r = f.Vysledky()[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.Stav, Flotila::TStav::Zastaven);
            // The window's account is compared with the converter's own log: neither a register
            // claimed too many nor one left out.
            EXPECT_EQ(r.Zapsane, Zapsane(i));
            EXPECT_TRUE(r.Chyba.startsWith(row.zavrit ? "stopped by closing the window"
                                                      : "stopped by the Stop button"));
            if (row.cteni) {
                // The read ends at the stop too, not after all 59 registers.
                EXPECT_TRUE(Zapsane(i).empty());
                // Fewer requests than the identification and a full read would take together.
                EXPECT_LT(Pozadavky(i), 3 + 59);
                EXPECT_TRUE(Bunka(&f, i, TFormFlotila::Registry)
                                .endsWith("during the read: nothing was written"));
            } else {
                // Something has to be left over, or the run would have ended by itself and not by
                // the stop.
                EXPECT_FALSE(r.Nezapsane.empty());
                const QTableWidgetItem* registry =
                    f.findChild<QTableWidget*>("Tabulka")->item(i, TFormFlotila::Registry);
                EXPECT_TRUE(registry->toolTip().startsWith(
                    "written: " + Flotila::RegistryText(Zapsane(i)) + "; not written: "));
                EXPECT_TRUE(registry->text().startsWith(
                    "written: " + Flotila::PocetRegistru(Zapsane(i).size()) + "; not written: "));
            }
        }
        EXPECT_EQ(Text(&f, "Souhrn"), "2 converters: 2 stopped");
    }
}

// The core's texts in a window in Czech: a driver's message, the link in words, where a COM
// port's device comes from, a failed connect, a fleet row's status and reason and the fleet's
// summary. Each is taken from the window where the core's text is shown, so a wording changed in
// the core without its translation fails here.
TEST_F(OknoFlotily, CoreTextsShowInCzech) {
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    struct Zpet {
        // In a destructor, so the translation goes away also when a fatal check leaves the test
        // early.
        ~Zpet() { Preklad::Nacti(QString()); }  // the texts as written, for the tests that follow
    } zpet;
    const QString cesta = QString::fromStdString(sim_.SlavePath());
    enum Shoda { Rovno, Zacina, Obsahuje };
    struct Pripad {
        const char* nazev;
        std::function<QString(OknoFlotily&)> ukaz;
        QString cesky;
        Shoda shoda;
    };
    // The read of a converter dialog that fails at register 30, with the link monitor open.
    auto cteniSelze = [](OknoFlotily& t, const char* co) {
        TForm1 w;
        w.show();
        w.Dat->Timeout = 30;
        w.Dat->Opakovani = 1;
        PripojVDialogu(w, "1");
        sim::Faults faults;
        faults.silentRegister = 30;
        t.Poruchy(faults);
        QString status;
        VDialogu(Akce(w, "TypKX3916"), [&](QDialog* d) {
            Klik(d, "Button2");
            status = Text(d, "StatusBar1_Panel0");
            Odpovidac zahodit(Tlacitko("Zahodit"));
            Klik(d, "Button4");
        });
        if (QLatin1String(co) == QLatin1String("status")) return status;
        const TModelLogu& log = w.Monitor()->Model();
        return log.index(0, TModelLogu::Vysledek).data().toString();
    };
    // The fleet's plan over both simulators, the second one silent.
    auto plan = [](OknoFlotily& t, int radek, int sloupec) {
        t.druhy_.With([](sim::ConverterSim& c) {
            sim::Faults f;
            f.silent = true;
            c.SetFaults(f);
        });
        TFormFlotila f;
        f.show();
        EXPECT_TRUE(f.Otevri(t.Inventar(R"("Presah": 800)", R"("Presah": 800)")));
        Prikaz(&f, "Plan");
        return radek < 0 ? Text(&f, "Souhrn") : Bunka(&f, radek, sloupec);
    };
    // The expected texts hold paths only where the window shows them. Rovno asks for the whole
    // text; Zacina and Obsahuje leave room for parts that depend on the machine.
    const Pripad pripady[] = {
        {"a driver's message as the connect's outcome",
         [](OknoFlotily& t) {
             sim::Faults faults;
             faults.silentAfter = 1;
             t.Poruchy(faults);
             return t.Pripoj();
         },
         QStringLiteral("Vypršel čas - žádná odpověď"), Rovno},
        {"a device that cannot be opened, with the driver's message and code",
         [](OknoFlotily& t) {
             platform::SetComDevice(2, t.dir_.filePath(QStringLiteral("none")).toStdString());
             return t.Pripoj(QStringLiteral("2"));
         },
         QStringLiteral("Chyba portu COM: Chyba přístupu k rozhraní (113)\n"), Zacina},
        {"the record's first state in the connection dialog",
         [](OknoFlotily& t) {
             Dekl::SetDefaults(&t.dat_);
             TFormPripojeni f;
             f.Dat = &t.dat_;
             f.show();
             return Text(&f, "Panel1");
         },
         QStringLiteral("Odpojeno"), Rovno},
        {"where the COM port's device comes from",
         [](OknoFlotily& t) {
             t.dat_.COM_Port = 1;
             TFormPripojeni f;
             f.Dat = &t.dat_;
             f.show();
             return Text(&f, "LabelZarizeni");
         },
         cesta + QStringLiteral(" (příkazová řádka)"), Zacina},
        {"the link in words in the monitor",
         [](OknoFlotily&) {
             TForm1 w;
             w.show();
             PripojVDialogu(w, "1");
             return Text(w.Monitor(), "MonitorZarizeni");
         },
         QStringLiteral(" \u2192 sériové zařízení ") + cesta, Obsahuje},
        {"a failed request in the monitor's log",
         [&](OknoFlotily& t) { return cteniSelze(t, "log"); },
         QStringLiteral("4 Vypršel čas - žádná odpověď"), Rovno},
        {"a failed request in the converter dialog",
         [&](OknoFlotily& t) { return cteniSelze(t, "status"); },
         QStringLiteral(" Vypršel čas - žádná odpověď - "), Zacina},
        {"a fleet row's change, by the dialogs' label",
         [&](OknoFlotily& t) { return plan(t, 0, TFormFlotila::Zmeny); },
         QStringLiteral("Přesah: "), Zacina},
        {"a fleet row's line", [&](OknoFlotily& t) { return plan(t, 0, TFormFlotila::Vedeni); },
         QStringLiteral("sériové zařízení ") + cesta, Rovno},
        {"a fleet row's status", [&](OknoFlotily& t) { return plan(t, 0, TFormFlotila::Stav); },
         QStringLiteral("změnil by se"), Rovno},
        {"a failed fleet row's status",
         [&](OknoFlotily& t) { return plan(t, 1, TFormFlotila::Stav); }, QStringLiteral("selhalo"),
         Rovno},
        {"a failed fleet row's reason",
         [&](OknoFlotily& t) { return plan(t, 1, TFormFlotila::Registry); },
         QStringLiteral("Vypršel čas - žádná odpověď"), Rovno},
        {"the fleet's summary", [&](OknoFlotily& t) { return plan(t, -1, 0); },
         QStringLiteral("Převodníky (2): změnil by se: 1, selhalo: 1"), Rovno},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        // The cases leave links open and faults set, so each one starts with both removed.
        Spojeni::Odpoj(&dat_);
        Poruchy({});
        druhy_.With([](sim::ConverterSim& c) { c.SetFaults({}); });
        const QString text = p.ukaz(*this);
        switch (p.shoda) {
            case Rovno:
                EXPECT_EQ(text, p.cesky);
                break;
            case Zacina:
                EXPECT_TRUE(text.startsWith(p.cesky)) << text.toStdString();
                break;
            case Obsahuje:
                EXPECT_TRUE(text.contains(p.cesky)) << text.toStdString();
                break;
        }
    }
}

// What is wrong with an inventory shows in the Fleet window in Czech: the words around the keys,
// option names and values are translated, the keys and names themselves stay as the file gives
// them. Each message is the core's own, so a wording changed there without its translation fails
// here.
TEST_F(OknoFlotily, InventoryChecksShowInCzech) {
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    struct Zpet {
        ~Zpet() { Preklad::Nacti(QString()); }
    } zpet;
    const QString zarizeni = QString::fromStdString(sim_.SlavePath());
    struct Pripad {
        const char* nazev;
        // A null string is not the same as an empty one: null leaves the file out altogether,
        // while an empty text would be written as an empty file.
        QString json;  // null: no file at all
        QString cesky;
        bool cely;  // the whole message, else how it begins
    } const pripady[] = {
        {"a converter without a name",
         QStringLiteral(R"({"converters": [{"model": "KX-3916", "link": {"device": "%1"}}]})")
             .arg(zarizeni),
         QStringLiteral("converters[0]: name: chybí (text, který pojmenuje převodník)"), true},
        {"a name of wrong letters and a key of none",
         QStringLiteral(R"({"converters": [{"name": "a b", "model": "KX-3916", "colour": 1,
                                            "link": {"device": "%1"}}]})")
             .arg(zarizeni),
         QStringLiteral("converters[0] „a b“: colour: neznámý klíč\n"
                        "converters[0] „a b“: name: smí obsahovat jen písmena, číslice, „.“, "
                        "„_“ a „-“"),
         true},
        {"a link number out of its range",
         QStringLiteral(
             R"({"converters": [{"name": "a", "model": "KX-3916", "link": {"udp-port": 0}}]})"),
         QStringLiteral("converters[0] „a“: link.udp-port: chce celé číslo od 1 do 65535, ne 0"),
         true},
        {"a link option of another interface",
         QStringLiteral(R"({"converters": [{"name": "a", "model": "KX-3916",
                                            "link": {"device": "%1", "parity": "odd"}}]})")
             .arg(zarizeni),
         QStringLiteral("converters[0] „a“: link: --parity platí jen pro mcom"), true},
        {"a model of none known",
         QStringLiteral(
             R"({"converters": [{"name": "a", "model": "KX-1", "link": {"device": "%1"}}]})")
             .arg(zarizeni),
         QStringLiteral("converters[0] „a“: model: KX-1 není žádný z KX-3916, KX-4916, KX-4958"),
         true},
        {"a list of no converters", QStringLiteral(R"({"converters": []})"),
         QStringLiteral("converters: chce seznam jednoho nebo více převodníků"), true},
        {"not JSON", QStringLiteral("{"), QStringLiteral("není platný JSON ("), false},
        {"no file", QString(), QStringLiteral("nelze číst "), false},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        const QString cesta = dir_.filePath(QStringLiteral("checked.json"));
        // Takes away the file of the case before, which would otherwise be found in the case that
        // wants none.
        QFile::remove(cesta);
        if (!p.json.isNull()) {
            QFile f(cesta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(p.json.toUtf8());
        }
        TFormFlotila f;
        f.show();
        EXPECT_FALSE(f.Otevri(cesta));
        const QString text = Text(&f, "Zprava");
        if (p.cely)
            EXPECT_EQ(text, p.cesky);
        else
            EXPECT_TRUE(text.startsWith(p.cesky)) << text.toStdString();
    }
}

// ---- Devices plugged in and out -----------------------------------------------------------------

// A USB serial adapter in a fake machine tree, laid out as the kernel and udev lay it out: the USB
// device folder with product and serial number, its tty below it, the node and the by-id name.
class Adapter {
  public:
    // Describes the adapter and creates nothing; Zapoj and Odpoj make its files come and go. They
    // are const because the object itself does not change, and one adapter can be plugged in
    // several times.
    Adapter(const QString& root, const QString& tty, const QString& product, const QString& serial)
        : root_(root), tty_(tty), product_(product), serial_(serial) {}
    QString Uzel() const { return root_ + "/dev/" + tty_; }
    QString ById() const {
        // As in the names that udev makes, the spaces of the product become underscores. Two
        // adapters with the same product and serial number therefore get the same name, whichever
        // node they are on.
        return root_ + "/dev/serial/by-id/usb-" + QString(product_).replace(u' ', u'_') + '_' +
               serial_ + "-if00-port0";
    }
    // Without byId, the node alone: udev has not yet made (or removed) the by-id name.
    void Zapoj(bool byId = true) const {
        // The folder carries the tty's name, so two adapters do not share one.
        const QString usb = root_ + "/sys/devices/usb1/1-" + tty_;
        for (const QString& d : {usb + "/1-2:1.0/" + tty_, root_ + "/sys/class/tty/" + tty_})
            ASSERT_TRUE(QDir().mkpath(d));
        Zapis(usb + "/product", product_ + '\n');
        Zapis(usb + "/serial", serial_ + '\n');
        ASSERT_TRUE(
            QFile::link(usb + "/1-2:1.0/" + tty_, root_ + "/sys/class/tty/" + tty_ + "/device"));
        // The node comes after the files that describe it, so that whoever looks as soon as it
        // appears finds the product and the serial number in place.
        Zapis(Uzel(), QString());
        if (byId) {
            ASSERT_TRUE(QFile::link(Uzel(), ById()));
        }
    }
    void Odpoj(bool byId = true) const {
        // The by-id name goes first. With byId false it stays behind and leads nowhere, which is a
        // state that the tests need.
        if (byId) QFile::remove(ById());
        QFile::remove(Uzel());
        QDir(root_ + "/sys/class/tty/" + tty_).removeRecursively();
        QDir(root_ + "/sys/devices/usb1/1-" + tty_).removeRecursively();
    }

  private:
    static void Zapis(const QString& file, const QString& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QString root_, tty_, product_, serial_;
};

// Waits, with events running, until the condition holds; false when it does not within 5 s.
template <class F>
bool Dockej(F podminka) {
    // Events have to run during the wait, since the windows learn of a change from the event loop.
    return QTest::qWaitFor(podminka, 5000);
}

// The Devices list, the connection dialog's device hint and its USB-7730 module list follow
// adapters and modules as they come and go, keeping what the user chose while it is there.
TEST_F(Okna, DeviceListsFollowPlugging) {
    const QString root = dir_.filePath(QStringLiteral("root"));
    // Made before the windows open, so the folders are there to be watched from the beginning.
    for (const QString& d : {root + "/dev/serial/by-id", root + "/sys/class/tty"})
        ASSERT_TRUE(QDir().mkpath(d));
    const Adapter a(root, "ttyUSB3", "USB-RS485 Cable", "FT4XYZ");
    const Adapter b(root, "ttyUSB4", "USB Serial", "A10B");
    b.Zapoj();
    // COM4 is mapped to the first adapter by its by-id name while that adapter is not yet there.
    // The port typed into the dialog below is this one.
    ZapisIni("[Connection]\nShowInterfaces=1\n[Ports]\nCOM4=" + a.ById().toUtf8() + "\n");
    // Leaves the settings file as the only source of mappings, without the fixture's COM1.
    platform::ClearComDevices();
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());

    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    Edit(&f, "Edit2")->setText("4");
    TFormVyberPortu v(4);
    v.show();
    auto radky = [&] {
        QStringList r;
        for (int i = 0; i < v.Seznam->topLevelItemCount(); ++i)
            r << v.Seznam->topLevelItem(i)->text(0);
        return r;
    };
    QPushButton* ok = v.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(radky(), QStringList{b.Uzel()});
    // With one device present it is chosen at once, and the choice is given as its by-id name
    // although the row shows the node.
    EXPECT_EQ(v.Vybrane(), b.ById());
    EXPECT_TRUE(Text(&f, "LabelZarizeni").endsWith(", not plugged in"))
        << Text(&f, "LabelZarizeni").toStdString();

    // After each step the rows, the choice and the hint are expected anew. The first adapter's row
    // shows its by-id name, because the settings name it so, and the second one's shows its node.
    struct Krok {
        const char* co;
        const Adapter& adapter;
        bool zapojit;
        QStringList radky;
        QString vybrane;   // what stays chosen
        QString napoveda;  // how COM 4's hint ends
    } const kroky[] = {
        {"the mapped adapter comes",
         a,
         true,
         {a.ById(), b.Uzel()},
         b.ById(),
         ", USB-RS485 Cable FT4XYZ"},
        {"the chosen adapter goes", b, false, {a.ById()}, QString(), ", USB-RS485 Cable FT4XYZ"},
        {"the last adapter goes", a, false, {}, QString(), ", not plugged in"},
    };
    for (const Krok& k : kroky) {
        SCOPED_TRACE(k.co);
        k.zapojit ? k.adapter.Zapoj() : k.adapter.Odpoj();
        // The lists follow with some delay, so the test waits for the rows. The checks after it
        // concern the same update.
        EXPECT_TRUE(Dockej([&] { return radky() == k.radky; })) << radky().join(u' ').toStdString();
        EXPECT_EQ(v.Vybrane(), k.vybrane);
        // OK is available exactly while something is chosen.
        EXPECT_EQ(ok->isEnabled(), !k.vybrane.isEmpty());
        EXPECT_EQ(Ovladac<QLabel>(&v, "Prazdny")->isVisible(), k.radky.isEmpty());
        EXPECT_TRUE(Dockej([&] { return Text(&f, "LabelZarizeni").endsWith(k.napoveda); }))
            << Text(&f, "LabelZarizeni").toStdString();
    }

    // A USB-7730 module through the kernel's USB serial device: the list offers its serial number
    // and keeps the one typed in while the module is away.
    QComboBox* moduly = Combo(&f, "ComboModuly");
    EXPECT_EQ(moduly->count(), 0);
    EXPECT_EQ(moduly->placeholderText(), QStringLiteral("no module found"));
    sim::UsbPtySim usb;
    // Gives the simulated module its node, product and serial number in the same tree that the
    // dialog watches.
    usb.SetSysroot(root.toStdString(), {"ttyUSB9", "USB-7730", "18000043"});
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 1; }));
    EXPECT_EQ(moduly->itemText(0), QStringLiteral("18000043"));
    // The module is offered, not taken: nothing is selected until the user picks it.
    EXPECT_EQ(moduly->currentIndex(), -1);
    // Emits the signal of a user's choice. It must put the number into the field and also switch
    // the selection to "by serial number", or the number would not be used.
    moduly->activated(0);
    EXPECT_EQ(Edit(&f, "Edit6")->text(), QStringLiteral("18000043"));
    EXPECT_EQ(Combo(&f, "ComboBox5")->currentIndex(), 1);  // by serial number
    usb.Unplug();
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 0; }));
    ASSERT_TRUE(usb.Plug(&error)) << error;
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 1; }));
    // The field still holds the number from before, so the module is found again in the list and
    // selected.
    EXPECT_EQ(moduly->currentIndex(), 0);
    usb.Stop();
    qunsetenv("ORVA_SYSROOT");
}

// udev removes a by-id name after the kernel removes its node, and points it at the new node
// only after the node is back: meanwhile the name leads nowhere. The Devices list never shows it
// as a device of its own, so an adapter plugged in again is listed once.
TEST_F(Okna, AnAdapterPluggedInAgainIsListedOnce) {
    const QString root = dir_.filePath(QStringLiteral("root"));
    for (const QString& d : {root + "/dev/serial/by-id", root + "/sys/class/tty"})
        ASSERT_TRUE(QDir().mkpath(d));
    const Adapter pred(root, "ttyUSB3", "USB-RS485 Cable", "FT4XYZ");
    const Adapter po(root, "ttyUSB5", "USB-RS485 Cable", "FT4XYZ");
    // The test rests on this: the same adapter gets the same name on both nodes.
    ASSERT_EQ(pred.ById(), po.ById());
    pred.Zapoj();
    platform::ClearComDevices();
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    TFormVyberPortu v(4);
    v.show();
    auto radky = [&] {
        // Each row gives the node and the by-id name beside it. The name is empty while udev has
        // not made it yet, which leaves the space at the end.
        QStringList r;
        for (int i = 0; i < v.Seznam->topLevelItemCount(); ++i)
            r << v.Seznam->topLevelItem(i)->text(0) + ' ' + v.Seznam->topLevelItem(i)->text(1);
        return r;
    };
    const QString jmeno = QFileInfo(pred.ById()).fileName();
    EXPECT_EQ(radky(), QStringList{pred.Uzel() + ' ' + jmeno});
    struct Krok {
        const char* co;
        std::function<void()> udelej;
        QStringList radky;
    } const kroky[] = {
        {"the node goes, its name stays", [&] { pred.Odpoj(false); }, {}},
        {"the adapter back on another node", [&] { po.Zapoj(false); }, {po.Uzel() + ' '}},
        {"udev points the name at it",
         [&] {
             // The old link has to go first, since a link cannot be made over an existing name.
             QFile::remove(po.ById());
             QFile::link(po.Uzel(), po.ById());
         },
         {po.Uzel() + ' ' + jmeno}},
    };
    for (const Krok& k : kroky) {
        SCOPED_TRACE(k.co);
        k.udelej();
        EXPECT_TRUE(Dockej([&] { return radky() == k.radky; })) << radky().join(u',').toStdString();
    }
    qunsetenv("ORVA_SYSROOT");
}

// The open link's device unplugged: the main window says so at once and the link is closed.
// Another device that appears is not taken; the same one back, the link opens again by itself.
TEST_F(Okna, UnpluggedDeviceClosesTheLinkAndTheSameOneReconnects) {
    const QString root = dir_.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + "/dev/serial/by-id"));
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    const QString slave = QString::fromStdString(sim_.SlavePath());
    // Two names with different serial numbers: the one that the link was opened through, and a
    // stranger that appears while the first is away.
    const QString byId = root + "/dev/serial/by-id/usb-KX_KX-3916_K100-if00-port0";
    const QString jinyById = root + "/dev/serial/by-id/usb-KX_KX-3916_K200-if00-port0";
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
    usb.SetSysroot(root.toStdString(), {"ttyUSB0", "USB-7730", "18000043"});
    // Another module, as the kernel lists it (its tty leads nowhere: it must not be tried).
    const QString jinyUsb = root + "/sys/devices/usb1/1-5";
    // Builds the sysfs entries and the node of a module with another serial number. It does not
    // answer, so a program that tried it would show an error in place of the message expected.
    auto jinyModul = [&] {
        ASSERT_TRUE(QDir().mkpath(jinyUsb + "/1-5:1.0/ttyUSB1"));
        for (const auto& [soubor, text] :
             {std::pair{"/product", "USB-7730\n"}, {"/serial", "18000044\n"}}) {
            QFile f(jinyUsb + soubor);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        ASSERT_TRUE(QFile::link(jinyUsb + "/1-5:1.0/ttyUSB1",
                                root + "/sys/bus/usb-serial/devices/ttyUSB1"));
        QFile node(root + "/dev/ttyUSB1");
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    };
    std::string error;

    // Runs the same story for two links that know their device in different ways: the COM port by
    // its by-id name, the USB module by the serial number it turned out to have, although it was
    // taken as the first one found.
    struct Pripad {
        const char* co;
        std::function<void(QDialog*)> nastav;  // the connection dialog's fields
        std::function<void()> odpoj, jiny, vrat;
        QString nazev;  // as the messages name it
    } const pripady[] = {
        {"COM port through its by-id name",
         [&](QDialog* d) {
             Combo(d, "ComboBox2")->setCurrentIndex(0);
             Edit(d, "Edit2")->setText("1");
         },
         [&] { QFile::remove(byId); }, [&] { QFile::link(slave, jinyById); },
         [&] { QFile::link(slave, byId); }, "the device " + byId},
        {"USB-7730 module taken as the first one found",
         [&](QDialog* d) {
             Combo(d, "ComboBox2")->setCurrentIndex(2);
             Combo(d, "ComboBox5")->setCurrentIndex(0);
             Edit(d, "Edit7")->setText("500");
             Combo(d, "ComboBox6")->setCurrentIndex(8);
         },
         [&] { usb.Unplug(); }, jinyModul, [&] { EXPECT_TRUE(usb.Plug(&error)) << error; },
         "the USB-7730 module 18000043"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.co);
        // The name leads to the simulator's terminal, and removing it plays the unplugging while
        // the terminal itself goes on.
        ASSERT_TRUE(QFile::link(slave, byId));
        platform::SetComDevice(1, byId.toStdString());
        ASSERT_TRUE(usb.Start(&error)) << error;
        TForm1 w;
        w.show();
        VDialogu(Akce(w, "Pipojen1"), [&](QDialog* d) {
            p.nastav(d);
            Klik(d, "Button1");
            Klik(d, "Button2");
        });
        ASSERT_TRUE(w.Dat->Init);
        // Puts a capital T in place of the small one, as the name begins the sentence here.
        const QString odpojeno = "T" + p.nazev.mid(1) + " was unplugged.";

        p.odpoj();
        ASSERT_TRUE(Dockej([&] { return !w.Dat->Init; }));
        EXPECT_EQ(w.Dat->HNDL, nullptr);
        EXPECT_EQ(w.Panel(1)->text(), ' ' + odpojeno);
        EXPECT_EQ(w.Panel(0)->text(), QStringLiteral(" Device  "));
        EXPECT_TRUE(Text(w.Monitor(), "Napoveda").startsWith(odpojeno));
        // The link must really have been closed, with its lock given up, and not just be shown as
        // gone.
        EXPECT_TRUE(PortVolny(sim_.SlavePath()));

        // Shows when the program has noticed the stranger. Without that sign the checks below
        // could pass simply because nothing had been looked at yet.
        QSignalSpy zmeny(THlidacZarizeni::Instance(), &THlidacZarizeni::zmena);
        p.jiny();
        ASSERT_TRUE(Dockej([&] { return zmeny.count() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.Dat->Init);
        EXPECT_EQ(w.Panel(1)->text(), ' ' + odpojeno);

        p.vrat();
        ASSERT_TRUE(Dockej([&] { return w.Dat->Init; })) << w.Panel(1)->text().toStdString();
        // The message leaves out "the device ", 11 characters, for the COM port, which gives the
        // bare path. For the module it leaves out "the ", 4 characters, which gives "USB-7730
        // module 18000043".
        EXPECT_EQ(w.Panel(1)->text(), " Reconnected to " +
                                          p.nazev.mid(p.nazev.startsWith("the device") ? 11 : 4) +
                                          " (" + kIdent + ").");
        EXPECT_EQ(w.Panel(0)->text(), " Device  " + kIdent);
        EXPECT_EQ(Text(w.Monitor(), "MonitorHlaseni"), w.Panel(1)->text().mid(1));
        QString typVerze;
        // Asks the converter over the reopened link, so the link is shown to work and not only to
        // be marked as open. A result of 0 means no error.
        EXPECT_EQ(Spojeni::Identifikuj(w.Dat->HNDL, 0, &typVerze), 0u);
        EXPECT_EQ(typVerze, kIdent);

        // Window, module and names are cleared away so that the second case starts as the first
        // did.
        w.close();
        usb.Stop();
        QFile::remove(byId);
        QFile::remove(jinyById);
    }
    qunsetenv("ORVA_SYSROOT");
}

// The device is back before it can be opened (udev has not set its permissions yet, say): the
// window says why the reopen failed, and the link opens once the device can be opened.
TEST_F(Okna, ReconnectThatFailsSaysWhyAndIsTriedAgain) {
    const QString root = dir_.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + "/dev/serial/by-id"));
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    const QString slave = QString::fromStdString(sim_.SlavePath());
    const QString byId = root + "/dev/serial/by-id/usb-KX_KX-3916_K100-if00-port0";
    ASSERT_TRUE(QFile::link(slave, byId));
    platform::SetComDevice(1, byId.toStdString());
    TForm1 w;
    w.show();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);

    QFile::remove(byId);
    ASSERT_TRUE(Dockej([&] { return !w.Dat->Init; }));
    {
        // The by-id name will lead to an ordinary file. It can be opened but is no terminal, so
        // the attempt fails at a known step and with a known reason.
        QFile nicNeodpovida(root + "/dev/ttyUSB7");  // not a terminal: the open fails
        ASSERT_TRUE(nicNeodpovida.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/dev/ttyUSB7", byId));
    const QString zpet = " The device " + byId + " is back, but the link did not open: ";
    // The text consists of what came back, why the link did not open and that it will be tried
    // again. The three parts are checked separately because the middle one also holds the driver's
    // words.
    ASSERT_TRUE(Dockej([&] { return w.Panel(1)->text().startsWith(zpet); }))
        << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().endsWith(". Trying again.")) << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().contains(byId + ": not a serial device)"))
        << w.Panel(1)->text().toStdString();
    EXPECT_FALSE(w.Dat->Init);

    // Now the name leads to the simulator, and nothing else is done: the program's own next
    // attempt has to find it.
    QFile::remove(byId);
    ASSERT_TRUE(QFile::link(slave, byId));
    ASSERT_TRUE(Dockej([&] { return w.Dat->Init; })) << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().startsWith(" Reconnected to " + byId));
    w.close();
    qunsetenv("ORVA_SYSROOT");
}

// ---- Reads and writes beside the GUI thread, and the link's state as it is

// Cancel during a read, on every kind of link: the read runs beside the GUI thread, whose timers
// keep firing, and stops after the register in flight; the dialog closes then.
TEST_F(Okna, CancelStopsAReadOnEveryLinkAfterTheRegisterInFlight) {
    {
        // Names the simulated libraries of both cards and of the USB module's D2XX way, for this
        // test's settings file only.
        platform::IniFile ini(Dekl::SettingsPath());
        for (const auto& [klic, cesta] : {std::pair{"OX9162", ORVA_SIM_OX9162},
                                          {"OX952", ORVA_SIM_OX952},
                                          {"FTD2XX", ORVA_SIM_D2XX}})
            ini.WriteString(QStringLiteral("Libraries"), QLatin1String(klic), QLatin1String(cesta));
        ASSERT_TRUE(ini.Save());
    }
    // Each simulated library reads its behaviour from an environment variable. They are set before
    // the first link loads a library and removed at the end.
    setenv("ORVA_D2XX_SIM", "serial=18000043;ident=ABCDEFGH1.00", 1);
    // The cards take their line time too: a read that the card answers at once could end before
    // the timer's first tick on a busy machine.
    setenv("VEXTU_OX9162_SIM", "card=0x180@1:4; line-time", 1);
    setenv("VEXTU_OX952_SIM", "card=0x401@2:5; line-time", 1);
    sim::Faults pomalu;
    pomalu.lateMs = 5;  // a read on the pseudo-terminal takes longer than a tick of the timer
    Poruchy(pomalu);
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
    const QString root = dir_.filePath(QStringLiteral("root"));
    usb.SetSysroot(root.toStdString());
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    sim::LanModuleSim modul;
    modul.Converter().SetIdentification("ABCDEFGH1.00");
    sim::LanFaults pozde;
    // Long against a millisecond, so the register in flight when Cancel comes is still waiting for
    // its reply.
    pozde.lateMs = 150;  // a module that answers late
    modul.SetFaults(pozde);
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return modul.Answer(d); });
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;

    // Hides the namespace of the same name inside this test, which is why the link descriptions
    // below are written with ::Linka.
    struct Linka {
        const char* nazev;
        std::function<void(Dekl::TData*)> nastav;
        Dekl::Cardinal rychlost;
    };
    const Linka linky[] = {
        {"COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ComPort(1)); }, 9600},
        {"Modbus COM",
         [this](Dekl::TData* d) {
             sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
             Spojeni::Nastav(d, ModbusPort(1, 0));
         },
         9600},
        {"USB-7730 through the kernel's USB serial device",
         [&](Dekl::TData* d) {
             // Set for the moment of the connect and removed right after it, so the links that
             // follow do not look into the fake tree.
             qputenv("ORVA_SYSROOT", root.toLocal8Bit());
             Spojeni::Nastav(d, ::Linka::TUsb7730{::Linka::TVyber::Podle, 18000043, 500,
                                                  platform::D2xxBackend::Tty});
         },
         115200},
        {"USB-7730 through the D2XX library",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TUsb7730{::Linka::TVyber::Podle, 18000043, 500,
                                                  platform::D2xxBackend::Library});
         },
         115200},
        {"KX-7730 answering 150 ms late",
         [&](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TKx7730{"127.0.0.1", lan.Port(), 1000});
         },
         9600},
        {"PCI-7730",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TPci7730{{::Linka::TVyber::Podle, 1, 4}});
         },
         57600},
        {"PCI-7734U",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TPci7734u{{::Linka::TVyber::Podle, 2, 5}, 2});
         },
         57600},
    };
    for (const Linka& l : linky) {
        SCOPED_TRACE(l.nazev);
        Spojeni::Odpoj(&dat_);
        // Only the Modbus case turns the envelope on, in its own preparation, so it is off at the
        // start of each round.
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
        l.nastav(&dat_);
        const Spojeni::TVysledek v = Spojeni::Pripoj(&dat_, 0, l.rychlost, 1000, 0);
        qunsetenv("ORVA_SYSROOT");
        ASSERT_TRUE(v.ok) << v.text.toStdString();
        const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(dat_.HNDL);
        ASSERT_NE(s, nullptr);
        // The count at the start, identification included. What is added to it afterwards are the
        // transactions of the read.
        const std::uint32_t pred = s->Diag_CelkemSend;
        auto transakci = [&] { return s->Diag_CelkemSend - pred; };

        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        int tiku = 0;
        std::uint32_t priZruseni = 0;
        bool zruseno = false;
        QTimer tik;
        // The timer belongs to the GUI thread, so its ticks during the read show that the thread
        // is free. Once a transaction has gone out, one tick presses Cancel and notes how far the
        // read had got.
        QObject::connect(&tik, &QTimer::timeout, [&] {
            if (f.Probiha()) ++tiku;
            if (zruseno || !f.Probiha() || transakci() < 1) return;
            zruseno = true;
            Klik(&f, "Button4");  // Cancel
            // Counted once Cancel was taken: the read may have gone on while this thread waited
            // for the processor between its look at the count and the click.
            priZruseni = transakci();
        });
        tik.start(1);
        Odpovidac odpovedi(Tlacitko("Zahodit"));
        Klik(&f, "Button2");
        tik.stop();

        ASSERT_TRUE(zruseno) << "Cancel came while the read ran";
        // One more than was counted at Cancel: the register in flight at that moment may still be
        // completed.
        EXPECT_LE(transakci(), priZruseni + 1) << "stopped after the register in flight";
        // A full read has 55, so the read ended early and did not just finish before Cancel took
        // effect.
        EXPECT_LT(transakci(), 55u);
        EXPECT_GE(tiku, 1) << "the GUI thread ran its timers during the read";
        EXPECT_TRUE(Text(&f, "StatusBar1_Panel0").startsWith(" Read stopped after register"))
            << Text(&f, "StatusBar1_Panel0").toStdString();
        EXPECT_FALSE(f.isVisible()) << "a stopped read lets the dialog close";
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
    }
    Spojeni::Odpoj(&dat_);
    lan.Stop();
    unsetenv("ORVA_D2XX_SIM");
    unsetenv("VEXTU_OX9162_SIM");
    unsetenv("VEXTU_OX952_SIM");
}

// A module that stops answering during a write: the main window, its monitor and the connection
// dialog say the link is lost and why, in words first; a read that gets through again says what
// the link is connected to.
TEST_F(Okna, LinkLostDuringAWriteShowsEverywhereUntilItAnswersAgain) {
    sim::LanModuleSim modul;
    modul.Converter().SetIdentification("ABCDEFGH1.00");
    // Atomic, because the simulator answers from another thread than the one in which the test
    // changes it.
    std::atomic<bool> ticho{false};
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) {
        return ticho ? std::vector<sim::LanDatagram>() : modul.Answer(d);
    });
    std::string error;
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
    TForm1 w;
    w.show();
    // Connected here without the dialog, so the text that the dialog would keep in the record is
    // set by hand. The windows show this text.
    Spojeni::Nastav(w.Dat, ::Linka::TKx7730{"127.0.0.1", lan.Port(), 300});
    ASSERT_TRUE(Spojeni::Pripoj(w.Dat, 0, 9600, 200, 0).ok);
    w.Dat->SPripojeni = Ovladace::Pripojeno(*w.Dat);
    const QString spojeno =
        QStringLiteral("Connected to KX-7730 module 127.0.0.1, UDP port %1 (ABCDEFGH v.1.00)")
            .arg(lan.Port());
    EXPECT_EQ(w.Dat->SPripojeni, spojeno);

    const QString slovy =
        "the KX-7730 module does not answer (powered? network cable? its IP address?) - "
        "KX-7730 access error";
    const QString ztracena = "The link was lost: " + slovy;
    VDialogu(Akce(w, "TypKX3916"), [&](QDialog* f) {
        const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(w.Dat->HNDL);
        // The write is let through for 20 transactions before the module goes silent, so it is cut
        // off in the middle.
        const std::uint32_t pred = s->Diag_CelkemSend;
        QTimer porucha;
        QObject::connect(&porucha, &QTimer::timeout, [&] {
            if (s->Diag_CelkemSend - pred >= 20) ticho = true;
        });
        porucha.start(1);
        Odpovidac odpovedi(Tlacitko(QMessageBox::Ok));
        Klik(f, "Button1");
        porucha.stop();
        ASSERT_EQ(odpovedi.boxy, QStringList{"PrerusenyZapis"});
        EXPECT_TRUE(odpovedi.texty[0].contains("Reason: " + slovy))
            << odpovedi.texty[0].toStdString();

        // While the dialog is still open.
        EXPECT_TRUE(w.Dat->SPripojeni.startsWith(ztracena)) << w.Dat->SPripojeni.toStdString();
        // All the places are looked at while the converter dialog is still open: the panels, the
        // monitor and a new connection dialog must agree on the same words.
        EXPECT_EQ(w.Panel(0)->text(), QStringLiteral(" Link lost"));
        EXPECT_EQ(w.Panel(1)->text(), " " + w.Dat->SPripojeni);
        w.Monitor()->Obnov();
        const QString rozhrani = Text(w.Monitor(), "MonitorRozhrani");
        EXPECT_TRUE(rozhrani.endsWith(", lost")) << rozhrani.toStdString();
        EXPECT_FALSE(rozhrani.contains("open since"));
        EXPECT_EQ(Text(w.Monitor(), "MonitorHlaseni"), w.Dat->SPripojeni);
        {
            TFormPripojeni p(f);
            p.Dat = w.Dat;
            p.show();
            EXPECT_EQ(Text(&p, "Panel1"), w.Dat->SPripojeni);
        }

        // The module answers again, and nothing is connected anew. One read that gets through is
        // enough to take back the news of the loss.
        ticho = false;
        Klik(f, "Button2");
        EXPECT_EQ(Text(f, "StatusBar1_Panel0"), kReadDone);
        Odpovidac zahodit(Tlacitko("Zahodit"));
        f->reject();
    });
    EXPECT_EQ(w.Dat->SPripojeni, spojeno);
    EXPECT_EQ(w.Panel(0)->text(), " Device  " + kIdent);
    EXPECT_TRUE(w.Panel(1)->text().isEmpty()) << w.Panel(1)->text().toStdString();
    EXPECT_FALSE(Text(w.Monitor(), "MonitorRozhrani").endsWith(", lost"));
    EXPECT_NE(Text(w.Monitor(), "MonitorHlaseni"), ztracena);
    // A dialog opened later shows again what the link is connected to, word for word as before the
    // failure.
    TFormPripojeni p;
    p.Dat = w.Dat;
    p.show();
    EXPECT_EQ(Text(&p, "Panel1"), spojeno) << "not a bare OK";
    w.close();
    lan.Stop();
}

// A termination signal during a read or write: the sequence stops after the register in flight,
// the log says how far it got, and the program ends.
TEST_F(Okna, EndingTheProgramStopsAReadOrWriteAfterTheRegisterInFlight) {
    // Each reply late enough that the GUI thread takes the signal within a register, also on a
    // busy machine or under the sanitizers.
    sim::Faults pomalu;
    pomalu.lateMs = 25;
    Poruchy(pomalu);
    // Static, because the message handler below has to be a plain function: a lambda that captures
    // nothing can still reach a static variable.
    static QStringList hlaseni;
    for (const char* tlacitko : {"Button2", "Button1"}) {
        SCOPED_TRACE(tlacitko);
        hlaseni.clear();
        TForm1 w;
        w.show();
        PripojVDialogu(w, "1");
        ASSERT_TRUE(w.Dat->Init);
        const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(w.Dat->HNDL);
        const std::uint32_t pred = s->Diag_CelkemSend;
        TUkonceni ukonceni(&w);
        std::uint32_t priSignalu = 0;
        QTimer spust;
        QObject::connect(&spust, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TFormNastavKX*>(QApplication::activeModalWidget());
            if (!d) return;
            spust.stop();
            // Starts the read or write from the dialog's own event loop, after the timer that
            // found the dialog has returned. The dialog's pointer is copied, since the variable
            // ends with the timer's function.
            QTimer::singleShot(0, d, [&, d] {
                Odpovidac odpovedi(Tlacitko(QMessageBox::Ok));
                QTimer signal;
                QObject::connect(&signal, &QTimer::timeout, [&] {
                    // Waits for three transactions, so the signal falls into a sequence that is
                    // well under way.
                    if (!d->Probiha() || s->Diag_CelkemSend - pred < 3) return;
                    signal.stop();
                    priSignalu = s->Diag_CelkemSend - pred;
                    ::raise(SIGTERM);
                });
                signal.start(1);
                Klik(d, tlacitko);
            });
        });
        spust.start(0);
        // Gathers what the program logs from here until the window has closed. The earlier handler
        // is put back before the checks.
        const QtMessageHandler drive = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { hlaseni << text; });
        // Returns when the dialog has closed, which here is the work of the signal.
        Akce(w, "TypKX3916")->trigger();
        QElapsedTimer t;
        t.start();
        while (w.isVisible() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qInstallMessageHandler(drive);
        EXPECT_FALSE(w.isVisible());
        ASSERT_GT(priSignalu, 0u);
        // A write takes two transactions a register: the write and its read-back. The register in
        // flight when the signal came, and the one in flight when the program took it.
        const std::uint32_t zaRegistr = tlacitko == std::string("Button1") ? 2 : 1;
        // Three transactions of the identification, those made up to the signal, and at most two
        // registers more. That is 2 for a read and 4 for a write on top of the count.
        EXPECT_LE(Log().size(), std::size_t{3 + priSignalu + 2 * zaRegistr})
            << "stopped after the register in flight";
        const QString ocekavane = tlacitko == std::string("Button1")
                                      ? QStringLiteral("KX-3916: Write stopped after register ")
                                      : QStringLiteral("KX-3916: Read stopped after register ");
        bool receno = false;
        // One of the logged lines has to give the model and how far the operation got, since no
        // window is left to say it.
        for (const QString& h : hlaseni) receno = receno || h.startsWith(ocekavane);
        EXPECT_TRUE(receno) << hlaseni.join('\n').toStdString();
        ZapomenLog();
    }
}

// After a dialog closes, the main window has the keyboard again: its Alt keys work without a
// click.
TEST_F(Okna, ClosedDialogGivesTheKeyboardBackToTheMainWindow) {
    TForm1 w;
    w.show();
    for (const char* akce : {"Pipojen1", "TypKX3916", "About1", "KontrolaPortu"}) {
        SCOPED_TRACE(akce);
        VDialogu(Akce(w, akce), [&](QDialog* d) {
            // Moves the focus to the monitor, so the keyboard has to be handed back on purpose and
            // is not simply where it was.
            w.Monitor()->setFocus();  // elsewhere than the main window meanwhile
            d->activateWindow();
            QCoreApplication::processEvents();
            d->reject();
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &w);
    }
}

// The technician's words for a failure come first, chosen by the failure's kind (the interface
// and the link's result code), never by the message's text: a message in another language, or
// one that reads like another kind's, gets its own kind's words. The message stays after them.
TEST(StavLinky, ReasonsInWordsByKind) {
    namespace kody = Uxxx730_dekl;
    const struct {
        std::uint8_t typ;
        std::uint32_t kod;
        const char* zprava;
        const char* slovy;
    } pripady[] = {
        {Txxx730::COM, kody::com::PurgeComm, " Library error (PurgeComm)",
         "device gone (unplugged?) - Library error (PurgeComm)"},
        {Txxx730::KX7730, kody::kx7730::NoReply, "KX-7730 access error",
         "the KX-7730 module does not answer (powered? network cable? its IP address?) - KX-7730 "
         "access error"},
        // The silent module recognised by its code whatever its message says.
        {Txxx730::KX7730, kody::kx7730::NoReply, "Modul KX-7730 neodpovídá",
         "the KX-7730 module does not answer (powered? network cable? its IP address?) - Modul "
         "KX-7730 neodpovídá"},
        {Txxx730::KX7730, kody::kx7730::Network, "Network access error",
         "the network does not take the request (cable? address?) - Network access error"},
        {Txxx730::USB7730, kody::usb7730::NoReply, "USB-7730 access error",
         "the USB-7730 module does not answer (unplugged?) - USB-7730 access error"},
        // The KX-7730's code of another interface's link is no silent KX-7730 module.
        {Txxx730::PCI7730, kody::kx7730::NoReply, "KX-7730 access error",
         "the link failed - KX-7730 access error"},
        {Txxx730::COM, 0, " The link was closed: its device is gone.",
         "device gone (unplugged?) - The link was closed: its device is gone."},
        {Txxx730::COM, kody::kNoReply, "Timeout - no reply",
         "the converter does not answer (powered? wired? its address?) - Timeout - no reply"},
        {Txxx730::KX7730, kody::kx7730::kBase + kody::kNoReply, "Timeout - no reply",
         "the converter does not answer (powered? wired? its address?) - Timeout - no reply"},
        {Txxx730::MCOM, kody::kCrcError, "Reply CRC error",
         "garbled replies (baud rate? wiring? interference?) - Reply CRC error"},
        {Txxx730::MCOM, kody::mcom::ModbusReply, "Modbus reply error",
         "garbled replies (baud rate? wiring? interference?) - Modbus reply error"},
        {Txxx730::PCI7734U, kody::pci7734u::NoReply, "Interface access error",
         "device gone (unplugged?) - Interface access error"},
        {Txxx730::PCI7730, kody::pci7730::CardRead, "PCI-7730 card error (read)",
         "the link failed - PCI-7730 card error (read)"},
        {Txxx730::COM, 97, "Something new", "the link failed - Something new"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava);
        EXPECT_EQ(Ovladace::DuvodSlovy(p.typ, p.kod, QString::fromUtf8(p.zprava)),
                  QString::fromUtf8(p.slovy));
        // The sentence about a lost link is the same reason with a fixed beginning, so the two
        // cannot disagree.
        EXPECT_EQ(Ovladace::Ztracena(p.typ, p.kod, QString::fromUtf8(p.zprava)),
                  "The link was lost: " + QString::fromUtf8(p.slovy));
    }
}

// An absent COM port's whole reason is in the status box (wrapped, and in its tooltip); the
// dialog can be made larger and the box takes the room.
TEST_F(Okna, ConnectionDialogShowsTheWholeReasonAndGrows) {
    platform::SetComDevice(2, dir_.filePath(QStringLiteral("none")).toStdString());
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    Edit(&f, "Edit2")->setText("2");
    Klik(&f, "Button1");
    // Lets the layout settle around the longer text before sizes are measured.
    QCoreApplication::processEvents();
    auto* stav = Ovladac<QLabel>(&f, "Panel1");
    const QString text = stav->text();
    EXPECT_TRUE(text.contains("orva-cli doctor")) << text.toStdString();
    EXPECT_EQ(stav->toolTip(), text);
    // The height that the wrapped text needs at this width, against the height that it got.
    EXPECT_GE(stav->height(), stav->heightForWidth(stav->width())) << "no line is cut off";
    EXPECT_LE(stav->width(), Ovladac<QWidget>(&f, "Panel1Oblast")->width());

    EXPECT_LT(f.minimumSize().height(), f.maximumSize().height()) << "resizable";
    const int vyska = Ovladac<QWidget>(&f, "Panel1Oblast")->height();
    f.resize(f.width(), f.height() + 100);
    QCoreApplication::processEvents();
    // The whole 100 pixels go to the area of the status text, and the other parts of the dialog
    // keep their height.
    EXPECT_EQ(Ovladac<QWidget>(&f, "Panel1Oblast")->height(), vyska + 100);
}

// What Check serial ports of a connection dialog shows for COM port 2, typed in.
QString DoktorPortu2(Dekl::TData* dat) {
    TFormPripojeni f;
    f.Dat = dat;
    f.show();
    Edit(&f, "Edit2")->setText("2");
    QString zprava;
    // Posted before the click, which does not return while the report is open. It reads the report
    // and closes it; if no dialog came, the text stays empty and the caller's checks fail.
    QTimer::singleShot(0, &f, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        zprava = Ovladac<QPlainTextEdit>(d, "Zprava")->toPlainText();
        d->reject();
    });
    Klik(&f, "ButtonDoktor");
    return zprava;
}

// Check serial ports shows the doctor's findings for the port typed in.
TEST_F(Okna, CheckSerialPortsButtonShowsTheDoctorsFindings) {
    const std::string chybi = dir_.filePath(QStringLiteral("none")).toStdString();
    platform::SetComDevice(2, chybi);
    const QString zprava = DoktorPortu2(&dat_);
    EXPECT_TRUE(zprava.contains(QString::fromStdString(chybi))) << zprava.toStdString();
    // The same examination is made directly, and the window must show its text unchanged. It
    // stands on the same path, port number and user, so the two results can be equal.
    const platform::TPosudek posudek =
        platform::VysetriZarizeni(chybi, 2, platform::TIdentita::Current());
    EXPECT_EQ(zprava, QString::fromStdString(platform::Text(posudek)));
}
// The connection dialog's doctor in Czech, line by line: its frame and a finding, with the path
// and the command in it as the core gives them.
TEST_F(Okna, CheckSerialPortsButtonShowsTheFindingsInCzech) {
    const QString chybi = dir_.filePath(QStringLiteral("none"));
    platform::SetComDevice(2, chybi.toStdString());
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    // Unloads the translation at the end of the test, also after a fatal failure.
    struct Zpet {
        ~Zpet() { Preklad::Nacti(QString()); }
    } zpet;
    const QString zprava = DoktorPortu2(&dat_);
    // Only the words are translated. The path, the finding's short name and the command to run
    // stay as they are, because a user may have to type or search for them.
    EXPECT_TRUE(zprava.contains(chybi + "  (COM2)\n  problém missing: " + chybi +
                                " neexistuje: zařízení není zapojeno, jeho ovladač není zaveden, "
                                "nebo je jméno chybné (`orva-cli doctor` vypíše přítomná sériová "
                                "zařízení)\n"))
        << zprava.toStdString();
    EXPECT_TRUE(zprava.endsWith("\nNalezen 1 problém.\n")) << zprava.toStdString();
}
}  // namespace

namespace {

// The offscreen platform warns whenever a fixed-size dialog is shown; that says nothing here.
QtMessageHandler predchozi = nullptr;
// Drops that one warning and hands all other messages on, so real warnings still appear in the
// output of the tests. The handler before it is kept when this one is installed.
void Zpravy(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    predchozi(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set only when nothing was chosen, so a run can still use a real screen. It has to happen
    // before QApplication is created, which picks its platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application exists, so that it covers messages from its start as well.
    // The return value is the handler that Zpravy passes the rest to.
    predchozi = qInstallMessageHandler(Zpravy);
    QApplication app(argc, argv);
    // The expected texts have the decimal point and the English names whatever the machine's
    // language is. Tests that need another locale set it for themselves and put this one back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RUN_ALL_TESTS();
}

#include "test_ui.moc"
