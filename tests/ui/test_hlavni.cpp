// Tests of the main window, devices plugged in and out, and what every window shares.
#include <signal.h>
#include <sys/inotify.h>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>

#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "tests/ui/UiFixture.h"
#include "ui/About.h"
#include "ui/HlidacZarizeni.h"
#include "ui/Monitor.h"
#include "ui/Ovladace.h"
#include "ui/Ukonceni.h"
#include "ui/VyberPortu.h"

using namespace uitest;

namespace {

TEST_F(Okna, MainWindowStartsFromTheSettingsFile) {
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[COMx]\r\nPort=7\r\n");
    ini.close();

    TForm1 w;
    EXPECT_EQ(w.Dat, nullptr);
    w.show();
    ASSERT_NE(w.Dat, nullptr);
    EXPECT_EQ(w.Dat->COM_Port, 7);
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
    // A failed attempt keeps the link that was open.
    PripojVDialogu(w, "300");
    EXPECT_EQ(w.Panel(0)->text(), " Device  " + kIdent);
    EXPECT_TRUE(w.Dat->Init);
    EXPECT_FALSE(PortVolny(sim_.SlavePath()));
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
        EXPECT_EQ((w.Dat->*model->zaznam).Poznamka, "stored" + Mezery(50));
    }
}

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
    for (int i = 0; i < 2; ++i) {
        VDialogu(Akce(w, "About1"), [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral(" About ORVA"));
            EXPECT_EQ(Text(d, "Label2"), QStringLiteral("Version  1.50"));
            EXPECT_EQ(Text(d, "Label6"), "Settings: " + Dekl::SettingsPath());
            QTest::mouseClick(Ovladac<QLabel>(d, "Label5"), Qt::LeftButton);
            Klik(d, "Button1");
        });
    }
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(prohlizec.otevreno,
              (QList<QUrl>{QUrl(TFormOProgramu::kAdresa), QUrl(TFormOProgramu::kAdresa)}));
}

// The kernel's record of file closes: whether the settings were written before the port closed.
class Poradi {
  public:
    Poradi(const QString& slozka, const std::string& port)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        slozka_ = inotify_add_watch(fd_, QFile::encodeName(slozka).constData(),
                                    IN_CLOSE_WRITE | IN_MOVED_TO);
        port_ = inotify_add_watch(fd_, port.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~Poradi() { ::close(fd_); }
    bool Platne() const { return fd_ >= 0 && slozka_ >= 0 && port_ >= 0; }
    // 'S' for a settings file written, 'P' for the port closed, in the order they happened.
    std::string Udalosti() {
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

    Poradi poradi(dir_.path(), sim_.SlavePath());
    ASSERT_TRUE(poradi.Platne());
    Akce(w, "Konec2")->trigger();
    QElapsedTimer t;
    t.start();
    while (w.isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string udalosti = poradi.Udalosti();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Dat, nullptr);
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
        QFile::remove(Dekl::SettingsPath());
        TForm1 w;
        w.show();
        TUkonceni ukonceni(&w);
        QTimer signal;
        QObject::connect(&signal, &QTimer::timeout, [&] {
            if (stav == SUpravami) {
                auto* d = qobject_cast<TFormNastavKX*>(QApplication::activeModalWidget());
                if (!d) return;
                Edit(d, "Edit3")->setText("edited");
            }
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
        EXPECT_EQ(w.Dat, nullptr);
        EXPECT_TRUE(QFile::exists(Dekl::SettingsPath()));
    }
}

// The menu bar lets go of its item before the dialog opens.
TEST_F(Okna, MenuItemIsNotHighlightedWhileItsDialogIsOpen) {
    TForm1 w;
    w.show();
    QMenuBar* menu = w.menuBar();
    QAction* pripojit = Akce(w, "Pipojen1");
    bool otevreno = false;
    QAction* aktivni = pripojit;
    QTimer casovac;
    QObject::connect(&casovac, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        otevreno = true;
        aktivni = menu->activeAction();
        d->reject();
    });
    casovac.start(10);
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
    for (const char* d : {"/proc", "/dev", "/sys/class/tty/ttyS0"})
        ASSERT_TRUE(QDir().mkpath(root.path() + d));
    QFile type(root.path() + "/sys/class/tty/ttyS0/type");
    ASSERT_TRUE(type.open(QIODevice::WriteOnly));
    type.write("4\n");
    type.close();
    qputenv("ORVA_SYSROOT", root.path().toUtf8());
    TForm1 w;
    w.show();
    VDialogu(Akce(w, "KontrolaPortu"), [&](QDialog* d) {
        auto* zprava = Ovladac<QPlainTextEdit>(d, "Zprava");
        const QString uart = root.path() + "/dev/ttyS0\n";
        EXPECT_TRUE(zprava->toPlainText().endsWith("No problem found.\n"))
            << zprava->toPlainText().toStdString();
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

// A module that stops answering during a write: the main window, its monitor and the connection
// dialog say the link is lost and why, in words first; a read that gets through again says what
// the link is connected to.
TEST_F(Okna, LinkLostDuringAWriteShowsEverywhereUntilItAnswersAgain) {
    sim::LanModuleSim modul;
    modul.Converter().SetIdentification("ABCDEFGH1.00");
    std::atomic<bool> ticho{false};
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) {
        return ticho ? std::vector<sim::LanDatagram>() : modul.Answer(d);
    });
    std::string error;
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
    TForm1 w;
    w.show();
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
            QTimer::singleShot(0, d, [&, d] {
                Odpovidac odpovedi(Tlacitko(QMessageBox::Ok));
                QTimer signal;
                QObject::connect(&signal, &QTimer::timeout, [&] {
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
        const QtMessageHandler drive = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { hlaseni << text; });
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
        EXPECT_LE(Log().size(), std::size_t{3 + priSignalu + 2 * zaRegistr})
            << "stopped after the register in flight";
        const QString ocekavane = tlacitko == std::string("Button1")
                                      ? QStringLiteral("KX-3916: Write stopped after register ")
                                      : QStringLiteral("KX-3916: Read stopped after register ");
        bool receno = false;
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
        EXPECT_EQ(Ovladace::Ztracena(p.typ, p.kod, QString::fromUtf8(p.zprava)),
                  "The link was lost: " + QString::fromUtf8(p.slovy));
    }
}

// ---- Devices plugged in and out -----------------------------------------------------------------

// A USB serial adapter in a fake machine tree, laid out as the kernel and udev lay it out: the USB
// device folder with product and serial number, its tty below it, the node and the by-id name.
class Adapter {
  public:
    Adapter(const QString& root, const QString& tty, const QString& product, const QString& serial)
        : root_(root), tty_(tty), product_(product), serial_(serial) {}
    QString Uzel() const { return root_ + "/dev/" + tty_; }
    QString ById() const {
        return root_ + "/dev/serial/by-id/usb-" + QString(product_).replace(u' ', u'_') + '_' +
               serial_ + "-if00-port0";
    }
    // Without byId, the node alone: udev has not yet made (or removed) the by-id name.
    void Zapoj(bool byId = true) const {
        const QString usb = root_ + "/sys/devices/usb1/1-" + tty_;
        for (const QString& d : {usb + "/1-2:1.0/" + tty_, root_ + "/sys/class/tty/" + tty_})
            ASSERT_TRUE(QDir().mkpath(d));
        Zapis(usb + "/product", product_ + '\n');
        Zapis(usb + "/serial", serial_ + '\n');
        ASSERT_TRUE(
            QFile::link(usb + "/1-2:1.0/" + tty_, root_ + "/sys/class/tty/" + tty_ + "/device"));
        Zapis(Uzel(), QString());
        if (byId) {
            ASSERT_TRUE(QFile::link(Uzel(), ById()));
        }
    }
    void Odpoj(bool byId = true) const {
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

// The Devices list, the connection dialog's device hint and its USB-7730 module list follow
// adapters and modules as they come and go, keeping what the user chose while it is there.
TEST_F(Okna, DeviceListsFollowPlugging) {
    const QString root = dir_.filePath(QStringLiteral("root"));
    for (const QString& d : {root + "/dev/serial/by-id", root + "/sys/class/tty"})
        ASSERT_TRUE(QDir().mkpath(d));
    const Adapter a(root, "ttyUSB3", "USB-RS485 Cable", "FT4XYZ");
    const Adapter b(root, "ttyUSB4", "USB Serial", "A10B");
    b.Zapoj();
    ZapisIni("[Connection]\nShowInterfaces=1\n[Ports]\nCOM4=" + a.ById().toUtf8() + "\n");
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
    EXPECT_EQ(v.Vybrane(), b.ById());
    EXPECT_TRUE(Text(&f, "LabelZarizeni").endsWith(", not plugged in"))
        << Text(&f, "LabelZarizeni").toStdString();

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
        EXPECT_TRUE(Dockej([&] { return radky() == k.radky; })) << radky().join(u' ').toStdString();
        EXPECT_EQ(v.Vybrane(), k.vybrane);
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
    usb.SetSysroot(root.toStdString(), {"ttyUSB9", "USB-7730", "18000043"});
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 1; }));
    EXPECT_EQ(moduly->itemText(0), QStringLiteral("18000043"));
    EXPECT_EQ(moduly->currentIndex(), -1);
    moduly->activated(0);
    EXPECT_EQ(Edit(&f, "Edit6")->text(), QStringLiteral("18000043"));
    EXPECT_EQ(Combo(&f, "ComboBox5")->currentIndex(), 1);  // by serial number
    usb.Unplug();
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 0; }));
    ASSERT_TRUE(usb.Plug(&error)) << error;
    ASSERT_TRUE(Dockej([&] { return moduly->count() == 1; }));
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
    ASSERT_EQ(pred.ById(), po.ById());
    pred.Zapoj();
    platform::ClearComDevices();
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    TFormVyberPortu v(4);
    v.show();
    auto radky = [&] {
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
    const QString byId = root + "/dev/serial/by-id/usb-KX_KX-3916_K100-if00-port0";
    const QString jinyById = root + "/dev/serial/by-id/usb-KX_KX-3916_K200-if00-port0";
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
    usb.SetSysroot(root.toStdString(), {"ttyUSB0", "USB-7730", "18000043"});
    // Another module, as the kernel lists it (its tty leads nowhere: it must not be tried).
    const QString jinyUsb = root + "/sys/devices/usb1/1-5";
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
        const QString odpojeno = "T" + p.nazev.mid(1) + " was unplugged.";

        p.odpoj();
        ASSERT_TRUE(Dockej([&] { return !w.Dat->Init; }));
        EXPECT_EQ(w.Dat->HNDL, nullptr);
        EXPECT_EQ(w.Panel(1)->text(), ' ' + odpojeno);
        EXPECT_EQ(w.Panel(0)->text(), QStringLiteral(" Device  "));
        EXPECT_TRUE(Text(w.Monitor(), "Napoveda").startsWith(odpojeno));
        EXPECT_TRUE(PortVolny(sim_.SlavePath()));

        QSignalSpy zmeny(THlidacZarizeni::Instance(), &THlidacZarizeni::zmena);
        p.jiny();
        ASSERT_TRUE(Dockej([&] { return zmeny.count() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.Dat->Init);
        EXPECT_EQ(w.Panel(1)->text(), ' ' + odpojeno);

        p.vrat();
        ASSERT_TRUE(Dockej([&] { return w.Dat->Init; })) << w.Panel(1)->text().toStdString();
        EXPECT_EQ(w.Panel(1)->text(), " Reconnected to " +
                                          p.nazev.mid(p.nazev.startsWith("the device") ? 11 : 4) +
                                          " (" + kIdent + ").");
        EXPECT_EQ(w.Panel(0)->text(), " Device  " + kIdent);
        EXPECT_EQ(Text(w.Monitor(), "MonitorHlaseni"), w.Panel(1)->text().mid(1));
        QString typVerze;
        EXPECT_EQ(Spojeni::Identifikuj(w.Dat->HNDL, 0, &typVerze), 0u);
        EXPECT_EQ(typVerze, kIdent);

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
        QFile nicNeodpovida(root + "/dev/ttyUSB7");  // not a terminal: the open fails
        ASSERT_TRUE(nicNeodpovida.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/dev/ttyUSB7", byId));
    const QString zpet = " The device " + byId + " is back, but the link did not open: ";
    ASSERT_TRUE(Dockej([&] { return w.Panel(1)->text().startsWith(zpet); }))
        << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().endsWith(". Trying again.")) << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().contains(byId + ": not a serial device)"))
        << w.Panel(1)->text().toStdString();
    EXPECT_FALSE(w.Dat->Init);

    QFile::remove(byId);
    ASSERT_TRUE(QFile::link(slave, byId));
    ASSERT_TRUE(Dockej([&] { return w.Dat->Init; })) << w.Panel(1)->text().toStdString();
    EXPECT_TRUE(w.Panel(1)->text().startsWith(" Reconnected to " + byId));
    w.close();
    qunsetenv("ORVA_SYSROOT");
}

// ---- Every window: sizes, Alt keys, names for screen readers, window buttons --------------------

// The dialog keeps one size whatever the interface and however long the status text.
TEST_F(Okna, DialogsHaveAFixedSize) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    // The connection dialog can be resized by hand, but keeps its size by itself.
    const QSize velikost = f.size();
    const int vyskaStavu = Ovladac<QLabel>(&f, "Panel1")->height();
    for (int typ : {1, 2, 3, 4, 5, 0}) {
        Combo(&f, "ComboBox2")->setCurrentIndex(typ);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.size(), velikost) << typ;
    }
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
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
    }
}

// What a screen reader says of each control that takes the keyboard or a click: a name of its
// own, a label that names it (its buddy), or a button's text. The main window (with and without
// a link) and every model's converter dialog, walked whole.
TEST_F(Okna, EveryControlHasANameForScreenReaders) {
    auto bezJmena = [](const QWidget* okno) {
        QStringList chybi;
        QSet<const QWidget*> popsane;
        for (const QLabel* l : okno->findChildren<QLabel*>())
            if (l->buddy() && !l->text().remove(u'&').trimmed().isEmpty()) popsane << l->buddy();
        for (const QWidget* w : okno->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(okno) || !w->isEnabled()) continue;
            const auto* tlacitko = qobject_cast<const QAbstractButton*>(w);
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
        Edit(f.get(), "Edit3")->setText("Pump 3   ");
        EXPECT_EQ(Text(f.get(), "LabelDelkaPoznamky"), QStringLiteral("6 of 45 characters"));
        EXPECT_FALSE(Ovladac<QLabel>(f.get(), "LabelDelkaPoznamky")->font().bold());
        Edit(f.get(), "Edit3")->setText(QString(45, QLatin1Char('x')));
        EXPECT_EQ(Text(f.get(), "LabelDelkaPoznamky"), QStringLiteral("45 of 45 characters"));
        EXPECT_TRUE(Ovladac<QLabel>(f.get(), "LabelDelkaPoznamky")->font().bold())
            << "a full note box says so";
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
    Combo(&f, "ComboBox2")->setCurrentIndex(1);
    Edit(&f, "Edit4")->setText("1");
    EXPECT_TRUE(Ovladac<QPushButton>(&f, "ButtonPorty2")->isVisible());
    EXPECT_TRUE(Text(&f, "LabelZarizeni2").startsWith(QString::fromStdString(sim_.SlavePath())));

    TFormOProgramu o;
    EXPECT_FALSE(o.windowFlags() & Qt::WindowMaximizeButtonHint);
}

}  // namespace

#include "test_hlavni.moc"
