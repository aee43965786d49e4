// Tests of the connection dialog: its panels, connecting from it, what it says of failures.
#include <QDir>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "platform/D2xx.h"
#include "platform/Doktor.h"
#include "platform/IniFile.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "tests/ui/UiFixture.h"
#include "ui/Preklad.h"
#include "ui/VyberPortu.h"

using namespace uitest;

namespace {

// Drives the real connection dialog through its named widgets and checks what the status box says
// and what the connection record holds afterwards. The usual path is to write the settings, hand
// the record to a new dialog through Dat, show it, fill fields, press Button1, then compare Panel1
// with dat_. Converters, modules and cards are simulators, so a link really opens, identifies and
// can be made silent or late. The record, the settings file, the COM port map, the static picker
// hooks and environment variables outlive a single dialog, so tests with several cases reset them
// between cases. Dat and the settings have to be in place before show(), because the fields are
// expected to be filled by then.
TEST_F(Okna, ConnectionDialogShowsOnlyTheComPort) {
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();

    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Device connect"));
    QComboBox* typ = Combo(&f, "ComboBox2");
    // Without ShowInterfaces the list holds this single item. Tests that need another interface
    // under the default settings therefore append items by hand before they select an index.
    EXPECT_EQ(Polozky(typ), QStringList{QStringLiteral("Standardní COMx")});
    EXPECT_EQ(typ->currentIndex(), 0);
    EXPECT_TRUE(typ->isHidden());
    EXPECT_FALSE(typ->isEnabled());
    QComboBox* rychlost = Combo(&f, "ComboBox1");
    EXPECT_TRUE(rychlost->isHidden());
    EXPECT_FALSE(rychlost->isEnabled());
    EXPECT_EQ(rychlost->currentText(), QStringLiteral("9600 Bd"));
    // This list starts one rate below 1200: its index 0 is 600, and index 5 is 19200. The rate
    // lists of the other panels may start elsewhere, so an index means a rate only together with
    // its list.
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
    // isHidden() is stricter than a negated isVisible(): it is true when the widget itself was
    // hidden, not when merely its window has not been shown yet.
    for (const char* panel :
         {"Panel_MCOMx", "Panel_USB7730", "Panel_KX7730", "Panel_PCI7730", "Panel_PCI7734U"})
        EXPECT_TRUE(Ovladac<QWidget>(&f, panel)->isHidden()) << panel;
    EXPECT_EQ(Text(&f, "Panel1"), QStringLiteral("Disconnected"));
}

// "From inventory...": the fields from an entry's link where the dialog shows such a link, and in
// words where it does not; the link filled in connects.
TEST_F(Okna, ConnectionDialogTakesTheLinkOfAnInventoryEntry) {
    const QString inventar = dir_.filePath(QStringLiteral("plant.json"));
    {
        QFile f(inventar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The default time-out of 300 applies to entries that give none, and differs from the
        // record's 200, so a 300 in a field can only have come from the inventory. The first
        // device path is the simulator's, which is mapped to COM1; the second has no COM number.
        // Passing both paths to one arg() call replaces the two markers in a single pass.
        f.write(QStringLiteral(R"({"defaults": {"link": {"timeout": 300}}, "converters": [
            {"name": "by-port", "model": "KX-3916", "link": {"port": 1, "repetitions": 1}},
            {"name": "by-device", "model": "KX-3916", "link": {"device": "%1", "address": 5}},
            {"name": "unmapped", "model": "KX-3916", "link": {"device": "%2"}},
            {"name": "lan", "model": "KX-4958",
             "link": {"interface": "kx7730", "ip": "192.0.2.7", "udp-port": 5001}}]})")
                    .arg(QString::fromStdString(sim_.SlavePath()), dir_.filePath("ttyNONE"))
                    .toUtf8());
    }
    // The two pickers are static members shared by all dialogs. The replacements below capture
    // locals of this test by reference, so the old ones are kept here and put back at the end; a
    // replacement left in place would refer to variables that are gone.
    const auto vyberInventar = TFormPripojeni::VyberInventar;
    const auto vyberPolozku = TFormPripojeni::VyberPolozku;
    TFormPripojeni::VyberInventar = [&](QWidget*) { return inventar; };
    // One choice from the inventory and the fields expected after it. A null address means the
    // dialog took nothing from the entry, and the checks of address and repetitions are then
    // skipped. In by-device the device path is turned back into port 1, address 5 comes from the
    // entry, and 2 repetitions are used because the entry names none.
    struct {
        const char* nazev;
        bool vsechna;  // ShowInterfaces=1: every interface's panel
        const char* port;
        const char* adresa;
        const char* opakovani;
        // A part of the status text, not the whole of it.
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
            // The file is rewritten for each case and closed at the end of this block, so its
            // content is on disk before the dialog is made. Opening it for writing truncates it,
            // so writing an empty string leaves no ShowInterfaces from an earlier case.
            QFile ini(Dekl::SettingsPath());
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.vsechna ? "[Connection]\nShowInterfaces=1\n" : "");
        }
        QStringList nabidka;
        TFormPripojeni::VyberPolozku = [&](QWidget*, const QStringList& texty) {
            nabidka = texty;
            // The space after the name ends the match, so an entry whose name merely begins with
            // the wanted one is not taken. Returning -1 means that no entry was chosen.
            for (int i = 0; i < texty.size(); ++i)
                if (texty[i].startsWith(QLatin1String(c.nazev) + ' ')) return i;
            return -1;
        };
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        // 9 is a port that no entry of the inventory leads to. If it is still there after the
        // click, the port was left alone, as for unmapped and lan; a 1 proves that the entry
        // filled it in.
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
        // With all interfaces offered, the same lan entry that was refused in the row before is
        // taken: its own address and UDP port, and the time-out of 300 from the inventory's
        // defaults.
        if (c.vsechna) {
            EXPECT_TRUE(Ovladac<QWidget>(&f, "Panel_KX7730")->isVisible());
            EXPECT_EQ(Edit(&f, "Edit9")->text(), QStringLiteral("192.0.2.7"));
            EXPECT_EQ(Edit(&f, "Edit10")->text(), QStringLiteral("5001"));
            EXPECT_EQ(Edit(&f, "Edit3")->text(), QStringLiteral("300"));
        }
        // This case goes on to connect. The record then has to hold 300 and 1 from the inventory
        // instead of its defaults 200 and 2, which shows that the filled fields are what the
        // connect uses. The link is closed again so that the next case starts without one.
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

// Every interface's panel takes an entry's link: the panel of the entry's interface shows, with
// its fields and rate as the fleet would open the link. A module chosen first found keeps the
// serial number shown before; a USB time-out the entry leaves out is the fleet's default, not the
// record's; a backend of its own is said to be left to ORVA.ini.
TEST_F(Okna, ConnectionDialogTakesEachInterfacesLinkOfAnInventoryEntry) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    const QString inventar = dir_.filePath(QStringLiteral("plant.json"));
    {
        QFile f(inventar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The entries leave out different values on purpose: usb-first has no serial number,
        // time-out or rate, and channel has no bus or slot. What the fields show for these is the
        // value the dialog puts in for a missing key.
        f.write(R"({"converters": [
            {"name": "modbus", "model": "KX-3916",
             "link": {"interface": "mcom", "port": 3, "parity": "odd", "baud": 19200}},
            {"name": "usb-by-serial", "model": "KX-3916",
             "link": {"interface": "usb7730", "serial": 18000099, "usb-timeout": 1500,
                      "baud": 57600}},
            {"name": "usb-first", "model": "KX-3916", "link": {"interface": "usb7730"}},
            {"name": "usb-d2xx", "model": "KX-3916",
             "link": {"interface": "usb7730", "usb-backend": "d2xx"}},
            {"name": "lan", "model": "KX-3916",
             "link": {"interface": "kx7730", "ip": "192.0.2.8", "udp-port": 5002,
                      "lan-timeout": 3000, "baud": 1200}},
            {"name": "card", "model": "KX-3916",
             "link": {"interface": "pci7730", "bus": 2, "slot": 5, "baud": 38400}},
            {"name": "channel", "model": "KX-3916",
             "link": {"interface": "pci7734u", "uart": 2, "baud": 4800}}]})");
    }
    const auto vyberInventar = TFormPripojeni::VyberInventar;
    const auto vyberPolozku = TFormPripojeni::VyberPolozku;
    TFormPripojeni::VyberInventar = [&](QWidget*) { return inventar; };
    // An expected field. Whether the name belongs to a list or to a line edit is found out at the
    // check, so the value is kept as text for both.
    struct Pole {
        const char* jmeno;
        const char* hodnota;  // a line edit's text, or a list's index
    };
    // The order of the rows matters, because one dialog serves them all. usb-by-serial shows
    // serial number 18000099 and, by its connect, stores a time-out of 1500 in the record.
    // usb-first then has to keep that serial number but show 2000, so a 1500 there would mean that
    // the time-out came from the record. For channel, the missing bus and slot show as 0 with
    // first-found selected, and 4800 is index 0 of that panel's rates.
    const struct {
        const char* nazev;
        const char* panel;
        std::vector<Pole> pole;
        const char* stav;  // what the status says
        bool pripojit;     // Connect afterwards: the record holds the link even though none opens
    } pripady[] = {
        {"modbus",
         "Panel_MCOMx",
         {{"Edit4", "3"}, {"ComboBox3", "1"}, {"ComboBox4", "5"}},
         "The link of modbus",
         false},
        {"usb-by-serial",
         "Panel_USB7730",
         {{"ComboBox5", "1"}, {"Edit6", "18000099"}, {"Edit7", "1500"}, {"ComboBox6", "7"}},
         "The link of usb-by-serial",
         true},
        {"usb-first",
         "Panel_USB7730",
         {{"ComboBox5", "0"}, {"Edit6", "18000099"}, {"Edit7", "2000"}, {"ComboBox6", "4"}},
         "The link of usb-first",
         false},
        {"usb-d2xx", "Panel_USB7730", {{"ComboBox5", "0"}}, "USB backend from ORVA.ini", false},
        {"lan",
         "Panel_KX7730",
         {{"Edit9", "192.0.2.8"}, {"Edit10", "5002"}, {"Edit11", "3000"}, {"ComboBox7", "0"}},
         "The link of lan",
         false},
        {"card",
         "Panel_PCI7730",
         {{"ComboBox8", "1"}, {"Edit13", "2"}, {"Edit14", "5"}, {"ComboBox9", "6"}},
         "The link of card",
         false},
        {"channel",
         "Panel_PCI7734U",
         {{"ComboBox10", "0"},
          {"Edit5", "0"},
          {"Edit8", "0"},
          {"ComboBox11", "2"},
          {"ComboBox12", "0"}},
         "The link of channel",
         false},
    };
    // The dialog is made once, outside the loop. A new one for each row would not show what
    // remains in the fields from the entry before, which usb-first depends on.
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    const QStringList panely = {"Panel_COMx",   "Panel_MCOMx",   "Panel_USB7730",
                                "Panel_KX7730", "Panel_PCI7730", "Panel_PCI7734U"};
    for (const auto& c : pripady) {
        SCOPED_TRACE(c.nazev);
        TFormPripojeni::VyberPolozku = [&](QWidget*, const QStringList& texty) {
            for (int i = 0; i < texty.size(); ++i)
                if (texty[i].startsWith(QLatin1String(c.nazev) + ' ')) return i;
            return -1;
        };
        Klik(&f, "ButtonInventar");
        EXPECT_TRUE(Text(&f, "Panel1").contains(QLatin1String(c.stav)))
            << Text(&f, "Panel1").toStdString();
        // All six panels are checked, not just the expected one, so a panel left showing from the
        // previous row fails too.
        for (const QString& panel : panely)
            EXPECT_EQ(Ovladac<QWidget>(&f, panel.toLatin1().constData())->isVisible(),
                      panel == QLatin1String(c.panel))
                << panel.toStdString();
        for (const Pole& p : c.pole) {
            // findChild returns null when no combo box has this name, and the field is then read
            // as a line edit.
            if (auto* list = f.findChild<QComboBox*>(QLatin1String(p.jmeno)))
                EXPECT_EQ(list->currentIndex(), QByteArray(p.hodnota).toInt()) << p.jmeno;
            else
                EXPECT_EQ(Edit(&f, p.jmeno)->text(), QLatin1String(p.hodnota)) << p.jmeno;
        }
        // No module with this serial number is present, so the connect has to fail. It is pressed
        // for what it leaves in the record, which the next row is measured against.
        if (c.pripojit) {
            Klik(&f, "Button1");
            EXPECT_FALSE(dat_.Init);
        }
    }
    TFormPripojeni::VyberInventar = vyberInventar;
    TFormPripojeni::VyberPolozku = vyberPolozku;
}

// The digits are typed as key presses, because the device label has to follow the field after each
// edit and not wait for a connect. The field reads 1, then 12, then 1200. The last is beyond the
// highest port number of 255, and the label still has to give the same description as the platform
// layer.
TEST_F(Okna, ComPortFieldNamesTheDeviceItReaches) {
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QLineEdit* port = Edit(&f, "Edit2");
    port->clear();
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
    // A directory takes the place of the settings file: the name exists, but it cannot be read as
    // a file. Unlike removed permissions, this also holds when the tests run as root.
    const QString ini = dir_.filePath(QStringLiteral("ORVA.ini"));
    QFile::remove(ini);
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
    // An empty path stands for no device. Were a default device name returned here, the connect
    // could reach a port that the unreadable settings had mapped to something else.
    EXPECT_EQ(platform::ComDevicePath(3), "");
    Klik(&f, "Button1");
    EXPECT_FALSE(dat_.Init);
    // Besides the failure being reported, the log has to stay empty.
    EXPECT_TRUE(Text(&f, "Panel1").contains("skipped")) << Text(&f, "Panel1").toStdString();
    EXPECT_TRUE(Log().empty());
    QDir(ini).removeRecursively();
}

// The port picker lists what is present and maps the typed number after asking.
TEST_F(Okna, PortPickerMapsTheChosenDevice) {
    // A small copy of the system's device tree below the test directory. The USB device directory
    // 1-2 holds the product name and serial number, its interface directory holds ttyUSB3, and the
    // class entry links to that. To describe the terminal, the picker has to go from the class
    // entry's link up to the directory with those two files.
    const QString root = dir_.filePath(QStringLiteral("root"));
    const QString usb = root + "/sys/devices/usb1/1-2";
    for (const QString& d :
         {usb + "/1-2:1.0/ttyUSB3", root + "/sys/class/tty/ttyUSB3", root + "/dev/serial/by-id"})
        ASSERT_TRUE(QDir().mkpath(d));
    // ASSERT_TRUE returns from the function it stands in, which has to return void. Here that is
    // the lambda, so a failed open ends this one write while the test itself runs on.
    auto put = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(usb + "/product", "USB-RS485 Cable\n");
    put(usb + "/serial", "FT4XYZ\n");
    put(root + "/dev/ttyUSB3", "");
    // The first argument is the target and the second is the name of the link. The names under
    // by-id are made the same way below; they stay with the adapter when its ttyUSB number
    // changes.
    ASSERT_TRUE(QFile::link(usb + "/1-2:1.0/ttyUSB3", root + "/sys/class/tty/ttyUSB3/device"));
    const QString byId = root + "/dev/serial/by-id/usb-FTDI_USB-RS485_FT4XYZ-if00-port0";
    ASSERT_TRUE(QFile::link(root + "/dev/ttyUSB3", byId));
    // The simulator's terminal is mapped in the settings file, among lines of the user's own.
    const QByteArray before =
        "; mine\n[Ports]\nCOM5=" + QByteArray::fromStdString(sim_.SlavePath()) + "\n[Other]\nx=1\n";
    // COM5, a comment line and a second section are already in the file, so the test can tell a
    // line added to the Ports section from a file written anew.
    put(Dekl::SettingsPath(), before);
    platform::ClearComDevices();  // only the settings file maps ports here
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());

    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    Edit(&f, "Edit2")->setText("4");
    QStringList radky;
    bool zeptal = false;
    // The click on ButtonPorty does not return until the modal windows it opens are closed, so
    // they have to be answered from a timer that runs in their event loops. The timer repeats
    // because two windows follow each other: a tick that finds the picker chooses the adapter and
    // accepts, and a later one finds the question, answers Yes and stops the timer. A tick with
    // neither window active does nothing.
    QTimer obsluha;
    QObject::connect(&obsluha, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* vyber = qobject_cast<TFormVyberPortu*>(w)) {
            for (int i = 0; i < vyber->Seznam->topLevelItemCount(); ++i) {
                QStringList sloupce;
                // The five columns are joined into one string so that a whole row can be compared
                // at once: device path, by-id name, product, serial number and the COM number
                // already mapped.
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

    // The simulator's terminal is not in the device tree made above, but its COM5 mapping puts it
    // in the list. Its by-id name, product and serial columns are empty.
    EXPECT_TRUE(radky.contains(QString::fromStdString(sim_.SlavePath()) + "|||" + "|COM5"))
        << radky.join(u'\n').toStdString();
    // The last column is empty, because no COM number leads to this adapter before the choice is
    // made.
    EXPECT_TRUE(radky.contains(root + "/dev/ttyUSB3|usb-FTDI_USB-RS485_FT4XYZ-if00-port0|"
                                      "USB-RS485 Cable|FT4XYZ|"))
        << radky.join(u'\n').toStdString();
    EXPECT_TRUE(zeptal);
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte. The new line belongs at the end of the Ports
    // section, before the blank-free start of the next one, and the other lines stay as they were.
    // The by-id name is stored instead of ttyUSB3, so the mapping survives a renumbering.
    EXPECT_EQ(ini.readAll(),
              "; mine\n[Ports]\nCOM5=" + QByteArray::fromStdString(sim_.SlavePath()) +
                  "\nCOM4=" + byId.toUtf8() + "\n[Other]\nx=1\n");
    EXPECT_TRUE(Text(&f, "LabelZarizeni").startsWith(byId));
}

// Runs one connect for each row and checks the status, the record, the port and the text of the
// next dialog together, since these have to agree on the outcome. Each row starts with no open
// link, default values and a simulator without faults.
TEST_F(Okna, ConnectOutcomes) {
    struct Pripad {
        const char* nazev;
        // Runs after the dialog is shown and before Button1 is pressed. It gets the fixture as
        // well, so a row can set faults, map a port or open a link first.
        std::function<void(Okna&, TFormPripojeni&)> priprava;
        QString status;
        bool spojeno;
        QString portPotom;   // Edit2 after the attempt
        QString spripojeni;  // the outcome kept for the next showing; empty: the status shown
    };
    // The returned function keeps a copy of the pointer, not of the text, so it is meant for
    // string literals, which live as long as the program.
    auto port = [](const char* text) {
        return [text](Okna&, TFormPripojeni& f) { Edit(&f, "Edit2")->setText(text); };
    };
    const QString selhani = QStringLiteral("COM port failure");
    // What the next showing says of an open link: what it is connected to.
    const QString ok = "Connected to COM1 (" + kIdent + ")";
    // Letters and bad numbers are treated differently. For abc the field is changed to 1 and that
    // port is opened, while 0 and 300 are refused, nothing is opened and the typed number stays in
    // the field to be corrected. A row with an empty last member expects the record to keep
    // exactly the status shown.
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
             // The number 2 is valid and mapped, but the path behind it does not exist, so this
             // row fails in the open itself and not in the check of the number.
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
             // The converter answers one request and is silent after that. The first part of the
             // identification therefore succeeds, and the connect still has to end as a time-out
             // with the port released.
             faults.silentAfter = 1;
             t.Poruchy(faults);
         },
         "Timeout - no reply",
         false,
         "1",
         {}},
        {"a refused port keeps the link that was open",
         [](Okna& t, TFormPripojeni& f) {
             // The link is opened after this dialog was shown, so the dialog has to notice it from
             // the record when Button1 is pressed. What it read at show() would be out of date.
             ASSERT_EQ(t.Pripoj(), "Connected to device " + kIdent);
             Edit(&f, "Edit2")->setText("300");
         },
         "The link that was open stays open: " + ok +
             "\nCOM ports are 1 to 255: there is no COM port 300",
         true, "300", ok},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        // The link is closed first, while the record still describes it; then the record and the
        // simulator go back to their starting state.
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
        // The open failure is the one status compared by its beginning, because the reason that
        // follows comes from the system. The others are fixed texts and are compared in full.
        if (p.status == selhani)
            EXPECT_TRUE(status.startsWith(selhani + ": ")) << status.toStdString();
        else
            EXPECT_EQ(status, p.status);
        EXPECT_EQ(dat_.Init, p.spojeno);
        // The handle, the identification and the lock on the port have to follow Init. After a
        // failure there is no handle, the identification is empty and the port can be opened by
        // others again.
        EXPECT_EQ(dat_.HNDL != nullptr, p.spojeno);
        EXPECT_EQ(dat_.TypVerze, p.spojeno ? kIdent : QString());
        EXPECT_EQ(dat_.SPripojeni, p.spripojeni.isEmpty() ? status : p.spripojeni);
        EXPECT_EQ(PortVolny(sim_.SlavePath()), !p.spojeno);
        EXPECT_EQ(Edit(&f, "Edit2")->text(), p.portPotom);
        if (status.contains(QStringLiteral("COM ports are"))) {
            EXPECT_EQ(f.focusWidget(), Edit(&f, "Edit2")) << "the refused number has the focus";
        }

        // The next showing starts from this outcome, not from an earlier success.
        TFormPripojeni znovu;
        znovu.Dat = &dat_;
        znovu.show();
        EXPECT_EQ(Text(&znovu, "Panel1"), p.spojeno ? ok : status);
    }
    // This sees the record of the last row: connected on port 1, after which 300 was refused.
    EXPECT_EQ(dat_.COM_Port, 1) << "a refused port number is not stored";
}

// Without ShowInterfaces the Modbus type is not in the list, so it is appended and selected as
// index 1, which is also its interface number. The simulator is switched to the envelope first; it
// then expects the framing that this interface uses. The panel has a port field of its own, Edit4.
TEST_F(Okna, ModbusPanelConnectsThroughTheEnvelope) {
    sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QComboBox* typ = Combo(&f, "ComboBox2");
    typ->addItem(QStringLiteral("Modbus COMx"));
    typ->setCurrentIndex(1);
    Edit(&f, "Edit4")->setText("1");
    Combo(&f, "ComboBox3")->setCurrentIndex(2);  // "žádná"
    Klik(&f, "Button1");
    EXPECT_EQ(Text(&f, "Panel1"), "Connected to device " + kIdent);
    EXPECT_EQ(dat_.Rozhrani, 1);
    EXPECT_EQ(dat_.MCOM_Parita, 2);
    // The parity chosen has to reach both the record's field and word 1 of the parameters handed
    // to the link. value() throws if the connect left no link description in the record.
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 2u);
    EXPECT_TRUE(dat_.Init);
}

// The hidden edits cannot be corrected by the user, so the connect replaces what it cannot use:
// the address 256 becomes 0 and the word in the time-out becomes 200, while the valid 3
// repetitions are kept. The fields and the record have to show the same values afterwards.
TEST_F(Okna, ConnectTidiesTheHiddenEdits) {
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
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
        // The rate in the record before the dialog is shown, and the rate there once the panel has
        // been selected.
        Dekl::Cardinal rychlost, rychlostPotom;
        int polozka;
    };
    // Selecting a panel already changes the record's rate when the panel's list does not have it,
    // without a connect. 600 is the first rate of the Modbus list and stays; the KX-7730 list
    // starts at 1200 and the PCI-7734U list at 4800, so 600 is raised to these. 1382400 is found
    // in the PCI-7734U list at index 10 and is kept.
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
        // The five items follow the one already in the list, so they take indices 1 to 5 and each
        // index equals the interface number.
        typ->addItems({"MCOM", "USB", "LAN", "PCI", "PCI-U"});
        typ->setCurrentIndex(p.typ);
        EXPECT_TRUE(Ovladac<QWidget>(&f, p.panel)->isVisible());
        EXPECT_TRUE(Ovladac<QWidget>(&f, "Panel_COMx")->isHidden());
        EXPECT_EQ(dat_.Rychlost, p.rychlostPotom);
        EXPECT_EQ(Combo(&f, p.seznam)->currentIndex(), p.polozka);
    }
}

// The connect checks the address, the UDP port and the time-out before it opens anything. Each row
// has a single wrong field, so the message has to name that one. For numbers the rows use -1 and
// 65536, which lie outside 16 bits, and a text that is no number.
TEST_F(Okna, LanModuleFieldsAreChecked) {
    struct Pripad {
        const char *ip, *port, *timeout;
        QString status;
    };
    const Pripad pripady[] = {
        {"", "5000", "2000", "Neplatná IP adresa"},
        {"127.0.0.1", "-1", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "65536", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "port", "2000", "Neplatný UDP port"},
        {"127.0.0.1", "5000", "x", "Neplatný UDP timeout"},
        {"127.0.0.1", "5000", "65536", "Neplatný UDP timeout"},
    };
    TFormPripojeni f;
    f.Dat = &dat_;
    f.show();
    QComboBox* typ = Combo(&f, "ComboBox2");
    // Three items are enough here: with the one already present, the LAN module is index 3.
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
    Edit(&f, "Edit10")->setText("5001");
    Edit(&f, "Edit11")->setText("500");
    Klik(&f, "Button1");
    EXPECT_EQ(dat_.KX7730_AdresaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dat_.KX7730_PortUDP, 5001u);
    EXPECT_EQ(dat_.KX7730_TimeoutLAN, 1000u);
    // The description handed to the link has to carry the same values as the record, including the
    // raised time-out: the address as text, the UDP port in word 1 and 1000 in word 2, although
    // 500 was typed.
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value()).Text, "127.0.0.1");
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 5001u);
    EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[2], 1000u);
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
    // The full list makes the interface selectable, but these fields stay hidden in both modes.
    for (const char* skryty : {"Edit1", "Edit3", "Edit12", "ComboBox1"})
        EXPECT_TRUE(Ovladac<QWidget>(&f, skryty)->isHidden()) << skryty;

    // Any other value, or none, keeps the single hidden item.
    ZapisIni("[Connection]\nShowInterfaces=yes\n");
    // A second dialog is needed, because the first one has already built its list from the earlier
    // settings.
    TFormPripojeni g;
    g.Dat = &dat_;
    g.show();
    EXPECT_EQ(Combo(&g, "ComboBox2")->count(), 1);
    EXPECT_TRUE(Combo(&g, "ComboBox2")->isHidden());
}

// Each link connects from the dialog against its simulator; the cards, without a driver in this
// build, get as far as their fields and parameter words.
TEST_F(Okna, EachInterfaceConnectsFromTheDialog) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    // Returns a shown dialog with the interface selected. With the full list the index is the
    // interface number. The caller owns the dialog, which is destroyed at the end of its block,
    // while the link stays open in the record until it is closed or replaced.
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
        // The COM link of the block above is still open on this same line. The connect has to give
        // it up first, since the two cannot share the terminal. The envelope is on just for this
        // block.
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
        auto f = dialog(1);
        Edit(f.get(), "Edit4")->setText("1");
        Combo(f.get(), "ComboBox3")->setCurrentIndex(1);
        // Index 5 of the Modbus rates is 19200, as the check of the record shows; parity index 1
        // becomes word 1 of the parameters.
        Combo(f.get(), "ComboBox4")->setCurrentIndex(5);
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.Rozhrani, 1);
        EXPECT_EQ(dat_.Rychlost, 19200u);
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[1], 1u);
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
    }
    {
        SCOPED_TRACE("USB-7730 through the kernel's USB serial device");
        sim::UsbPtySim usb;
        usb.With(
            [](sim::UsbModuleSim& m) { return m.Converter().SetIdentification("ABCDEFGH1.00"); });
        const QString root = dir_.filePath(QStringLiteral("root"));
        // The simulator gets the root before it starts, and ORVA_SYSROOT points the dialog's
        // search to the same directory. Without the variable the search would look at the real
        // machine's devices.
        usb.SetSysroot(root.toStdString());
        std::string error;
        ASSERT_TRUE(usb.Start(&error)) << error;
        qputenv("ORVA_SYSROOT", root.toLocal8Bit());
        auto f = dialog(2);
        Combo(f.get(), "ComboBox5")->setCurrentIndex(1);  // by serial number
        Edit(f.get(), "Edit6")->setText("18000043");
        // A USB time-out of 500 is passed on unchanged in word 2, unlike the LAN time-out, which
        // is raised to at least 1000.
        Edit(f.get(), "Edit7")->setText("500");
        Combo(f.get(), "ComboBox6")->setCurrentIndex(8);
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.USB7730_VyrobniCislo, 18000043u);
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[0], 1u);
        EXPECT_EQ(::Linka::Blok(dat_.Popis.value())[2], 500u);
        EXPECT_EQ(dat_.Rychlost, 115200u);
        // Closed while the simulated module still exists and the root is still set; both go away
        // at the end of this block.
        Spojeni::Odpoj(&dat_);
        qunsetenv("ORVA_SYSROOT");
    }
    {
        SCOPED_TRACE("KX-7730 over loopback");
        sim::LanModuleSim module;
        module.Converter().SetIdentification("ABCDEFGH1.00");
        // The callback refers to the module, so the module is declared first and is destroyed
        // after the UDP server that calls it.
        sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return module.Answer(d); });
        std::string error;
        // Port 0 lets the system pick a free port. The real number is known only after Start, so
        // the dialog is filled from lan.Port() below.
        ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
        auto f = dialog(3);
        Edit(f.get(), "Edit9")->setText("127.0.0.1");
        Edit(f.get(), "Edit10")->setText(QString::number(lan.Port()));
        Edit(f.get(), "Edit11")->setText("1000");
        Klik(f.get(), "Button1");
        EXPECT_EQ(Text(f.get(), "Panel1"), spojeno);
        EXPECT_EQ(dat_.Rozhrani, 3);
        Spojeni::Odpoj(&dat_);
    }
    // One card with the names of its panel's fields, the four parameter words and the rate
    // expected. The uart name is null for the PCI-7730, which has no such list.
    struct Karta {
        int typ;
        const char *detekce, *bus, *slot, *uart, *rychlost;
        std::array<std::uint32_t, 4> par;
        Dekl::Cardinal rate;
    };
    // The simulated card libraries of this build, named in the settings file; their default
    // cards sit at bus 1, slot 4 (PCI-7730) and bus 2, slot 5 (PCI-7734U).
    {
        platform::IniFile ini(Dekl::SettingsPath());
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX9162"),
                        QStringLiteral(ORVA_SIM_OX9162));
        ini.WriteString(QStringLiteral("Libraries"), QStringLiteral("OX952"),
                        QStringLiteral(ORVA_SIM_OX952));
        ASSERT_TRUE(ini.Save());
    }
    const Karta karty[] = {
        {4, "ComboBox8", "Edit13", "Edit14", nullptr, "ComboBox9", {1, 1, 4, 0}, 57600},
        {5, "ComboBox10", "Edit5", "Edit8", "ComboBox11", "ComboBox12", {1, 2, 5, 2}, 57600},
    };
    for (const Karta& k : karty) {
        SCOPED_TRACE(k.typ);
        auto f = dialog(k.typ);
        Combo(f.get(), k.detekce)->setCurrentIndex(1);
        // Words 1 and 2 serve both as the bus and slot typed in and as the values expected in the
        // parameters. Word 0 is 1 because the card is chosen by its position, and word 3 is the
        // channel, 0 for the PCI-7730.
        Edit(f.get(), k.bus)->setText(QString::number(k.par[1]));
        Edit(f.get(), k.slot)->setText(QString::number(k.par[2]));
        if (k.uart) Combo(f.get(), k.uart)->setCurrentIndex(2);
        // On a list that cannot be edited, setCurrentText selects the matching item and changes
        // nothing if there is none. The record's rate is checked below for that reason.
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
        EXPECT_EQ(dat_.Rychlost, k.rate);
        Spojeni::Odpoj(&dat_);
    }
}

// The reason of a failed open stands beside the fixed text.
TEST_F(Okna, OpenFailuresSayWhy) {
    platform::SetComDevice(2, dir_.filePath(QStringLiteral("none")).toStdString());
    EXPECT_TRUE(Pripoj(QStringLiteral("2")).contains(QStringLiteral("No such file or directory")));

    // A second record holds COM1 open through the connection core, without a dialog. The dialog's
    // own attempt then meets a port that is taken. The second record is closed afterwards, as
    // nothing else would release the port.
    Dekl::TData jiny;
    Dekl::SetDefaults(&jiny);
    Spojeni::Nastav(&jiny, ComPort(1));
    ASSERT_TRUE(Spojeni::Pripoj(&jiny, 0, 9600, 200, 0).ok);
    EXPECT_TRUE(Pripoj(QStringLiteral("1")).contains(QStringLiteral("already in use")));
    Spojeni::Odpoj(&jiny);

    if (::geteuid() != 0) {  // root opens anything
        QFile zamceny(dir_.filePath(QStringLiteral("locked")));
        ASSERT_TRUE(zamceny.open(QIODevice::WriteOnly));
        zamceny.close();
        // The permissions are removed after the file is closed, so the next open is refused even
        // to its owner. The status should name the group that usually owns serial ports, besides
        // the system's reason.
        zamceny.setPermissions({});
        platform::SetComDevice(3, zamceny.fileName().toStdString());
        const QString text = Pripoj(QStringLiteral("3"));
        EXPECT_TRUE(text.contains(QStringLiteral("Permission denied"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("dialout"))) << text.toStdString();
    }
}

// With the full list the interface of the last session comes back at the next start.
TEST_F(Okna, TheLastInterfaceIsSelectedAgain) {
    ZapisIni(
        "[COMx]\nPort=1\n[Connection]\nShowInterfaces=1\nInterface=KX-7730\n[KX-7730]\nIP "
        "adresa=::1\n");
    {
        // The main window reads the settings when it starts. This block ends before the file is
        // read back, so the window is both closed and destroyed by then and has written what it
        // stores.
        TForm1 w;
        w.show();
        EXPECT_EQ(w.Dat->Rozhrani, 3);
        EXPECT_EQ(w.Dat->KX7730_AdresaIP, QStringLiteral("::1"));
        VDialogu(Akce(w, "Pipojen1"), [&](QDialog* d) {
            EXPECT_EQ(Combo(d, "ComboBox2")->currentText(), QStringLiteral("KX-7730"));
            EXPECT_TRUE(Ovladac<QWidget>(d, "Panel_KX7730")->isVisible());
            // The dialog opens on the stored interface. The test then switches to the standard
            // port, connects and presses OK, so that another interface than the one loaded has to
            // be saved.
            Combo(d, "ComboBox2")->setCurrentIndex(0);
            Klik(d, "Button1");  // the port of the standard COM port is the simulator
            Klik(d, "Button2");
        });
        EXPECT_TRUE(w.close());
    }
    const QByteArray ini = CtiIni();
    EXPECT_TRUE(ini.contains("Interface=COMx")) << ini.constData();
    EXPECT_TRUE(ini.contains("Port=1")) << ini.constData();
    TForm1 w;
    w.show();
    EXPECT_EQ(w.Dat->Rozhrani, 0);

    // Without the list every start is on the standard COM port.
    ZapisIni("[COMx]\nPort=1\n[Connection]\nInterface=KX-7730\n");
    // The stored interface is ignored when the list is not offered. Otherwise the program would
    // start on an interface that the dialog gives no way to change.
    TForm1 v;
    v.show();
    EXPECT_EQ(v.Dat->Rozhrani, 0);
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
    auto dialog = [this](int typ) {
        auto f = std::make_unique<TFormPripojeni>();
        f->Dat = &dat_;
        f->show();
        Combo(f.get(), "ComboBox2")->setCurrentIndex(typ);
        // Without repetitions a silent link is waited for once, which keeps the test short and
        // makes the time named in the message the whole wait.
        Edit(f.get(), "Edit12")->setText("0");  // no repetitions
        return f;
    };
    {
        SCOPED_TRACE("a card that is not there");
        auto f = dialog(4);
        Combo(f.get(), "ComboBox8")->setCurrentIndex(1);
        // The simulated card sits at bus 1, slot 4, so nothing is found at 9 and 9. The library
        // itself loads, and the failure is about the missing card.
        Edit(f.get(), "Edit13")->setText("9");
        Edit(f.get(), "Edit14")->setText("9");
        Klik(f.get(), "Button1");
        const QString text = Text(f.get(), "Panel1");
        EXPECT_TRUE(text.startsWith("PCI-7730 card failure: ")) << text.toStdString();
        EXPECT_FALSE(text.contains("COM port")) << text.toStdString();
    }
    {
        SCOPED_TRACE("a LAN module that stays silent");
        // The server receives the datagrams and returns an empty list of answers. As its port is
        // open, the system does not report it unreachable, and the dialog really waits out the
        // time-out.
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
        // Names ending in .invalid are reserved and never resolve. The resolver's reason is
        // expected on a line of its own, after the host name.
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
        // With 300 ms allowed for an answer and no repetitions, replies that come after 100 ms
        // still succeed, and a silent converter ends the attempt after about 300 ms. The click on
        // OK at 50 ms falls before either outcome.
        if (uspech)
            faults.lateMs = 100;  // each identification part takes a while
        else
            faults.silent = true;
        Poruchy(faults);
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        Edit(&f, "Edit3")->setText("300");
        Edit(&f, "Edit12")->setText("0");
        QString behem;
        bool otevrenoBehem = false;
        // The timer fires inside the click on Button1 below, which works because the dialog keeps
        // handling events while it connects. If the connect blocked them, the OK would not arrive
        // during the attempt and the texts recorded here would differ.
        QTimer::singleShot(50, &f, [&] {
            Klik(&f, "Button2");
            behem = Text(&f, "Panel1");
            otevrenoBehem = f.isVisible();
        });
        Klik(&f, "Button1");
        EXPECT_TRUE(otevrenoBehem);
        EXPECT_EQ(behem, QStringLiteral("Connecting ... (the dialog closes if the link connects)"));
        EXPECT_EQ(f.isVisible(), !uspech);
        EXPECT_EQ(Text(&f, "Panel1"),
                  uspech ? "Connected to device " + kIdent : QStringLiteral("Timeout - no reply"));
        EXPECT_EQ(dat_.Init, uspech);
    }
}

// Another link is tried while one is open: the old link closes only once the new one has
// connected, and a failed or stopped attempt leaves it open and working. A link over the same line
// cannot open beside the old one, which then closes first.
TEST_F(Okna, AFailedConnectKeepsTheLinkThatWasOpen) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    platform::SetComDevice(2, dir_.filePath(QStringLiteral("none")).toStdString());
    sim::LanModuleSim modul;
    // The module is declared before the UDP server, whose callback refers to it.
    modul.Converter().SetIdentification("ABCDEFGH1.00");
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return modul.Answer(d); });
    std::string error;
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;
    const QString staryText = "Connected to COM1 (" + kIdent + ")";
    const QString zustava = "The link that was open stays open: " + staryText + "\n";
    auto com = [](const char* port) {
        return [port](TFormPripojeni& f) { Edit(&f, "Edit2")->setText(port); };
    };
    auto kx = [&lan](TFormPripojeni& f) {
        Combo(&f, "ComboBox2")->setCurrentIndex(3);
        Edit(&f, "Edit9")->setText("127.0.0.1");
        Edit(&f, "Edit10")->setText(QString::number(lan.Port()));
        Edit(&f, "Edit11")->setText("300");
    };
    // One attempt made while COM1 is open. The two silence members are applied after the old link
    // has identified, so they affect the new attempt alone.
    struct Pripad {
        const char* nazev;
        std::function<void(TFormPripojeni&)> nova;  // the link typed in for the attempt
        bool modulMlci;                             // the LAN module answers nothing
        bool prevodnikMlci;                         // the converter on COM1 answers nothing
        int rozhrani;                               // the record's link afterwards; -1: none
        const char* status;                         // how the status begins
        bool stariZustava;                          // the status says the old link stays
    } const pripady[] = {
        {"a COM port without a device", com("2"), false, false, 0, "COM port failure: ", true},
        {"a LAN module that stays silent", kx, true, false, 0, "KX-7730 access error", true},
        {"a LAN module that answers", kx, false, false, 3, "Connected to device", false},
        {"the same COM port again", com("1"), false, false, 0, "Connected to device", false},
        {"the same COM port, now silent", com("1"), false, true, -1, "Timeout", false},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        Spojeni::Odpoj(&dat_);
        Dekl::SetDefaults(&dat_);
        Poruchy({});
        ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
        // The handle is remembered, because keeping the link means the very same handle. A link
        // closed and quietly opened again would not pass.
        const Uxxx730_dekl::THandle stary = dat_.HNDL;
        sim::LanFaults lf;
        lf.silent = p.modulMlci;
        modul.SetFaults(lf);
        sim::Faults cf;
        cf.silent = p.prevodnikMlci;
        Poruchy(cf);

        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        Edit(&f, "Edit3")->setText("300");
        Edit(&f, "Edit12")->setText("0");
        p.nova(f);
        Klik(&f, "Button1");
        const QString status = Text(&f, "Panel1");
        EXPECT_EQ(status.startsWith(zustava), p.stariZustava) << status.toStdString();
        // When the old link stays, its sentence and a line break come first, so they are skipped
        // before the status is compared with the reason of the failed attempt.
        EXPECT_TRUE(status.mid(p.stariZustava ? zustava.size() : 0).startsWith(p.status))
            << status.toStdString();
        EXPECT_EQ(dat_.Init, p.rozhrani >= 0);
        if (p.rozhrani >= 0) {
            EXPECT_EQ(dat_.Rozhrani, p.rozhrani);
        }
        // COM1 is free in two cases: the LAN module has replaced the link, or the same port was
        // tried again and the attempt failed. In that last case the old link had to close first,
        // so no link remains.
        EXPECT_EQ(PortVolny(sim_.SlavePath()), p.rozhrani != 0) << "COM1 is held while open";
        if (p.stariZustava) {
            EXPECT_EQ(dat_.HNDL, stary);
            EXPECT_EQ(dat_.SPripojeni, staryText) << "the main window goes on showing it";
            EXPECT_EQ(dat_.COM_Port, 1);
            // The old link still works.
            Poruchy({});
            // The result starts at -1, so the 0 expected below shows that the request was carried
            // out and answered. Silence is switched off before it, as a fault left from the
            // attempt would fail the request for another reason.
            std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
            std::uint8_t odpoved[Uxxx730_dekl::kFrameSize];
            std::int32_t vysledek = -1;
            Spojeni::Pozadavek(dat_.HNDL, 0, 200, 0, b3, b4, b5, b6, b7, vysledek, odpoved);
            EXPECT_EQ(vysledek, 0);
        }
    }
    Spojeni::Odpoj(&dat_);
    lan.Stop();
}

// Esc stops a connect on every link while it opens and identifies, long before the time-out it
// waits for; the dialog stays open for another attempt, and says so.
TEST_F(Okna, EscStopsAConnectOnEveryLink) {
    ZapisIni("[Connection]\nShowInterfaces=1\n");
    SimulovaneKnihovny();
    // No link gets an answer: the converters, the USB module and the cards' exchanges stay
    // silent, and every time-out is 10 s.
    setenv("ORVA_D2XX_SIM", "serial=18000043;ident=ABCDEFGH1.00;silent=1", 1);
    setenv("VEXTU_OX9162_SIM", "card=0x180@1:4; never-finish", 1);
    setenv("VEXTU_OX952_SIM", "card=0x401@2:5; never-finish", 1);
    sim::Faults ticho;
    ticho.silent = true;
    Poruchy(ticho);
    sim::UsbPtySim usb;
    usb.With([](sim::UsbModuleSim& m) {
        sim::UsbFaults modulMlci;
        modulMlci.silent = true;
        m.SetFaults(modulMlci);
    });
    const QString root = dir_.filePath(QStringLiteral("root"));
    usb.SetSysroot(root.toStdString());
    std::string error;
    ASSERT_TRUE(usb.Start(&error)) << error;
    sim::UdpSim lan([](std::span<const std::uint8_t>) { return std::vector<sim::LanDatagram>(); });
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;

    // This local type hides the namespace of the same name, which is why the types of the
    // namespace are written with a leading :: in the table.
    struct Linka {
        const char* nazev;
        std::function<void(Dekl::TData*)> nastav;
        // Set for the two USB rows, which use the same link description and differ only in the
        // backend that opens it. An empty value removes the override left by the row before.
        std::optional<platform::D2xxBackend> backend;
    };
    const Linka linky[] = {
        {"COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ComPort(1)); }, {}},
        {"Modbus COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ModbusPort(1, 0)); }, {}},
        {"USB-7730 through the kernel's USB serial device",
         [](Dekl::TData* d) {
             Spojeni::Nastav(
                 d, ::Linka::TUsb7730{::Linka::TVyber::Podle, 18000043, 10000, std::nullopt});
         },
         platform::D2xxBackend::Tty},
        {"USB-7730 through the D2XX library",
         [](Dekl::TData* d) {
             Spojeni::Nastav(
                 d, ::Linka::TUsb7730{::Linka::TVyber::Podle, 18000043, 10000, std::nullopt});
         },
         platform::D2xxBackend::Library},
        {"KX-7730",
         [&](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TKx7730{"127.0.0.1", lan.Port(), 10000});
         },
         {}},
        {"PCI-7730",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TPci7730{{::Linka::TVyber::Podle, 1, 4}});
         },
         {}},
        {"PCI-7734U",
         [](Dekl::TData* d) {
             Spojeni::Nastav(d, ::Linka::TPci7734u{{::Linka::TVyber::Podle, 2, 5}, 2});
         },
         {}},
    };
    qputenv("ORVA_SYSROOT", root.toLocal8Bit());
    for (const Linka& l : linky) {
        SCOPED_TRACE(l.nazev);
        Spojeni::Odpoj(&dat_);
        Dekl::SetDefaults(&dat_);
        l.nastav(&dat_);
        platform::SetD2xxBackendOverride(l.backend);
        // The time-out and repetitions are set after SetDefaults, which would put back 200 and 2.
        // The USB and LAN rows also carry 10000 in their link description, since they wait by
        // their own time-outs.
        dat_.Timeout = 10000;
        dat_.Opakovani = 0;
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        QString behem;
        // Esc is pressed 200 ms into the attempt, and the status is read in the same call, before
        // control returns to the connect. That is the only moment at which the text about stopping
        // can be seen; it is replaced once the attempt has ended.
        QTimer::singleShot(200, &f, [&] {
            QTest::keyClick(&f, Qt::Key_Escape);
            behem = Text(&f, "Panel1");
        });
        QElapsedTimer t;
        t.start();
        Klik(&f, "Button1");
        // The limit lies well above the 200 ms after which Esc is pressed and well below the 10 s
        // time-out, so a connect that ignores Esc fails here even on a slow machine.
        EXPECT_LT(t.elapsed(), 5000) << "stopped, not waited out";
        EXPECT_EQ(behem, QStringLiteral("Stopping the connect ..."));
        EXPECT_EQ(Text(&f, "Panel1"), QStringLiteral("Connect stopped."));
        EXPECT_TRUE(f.isVisible()) << "the dialog stays for another attempt";
        // The controls have to be usable again after a stop, or the dialog would stay open without
        // a way to try once more.
        EXPECT_TRUE(Ovladac<QWidget>(&f, "Button1")->isEnabled());
        EXPECT_TRUE(Combo(&f, "ComboBox2")->isEnabled());
        EXPECT_FALSE(dat_.Init);
        // Esc now closes it.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    qunsetenv("ORVA_SYSROOT");
    platform::SetD2xxBackendOverride(std::nullopt);
    Spojeni::Odpoj(&dat_);
    lan.Stop();
    unsetenv("ORVA_D2XX_SIM");
    unsetenv("VEXTU_OX9162_SIM");
    unsetenv("VEXTU_OX952_SIM");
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
    // A new text changes the label's size through layout events that are only queued. They are
    // handled here so that the sizes measured below are final.
    QCoreApplication::processEvents();
    auto* stav = Ovladac<QLabel>(&f, "Panel1");
    const QString text = stav->text();
    EXPECT_TRUE(text.contains("orva-cli doctor")) << text.toStdString();
    EXPECT_EQ(stav->toolTip(), text);
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // smaller height would cut off the last lines.
    EXPECT_GE(stav->height(), stav->heightForWidth(stav->width())) << "no line is cut off";
    EXPECT_LE(stav->width(), Ovladac<QWidget>(&f, "Panel1Oblast")->width());

    EXPECT_LT(f.minimumSize().height(), f.maximumSize().height()) << "resizable";
    const int vyska = Ovladac<QWidget>(&f, "Panel1Oblast")->height();
    f.resize(f.width(), f.height() + 100);
    QCoreApplication::processEvents();
    // All 100 added pixels have to go to the status area; if another part of the dialog stretched
    // too, the area would grow by less.
    EXPECT_EQ(Ovladac<QWidget>(&f, "Panel1Oblast")->height(), vyska + 100);
}

// What Check serial ports of a connection dialog shows for COM port 2, typed in.
QString DoktorPortu2(Dekl::TData* dat) {
    TFormPripojeni f;
    f.Dat = dat;
    f.show();
    Edit(&f, "Edit2")->setText("2");
    QString zprava;
    // The click on ButtonDoktor returns only when the report window is closed. The timer with no
    // delay runs in that window's event loop, copies the text and closes the window. The text
    // stays empty if no window appeared.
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
    // The expected report is made by the same core function for the same path, port number and
    // user, so the dialog has to show it unchanged, without additions of its own.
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
    // Switches the translation back when the test is left, also by a failed assertion. The
    // language belongs to the whole program, and later tests compare English texts.
    struct Zpet {
        ~Zpet() { Preklad::Nacti(QString()); }
    } zpet;
    const QString zprava = DoktorPortu2(&dat_);
    EXPECT_TRUE(zprava.contains(chybi + "  (COM2)\n  problém missing: " + chybi +
                                " neexistuje: zařízení není zapojeno, jeho ovladač není zaveden, "
                                "nebo je jméno chybné (`orva-cli doctor` vypíše přítomná sériová "
                                "zařízení)\n"))
        << zprava.toStdString();
    // The singular form matters: Czech has different endings by number, and the single missing
    // device has to be counted as one problem.
    EXPECT_TRUE(zprava.endsWith("\nNalezen 1 problém.\n")) << zprava.toStdString();
}

}  // namespace
