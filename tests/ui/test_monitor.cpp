// Tests of the link monitor: its figures, logs, columns, times and log file.
#include <QCheckBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTableView>
#include <chrono>

#include "converters/Casy.h"
#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "platform/IniFile.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "tests/ui/UiFixture.h"
#include "ui/Monitor.h"

using namespace uitest;

namespace {

// The monitor after a read that failed midway: figures, both logs and the CSV.
TEST_F(Okna, MonitorShowsTheLinkAndItsTransactions) {
    TForm1 w;
    w.show();
    TMonitor* m = w.Monitor();
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isEnabled()) << "drawn in the ordinary colour";

    w.Dat->Timeout = 30;
    w.Dat->Opakovani = 1;
    const auto predOtevrenim = std::chrono::system_clock::now();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    EXPECT_FALSE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    // The link says when it was opened, in the locale's short date and time.
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(w.Dat->HNDL);
    ASSERT_TRUE(s && s->CasSpusteni);
    EXPECT_GE(*s->CasSpusteni, predOtevrenim);
    EXPECT_LE(*s->CasSpusteni, std::chrono::system_clock::now());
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
    EXPECT_EQ(Text(m, "MonitorChybovost"), QStringLiteral("3.4 %"));
    const TModelLogu& log = m->Model();
    ASSERT_EQ(log.rowCount(), 29);
    auto bunka = [&](int row, int col) { return log.index(row, col).data().toString(); };
    EXPECT_EQ(bunka(0, TModelLogu::Cislo), QStringLiteral("28"));
    EXPECT_EQ(bunka(0, TModelLogu::Vyslano), QStringLiteral("00 66 00 00 1E 1E 00 00"));
    EXPECT_EQ(bunka(0, TModelLogu::Vysledek), QStringLiteral("4 Timeout - no reply"));
    EXPECT_EQ(bunka(0, TModelLogu::Opak), QStringLiteral("1"));
    EXPECT_GE(bunka(0, TModelLogu::DobaRoz).toDouble(), 60.0) << "two attempts of 30 ms";
    EXPECT_EQ(bunka(1, TModelLogu::Vysledek), QStringLiteral("0 OK"));
    EXPECT_EQ(bunka(1, TModelLogu::Vyslano), QStringLiteral("00 66 00 00 1D 1D 00 00"));
    EXPECT_EQ(bunka(28, TModelLogu::Vyslano), QStringLiteral("00 C8 00 00 00 00 00 00"));

    const QStringList csv = log.Csv().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 30);
    EXPECT_EQ(csv[0], QStringLiteral("No.,Date,Time,Sent,Received,StatusR,Result,Message,"
                                     "Repetitions,Doba485 [ms],DobaRoz [ms]"));
    const QStringList prvni = csv[1].split(',');
    ASSERT_EQ(prvni.size(), 11) << csv[1].toStdString();
    EXPECT_EQ(prvni[0], QStringLiteral("28"));
    EXPECT_EQ(prvni[3], QStringLiteral("00 66 00 00 1E 1E 00 00"));
    EXPECT_EQ(prvni[4], Mezery(0) + "00" + QStringLiteral(" 00").repeated(15));
    EXPECT_EQ(prvni[6], QStringLiteral("4"));
    EXPECT_EQ(prvni[7], QStringLiteral("Timeout - no reply"));
    EXPECT_EQ(prvni[8], QStringLiteral("1"));
    const QString soubor = dir_.filePath(QStringLiteral("link.csv"));
    ASSERT_EQ(m->UlozCsv(soubor), QString());
    QFile f(soubor);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), log.Csv());

    // The failed transactions alone.
    Ovladac<QCheckBox>(m, "MonitorJenChybne")->setChecked(true);
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(bunka(0, TModelLogu::Cislo), QStringLiteral("28"));
    EXPECT_EQ(log.Csv().count('\n'), 2);

    // It follows the link by itself: a read in the dialog shows without a refresh asked for.
    Poruchy({});
    Ovladac<QCheckBox>(m, "MonitorJenChybne")->setChecked(false);
    TFormNastavKX3916 d(&w);
    d.Dat = w.Dat;
    d.show();
    Klik(&d, "Button2");
    QElapsedTimer t;
    t.start();
    while (log.rowCount() < 29 + 55 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Text(m, "MonitorTransakce"), QString::number(29 + 55));

    // Without a link the hint comes back.
    Spojeni::Odpoj(w.Dat);
    m->Obnov();
    EXPECT_TRUE(Ovladac<QLabel>(m, "Napoveda")->isVisible());
    EXPECT_EQ(log.rowCount(), 0);
}

// While a transaction is in flight the table shows only those that ended, each with its entry,
// and the count says that one more is under way.
TEST_F(Okna, MonitorShowsNoRowForATransactionInFlight) {
    TForm1 w;
    w.show();
    TMonitor* m = w.Monitor();
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    sim::Faults pomalu;
    pomalu.lateMs = 20;
    Poruchy(pomalu);
    const TModelLogu& log = m->Model();
    const QString kNic = QStringLiteral("00 00 00 00 00 00 00 00");
    int vzorku = 0, behem = 0;
    QStringList chyby;
    QTimer vzorek;
    QObject::connect(&vzorek, &QTimer::timeout, [&] {
        m->Obnov();
        ++vzorku;
        const QString pocet = Text(m, "MonitorTransakce");
        if (pocet.contains(QStringLiteral("in flight"))) ++behem;
        if (pocet.section(' ', 0, 0) != QString::number(log.rowCount()))
            chyby << pocet + " beside " + QString::number(log.rowCount()) + " rows";
        // A row without an entry would show no request.
        for (int row = 0; row < log.rowCount(); ++row)
            if (log.index(row, TModelLogu::Vyslano).data().toString() == kNic)
                chyby << "row " + QString::number(row) + " of " + QString::number(log.rowCount());
    });
    vzorek.start(3);
    VDialogu(Akce(w, "TypKX3916"), [&](QDialog* d) {
        Klik(d, "Button2");
        Odpovidac zahodit(Tlacitko("Zahodit"));
        Klik(d, "Button4");
    });
    vzorek.stop();
    EXPECT_EQ(chyby, QStringList());
    EXPECT_GT(behem, 0) << "of " << vzorku << " looks, none during a transaction";
    m->Obnov();
    EXPECT_EQ(Text(m, "MonitorTransakce"), QString::number(3 + 55));
    EXPECT_EQ(log.rowCount(), 3 + 55);
}

// A USB-7730 module on the tty backend vanishes during a read: the dialog, the record's lost-link
// text and the monitor tell it in that backend's words, never in those of FTDI's library that
// the link does not use; the monitor names the backend.
TEST_F(Okna, UsbLinkTellsItsFailuresInItsBackendsWords) {
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) {
        sim::UsbFaults pomalu;
        pomalu.lateMs = 10;
        m.SetFaults(pomalu);
        return m.Converter().SetIdentification("ABCDEFGH1.00");
    });
    const QString root = dir_.filePath(QStringLiteral("root"));
    usb.SetSysroot(root.toStdString());
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    TForm1 w;
    w.show();
    Spojeni::Nastav(
        w.Dat, Linka::TUsb7730{Linka::TVyber::Podle, 18000043, 500, platform::D2xxBackend::Tty});
    const Spojeni::TVysledek v = Spojeni::Pripoj(w.Dat, 0, 9600, 200, 0);
    ASSERT_TRUE(v.ok) << v.text.toStdString();
    TMonitor* m = w.Monitor();
    m->Obnov();
    EXPECT_TRUE(Text(m, "MonitorZarizeni").contains("through the kernel's USB serial driver (tty)"))
        << Text(m, "MonitorZarizeni").toStdString();

    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(w.Dat->HNDL);
    TFormNastavKX3916 f(&w);
    f.Dat = w.Dat;
    f.show();
    QTimer odpojit;
    QObject::connect(&odpojit, &QTimer::timeout, [&] {
        if (s->Diag_CelkemSend > 10) {
            odpojit.stop();
            usb.Unplug();
        }
    });
    odpojit.start(1);
    Klik(&f, "Button2");
    m->Obnov();
    qunsetenv("ORVA_SYSROOT");
    const TModelLogu& log = m->Model();
    ASSERT_GT(log.rowCount(), 0);
    const QStringList texty = {Text(&f, "StatusBar1_Panel0"), w.Dat->SPripojeni,
                               log.index(0, TModelLogu::Vysledek).data().toString(), log.Csv()};
    EXPECT_TRUE(w.Dat->Ztracena) << texty.join('\n').toStdString();
    for (const QString& t : texty) EXPECT_FALSE(t.contains("FTD2XX")) << t.toStdString();
    Spojeni::Odpoj(w.Dat);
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
    ASSERT_TRUE(QFile::link(log, odkaz));
    const auto vyber = TMonitor::VyberDenik;
    struct {
        QString path;
        bool zapnuto;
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

    VDialogu(Akce(w, "TypKX3916"), [&](QDialog* d) {
        Klik(d, "Button2");
        Odpovidac zahodit(Tlacitko("Zahodit"));
        Klik(d, "Button4");
    });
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
    ASSERT_EQ(lines.size(), 55 + 1) << "the read's transactions and the end of the last line";
    EXPECT_TRUE(lines.back().isEmpty());
    // The read, oldest first in the file, newest first in the monitor's table.
    for (int i = 0; i < 55; ++i) {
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
        EXPECT_EQ(o.value("request").toString(),
                  model.index(row, TModelLogu::Vyslano).data().toString().remove(' ').toLower());
        EXPECT_EQ(o.value("reply").toString().left(16),  // the table shows the first 8 bytes
                  model.index(row, TModelLogu::Prijato).data().toString().remove(' ').toLower());
    }
    // Off, nothing more is logged.
    Spojeni::Odpoj(w.Dat);
    PripojVDialogu(w, "1");
    ASSERT_TRUE(w.Dat->Init);
    EXPECT_EQ(celyLog(), data);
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
        sim_.With([&](sim::ConverterSim& c) {
            c.SetEnvelope(std::string_view(p.linka) == "Modbus COM");
        });
        Dekl::TData dat;
        Dekl::SetDefaults(&dat);
        p.nastav(&dat);
        const Spojeni::TVysledek v = Spojeni::Pripoj(&dat, 0, p.rychlost, 300, 0);
        ASSERT_TRUE(v.ok) << v.text.toStdString() << " " << v.detail.toStdString();
        TModelLogu log;
        log.Nastav(&dat, false);
        ASSERT_GT(log.rowCount(), 0);
        const QString naLince = log.index(0, TModelLogu::Doba485).data().toString();
        const QString celkem = log.index(0, TModelLogu::DobaRoz).data().toString();
        static const QRegularExpression ms(QStringLiteral("^\\d+\\.\\d$"));
        EXPECT_EQ(ms.match(naLince).hasMatch(), p.naLince) << naLince.toStdString();
        EXPECT_EQ(naLince.isEmpty(), !p.naLince) << naLince.toStdString();
        EXPECT_EQ(ms.match(celkem).hasMatch(), p.celkem) << celkem.toStdString();
        EXPECT_EQ(celkem.isEmpty(), !p.celkem) << celkem.toStdString();
        // The header says why a column stays empty; the CSV keeps the log's figures.
        const QString popis =
            log.headerData(TModelLogu::Doba485, Qt::Horizontal, Qt::ToolTipRole).toString();
        EXPECT_EQ(popis.contains(QStringLiteral("does not measure")), !p.naLince)
            << popis.toStdString();
        const QStringList csv = log.Csv().split(u'\n');
        ASSERT_GT(csv.size(), 1);
        EXPECT_TRUE(ms.match(csv[1].section(u',', -2, -2)).hasMatch()) << csv[1].toStdString();
        EXPECT_TRUE(ms.match(csv[1].section(u',', -1, -1)).hasMatch()) << csv[1].toStdString();
        log.Nastav(nullptr, false);
        Spojeni::Odpoj(&dat);
    }
    sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
    qunsetenv("ORVA_SYSROOT");
}

}  // namespace
