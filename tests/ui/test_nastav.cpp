// Tests of the converter dialogs: controls, reads and writes, their stops, and their files.
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "converters/KonfiguraceJson.h"
#include "link/Chyby.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"
#include "platform/IniFile.h"
#include "sim/LanModuleSim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "tests/SmallDisk.h"
#include "tests/ui/UiFixture.h"
#include "ui/Monitor.h"
#include "ui/Ovladace.h"

using namespace uitest;

namespace {

// Runs one set of expectations over the table kModely. An entry supplies the dialog's factory, its
// title and the names of the controls that differ, so a model added to the table is covered
// without new code here. An empty rezimyTX marks a model without mode lists.
TEST_F(Okna, ConverterDialogsDifferOnlyInTheirModel) {
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        auto f = m.novy();
        // The record is attached before show() because the controls come up with its values; the
        // other tests keep the same order.
        f->Dat = &dat_;
        f->show();
        EXPECT_EQ(f->windowTitle(), m.titulek);
        // Without the two mode lists the numbering of the combo boxes shifts, and the numbers 5
        // and 6 do not exist. For the same reason the baud rate and data length lists are looked
        // up through m.baud and m.delka instead of fixed names.
        if (m.rezimyTX.isEmpty()) {
            EXPECT_EQ(f->findChild<QComboBox*>("ComboBox5"), nullptr);
            EXPECT_EQ(f->findChild<QComboBox*>("ComboBox6"), nullptr);
        } else {
            EXPECT_EQ(Polozky(Combo(f.get(), "ComboBox1")), m.rezimyTX);
            EXPECT_EQ(Polozky(Combo(f.get(), "ComboBox2")), (QStringList{"RS-485", "RS-422"}));
        }
        QComboBox* baud = Combo(f.get(), m.baud);
        // Index 9, the last of the ten items, is "custom". Other tests select the custom rate by
        // that number, so a rate added to the list would have to be followed there too.
        EXPECT_EQ(baud->count(), 10);
        EXPECT_EQ(baud->itemText(9), QStringLiteral("custom"));
        EXPECT_EQ(Polozky(Combo(f.get(), m.delka)), (QStringList{"5", "6", "7", "8"}));
        // A single space is the status bar's resting text. Messages start with a space as well,
        // which is why the expected texts carry one.
        EXPECT_EQ(Text(f.get(), "StatusBar1_Panel0"), QStringLiteral(" "));

        // The custom rate can be edited only while "custom" is selected.
        QLineEdit* volitelna = Edit(f.get(), "Edit1");
        QLabel* label = Ovladac<QLabel>(f.get(), m.label);
        EXPECT_EQ(label->text(), QStringLiteral("C&ustom baud rate"));
        // The sequence enters "custom", leaves it for its neighbour, enters it again and jumps to
        // the first item, so both directions of the change are checked and not just the state
        // after show().
        for (int i : {9, 8, 9, 0}) {
            baud->setCurrentIndex(i);
            EXPECT_EQ(volitelna->isEnabled(), i == 9) << i;
            EXPECT_EQ(label->isEnabled(), i == 9) << i;
        }
    }
}

// Makes two passes for a model: changed values dropped with Cancel, then changed values taken with
// OK. Whole records are compared, so a stray change to a field that the test does not mention
// fails it too.
TEST_F(Okna, OkStoresOnlyItsOwnModelAndCancelNothing) {
    // One default record serves as the starting value of all three models' records, as the
    // comparisons after Cancel show.
    const Dekl::TORVA vychozi = Dekl::DefaultKX3916();
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        // The previous model's OK has changed its record. Without this reset the comparisons with
        // the defaults would fail from the second model on.
        Dekl::SetDefaults(&dat_);
        {
            auto f = m.novy();
            f->Dat = &dat_;
            f->show();
            Edit(f.get(), "Edit3")->setText("XYZ");
            Combo(f.get(), m.baud)->setCurrentIndex(2);
            // The answering object has to exist before the click: the question is modal, so Klik
            // does not return until something has pressed a button in it.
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
        // The note is stored with padding behind the typed text, so the expected value needs it
        // too: "ABC" alone would not compare equal.
        ocekavany.Poznamka = "ABC" + Mezery(50);
        ocekavany.Baud = 2;
        if (!m.rezimyTX.isEmpty()) ocekavany.TX_Mode = 1;
        // Pointers to members let one loop look at the three records. The one that belongs to the
        // dialog must hold the new values, and the other two must still equal the defaults.
        for (auto zaznam :
             {&Dekl::TData::CFGKX3916, &Dekl::TData::CFGKX4916, &Dekl::TData::CFGKX4958})
            EXPECT_EQ(dat_.*zaznam, zaznam == m.zaznam ? ocekavany : vychozi);
    }
}

// Goes through refused inputs first, then through a bad custom rate that is greyed out, and last
// through values at the limits that must be accepted. The rates 299 and 500001 lie one step
// outside the range 300 to 500000; the rows with 300 and 500000 get past the rate check and are
// refused for their hold time.
TEST_F(Okna, InputChecksKeepTheDialogOpen) {
    struct Pripad {
        // The texts for Edit1, Edit2 and Edit3, in this order. A row has one bad text, so the
        // expected message can come from one check alone.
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
        // Selected before the texts are judged, because the custom rate is checked only while this
        // item is chosen.
        Combo(&f, "ComboBox3")->setCurrentIndex(9);
        Edit(&f, "Edit1")->setText(p.volitelna);
        Edit(&f, "Edit2")->setText(p.presah);
        Edit(&f, "Edit3")->setText(QString::fromUtf8(p.poznamka));
        // The focus is put on OK first. Otherwise a control that happened to have the focus
        // already would pass the check below without the dialog having moved it there.
        Ovladac<QPushButton>(&f, "Button3")->setFocus();
        Klik(&f, "Button3");
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.status);
        EXPECT_EQ(f.focusWidget(), Ovladac<QWidget>(&f, p.pole));
        EXPECT_TRUE(f.isVisible());
        // Zaznam() is the dialog's own record and dat_ the program's. Both must stay at the
        // defaults, so an input may not be taken over in part before a later check refuses it. The
        // loop relies on this as well, since it does not reset dat_ between rows.
        EXPECT_EQ(f.Zaznam(), Dekl::DefaultKX3916()) << "a refused input changes nothing";
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
    }

    // A greyed-out custom rate is not checked: OK and Write go on, and the record keeps its rate.
    for (const char* volitelna : {"299", "", "x"}) {
        SCOPED_TRACE(volitelna);
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        // "custom" is chosen first so that the bad text goes into an enabled box; the change to
        // item 4 then greys the box out with the text still in it.
        Combo(&f, "ComboBox3")->setCurrentIndex(9);
        Edit(&f, "Edit1")->setText(volitelna);
        Combo(&f, "ComboBox3")->setCurrentIndex(4);  // 9600
        ASSERT_FALSE(Edit(&f, "Edit1")->isEnabled());
        Klik(&f, "Button3");
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(dat_.CFGKX3916.Baud, 4);
        // The text in the greyed-out box is not converted at all: the record keeps the rate it
        // had, not 0 or 299.
        EXPECT_EQ(dat_.CFGKX3916.Volitelna, Dekl::DefaultKX3916().Volitelna);
    }

    // The lower limit of the rate and a hold time of 65 are accepted. The box takes milliseconds
    // and the record holds microseconds, so 65 is stored as 65000.
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Combo(&f, "ComboBox3")->setCurrentIndex(9);
    Edit(&f, "Edit1")->setText("300");
    Edit(&f, "Edit2")->setText("65");
    Klik(&f, "Button3");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dat_.CFGKX3916.Volitelna, 300u);
    EXPECT_EQ(dat_.CFGKX3916.Presah, 65000u);
}

// The two locales differ in what the dialog shows, not in what it takes: the table is typed with
// both separators under either locale and must give the same numbers.
TEST_F(Okna, HoldTimeTakesCommaOrPointInEveryLocale) {
    struct Pripad {
        const char* text;
        Dekl::Cardinal presah;
    };
    // The stored number of microseconds does not exceed the typed value: 0,0009 ms is 0.9 µs and
    // becomes 0, 32,767 becomes 32766 and 65,001 becomes 65000. Rounding to the nearest number
    // would break these rows.
    const Pripad pripady[] = {{"0.2", 200},      {"0,2", 200},      {"65", 65000},
                              {"65,001", 65000}, {"32,767", 32766}, {"0,0009", 0}};
    const std::pair<QLocale, QString> jazyky[] = {
        {QLocale(QLocale::Czech, QLocale::Czechia), "0,200"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.200"},
    };
    // The locale object lives for one pass of this loop, and the dialogs are built inside it, so
    // that they come up under that locale.
    for (const auto& [locale, zobrazeno] : jazyky) {
        SCOPED_TRACE(locale.name().toStdString());
        Jazyk jazyk(locale);
        for (const Pripad& p : pripady) {
            SCOPED_TRACE(p.text);
            // The text shown at the start is compared with the default of 200 µs, so the value
            // stored by the previous row has to go first.
            Dekl::SetDefaults(&dat_);
            TFormNastavKX3916 f;
            f.Dat = &dat_;
            f.show();
            EXPECT_EQ(Edit(&f, "Edit2")->text(), zobrazeno);
            Edit(&f, "Edit2")->setText(p.text);
            Klik(&f, "Button3");
            // A resting status after OK shows that the text was accepted without a message. The
            // stored number alone would not tell a refusal from a value equal to the default.
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" "));
            EXPECT_EQ(dat_.CFGKX3916.Presah, p.presah);
        }
    }
}

// A value that a list does not offer (read from a converter) shows as an item of its own and is
// kept by OK and Write; nothing is ever stored or written from a blank list.
TEST_F(Okna, ValuesOutsideAListShowAsUnknownAndAreKept) {
    dat_.CFGKX4916.TX_Mode = 3;  // the KX-4916 offers two transmitter modes
    dat_.CFGKX4916.Baud = 12;
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    QComboBox* tx = Combo(&f, "ComboBox1");
    QComboBox* baud = Combo(&f, "ComboBox3");
    EXPECT_EQ(tx->currentText(), QStringLiteral("3 - unknown"));
    // The two modes on offer and the extra item for the 3.
    EXPECT_EQ(tx->count(), 3);
    EXPECT_EQ(baud->currentText(), QStringLiteral("12 - unknown"));
    // The unknown baud rate is not "custom", so the custom rate stays greyed out and unchecked.
    EXPECT_FALSE(Edit(&f, "Edit1")->isEnabled());
    Klik(&f, "Button3");
    EXPECT_EQ(dat_.CFGKX4916.TX_Mode, 3);
    EXPECT_EQ(dat_.CFGKX4916.Baud, 12);

    // Choosing a known item and showing the record again drops the extra item.
    TFormNastavKX4916 g;
    // The new dialog starts from the record that the first one stored, still with 3 and 12 in it.
    g.Dat = &dat_;
    g.show();
    Combo(&g, "ComboBox1")->setCurrentIndex(1);
    Klik(&g, "Button3");
    EXPECT_EQ(dat_.CFGKX4916.TX_Mode, 1);
    // A third dialog is needed to see the extra item go: its list is built for the record that now
    // holds mode 1, which is one of the known items.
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
    // Set after the record is loaded, so that this value is the one in place. 0xF2 has the
    // transmitter mode 2 in its low bits and ones in the upper four, which no control covers.
    sim_.With([](sim::ConverterSim& c) { c.SetRegister(59, 0xF2); });
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    TFormNastavKX4916 f;
    f.Dat = &dat_;
    f.show();
    // The read is what gives the dialog the unknown mode and the upper bits; the write below can
    // return them only because of it.
    Klik(&f, "Button2");
    EXPECT_EQ(Combo(&f, "ComboBox1")->currentText(), QStringLiteral("2 - unknown"));
    Combo(&f, "ComboBox2")->setCurrentIndex(1);  // RS-422
    Klik(&f, "Button1");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    // The upper four bits as read (0xF0), RS-422 in the receiver list (4) and the unknown
    // transmitter mode 2 make 0xF6. A write built from the controls alone would lose the 0xF0.
    EXPECT_EQ(Registry()[59], 0xF0 + 4 + 2);
}

// No connection is opened here. Both operations must stop with a message before the converter sees
// a request.
TEST_F(Okna, ReadAndWriteNeedALink) {
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    for (const char* tlacitko : {"Button2", "Button1"}) {
        // The message is the same for both buttons, so it is cleared first; otherwise the text
        // left by the first click would pass for the second one's.
        Ovladac<QLabel>(&f, "StatusBar1_Panel0")->clear();
        Klik(&f, tlacitko);
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected.")) << tlacitko;
    }
    EXPECT_TRUE(Log().empty());
}

// Loads a sample record into the simulated converter, reads it and checks the controls. The sample
// differs from the defaults, so a control that the read left out would show its old value.
TEST_F(Okna, ReadFillsTheControls) {
    const Dekl::TORVA r = VzorovyZaznam("Line 7 east");
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "Button2");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);
    // The list indexes that the sample record must give. ComboBox3 at 9 is "custom", which is why
    // the rate box is expected to be enabled afterwards.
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
    // Moves the cursor to the end without selecting text, so the typed characters are added and do
    // not replace the note.
    poznamka->end(false);
    // The converter keeps 45 characters, padded with spaces. If the box showed the padding it
    // would be full and take no more keys. Without it, 11 characters and the 8 typed here make the
    // 19 that the label counts.
    QTest::keyClicks(poznamka, QStringLiteral(", pump 2"));
    EXPECT_EQ(poznamka->text(), QStringLiteral("Line 7 east, pump 2")) << "room to type at its end";
    EXPECT_EQ(Text(&f, "LabelDelkaPoznamky"), QStringLiteral("19 of 45 characters"));
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916()) << "only OK stores into the record";
    EXPECT_TRUE(Ovladac<QWidget>(&f, "ProgressBar1")->isHidden());
}

// The read takes the modes, baud rate, data bits, parity, stop bits, custom rate, note and hold
// time in this order. Stopping inside the note therefore leaves the fields before it new and the
// hold time old, and the status has to say which is which.
TEST_F(Okna, FailedReadShowsWhatArrived) {
    Dekl::TORVA r;
    r.Presah = 1500;
    r.Poznamka = QString(45, QLatin1Char('n'));
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    sim::Faults faults;
    // The note starts at register 13, and characters are counted from 0: registers 13 to 29 answer
    // and give 17 characters, and 30 is the first to stay silent.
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
    // No comes first: it must leave the log without a write, so the count of 59 after Yes comes
    // from that one write.
    for (const auto tlacitko : {QMessageBox::No, QMessageBox::Yes}) {
        bool otazka = false;
        // The timer is queued before the click and fires in the event loop of the message box, as
        // Klik is still waiting then. If no box is open, otazka stays false and the expectation
        // below fails.
        QTimer::singleShot(0, &f, [&] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!m) return;
            otazka = true;
            m->button(tlacitko)->click();
        });
        Klik(&f, "Button1");
        EXPECT_TRUE(otazka);
        // A full write covers 59 registers: 0 to 57 and 59.
        EXPECT_EQ(Pocet(Prevodnik::kFcZapis), tlacitko == QMessageBox::Yes ? 59 : 0);
    }
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    EXPECT_EQ(Registry()[13 + 16], 'n') << "the note as the dialog showed it";
    // The converter held an "n" here, but the dialog had just the 17 characters that arrived. The
    // space shows that the shown note was written and padded, not the converter's own text.
    EXPECT_EQ(Registry()[13 + 17], ' ');

    // After a successful write there is nothing to ask.
    ZapomenLog();
    // This timer expects to find nothing. Should a question appear all the same, it records the
    // failure and answers it, so the test goes on and does not hang in the modal box.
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
    // The custom rate spans registers 8 to 10, low byte first: 250000 is 0x03D090. With register 9
    // silent just 0x90 arrives, which would read as 144, so the old 9600 has to stay.
    r.Volitelna = 250000;
    // The hold time is in registers 11 and 12, low byte first: 1500 is 0x05DC. With register 12
    // silent just 0xDC arrives, which would show as 0.220 in place of the old 0.200.
    r.Presah = 1500;
    Konfigurace(r);
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    struct Pripad {
        int registr;
        // What Edit1, Edit2 and Edit3 must show, then the list of unread fields that ends the
        // status text.
        QString volitelna, presah, poznamka, konec;
    };
    const QString poznamka = Dekl::DefaultKX3916().Poznamka.left(45);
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
        // One register stays silent and those read before it answer, so the row decides how far
        // the read gets.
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

// Sets the controls to known values, writes and compares the simulator's registers one by one,
// which pins the layout: modes in 59, line parameters in 4 to 7, custom rate in 8 to 10, hold time
// in 11 and 12, note from 13 to 57.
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
    // Typed with a comma; it is 500 µs and must arrive as 0x01F4 in registers 11 and 12.
    Edit(&f, "Edit2")->setText("0,5");
    Edit(&f, "Edit3")->setText("Hello");
    Klik(&f, "Button1");

    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kWriteDone);
    const Prevodnik::TRegistry regs = Registry();
    // Register 59 is 6: RS-422 counts 4 and DTR 2. The rate 500000 is 0x07A120, spread over 8 to
    // 10 from the low byte up. Registers 2 and 3 hold 0x01F5, or 501: the hold time of 500 µs plus
    // half a bit, 1 µs at this rate. Spaces fill the note up to register 57.
    const std::pair<int, int> ocekavane[] = {
        {59, 6},   {4, 9},     {5, 3},     {6, 0},     {7, 0},    {8, 0x20},
        {9, 0xA1}, {10, 0x07}, {11, 0xF4}, {12, 0x01}, {0, 19},   {1, 0},
        {2, 0xF5}, {3, 0x01},  {13, 'H'},  {17, 'o'},  {18, ' '}, {57, ' '}};
    for (const auto& [reg, value] : ocekavane) EXPECT_EQ(regs[reg], value) << "register " << reg;
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916()) << "only OK stores into the record";
}

// The hidden modes come from the record: transmitter mode 2 and receiver mode 1 give 2 + 4 = 6 in
// register 59. OK must hand the same modes back, although no control shows them.
TEST_F(Okna, RepeaterWritesTheModesItDoesNotShow) {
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

// Write refuses what the converter cannot take and sends nothing: a refused custom rate, and
// times derived from the line parameters that do not fit their registers, where the message
// names the field and the largest hold time the line allows.
TEST_F(Okna, WriteSendsNothingForValuesThatDoNotFit) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    const QString nespravny = QStringLiteral(" Incorrect parameter.");
    struct Pripad {
        const char* nazev;
        int baud, delka, parita, stopBity;  // items of the lists (baud 9: custom)
        const char *volitelna, *presah;
        QString status;
        const char* pole;  // the control that gets the focus; none when the write goes on
    };
    // The largest hold times equal 32.767 ms less half a bit, cut to whole microseconds. At 19200
    // Bd half a bit is 26.04 µs, and 32767 - 26.04 = 32740.96 gives 32.740. For the character
    // time, a start bit, 8 data bits and one stop bit at 300 Bd already take 10 x 3333 µs, or 33.3
    // ms.
    const Pripad pripady[] = {
        {"custom rate refused", 9, 3, 1, 0, "299", "0.2", kRateMessage, "Edit1"},
        {"character time too long", 9, 3, 1, 1, "300", "0.2",
         nespravny + " Custom baud rate: at 300 Bd a character of these data, parity and stop "
                     "bits takes longer than the converter can count (32.767 ms); choose a "
                     "higher rate or fewer bits.",
         "Edit1"},
        {"driver hold time too long", 4, 3, 1, 0, "9600", "40",
         nespravny + " Hold time: at 9600 Bd it can be at most 32.714 ms.", "Edit2"},
        {"19200 Bd, 7 data bits, 65 ms", 5, 2, 1, 0, "9600", "65",
         nespravny + " Hold time: at 19200 Bd it can be at most 32.740 ms.", "Edit2"},
        {"600 Bd", 0, 3, 1, 1, "9600", "32",
         nespravny + " Hold time: at 600 Bd it can be at most 31.933 ms.", "Edit2"},
        {"the largest hold time at 19200 Bd", 5, 2, 1, 0, "9600", "32.74", kWriteDone, nullptr},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        TFormNastavKX4916 f;
        f.Dat = &dat_;
        f.show();
        Combo(&f, "ComboBox3")->setCurrentIndex(p.baud);
        Combo(&f, "ComboBox4")->setCurrentIndex(p.parita);
        Combo(&f, "ComboBox5")->setCurrentIndex(p.delka);
        Combo(&f, "ComboBox6")->setCurrentIndex(p.stopBity);
        Edit(&f, "Edit1")->setText(p.volitelna);
        Edit(&f, "Edit2")->setText(p.presah);
        // Cleared right before the click: the connection has its own entries, and the emptiness
        // check below is about this write alone.
        ZapomenLog();
        Klik(&f, "Button1");
        EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), p.status);
        // The row without a control is the one that is accepted. Its write does send registers, so
        // the log is not expected to be empty there.
        if (p.pole) {
            EXPECT_EQ(f.focusWidget(), Ovladac<QWidget>(&f, p.pole));
            EXPECT_TRUE(Log().empty()) << "nothing was sent";
        }
    }
}

// Events run between registers: clicks that arrive meanwhile must not start a second sequence.
TEST_F(Okna, ClicksDuringAReadStartNothing) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    ZapomenLog();
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    // Both flags start as false, so the test fails if the timer did not get its turn while the
    // read ran.
    bool probihalo = false;
    bool vypnuto = false;
    // Queued before the click on Read, so it fires when the read first lets events run, in the
    // middle of the sequence.
    QTimer::singleShot(0, &f, [&] {
        probihalo = f.Probiha();
        // Starts from true and is combined with the state of the buttons in turn, so one enabled
        // button is enough to make it false.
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
    // A full read takes 55 registers: the 59 that a write covers less registers 0 to 3, whose
    // times are derived from the other values. A second read started by the clicks would raise the
    // count.
    EXPECT_EQ(Pocet(Prevodnik::kFcCti), 55);
    EXPECT_EQ(Pocet(Prevodnik::kFcZapis), 0);
    EXPECT_TRUE(f.isVisible()) << "OK during the read did nothing";
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);
    EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
}

// The status bar names the read or write that succeeded until the user changes a control; the
// next operation starts without the last one's message, also while its first answer is awaited.
TEST_F(Okna, SuccessNamesTheOperationAndOldMessagesGo) {
    // The edits below depend on this record: a key typed into a full note would change nothing,
    // and neither would Key_Up in a parity list that stands on its first item.
    Konfigurace(Dekl::DefaultKX3916());  // room in the note, parity on
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    struct Uprava {
        const char* co;
        // The edits go through key events, as a user makes them, because it is the user's change
        // that has to remove the message.
        std::function<void(QWidget*)> udelej;
    } const upravy[] = {
        {"hold time typed", [](QWidget* f) { QTest::keyClicks(Edit(f, "Edit2"), "5"); }},
        {"note typed", [](QWidget* f) { QTest::keyClicks(Edit(f, "Edit3"), "x"); }},
        {"parity picked", [](QWidget* f) { QTest::keyClick(Combo(f, "ComboBox4"), Qt::Key_Up); }},
    };
    const std::pair<const char*, QString> operace[] = {{"Button2", kReadDone},
                                                       {"Button1", kWriteDone}};
    for (const auto& [tlacitko, hotovo] : operace)
        for (const Uprava& u : upravy) {
            SCOPED_TRACE(std::string(tlacitko) + ", " + u.co);
            // A new dialog for an edit, so that the message under test comes from this operation
            // and not from the pass before.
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
    // Makes Write leave an error message in the status bar. The read that follows has to remove it
    // before the converter has answered.
    Edit(&f, "Edit2")->setText("abc");
    Klik(&f, "Button1");
    ASSERT_EQ(Text(&f, "StatusBar1_Panel0"), kHoldMessage);
    // With the converter silent the read stays at its first register, so the timer looks at the
    // status bar while no answer has come yet.
    sim::Faults ticho;
    ticho.silent = true;
    Poruchy(ticho);
    // Stays a null string if the timer did not catch the read running. That differs from a single
    // space, so the expectation fails then too.
    QString behem;
    QTimer::singleShot(0, &f, [&] {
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
        // What the user does before Read. The rows show what counts as a change: the values are
        // compared, so a character typed and deleted is none, and a successful write makes the
        // written values the new starting point.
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
             // After this the converter holds the typed note, so a read cannot lose it and has
             // nothing to ask.
             Klik(f, "Button1");
         },
         nullptr, true},
        // Compare and Save take the controls as they are; the edits are still only in the dialog.
        {"the hold time and note changed, compared, Cancel",
         [](TFormNastavKX* f) {
             Edit(f, "Edit2")->clear();
             QTest::keyClicks(Edit(f, "Edit2"), "0.2");
             QTest::keyClicks(Edit(f, "Edit3"), "x");
             // Takes the text of the comparison's message box, and has to exist before the click
             // because that box is modal.
             Odpovedi rozdily;
             Klik(f, "ButtonPorovnat");
             EXPECT_TRUE(rozdily.text.startsWith("The converter differs"));
         },
         "Zrusit", false},
        {"a note changed, compared, Read",
         [](TFormNastavKX* f) {
             QTest::keyClicks(Edit(f, "Edit3"), "x");
             Odpovedi rozdily;
             Klik(f, "ButtonPorovnat");
         },
         "Cist", true},
        {"a note changed, saved to a file, Cancel",
         [this](TFormNastavKX* f) {
             QTest::keyClicks(Edit(f, "Edit3"), "x");
             // Stands in for the file dialog while it is in scope, so the save runs without a file
             // dialog waiting for the user.
             VybranySoubor soubor(dir_.filePath("ulozeno.json"));
             Spust(f, "ActionUlozit");
         },
         "Zrusit", false},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.co);
        // Loaded again for a row because one of them writes its changed note to the converter.
        Konfigurace(VzorovyZaznam("Line 7 east"));
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        p.predtim(&f);
        // Taken after the edits and before Read: it is the text that must still be there after
        // Cancel.
        const QString poznamka = Edit(&f, "Edit3")->text();
        // The steps before may have read or written registers themselves, as Compare and Write do.
        // The count below is for the read under test.
        ZapomenLog();
        // Where no question is expected, Cancel still stands ready: an unexpected box is closed
        // and recorded in boxy instead of blocking the test.
        Odpovidac odpovedi(Tlacitko(p.odpoved ? p.odpoved : "Zrusit"));
        Klik(&f, "Button2");
        if (p.odpoved) {
            // An assertion and not an expectation, because the next check takes the first element
            // of texty.
            ASSERT_EQ(odpovedi.boxy, QStringList{"OtazkaCteni"});
            EXPECT_TRUE(
                odpovedi.texty[0].startsWith("Discard your changes and read the converter?"));
        } else {
            EXPECT_EQ(odpovedi.boxy, QStringList());
        }
        EXPECT_EQ(Pocet(Prevodnik::kFcCti), p.cte ? 55 : 0);
        // What the converter holds after a read; what was typed after Cancel.
        const QString drzi =
            sim_.With([](sim::ConverterSim& c) { return c.Configuration().Poznamka; }).trimmed();
        // The expected note is taken from the simulator and not from the sample, since the row
        // that writes has left the note with an "x" at its end.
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
        // Compared as a string, because == on two char pointers would compare addresses.
        const bool zapis = tlacitko == std::string("Button1");
        ZapomenLog();
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        // The starting values are the opposite of what is expected, so a timer that does not fire
        // cannot pass for a close that was put off.
        bool zavreno = true, viditelne = false;
        QString stav;
        Odpovidac odpovedi(Tlacitko("Zahodit"));
        QTimer::singleShot(0, &f, [&] {
            // Returns false: the dialog notes the wish to close and stays open until the register
            // in flight is done.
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
            // The close comes at the first chance for events, near the start of the sequence. That
            // allows for the register in flight and one before it.
            EXPECT_LE(zapsano, 2) << "stopped after the register in flight";
            EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), " " + Prevodnik::ZastavenyZapis(zapsano) +
                                                         " Write again to set all of them.");
            EXPECT_TRUE(f.isVisible()) << "a stopped write keeps the dialog open";
            // The controls were not changed and still equal the stored record, so the dialog
            // closes without asking, although the converter was written in part.
            EXPECT_TRUE(f.close()) << "nothing differs from the stored record: no question";
        } else {
            EXPECT_EQ(zapsano, 0);
            EXPECT_LE(Pocet(Prevodnik::kFcCti), 2);
            EXPECT_FALSE(f.isVisible()) << "a stopped read lets the dialog close";
        }
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
        // No question is expected in either pass. The answering object is there so that an
        // unexpected one would be recorded and closed, not waited for.
        EXPECT_TRUE(odpovedi.boxy.isEmpty()) << odpovedi.boxy.join(',').toStdString();
    }
}

// A write that the link cuts off says after which register it stopped, what the converter holds
// now and the system's reason, in the status bar and in a warning.
TEST_F(Okna, CutOffWriteSaysWhereItStoppedAndWhy) {
    struct Pripad {
        const char* nazev;
        std::function<void(Okna&)> porucha;  // before the write
        // The case ends with the simulator itself stopped, so the next case has to start it again.
        bool odpojit;                        // the converter goes away after 10 registers
        QString zacatek;                     // the status text's start: the link's message
        // Registers count when they were written and read back, not when they were sent.
        int zapsano;                         // -1: as many as were confirmed before it went
        QString znovu, detail;
    };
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
             // Confirmed by then are register 59, the seven from 4 to 10 and the seven from 13 to
             // 19, together the 15 expected below. Register 20 gets no answer and is not counted.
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
             // The first register is written but reads back differently, so none is confirmed and
             // the expected count is 0.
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
        // The unplugged case has stopped the simulator. After a new start COM 1 has to be pointed
        // at the simulator's current path before connecting.
        if (!sim_.Running()) {
            std::string error;
            ASSERT_TRUE(sim_.Start(&error)) << error;
            platform::SetComDevice(1, sim_.SlavePath());
        }
        // The previous case's fault goes before the connection is made, since connecting needs a
        // converter that answers.
        Poruchy({});
        ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
        p.porucha(*this);
        ZapomenLog();
        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        QTimer odpojeni;
        // Looks at the log once a millisecond while the write runs and takes the converter away
        // after at least ten writes. The timer is stopped first, so a later tick does not stop the
        // simulator again.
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
        // How far this write got depends on timing, so the expected number is taken from the log:
        // an answered read in it is the read back that confirms a register.
        if (zapsano < 0) {  // confirmed: written and read back
            zapsano = 0;
            for (const sim::LogEntry& e : Log()) zapsano += e.fc == Prevodnik::kFcCti && e.answered;
            // The simulator is stopped from another thread while the write goes on: the last
            // read back it answered may be lost with the line before the program takes it, and
            // that register is then rightly not counted as confirmed.
            if (zapsano > 0 && !stav.contains(Prevodnik::ZastavenyZapis(zapsano))) --zapsano;
        }
        const QString zastaveno = Prevodnik::ZastavenyZapis(zapsano);
        EXPECT_TRUE(stav.startsWith(p.zacatek.isEmpty() ? " " : p.zacatek)) << stav.toStdString();
        EXPECT_TRUE(stav.endsWith(" - " + zastaveno + " " + p.znovu)) << stav.toStdString();
        // The name of a system call may appear in the status text when the line itself has gone,
        // but not when the converter just fails to answer or to read back.
        EXPECT_FALSE(stav.contains("PurgeComm") && !p.odpojit);
        ASSERT_EQ(odpovedi.boxy, QStringList{"PrerusenyZapis"});
        EXPECT_TRUE(odpovedi.texty[0].startsWith(zastaveno + "\n" + p.znovu))
            << odpovedi.texty[0].toStdString();
        // The detail is empty for the cases without a system error, and a search for an empty text
        // succeeds, so the check bites in the unplugged case alone.
        EXPECT_TRUE(odpovedi.texty[0].contains(p.detail)) << odpovedi.texty[0].toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(Ovladac<QPushButton>(&f, "Button1")->isEnabled()) << "ready to write again";
    }
}

// A converter that identifies as another model is named at once; a write to it asks first.
TEST_F(Okna, AnotherModelIsNamedAndAWriteToItAsks) {
    // Set before connecting, because the identification is what the connection reports and what
    // the dialogs compare with their own model.
    sim_.With([](sim::ConverterSim& c) { c.SetIdentification("KX-3916 1.00"); });
    ASSERT_TRUE(Pripoj().startsWith("Connected to device KX-3916"));
    const QString cizi = QStringLiteral(
        " The connected converter identifies as a KX-3916, not a KX-4916: this dialog reads and "
        "writes its registers as a KX-4916's.");
    {
        // The dialog of the model that is connected has nothing to remark. This is the counterpart
        // that keeps the warning from showing up everywhere.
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
    // Reading from another model is not asked about, but the remark stays behind the success
    // message, so the user still sees whose registers these are.
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone + cizi);

    // Both answers are given in the same dialog: No must leave it open and able to write, and Yes
    // then writes the full 59 registers.
    for (const auto odpoved : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(odpoved == QMessageBox::Yes ? "Yes" : "No");
        ZapomenLog();
        Odpovidac odpovedi(Tlacitko(odpoved));
        Klik(&f, "Button1");
        ASSERT_EQ(odpovedi.boxy, QStringList{"OtazkaModelu"});
        EXPECT_TRUE(odpovedi.texty[0].startsWith(
            "The connected converter identifies as a KX-3916, not a KX-4916."));
        EXPECT_EQ(Pocet(Prevodnik::kFcZapis), odpoved == QMessageBox::Yes ? 59 : 0);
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
    // Returns a function that types the given text. It captures the pointer and not a copy of the
    // characters, so it has to be called with texts that outlive it, such as the string literals
    // below.
    auto poznamka = [](const char* text) {
        return [text](TFormNastavKX3916& f) { Edit(&f, "Edit3")->setText(text); };
    };
    // Three ways to close that must lead to the same question: the Escape key, the Cancel button
    // and the window's own close.
    auto esc = [](TFormNastavKX3916& f) { QTest::keyClick(&f, Qt::Key_Escape); };
    auto cancel = [](TFormNastavKX3916& f) { Klik(&f, "Button4"); };
    auto krizek = [](TFormNastavKX3916& f) { f.close(); };
    const QString puvodni = Dekl::DefaultKX3916().Poznamka;
    // Keep goes through the same checks as OK: with "abc" as the hold time it stores nothing, and
    // the dialog stays open with the message. Go back leaves the record and the resting status as
    // they were.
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
        // For rows without a question "Zpet" is a spare answer; a box that should not have come is
        // then closed and shows up in boxy.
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
    Dekl::TORVA r;
    // Differs from the default of 200, so the values read differ from the stored record and Cancel
    // has something to ask about.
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
    // Cancel was clicked, yet the result is that of OK, because Keep takes the values.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dat_.CFGKX3916.Presah, 1500u);
}

// Cancel during a read, on every kind of link: the read runs beside the GUI thread, whose timers
// keep firing, and stops after the register in flight; the dialog closes then.
TEST_F(Okna, CancelStopsAReadOnEveryLinkAfterTheRegisterInFlight) {
    SimulovaneKnihovny();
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
    pozde.lateMs = 150;  // a module that answers late
    modul.SetFaults(pozde);
    // The responder captures the module by reference, so the module is declared before the server
    // and outlives it. Port 0 lets the system choose a free port, which lan.Port() returns
    // afterwards.
    sim::UdpSim lan([&](std::span<const std::uint8_t> d) { return modul.Answer(d); });
    ASSERT_TRUE(lan.Start("127.0.0.1", 0, &error)) << error;

    // This local name hides the namespace of the same name, which is why the types in the table
    // are written with a leading ::.
    struct Linka {
        const char* nazev;
        std::function<void(Dekl::TData*)> nastav;
        Dekl::Cardinal rychlost;
    };
    const Linka linky[] = {
        {"COM", [](Dekl::TData* d) { Spojeni::Nastav(d, ComPort(1)); }, 9600},
        {"Modbus COM",
         [this](Dekl::TData* d) {
             // The simulated converter has to expect the Modbus envelope for this link. The loop
             // switches it off again before the next link is set up.
             sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(true); });
             Spojeni::Nastav(d, ModbusPort(1, 0));
         },
         9600},
        {"USB-7730 through the kernel's USB serial device",
         [&](Dekl::TData* d) {
             // Points the program at the simulated device tree. The variable is needed while
             // connecting and is removed right after it.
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
             // The time limit of 1000 ms is well above the module's delay of 150 ms, so its
             // answers are late but still count.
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
        sim_.With([](sim::ConverterSim& c) { c.SetEnvelope(false); });
        l.nastav(&dat_);
        const Spojeni::TVysledek v = Spojeni::Pripoj(&dat_, 0, l.rychlost, 1000, 0);
        // Removed before the assertion, which would leave the test on a failure and keep the
        // variable set for the tests that follow.
        qunsetenv("ORVA_SYSROOT");
        ASSERT_TRUE(v.ok) << v.text.toStdString();
        const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(dat_.HNDL);
        ASSERT_NE(s, nullptr);
        // Connecting has already sent requests, so the count is taken as a starting point and the
        // read is measured from there.
        const std::uint32_t pred = s->Diag_CelkemSend;
        auto transakci = [&] { return s->Diag_CelkemSend - pred; };

        TFormNastavKX3916 f;
        f.Dat = &dat_;
        f.show();
        int tiku = 0;
        std::uint32_t priZruseni = 0;
        bool zruseno = false;
        QTimer tik;
        // Once a millisecond: counts the ticks that fall into the read and, when at least one
        // transaction has gone out, presses Cancel. The flag keeps later ticks from pressing it
        // again.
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
        // Ready in case the closing dialog asks about values that the read has already brought in.
        Odpovidac odpovedi(Tlacitko("Zahodit"));
        Klik(&f, "Button2");
        tik.stop();

        // Without this a read that had ended before the first tick would make the checks below
        // meaningless.
        ASSERT_TRUE(zruseno) << "Cancel came while the read ran";
        // One transaction may still be counted after Cancel, the one that was under way. The next
        // check rules out a full read of 55.
        EXPECT_LE(transakci(), priZruseni + 1) << "stopped after the register in flight";
        EXPECT_LT(transakci(), 55u);
        EXPECT_GE(tiku, 1) << "the GUI thread ran its timers during the read";
        EXPECT_TRUE(Text(&f, "StatusBar1_Panel0").startsWith(" Read stopped after register"))
            << Text(&f, "StatusBar1_Panel0").toStdString();
        EXPECT_FALSE(f.isVisible()) << "a stopped read lets the dialog close";
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(dat_.CFGKX3916, Dekl::DefaultKX3916());
    }
    // The link is closed before the server it talks to stops. The variables are removed because
    // they belong to the whole process and would reach later tests.
    Spojeni::Odpoj(&dat_);
    lan.Stop();
    unsetenv("ORVA_D2XX_SIM");
    unsetenv("VEXTU_OX9162_SIM");
    unsetenv("VEXTU_OX952_SIM");
}

// ---- Configuration files and the comparison with the converter ---------------------------------

TEST_F(Okna, SavedConfigurationOpensInEveryModelsDialog) {
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    for (const Model& m : kModely) {
        SCOPED_TRACE(m.nazev);
        const QString cesta = dir_.filePath(QString::fromLatin1(m.nazev) + ".json");
        // Gives the same path to Save and to Open, as both ask for their file in the same way.
        VybranySoubor soubor(cesta);
        auto f = m.novy();
        f->Dat = &dat_;
        f->show();
        // Item 9 makes the custom rate count; the opening dialog must then have its rate box
        // enabled as well.
        Combo(f.get(), m.baud)->setCurrentIndex(9);
        Edit(f.get(), "Edit1")->setText("250000");
        // Typed as the dialog shows what it opens, so that the texts compare too.
        Edit(f.get(), "Edit2")->setText("12.000");
        Edit(f.get(), "Edit3")->setText("Pump 3");
        if (!m.rezimyTX.isEmpty()) Combo(f.get(), "ComboBox2")->setCurrentIndex(1);
        Spust(f.get(), "ActionUlozit");
        EXPECT_EQ(Text(f.get(), "StatusBar1_Panel0"), " Saved to " + QFileInfo(cesta).fileName());
        // The model's name leads the file. Opening depends on it: a file that names another model
        // is refused.
        const QByteArray json = Obsah(cesta);
        EXPECT_TRUE(json.startsWith("{\"Model\": \"" + QByteArray(m.nazev) + "\", "))
            << json.data();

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
    // The quotes in the note make sure that it is escaped when saved and restored when opened.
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
        VybranySoubor soubor(vstup);
        Spust(&f, "ActionOtevrit");
    }
    EXPECT_EQ(Combo(&f, "ComboBox1")->currentIndex(), 3);
    EXPECT_EQ(Edit(&f, "Edit2")->text(), QStringLiteral("1.500"));
    VybranySoubor soubor(vystup);
    Spust(&f, "ActionUlozit");
    // Compared byte for byte, including the line end, so that files from the command line and from
    // the dialog can replace each other.
    EXPECT_EQ(Obsah(vystup), cli);

    // A file the dialog cannot write to says why.
    VybranySoubor nikam(dir_.filePath("missing/dir.json"));
    Spust(&f, "ActionUlozit");
    EXPECT_TRUE(Text(&f, "StatusBar1_Panel0")
                    .startsWith(" Cannot save " + dir_.filePath("missing/dir.json") + ": "))
        << Text(&f, "StatusBar1_Panel0").toStdString();
}

// A name typed without an extension gets the file's own, and the save dialogs offer a name of the
// model (or the link's log) with today's date: nothing saved hides from an Open dialog's filter.
TEST_F(Okna, SavedFilesGetTheirExtensionAndADatedName) {
    const std::pair<const char*, const char*> cesty[] = {
        {"/d/kx3916-a", "/d/kx3916-a.json"},
        {"/d/kx3916-a.json", "/d/kx3916-a.json"},
        {"/d/kx3916.txt", "/d/kx3916.txt"},         // an extension of the user's own
        {"/d/v1.d/kx3916", "/d/v1.d/kx3916.json"},  // a dot in the folder only
        {"/d/kx3916.", "/d/kx3916."},
        {"/d/", "/d/"},
        {"", ""},  // cancelled
    };
    for (const auto& [cesta, ocekavana] : cesty)
        EXPECT_EQ(Ovladace::SPriponou(QString::fromLatin1(cesta), QStringLiteral("json")),
                  QString::fromLatin1(ocekavana));

    const QString dnes = QDate::currentDate().toString(Qt::ISODate);
    // The file dialog itself offers the name and adds the extension to a bare one.
    {
        const std::unique_ptr<QFileDialog> vyber(Ovladace::NovyVyberUlozeni(
            nullptr, QStringLiteral("Save"), QStringLiteral("Configuration (*.json)"),
            QStringLiteral("KX-3916-") + dnes + QStringLiteral(".json"), QStringLiteral("json")));
        // Fixes the folder, because selectedFiles() returns full paths.
        vyber->setDirectory(dir_.path());
        EXPECT_EQ(vyber->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(vyber->selectedFiles(),
                  QStringList(dir_.filePath(QStringLiteral("KX-3916-") + dnes + ".json")));
        vyber->selectFile(QStringLiteral("kx3916-b"));
        EXPECT_EQ(vyber->selectedFiles(), QStringList(dir_.filePath("kx3916-b.json")));
    }

    // Save to file in each model's dialog, and the monitor's Save as CSV.
    const auto vyberSoubor = TFormNastavKX::VyberSoubor;
    QString navrh;
    // Records the name that the dialog proposes and answers with one that has no extension, so the
    // dialog has to add it.
    TFormNastavKX::VyberSoubor = [&](QWidget*, bool, const QString& n) {
        navrh = n;
        return dir_.filePath(QStringLiteral("kx-a"));
    };
    for (const char* model : {"KX-3916", "KX-4916", "KX-4958"}) {
        SCOPED_TRACE(model);
        // The three models save under the same name. A file left by the one before would make the
        // check for existence pass without a save.
        QFile::remove(dir_.filePath(QStringLiteral("kx-a.json")));
        std::unique_ptr<TFormNastavKX> f;
        if (model == std::string("KX-3916")) f = std::make_unique<TFormNastavKX3916>();
        if (model == std::string("KX-4916")) f = std::make_unique<TFormNastavKX4916>();
        if (model == std::string("KX-4958")) f = std::make_unique<TFormNastavKX4958>();
        f->Dat = &dat_;
        f->show();
        Spust(f.get(), "ActionUlozit");
        EXPECT_EQ(navrh, QString::fromLatin1(model) + "-" + dnes + ".json");
        EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("kx-a.json"))));
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("kx-a"))));
        EXPECT_TRUE(Text(f.get(), "StatusBar1_Panel0").endsWith(QStringLiteral("kx-a.json")))
            << Text(f.get(), "StatusBar1_Panel0").toStdString();
    }
    TFormNastavKX::VyberSoubor = vyberSoubor;

    const auto vyberCsv = TMonitor::VyberCsv;
    TMonitor::VyberCsv = [&](QWidget*, const QString& n) {
        navrh = n;
        return dir_.filePath(QStringLiteral("link"));
    };
    TForm1 w;
    w.show();
    Ovladac<QPushButton>(w.Monitor(), "MonitorCsv")->click();
    // Put back as soon as the click has used it, for the same reason as the dialogs' chooser: its
    // references end with this test.
    TMonitor::VyberCsv = vyberCsv;
    EXPECT_EQ(navrh, QStringLiteral("orva-link-") + dnes + ".csv");
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("link.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("link"))));
}

// On a disk that is full, the dialog's configuration file and the monitor's CSV keep their old
// contents, and what failed is said.
TEST_F(Okna, FilesSavedOnAFullDiskKeepTheirOldContents) {
    const SmallDisk disk;
    // The small disk cannot be set up everywhere; the test is then skipped with the reason and not
    // failed.
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString konfigurace = disk.Path() + "/pump.json", csv = disk.Path() + "/link.csv";
    // The old files are written while there is still room, and the disk is filled after that.
    for (const QString& cesta : {konfigurace, csv}) {
        QFile f(cesta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    }
    ASSERT_TRUE(disk.Fill());
    // The system's own text for a full disk, so the expectation holds in whatever language the
    // system reports it.
    const QString plny = QString::fromLocal8Bit(std::strerror(ENOSPC));

    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    VybranySoubor soubor(konfigurace);
    Spust(&f, "ActionUlozit");
    // The message shows the order that protects the old file: the new contents go to a temporary
    // file first, and as that fails the named file is not touched.
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"),
              " Cannot save " + konfigurace + ": writing the temporary file failed: " + plny);
    EXPECT_EQ(Obsah(konfigurace), QByteArray("old\n"));

    TMonitor m;
    EXPECT_EQ(m.UlozCsv(csv), "writing the temporary file failed: " + plny);
    EXPECT_EQ(Obsah(csv), QByteArray("old\n"));
    // Lists what is on the disk by name: the filler that takes up the space and the two old files.
    // A temporary file that was not removed would appear as one more entry.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files),
              (QStringList{"filler", "link.csv", "pump.json"}))
        << "no temporary file is left behind";
}

// Covers a wrong model, a value outside the model's range, a file that is too large and one that
// is not there. Whatever the reason, the controls must be exactly as before.
TEST_F(Okna, RefusedFileChangesNoControl) {
    Dekl::TORVA dtr;
    dtr.TX_Mode = 2;  // DTR: not one of the KX-4916's modes
    const QString dir = dir_.path();
    struct Pripad {
        const char* soubor;
        QByteArray obsah;
        QString zprava;
    };
    // The large file has 1048577 bytes, one more than 1 MiB, so it is refused for its size. An
    // empty obsah means that the file is not created.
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
    // A note that is in none of the files, so that a control overwritten before the refusal would
    // show.
    Edit(&f, "Edit3")->setText("as typed");
    const QStringList pred = StavOvladacu(&f);
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.soubor);
        const QString cesta = dir + "/" + p.soubor;
        if (!p.obsah.isEmpty()) {
            // Closed at the end of this block, so the contents are written before the dialog reads
            // them.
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

// Takes the comparison through its outcomes: no link, no difference, and two differences.
TEST_F(Okna, CompareShowsWhatDiffersWithoutChangingTheControls) {
    Dekl::TORVA r;
    r.Presah = 1500;
    r.Poznamka = "Line 7";
    Konfigurace(r);
    TFormNastavKX3916 f;
    f.Dat = &dat_;
    f.show();
    Klik(&f, "ButtonPorovnat");
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" Disconnected."));
    ASSERT_EQ(Pripoj(), "Connected to device " + kIdent);
    // The read makes the controls equal to the converter, which is the starting point for the
    // comparison without differences.
    Klik(&f, "Button2");
    ASSERT_EQ(Text(&f, "StatusBar1_Panel0"), kReadDone);

    // Equal: no message box, only the status.
    {
        Odpovedi odpovedi;
        Klik(&f, "ButtonPorovnat");
        EXPECT_EQ(odpovedi.text, QString());
    }
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" The converter is set as shown"));

    // Two changes in the dialog alone: the hold time becomes 200 µs against the converter's 1500,
    // and the receiver mode 1 against its 0.
    Edit(&f, "Edit2")->setText("0.2");
    Combo(&f, "ComboBox2")->setCurrentIndex(1);
    const QStringList pred = StavOvladacu(&f);
    ZapomenLog();
    Odpovedi odpovedi;
    Klik(&f, "ButtonPorovnat");
    const QString zprava = odpovedi.text;
    // The message uses the record's field names and numbers, so the hold time appears as 200 and
    // 1500 microseconds and not as the milliseconds in the box.
    EXPECT_EQ(zprava, QStringLiteral("The converter differs from the dialog in 2 fields:\n"
                                     "RX_Mode: dialog 1, converter 0\n"
                                     "Presah: dialog 200, converter 1500"));
    EXPECT_EQ(Text(&f, "StatusBar1_Panel0"), QStringLiteral(" 2 differences"));
    // The comparison reads the converter but must not put what it read into the controls, where it
    // would replace the user's changes.
    EXPECT_EQ(StavOvladacu(&f), pred);
    EXPECT_EQ(Pocet(Prevodnik::kFcZapis), 0);
    EXPECT_TRUE(Ovladac<QPushButton>(&f, "ButtonPorovnat")->isEnabled());
}

}  // namespace
