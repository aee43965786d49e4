// Shared fixture and helpers of the desktop windows' tests, against a simulated converter.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "converters/Prevodnik.h"
#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Popis.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "sim/ConverterSim.h"
#include "sim/PtySim.h"
#include "ui/Hlavni.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Pripojeni.h"

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os);

namespace uitest {

// The description of a standard COM port, and of a Modbus one with its parity code, by number.
inline Linka::TCom ComPort(std::uint32_t port) {
    Linka::TCom c;
    c.port = port;
    return c;
}
inline Linka::TMcom ModbusPort(std::uint32_t port, std::uint32_t parita) {
    Linka::TMcom c;
    c.port = port;
    c.parita = parita;
    return c;
}

// A configuration far from the defaults in every field: RTS, RS-422, a custom rate at the top of
// its range, 7 data bits, no parity bit, 2 stop bits, a 1.5 ms hold time, and the note given.
inline Dekl::TORVA VzorovyZaznam(const QString& poznamka) {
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

inline const QString kIdent =
    QStringLiteral("ABCDEFGH v.1.00");  // what the simulator identifies as
inline const QString kRateMessage =
    QStringLiteral(" Custom baud rate: The Baud rate must be in the range 300-500000 Bd");
inline const QString kHoldMessage =
    QStringLiteral(" Incorrect Hold time: enter a number in the range 0-65 ms, such as 0.200");
inline const QString kHoldRange = QStringLiteral(" The Hold time must be in the range 0-65 ms");
inline const QString kReadDone = QStringLiteral(" Read completed successfully.");
inline const QString kWriteDone = QStringLiteral(" Write completed successfully.");

// A control by its object name; a missing one fails the test.
template <class T>
inline T* Ovladac(const QObject* form, const char* name) {
    T* c = form->findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return c;
}
inline QLineEdit* Edit(const QObject* f, const char* name) {
    return Ovladac<QLineEdit>(f, name);
}
inline QComboBox* Combo(const QObject* f, const char* name) {
    return Ovladac<QComboBox>(f, name);
}
inline QString Text(const QObject* f, const char* name) {
    return Ovladac<QLabel>(f, name)->text();
}
inline void Klik(const QObject* f, const char* name) {
    QTest::mouseClick(Ovladac<QPushButton>(f, name), Qt::LeftButton);
}
inline QStringList Polozky(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

// Whether a program could take the port now: our serial layer locks it while a link is open.
inline bool PortVolny(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool volny = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return volny;
}

inline QString Mezery(int n) {
    return QString(n, QLatin1Char(' '));
}

// Sets the default locale for the life of the object.
class Jazyk {
  public:
    explicit Jazyk(const QLocale& l) : old_(QLocale()) { QLocale::setDefault(l); }
    ~Jazyk() { QLocale::setDefault(old_); }

  private:
    QLocale old_;
};

class Okna : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Dekl::SetSettingsPath(dir_.filePath(QStringLiteral("ORVA.ini")));
        sim_.With([](sim::ConverterSim& c) { c.SetIdentification("ABCDEFGH1.00"); });
        std::string error;
        ASSERT_TRUE(sim_.Start(&error)) << error;
        platform::SetComDevice(1, sim_.SlavePath());
        Dekl::SetDefaults(&dat_);
    }
    void TearDown() override {
        Spojeni::Odpoj(&dat_);
        sim_.Stop();
        platform::ClearComDevices();
        Dekl::SetSettingsPath(QString());
    }

    // Connects through the connection dialog with the port typed in; returns the status text.
    QString Pripoj(const QString& port = QStringLiteral("1")) {
        TFormPripojeni f;
        f.Dat = &dat_;
        f.show();
        Edit(&f, "Edit2")->setText(port);
        Klik(&f, "Button1");
        return Text(&f, "Panel1");
    }

    std::vector<sim::LogEntry> Log() {
        return sim_.With([](sim::ConverterSim& c) { return c.Log(); });
    }
    int Pocet(std::uint8_t fc) {
        int n = 0;
        for (const sim::LogEntry& e : Log()) n += e.fc == fc;
        return n;
    }
    void ZapomenLog() {
        sim_.With([](sim::ConverterSim& c) { c.ClearLog(); });
    }
    void Poruchy(const sim::Faults& f) {
        sim_.With([&](sim::ConverterSim& c) { c.SetFaults(f); });
    }
    void Konfigurace(const Dekl::TORVA& r) {
        sim_.With([&](sim::ConverterSim& c) { c.SetConfiguration(r); });
    }
    Prevodnik::TRegistry Registry() {
        return sim_.With([](sim::ConverterSim& c) { return c.Registers(); });
    }

    QTemporaryDir dir_;
    sim::PtySim sim_;
    Dekl::TData dat_;
};

// Answers every message box that opens while it lives with the button that the choice picks,
// and keeps each box's name and texts in the order they came.
class Odpovidac {
  public:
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
    QStringList boxy, texty;

  private:
    QTimer casovac_;
};

// The choices for an Odpovidac: the button of an object name, or a standard button.
inline std::function<QAbstractButton*(QMessageBox*)> Tlacitko(const char* jmeno) {
    return [jmeno](QMessageBox* m) {
        return m->findChild<QAbstractButton*>(QString::fromLatin1(jmeno));
    };
}
inline std::function<QAbstractButton*(QMessageBox*)> Tlacitko(QMessageBox::StandardButton b) {
    return [b](QMessageBox* m) { return m->button(b); };
}

struct Model {
    const char* nazev;
    std::function<std::unique_ptr<TFormNastavKX>()> novy;
    Dekl::TORVA Dekl::TData::*zaznam;
    QString titulek;
    QStringList rezimyTX;  // empty: no mode lists
    const char *baud, *delka, *label;
};

inline const Model kModely[] = {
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

// Answers the dialogs' file questions with a chosen path while it lives.
class VybranySoubor {
  public:
    explicit VybranySoubor(const QString& cesta) : old_(TFormNastavKX::VyberSoubor) {
        TFormNastavKX::VyberSoubor = [cesta](QWidget*, bool, const QString&) { return cesta; };
    }
    ~VybranySoubor() { TFormNastavKX::VyberSoubor = old_; }

  private:
    std::function<QString(QWidget*, bool, const QString&)> old_;
};

inline void Spust(const QObject* f, const char* akce) {
    Ovladac<QAction>(f, akce)->trigger();
}

// Answers every message box that opens while it lives, and keeps what the last one said.
class Odpovedi {
  public:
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

inline QByteArray Obsah(const QString& cesta) {
    QFile f(cesta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What every control of a dialog shows.
inline QStringList StavOvladacu(const QWidget* f) {
    QStringList stav;
    for (const QComboBox* c : f->findChildren<QComboBox*>())
        stav << c->objectName() + "=" + QString::number(c->currentIndex());
    for (const QLineEdit* e : f->findChildren<QLineEdit*>())
        stav << e->objectName() + "=" + e->text();
    return stav;
}

// Triggers the action and, in the modal dialog it opens, runs act, which must close the dialog.
inline void VDialogu(QAction* action, const std::function<void(QDialog*)>& act) {
    bool otevreno = false;
    QTimer casovac;
    casovac.setSingleShot(true);
    QObject::connect(&casovac, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        otevreno = true;
        act(d);
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            d->reject();
        }
    });
    casovac.start(0);
    action->trigger();
    // Menu commands open their dialogs from the event loop, once the menu has let go.
    QElapsedTimer t;
    t.start();
    while (!otevreno && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!casovac.isActive() && !otevreno) casovac.start(0);
    }
    EXPECT_TRUE(otevreno) << "no modal dialog opened";
}

inline QAction* Akce(const TForm1& w, const char* name) {
    return Ovladac<QAction>(&w, name);
}

inline void PripojVDialogu(TForm1& w, const QString& port) {
    VDialogu(Akce(w, "Pipojen1"), [&](QDialog* d) {
        ASSERT_NE(qobject_cast<TFormPripojeni*>(d), nullptr);
        Edit(d, "Edit2")->setText(port);
        Klik(d, "Button1");
        Klik(d, "Button2");
    });
}

inline void ZapisIni(const QByteArray& text) {
    QFile ini(Dekl::SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// The simulated card libraries and FTDI's library of this build, named in the settings file.
inline void SimulovaneKnihovny() {
    platform::IniFile ini(Dekl::SettingsPath());
    for (const auto& [klic, cesta] : {std::pair{"OX9162", ORVA_SIM_OX9162},
                                      {"OX952", ORVA_SIM_OX952},
                                      {"FTD2XX", ORVA_SIM_D2XX}})
        ini.WriteString(QStringLiteral("Libraries"), QLatin1String(klic), QLatin1String(cesta));
    ASSERT_TRUE(ini.Save());
}

inline QByteArray CtiIni() {
    QFile ini(Dekl::SettingsPath());
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

// Waits, with events running, until the condition holds; false when it does not within 5 s.
template <class F>
inline bool Dockej(F podminka) {
    return QTest::qWaitFor(podminka, 5000);
}

}  // namespace uitest
