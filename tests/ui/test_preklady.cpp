// Tests of the translations and the windows in each language.
#include <QDir>
#include <QGroupBox>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "converters/Flotila.h"
#include "converters/FlotilaBeh.h"
#include "converters/KonfiguraceJson.h"
#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "tests/ui/UiFixture.h"
#include "ui/About.h"
#include "ui/Flotila.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"
#include "ui/VyberPortu.h"

using namespace uitest;

namespace {

// Every text of each translation is translated, keeps the source's placeholders and has an Alt key
// where the source has one; none is left over from texts the program no longer has.
TEST(Preklady, EveryTextIsTranslatedWithItsPlaceholdersAndKey) {
    const QStringList soubory =
        QDir(QStringLiteral(ORVA_TS_DIR)).entryList({QStringLiteral("orva_*.ts")}, QDir::Files);
    EXPECT_EQ(soubory, QStringList({QStringLiteral("orva_cs.ts"), QStringLiteral("orva_en.ts")}));
    for (const QString& soubor : soubory) {
        SCOPED_TRACE(soubor.toStdString());
        QFile f(QStringLiteral(ORVA_TS_DIR "/") + soubor);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QString kontext, zdroj;
        int zprav = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"name") kontext = xml.readElementText();
            if (xml.name() == u"source") zdroj = xml.readElementText();
            if (xml.name() != u"translation") continue;
            const QString typ = xml.attributes().value(QStringLiteral("type")).toString();
            const QString preklad = xml.readElementText();
            ++zprav;
            SCOPED_TRACE((kontext + ": " + zdroj).toStdString());
            EXPECT_TRUE(typ.isEmpty()) << typ.toStdString();
            EXPECT_FALSE(preklad.isEmpty());
            static const QRegularExpression misto(QStringLiteral("%\\d"));
            QStringList vZdroji, vPrekladu;
            for (const auto& m : misto.globalMatch(zdroj)) vZdroji << m.captured();
            for (const auto& m : misto.globalMatch(preklad)) vPrekladu << m.captured();
            vZdroji.sort();
            vPrekladu.sort();
            vZdroji.removeDuplicates();
            vPrekladu.removeDuplicates();
            EXPECT_EQ(vPrekladu, vZdroji);
            EXPECT_EQ(preklad.count(u'&') > 0, zdroj.count(u'&') > 0) << preklad.toStdString();
            EXPECT_EQ(preklad.startsWith(u' '), zdroj.startsWith(u' ')) << "a status text's space";
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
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
    if (!f.open(QIODevice::ReadOnly)) return t;
    QXmlStreamReader xml(&f);
    QString kontext, zdroj;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") kontext = xml.readElementText();
        if (xml.name() == u"source") zdroj = xml.readElementText();
        if (xml.name() != u"translation") continue;
        const QString klic = kontext + QStringLiteral(": ") + zdroj;
        t.vsechny << klic;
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
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    for (const QString& s : soubory) {
        SCOPED_TRACE(s.toStdString());
        const TextyPrekladu pred = CtiPreklad(QStringLiteral(ORVA_TS_DIR "/") + s);
        const TextyPrekladu po = CtiPreklad(dir.filePath(s));
        EXPECT_EQ(po.nehotove, QStringList()) << "texts of the sources missing from the file";
        QStringList navic;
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
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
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
    EXPECT_EQ(Ovladace::Ztracena(Txxx730::COM, 0,
                                 QStringLiteral("The link was closed: its device is gone.")),
              QStringLiteral("Spojení bylo ztraceno: zařízení zmizelo (odpojeno?) - Spojení bylo "
                             "uzavřeno: jeho zařízení zmizelo."));
    Preklad::Nacti(QString());
    EXPECT_EQ(Ovladace::ZpravaPrevodniku(QStringLiteral(" Write error.")),
              QStringLiteral(" Write error."));
}

// A text of the core in Czech by its source text, or by the template it was made from with its
// values (themselves the core's texts where they are); what is not the core's stays byte for
// byte, a value that looks like a placeholder too. Without a translation every text stays as the
// core gave it.
TEST(Preklady, CoreTextsByTheirSourceOrTemplate) {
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
             Dekl::TORVA r = Dekl::DefaultKX3916();
             r.Presah = 70000;
             return KonfiguraceJson::OutsideRanges(r, QStringLiteral("KX-3916"),
                                                   KonfiguraceJson::kDrziPrevodnik)
                 .value(0);
         }(),
         "\"Presah\": Doba přesahu musí být v rozsahu 0-65 ms (převodník obsahuje 70000)"},
        {[] {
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
    ASSERT_EQ(Preklad::Nacti(QStringLiteral("cs")), QStringLiteral("cs"));
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.jadro.toStdString());
        EXPECT_EQ(Preklad::Jadro(p.jadro), QString::fromUtf8(p.cesky));
    }
    Preklad::Nacti(QString());
    for (const Pripad& p : pripady) EXPECT_EQ(Preklad::Jadro(p.jadro), p.jadro);
}

// What the link is connected to, as the status panels say it, and what failed to open, in English
// and in Czech for every interface: the words come from the link's description and take their
// translation where they are shown.
TEST(Preklady, ConnectedLinkAndFailedOpenInEachLanguage) {
    Linka::TUsb7730 usb;
    usb.vyber = Linka::TVyber::Podle;
    Linka::TCom com;
    com.port = 3;
    Linka::TMcom mcom;
    mcom.port = 12;
    const char* ident = "KX-3916 v.1.00";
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
    for (const char* jazyk : {"", "en", "cs"}) {
        SCOPED_TRACE(jazyk);
        Preklad::Nacti(QString::fromLatin1(jazyk));
        const bool cesky = jazyk == std::string("cs");
        for (const Pripad& p : pripady) {
            SCOPED_TRACE(p.en);
            Dekl::TData d;
            Dekl::SetDefaults(&d);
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
        QMap<QChar, QString> klavesy;
        for (const QLabel* l : f.findChildren<QLabel*>())
            if (l->buddy()) {
                const QChar k = l->text()[l->text().indexOf(u'&') + 1].toLower();
                EXPECT_FALSE(klavesy.contains(k))
                    << l->text().toStdString() << " and " << klavesy[k].toStdString();
                klavesy[k] = l->text();
            }
        for (const QPushButton* b : f.findChildren<QPushButton*>()) {
            const QChar k = b->text()[b->text().indexOf(u'&') + 1].toLower();
            EXPECT_FALSE(klavesy.contains(k))
                << b->text().toStdString() << " and " << klavesy[k].toStdString();
            klavesy[k] = b->text();
        }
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
        bool nalezeno = false;
        for (const QLabel* l : f.findChildren<QLabel*>())
            nalezeno = nalezeno || l->text() == QString::fromUtf8(j.rozhrani);
        EXPECT_TRUE(nalezeno);
        for (int typ = 0; typ < Combo(&f, "ComboBox2")->count(); ++typ) {
            SCOPED_TRACE(typ);
            Combo(&f, "ComboBox2")->setCurrentIndex(typ);
            QCoreApplication::processEvents();
            QMap<QChar, QString> klavesy;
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

// The Alt key a text gives, lower case: the character behind its single "&" ("&&" is an "&"), or
// none.
QChar AltKlavesa(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// The texts of a window whose Alt keys must differ, in sets: what the window shows at once (its
// buttons and check boxes, labels with a buddy, group boxes and menu bar), then each of its menus.
std::vector<QStringList> SadyKlaves(QWidget* okno) {
    std::vector<QStringList> sady(1);
    for (const QAbstractButton* b : okno->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(okno)) sady[0] << b->text();
    for (const QLabel* l : okno->findChildren<QLabel*>())
        if (l->buddy() && l->isVisibleTo(okno)) sady[0] << l->text();
    for (const QGroupBox* g : okno->findChildren<QGroupBox*>())
        if (g->isVisibleTo(okno)) sady[0] << g->title();
    for (const QMenuBar* m : okno->findChildren<QMenuBar*>())
        for (const QAction* a : m->actions())
            if (a->isVisible()) sady[0] << a->text();
    for (const QMenu* m : okno->findChildren<QMenu*>()) {
        QStringList sada;
        for (const QAction* a : m->actions())
            if (a->isVisible()) sada << a->text();
        sady.push_back(sada);
    }
    return sady;
}

// Every window of the program, in English, in Czech and as written: no two things one window
// shows at once share an Alt key (the first press of a shared one only moves the focus), nor two
// items of one menu (the second would never be reached).
TEST_F(Okna, AltKeysDifferInEveryWindowInEachLanguage) {
    using Okno = std::function<std::unique_ptr<QWidget>()>;
    auto kx = [this](auto* f) {
        f->Dat = &dat_;
        return std::unique_ptr<QWidget>(f);
    };
    const std::pair<const char*, Okno> okna[] = {
        {"main window",  // connected, with the monitor's page of the link shown
         [] {
             auto w = std::make_unique<TForm1>();
             w->show();
             PripojVDialogu(*w, QStringLiteral("1"));
             EXPECT_TRUE(w->Dat->Init);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"KX-3916", [&] { return kx(new TFormNastavKX3916); }},
        {"KX-4916", [&] { return kx(new TFormNastavKX4916); }},
        {"KX-4958", [&] { return kx(new TFormNastavKX4958); }},
        {"connection", [&] { return kx(new TFormPripojeni); }},
        {"fleet", [] { return std::make_unique<TFormFlotila>(); }},
        {"about", [] { return std::make_unique<TFormOProgramu>(); }},
        {"serial ports", [] { return std::make_unique<TFormVyberPortu>(1); }},
    };
    for (const char* jazyk : {"en", "cs", ""}) {
        SCOPED_TRACE(jazyk);
        Preklad::Nacti(QString::fromLatin1(jazyk));
        for (const auto& [nazev, vytvor] : okna) {
            SCOPED_TRACE(nazev);
            const std::unique_ptr<QWidget> okno = vytvor();
            okno->show();
            for (const QStringList& sada : SadyKlaves(okno.get())) {
                QMap<QChar, QString> klavesy;
                for (const QString& text : sada) {
                    const QChar k = AltKlavesa(text);
                    if (k.isNull()) continue;
                    EXPECT_FALSE(klavesy.contains(k))
                        << text.toStdString() << " and " << klavesy[k].toStdString();
                    klavesy[k] = text;
                }
            }
        }
    }
    Preklad::Nacti(QString());
}

TEST_F(Okna, ConverterDialogKeysAndOrder) {
    dat_.CFGKX3916.Poznamka = "Line 7" + Mezery(50);  // as OK stores it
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
    QTest::keyClicks(poznamka, QString(60, QLatin1Char('x')));
    EXPECT_EQ(poznamka->text(), QString(45, QLatin1Char('x')));

    // Alt+R reads (no link here), Enter is OK.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Ovladac<QLabel>(&f, "StatusBar1_Panel0")->clear();
    QTest::keyClick(f.windowHandle(), Qt::Key_R, Qt::AltModifier);  // through the shortcuts
    QElapsedTimer t;  // a mnemonic clicks the button after a short show of it pressed
    t.start();
    while (Text(&f, "StatusBar1_Panel0").isEmpty() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected."));
    QTest::keyClick(poznamka, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dat_.CFGKX3916.Poznamka, QString(45, QLatin1Char('x')) + Mezery(50));
}

}  // namespace
