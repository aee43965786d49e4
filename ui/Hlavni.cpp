// The main window TForm1: owns the data record, opens the dialogs, shows the connected device.
#include "ui/Hlavni.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <new>

#include "data/Dekl.h"
#include "link/Txxx730.h"
#include "ui/About.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Ovladace.h"
#include "ui/Pripojeni.h"

namespace {
const QString kTitulek = QStringLiteral("ORVA Configuration Utility");
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitulek);
    setMinimumSize(600, 400);

    QMenuBar* menu = menuBar();
    auto polozka = [this](QWidget* where, const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        where->addAction(a);
        return a;
    };
    polozka(menu, "Pipojen1", QStringLiteral("&Connect"), &TForm1::Pipojen1Click);
    QMenu* zarizeni = menu->addMenu(QStringLiteral("&Device"));
    zarizeni->menuAction()->setObjectName(QStringLiteral("Nastaven1"));
    polozka(zarizeni, "TypKX3916", QStringLiteral("KX-3916"), &TForm1::TypKX3916Click);
    polozka(zarizeni, "TypKX4916", QStringLiteral("KX-4916"), &TForm1::TypKX4916Click);
    polozka(zarizeni, "TypKX4958", QStringLiteral("KX-4958"), &TForm1::TypKX4958Click);
    polozka(menu, "About1", QStringLiteral("&About"), &TForm1::About1Click);
    polozka(menu, "Konec2", QStringLiteral("&Exit"), &TForm1::Konec2Click);

    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const int sirky[2] = {160, 50};
    for (int i = 0; i < 2; ++i) {
        panely_[i] = Ovladace::NovyStavovyText(QStringLiteral("StatusBar1_Panel%1").arg(i), this);
        panely_[i]->setMinimumWidth(sirky[i]);  // wider when the text needs it
        StatusBar1->addWidget(panely_[i]);
    }
    panely_[0]->setText(QStringLiteral(" Device"));

    // A hint for the empty window: where to start.
    auto* napoveda = new QLabel(
        QStringLiteral(
            "Connect to the converter with Connect,\nthen open its settings under Device."),
        this);
    napoveda->setObjectName(QStringLiteral("Napoveda"));
    napoveda->setAlignment(Qt::AlignCenter);
    napoveda->setEnabled(false);  // drawn in the muted colour of the style
    setCentralWidget(napoveda);

    resize(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

TForm1::~TForm1() {
    // Normally freed at close; a window destroyed without closing still closes its link.
    if (Dat && Dat->Init && Dat->HNDL) Txxx730::LinkClose(Dat->Rozhrani, &Dat->HNDL);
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
    }
    QCoreApplication::setApplicationName(QStringLiteral("ORVA"));
    setWindowTitle(kTitulek);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (!Dat) return;
    // Settings first, so that they are kept even if closing the link goes wrong.
    Dekl::SaveSettings(Dat);
    if (Dat->Init && Dat->HNDL) Txxx730::LinkClose(Dat->Rozhrani, &Dat->HNDL);
    delete Dat;
    Dat = nullptr;
}

void TForm1::Pipojen1Click() {
    if (!Dat) return;
    {
        TFormPripojeni f(this);
        f.Dat = Dat;
        f.exec();
    }
    panely_[0]->setText(QStringLiteral(" Device  ") + Dat->TypVerze);
}

template <class Form>
void TForm1::Nastaveni() {
    if (!Dat) return;
    Form f(this);
    f.Dat = Dat;
    f.exec();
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
    if (!Dat) return;
    TFormOProgramu f(this);
    f.exec();
}

void TForm1::Konec2Click() {
    close();
}
