// The main window TForm1: owns the data record, opens the dialogs, shows the connected device.
#include "ui/Hlavni.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <new>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/Doktor.h"
#include "platform/IniFile.h"
#include "ui/About.h"
#include "ui/Flotila.h"
#include "ui/Monitor.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Ovladace.h"
#include "ui/Pripojeni.h"
#include "ui/StrazLinky.h"

namespace {
const char* const kTitulek = QT_TRANSLATE_NOOP("TForm1", "ORVA Configuration Utility");
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr(kTitulek));
    setMinimumSize(600, 400);

    QMenuBar* menu = menuBar();
    auto polozka = [this](QWidget* where, const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        // Queued: the menu bar lets go of the item before a dialog's own event loop starts, so
        // the item does not stay highlighted while the dialog is open.
        connect(a, &QAction::triggered, this, handler, Qt::QueuedConnection);
        where->addAction(a);
        return a;
    };
    polozka(menu, "Pipojen1", tr("&Connect"), &TForm1::Pipojen1Click);
    polozka(menu, "Flotila1", tr("&Fleet..."), &TForm1::Flotila1Click);
    QMenu* zarizeni = menu->addMenu(tr("&Device"));
    zarizeni->menuAction()->setObjectName(QStringLiteral("Nastaven1"));
    polozka(zarizeni, "TypKX3916", QStringLiteral("KX-3916"), &TForm1::TypKX3916Click);
    polozka(zarizeni, "TypKX4916", QStringLiteral("KX-4916"), &TForm1::TypKX4916Click);
    polozka(zarizeni, "TypKX4958", QStringLiteral("KX-4958"), &TForm1::TypKX4958Click);
    polozka(menu, "About1", tr("&About"), &TForm1::About1Click);
    QMenu* napoveda = menu->addMenu(tr("&Help"));
    napoveda->menuAction()->setObjectName(QStringLiteral("Napoveda"));
    polozka(napoveda, "KontrolaPortu", tr("Check serial ports..."), &TForm1::KontrolaPortuClick);
    polozka(menu, "Konec2", tr("&Exit"), &TForm1::Konec2Click);

    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const int sirky[2] = {160, 50};
    for (int i = 0; i < 2; ++i) {
        panely_[i] = Ovladace::NovyStavovyText(QStringLiteral("StatusBar1_Panel%1").arg(i), this);
        panely_[i]->setMinimumWidth(sirky[i]);  // wider when the text needs it
        StatusBar1->addWidget(panely_[i]);
    }
    panely_[0]->setText(tr(" Device"));

    // The open link's figures and transactions; without a link, where to start.
    monitor_ = new TMonitor(this);
    setCentralWidget(monitor_);

    // The open link's device: unplugged, the link closes at once and the window says so; back,
    // the link opens again by itself.
    straz_ = new TStrazLinky(this);
    connect(straz_, &TStrazLinky::hlaseni, this, [this](const QString& text) {
        panely_[1]->setText(QLatin1Char(' ') + text);
        ztracenaVPanelu_ = false;
        monitor_->Hlas(straz_->Ceka() ? text + tr("\nThe link opens again by itself "
                                                  "when the same device is back.")
                                      : text);
    });
    connect(straz_, &TStrazLinky::zmenaLinky, this, &TForm1::UkazStav);

    resize(minimumSize().expandedTo(QSize(940, 560)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()).expandedTo(minimumSize()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

TForm1::~TForm1() {
    // Normally freed at close; a window destroyed without closing still closes its link.
    if (Dat && Dat->Init && Dat->HNDL) Txxx730::LinkClose(&Dat->HNDL);
    delete Dat;
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!ukazano_) {
        ukazano_ = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    Dat = new (std::nothrow) Dekl::TData;
    if (!Dat) {
        panely_[0]->setText(QLatin1Char(' ') + QString::fromLatin1(Dekl::StatusText[1]));
    } else {
        Dekl::SetDefaults(Dat);
        Dekl::LoadSettings(Dat);  // a missing or unreadable file leaves the defaults
        // With the full interface list the interface of the last session is selected again.
        if (Ovladace::VsechnaRozhrani()) {
            const platform::IniFile ini(Dekl::SettingsPath());
            const QString nazev = ini.ReadString(QStringLiteral("Connection"),
                                                 QStringLiteral("Interface"), QString());
            if (const Rozhrani::TRadek* r = Rozhrani::PodleSekce(nazev.toStdString()))
                Dat->Rozhrani = r->typ;
        }
        monitor_->Nastav(Dat);
        straz_->Nastav(Dat);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ORVA"));
    setWindowTitle(tr(kTitulek));
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (!Dat) return;
    // Settings first, so that they are kept even if closing the link goes wrong.
    Dekl::SaveSettings(Dat);
    if (Ovladace::VsechnaRozhrani()) UlozRozhrani();
    monitor_->Nastav(nullptr);
    straz_->Nastav(nullptr);
    if (Dat->Init && Dat->HNDL) Txxx730::LinkClose(&Dat->HNDL);
    delete Dat;
    Dat = nullptr;
}

// The save leaves "Interface" alone for the standard COM port and writes the port only for it;
// with the full list the next start needs both: which interface, and the key that the load
// takes as the sign of a settings file.
void TForm1::UlozRozhrani() {
    platform::IniFile ini(Dekl::SettingsPath());
    const Rozhrani::TRadek* r = Rozhrani::Podle(Dat->Rozhrani);
    const QString com = QString::fromStdString(Rozhrani::Podle(Txxx730::COM)->Sekce());
    ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Interface"),
                    r ? QString::fromStdString(r->Sekce()) : com);
    if (ini.ReadString(com, QStringLiteral("Port"), QString()).isEmpty())
        ini.WriteInteger(com, QStringLiteral("Port"), Dat->COM_Port);
    if (!ini.Save()) qWarning("The interface of this run was not saved");
}

void TForm1::PustMenu() {
    menuBar()->setActiveAction(nullptr);
}

void TForm1::Pipojen1Click() {
    PustMenu();
    if (!Dat) return;
    straz_->Pripojovani(true);
    {
        TFormPripojeni f(this);
        f.Dat = Dat;
        f.exec();
    }
    VratFokus();
    straz_->Pripojovani(false);
    if (!straz_->Ceka()) {  // what the device did before is past
        panely_[1]->clear();
        ztracenaVPanelu_ = false;
        monitor_->Hlas(QString());
    }
    UkazStav();
}

void TForm1::UkazStav() {
    if (!Dat) return;
    if (Ovladace::JeZtracena(*Dat)) {
        panely_[0]->setText(tr(" Link lost"));
        panely_[1]->setText(QLatin1Char(' ') + Dat->SPripojeni);
        panely_[1]->setToolTip(Dat->SPripojeni);  // the status bar may cut it
        ztracenaVPanelu_ = true;
    } else {
        panely_[0]->setText(tr(" Device  ") + Dat->TypVerze);
        if (ztracenaVPanelu_) {
            ztracenaVPanelu_ = false;
            panely_[1]->clear();
            panely_[1]->setToolTip(QString());
        }
    }
    monitor_->Obnov();
}

// Plan, apply and backup over the converters of an inventory, each on its own link.
void TForm1::Flotila1Click() {
    PustMenu();
    TFormFlotila f(this);
    f.Dat = Dat;
    f.exec();
    VratFokus();
    if (f.Odpojil()) {  // the fleet took the line: what the device did before is past
        straz_->Pripojovani(false);
        panely_[1]->clear();
        ztracenaVPanelu_ = false;
        monitor_->Hlas(QString());
    }
    UkazStav();
}

template <class Form>
void TForm1::Nastaveni() {
    PustMenu();
    if (!Dat) return;
    Form f(this);
    f.Dat = Dat;
    connect(&f, &TFormNastavKX::stavLinky, this, &TForm1::UkazStav);
    f.exec();
    VratFokus();
    UkazStav();
}

void TForm1::TypKX3916Click() {
    Nastaveni<TFormNastavKX3916>();
}
void TForm1::TypKX4916Click() {
    Nastaveni<TFormNastavKX4916>();
}
void TForm1::TypKX4958Click() {
    Nastaveni<TFormNastavKX4958>();
}

void TForm1::About1Click() {
    PustMenu();
    if (!Dat) return;
    TFormOProgramu f(this);
    f.exec();
    VratFokus();
}

// The serial-port doctor's report on every serial device, as orva-cli doctor prints it.
void TForm1::KontrolaPortuClick() {
    PustMenu();
    Ovladace::UkazDoktora(this, [] {
        return QString::fromStdString(
            platform::Text(platform::Vysetri(platform::TIdentita::Current())));
    });
    VratFokus();
}

// A closed dialog hands the keyboard back to the main window, so that its Alt keys work at once.
void TForm1::VratFokus() {
    activateWindow();
}

void TForm1::Konec2Click() {
    close();
}
