// Tests of the Fleet window against two simulated converters.
#include <QDir>
#include <QFileDialog>
#include <QTableWidget>
#include <QToolButton>
#include <chrono>

#include "converters/Flotila.h"
#include "converters/FlotilaBeh.h"
#include "tests/ui/UiFixture.h"
#include "ui/Flotila.h"
#include "ui/Monitor.h"
#include "ui/Preklad.h"

using namespace uitest;

namespace {

// The fixture's converter and a second one, each on its own pseudo-terminal, both KX-3916s holding
// the defaults, and an inventory of the two.
class OknoFlotily : public Okna {
  public:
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
        druhy_.Stop();
        Okna::TearDown();
    }
    sim::PtySim& Sim(int i) { return i == 0 ? sim_ : druhy_; }
    // The inventory file of both converters wanting the config members given.
    QString Inventar(const QString& config0, const QString& config1) {
        const QString cesta = dir_.filePath(QStringLiteral("fleet.json"));
        QFile f(cesta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
        Klik(f, tlacitko);
        ASSERT_TRUE(f->Bezi());
        ASSERT_TRUE(QTest::qWaitFor([f] { return !f->Bezi(); }, 30000));
    }
    static QString Bunka(const TFormFlotila* f, int radek, int sloupec) {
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
    TFormFlotila::VyberInventar = [cesta](QWidget*, const QString&) { return cesta; };
    TForm1 w;
    w.show();
    VDialogu(Akce(w, "Flotila1"), [&](QDialog* d) {
        auto* f = qobject_cast<TFormFlotila*>(d);
        ASSERT_NE(f, nullptr);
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
        EXPECT_EQ(Bunka(f, 0, TFormFlotila::Registry), "to write: 4 registers");
        EXPECT_EQ(
            f->findChild<QTableWidget*>("Tabulka")->item(0, TFormFlotila::Registry)->toolTip(),
            "to write: 11 12 2 3");
        EXPECT_EQ(Bunka(f, 1, TFormFlotila::Zmeny), QString::fromUtf8("TX Mode: ORVA → ON"));
        EXPECT_EQ(Text(f, "Souhrn"), "2 converters: 2 would-change");
        EXPECT_TRUE(Zapsane(0).empty());
        EXPECT_TRUE(Zapsane(1).empty());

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
        TFormFlotila::VyberAdresar = puvodniAdresar;
        for (int i = 0; i < 2; ++i) {
            const QString soubor = zalohy + (i == 0 ? "/boiler-a.json" : "/boiler-b.json");
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Stav), "saved");
            EXPECT_EQ(Bunka(f, i, TFormFlotila::Registry), soubor);
            EXPECT_TRUE(Obsah(soubor).contains(i == 0 ? "\"Presah\": 800" : "\"TX_Mode\": 1"))
                << Obsah(soubor).toStdString();
        }
        Klik(f, "Zavrit");
    });
    TFormFlotila::VyberInventar = puvodni;
}

// The backup's folder may be new: the picker shows folders only and makes a new one in the
// folder it shows.
TEST_F(OknoFlotily, BackupFolderPickerMakesANewFolder) {
    const QString slozka = dir_.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(slozka));
    std::unique_ptr<QFileDialog> vyber(TFormFlotila::NovyVyberAdresare(nullptr));
    EXPECT_EQ(vyber->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(vyber->testOption(QFileDialog::ShowDirsOnly));
    vyber->setDirectory(slozka);
    vyber->show();
    auto* nova = vyber->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    ASSERT_NE(nova, nullptr);
    ASSERT_TRUE(nova->isVisible());
    ASSERT_TRUE(nova->isEnabled());
    nova->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QDir(slozka).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1; },
        5000));
}

// A bad inventory shows the core's message, naming the entry and the key, and nothing is sent:
// refused when opened, or (two converters on one line) when applied.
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
        QTest::qWait(50);
        EXPECT_EQ(Pozadavky(0), 0);
    }
}

// One converter failing (silent from the start) leaves the other to be changed; the row says why.
TEST_F(OknoFlotily, OneConverterFailingLeavesTheOtherToGoOn) {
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
    EXPECT_EQ(Zapsane(0), (std::vector<std::uint8_t>{11, 12, 2, 3}));
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Stav), "failed");
    EXPECT_FALSE(Bunka(&f, 1, TFormFlotila::Registry).isEmpty());
    EXPECT_EQ(Bunka(&f, 1, TFormFlotila::Zmeny), "");
    EXPECT_EQ(Text(&f, "Souhrn"), "2 converters: 1 changed, 1 failed");
}

// An entry on the line that the main window holds open is this program's own connection: a run
// asks to disconnect it first; Cancel runs nothing and keeps the link, Disconnect closes it and
// runs every entry.
TEST_F(OknoFlotily, ARunOnTheMainWindowsLineOffersToDisconnectItFirst) {
    struct Pripad {
        const char* odpoved;
        bool bezi;
    } const pripady[] = {{"Zrusit", false}, {"Odpojit", true}};
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.odpoved);
        TForm1 w;
        w.show();
        PripojVDialogu(w, "1");
        ASSERT_TRUE(w.Dat->Init);
        const QString cesta = Inventar(R"("Presah": 800)", R"("Presah": 800)");
        VDialogu(Akce(w, "Flotila1"), [&](QDialog* d) {
            auto* f = qobject_cast<TFormFlotila*>(d);
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->Otevri(cesta));
            ZapomenLogy();
            Odpovidac odpovedi(Tlacitko(p.odpoved));
            Klik(f, "Plan");
            ASSERT_EQ(odpovedi.boxy, QStringList{"OtazkaVlastniLinky"});
            EXPECT_TRUE(odpovedi.texty[0].startsWith(
                "Serial device " + QString::fromStdString(sim_.SlavePath()) +
                " is this program's own connection: the main window holds it (Connected to "
                "COM1 (KX-3916  v.1.00)).\nThe fleet cannot reach boiler-a over it"))
                << odpovedi.texty[0].toStdString();
            EXPECT_FALSE(odpovedi.texty[0].contains("another program"));
            EXPECT_EQ(f->Bezi(), p.bezi);
            if (p.bezi) {
                ASSERT_TRUE(QTest::qWaitFor([f] { return !f->Bezi(); }, 30000));
                EXPECT_EQ(Bunka(f, 0, TFormFlotila::Stav), "would-change");
                EXPECT_EQ(Bunka(f, 1, TFormFlotila::Stav), "would-change");
            } else {
                EXPECT_EQ(Pozadavky(0) + Pozadavky(1), 0) << "nothing was run";
            }
            d->reject();
        });
        EXPECT_EQ(w.Dat->Init, !p.bezi);
        EXPECT_EQ(PortVolny(sim_.SlavePath()), p.bezi);
        Spojeni::Odpoj(w.Dat);
    }
}

// A converter that answers a register's write and then falls silent: that register is told as
// one that may already hold the new value, not as one left unwritten.
TEST_F(OknoFlotily, ARegisterAnsweredButNotReadBackIsShownAsUncertain) {
    druhy_.With([](sim::ConverterSim& c) {
        sim::Faults f;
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
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
            });
        TFormFlotila f;
        f.show();
        ASSERT_TRUE(f.Otevri(cesta));
        Klik(&f, "Aplikace");
        auto dost = [&](int i) { return row.cteni ? Pozadavky(i) >= 3 : Zapsane(i).size() >= 3; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return dost(0) && dost(1); }, 20000));
        if (row.zavrit) {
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
            EXPECT_EQ(r.Zapsane, Zapsane(i));
            EXPECT_TRUE(r.Chyba.startsWith(row.zavrit ? "stopped by closing the window"
                                                      : "stopped by the Stop button"));
            if (row.cteni) {
                // The read ends at the stop too, not after all 59 registers.
                EXPECT_TRUE(Zapsane(i).empty());
                EXPECT_LT(Pozadavky(i), 3 + 59);
                EXPECT_TRUE(Bunka(&f, i, TFormFlotila::Registry)
                                .endsWith("during the read: nothing was written"));
            } else {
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

}  // namespace
