// The connection dialog TFormPripojeni: the link settings, the connect procedure and its outcome.
#include "ui/Pripojeni.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "converters/Flotila.h"
#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "converters/Volby.h"
#include "data/Dekl.h"
#include "link/Chyby.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/Doktor.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "ui/HlidacZarizeni.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"
#include "ui/VyberPortu.h"

using Ovladace::NovySeznam;
using Ovladace::StrToIntDef;
using Ovladace::Vyber;
using Ovladace::Zobraz;

namespace {

// The rate codes that an interface's list offers: item i stands for code i + od.
Rozhrani::TRozsah Nabidka(std::uint8_t typ) {
    return Rozhrani::Podle(typ)->nabidka;
}

QStringList Rychlosti(std::uint8_t typ) {
    QStringList items;
    for (int code = Nabidka(typ).od; code <= Nabidka(typ).po; ++code)
        items << QStringLiteral("%1 Bd").arg(
            Txxx730::BaudCodeToRate(static_cast<std::uint8_t>(code)));
    return items;
}

// Raises the record's rate to the slowest that the interface's list offers.
void NejmeneNabidka(Dekl::TData* dat, std::uint8_t typ) {
    dat->Rychlost = std::max(dat->Rychlost, Txxx730::BaudCodeToRate(Nabidka(typ).od));
}

QLineEdit* NoveEdit(const QString& objectName, QWidget* parent, int chars = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    if (chars > 0)
        edit->setFixedWidth(
            edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 16);
    return edit;
}

// One labelled row of a panel's grid; returns the label.
QLabel* Radek(QGridLayout* grid, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(field);
    const int row = grid->count() == 0 ? 0 : grid->rowCount();  // an empty grid counts one row
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, Qt::AlignLeft);
    return label;
}

QWidget* NovyPanel(const QString& objectName, QWidget* parent, QGridLayout** grid) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    *grid = new QGridLayout(panel);
    (*grid)->setContentsMargins(0, 0, 0, 0);
    (*grid)->setColumnStretch(2, 1);
    return panel;
}

// After the description of a COM port's device: what is there now (the USB product and serial
// number), or that nothing is; the default /dev/ttyS names (not among the mapped) say nothing
// more.
QString Pritomnost(unsigned port, const std::map<unsigned, std::string>& mapovane,
                   const std::vector<platform::TSerialDevice>& pritomna, bool* chybi) {
    *chybi = false;
    const auto it = mapovane.find(port);
    if (it == mapovane.end() || it->second.empty()) return {};
    const std::string& path = it->second;
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) {
        *chybi = true;
        return TFormPripojeni::tr(", not plugged in");
    }
    const std::string uzel = info.canonicalFilePath().toStdString();
    for (const platform::TSerialDevice& d : pritomna) {
        if (d.path != path && QFileInfo(QString::fromStdString(d.path)).canonicalFilePath() !=
                                  QString::fromStdString(uzel))
            continue;
        if (d.product.empty()) break;
        QString text = QStringLiteral(", %1").arg(QString::fromStdString(d.product));
        if (!d.serial.empty()) text += QStringLiteral(" %1").arg(QString::fromStdString(d.serial));
        return text;
    }
    return {};
}

// The rate code that a panel's list selects: its position plus the list's offset.
std::uint8_t KodRychlosti(const QComboBox* list, int offset) {
    return static_cast<std::uint8_t>(list->currentIndex() + offset);
}

}  // namespace

std::function<QString(QWidget*)> TFormPripojeni::VyberInventar = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent, TFormPripojeni::tr("Take the link from an inventory"), QString(),
        TFormPripojeni::tr("Inventories (*.json);;All files (*)"));
};

std::function<int(QWidget*, const QStringList&)> TFormPripojeni::VyberPolozku =
    [](QWidget* parent, const QStringList& polozky) {
        bool ok = false;
        const QString vybrana = QInputDialog::getItem(
            parent, TFormPripojeni::tr("From inventory"),
            TFormPripojeni::tr("The converter whose link to take:"), polozky, 0, false, &ok);
        return ok ? static_cast<int>(polozky.indexOf(vybrana)) : -1;
    };

TFormPripojeni::TFormPripojeni(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormPripojeni"));
    setWindowTitle(tr(" Device connect"));
    // Minimize and close, no maximize; the dialog can be made larger from its smallest size by
    // its border, the status box taking what it gains in height.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // The values that travel between the record and the procedure without being shown. The
    // interface list is shown, with all six types, only when the settings file asks for it.
    const bool vsechna = Ovladace::VsechnaRozhrani();
    auto* skryte = new QGridLayout;
    QStringList rozhrani;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna())
        if (vsechna || r.typ == Txxx730::COM) rozhrani << Ovladace::NazevRozhrani(r);
    ComboBox2 = NovySeznam(QStringLiteral("ComboBox2"), rozhrani, 0, this);
    Edit1 = NoveEdit(QStringLiteral("Edit1"), this);
    Edit3 = NoveEdit(QStringLiteral("Edit3"), this);
    Edit12 = NoveEdit(QStringLiteral("Edit12"), this);
    {
        const std::pair<const char*, QWidget*> rows[] = {
            {QT_TR_NOOP("Komunikační &rozhraní"), ComboBox2},
            {QT_TR_NOOP("Adresa připojeného modulu"), Edit1},
            {QT_TR_NOOP("Timeout modulu"), Edit3},
            {QT_TR_NOOP("Opakování při chybě"), Edit12},
        };
        int row = 0;
        for (const auto& [caption, field] : rows) {
            auto* label = new QLabel(tr(caption), this);
            label->setBuddy(field);
            const bool ukazat = vsechna && field == ComboBox2;
            label->setVisible(ukazat);
            field->setVisible(ukazat);
            skryte->addWidget(label, row, 0);
            skryte->addWidget(field, row, 1, Qt::AlignLeft);
            ++row;
        }
        skryte->setColumnStretch(2, 1);
    }
    ComboBox2->setEnabled(vsechna);

    QGridLayout* g = nullptr;

    // COM
    panely_[Txxx730::COM] = NovyPanel(QStringLiteral("Panel_COMx"), this, &g);
    Edit2 = NoveEdit(QStringLiteral("Edit2"), this, 5);
    Radek(g, tr("COM &port"), Edit2);
    // Beside the port number of both COM panels: the device it reaches, and the devices present
    // to point the typed number at one of them.
    const QString mapa =
        tr("COM port n is the device set as COMn=/dev/... in section [Ports] of ORVA.ini,\n"
           "otherwise /dev/ttyS(n-1).");
    auto zarizeni = [this, &mapa](QGridLayout* grid, QLineEdit* port, const QString& label,
                                  const QString& button, QPushButton** tlacitko) {
        QLabel* l = Ovladace::NovyStavovyText(label, this);
        l->setForegroundRole(QPalette::PlaceholderText);
        // A long device path is cut rather than widening the dialog; the tooltip has it whole.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setToolTip(mapa);
        port->setToolTip(mapa);
        grid->addWidget(l, 0, 2);
        auto* b = new QPushButton(tr("&Devices..."), this);
        b->setObjectName(button);
        b->setAutoDefault(false);
        b->setToolTip(tr("The serial devices present; map this COM port to one"));
        grid->addWidget(b, 0, 3);
        *tlacitko = b;
        return l;
    };
    LabelZarizeni = zarizeni(g, Edit2, QStringLiteral("LabelZarizeni"),
                             QStringLiteral("ButtonPorty"), &ButtonPorty);
    ComboBox1 = NovySeznam(QStringLiteral("ComboBox1"), Rychlosti(Txxx730::COM), 4, this);
    Radek(g, tr("Komunikační rychlost"), ComboBox1)->hide();
    ComboBox1->hide();
    ComboBox1->setEnabled(false);

    // MCOM
    panely_[Txxx730::MCOM] = NovyPanel(QStringLiteral("Panel_MCOMx"), this, &g);
    Edit4 = NoveEdit(QStringLiteral("Edit4"), this, 5);
    Radek(g, tr("Číslo &portu COMx"), Edit4);
    LabelZarizeni2 = zarizeni(g, Edit4, QStringLiteral("LabelZarizeni2"),
                              QStringLiteral("ButtonPorty2"), &ButtonPorty2);
    ComboBox3 =
        NovySeznam(QStringLiteral("ComboBox3"), {tr("sudá"), tr("lichá"), tr("žádná")}, 0, this);
    Radek(g, tr("P&arita"), ComboBox3);
    QStringList mcomRychlosti = Rychlosti(Txxx730::MCOM);
    mcomRychlosti[1] = QStringLiteral("1200 Bs");  // as the list has always read
    ComboBox4 = NovySeznam(QStringLiteral("ComboBox4"), mcomRychlosti, 4, this);
    Radek(g, tr("Komunikační r&ychlost"), ComboBox4);

    // USB7730
    panely_[Txxx730::USB7730] = NovyPanel(QStringLiteral("Panel_USB7730"), this, &g);
    ComboBox5 = NovySeznam(QStringLiteral("ComboBox5"),
                           {tr("první nalezený"), tr("podle výrobního čísla")}, -1, this);
    Radek(g, tr("Detekce &modulu"), ComboBox5);
    Edit6 = NoveEdit(QStringLiteral("Edit6"), this, 10);
    // Beside the serial number: the modules present, which follow plugging in and out.
    ComboModuly = new QComboBox(this);
    ComboModuly->setObjectName(QStringLiteral("ComboModuly"));
    ComboModuly->setToolTip(
        tr("The USB-7730 modules present; choosing one connects to it by its serial "
           "number"));
    {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Edit6);
        h->addWidget(ComboModuly);
        Radek(g, tr("&Výrobní číslo"), row)->setBuddy(Edit6);
    }
    Edit7 = NoveEdit(QStringLiteral("Edit7"), this, 6);
    Radek(g, tr("USB &timeout [ms]"), Edit7);
    ComboBox6 = NovySeznam(QStringLiteral("ComboBox6"), Rychlosti(Txxx730::USB7730), -1, this);
    Radek(g, tr("Komunikační r&ychlost"), ComboBox6);

    // KX7730
    panely_[Txxx730::KX7730] = NovyPanel(QStringLiteral("Panel_KX7730"), this, &g);
    Edit9 = NoveEdit(QStringLiteral("Edit9"), this, 15);
    Radek(g, tr("&IP adresa"), Edit9);
    Edit10 = NoveEdit(QStringLiteral("Edit10"), this, 6);
    Radek(g, tr("UDP &port"), Edit10);
    Edit11 = NoveEdit(QStringLiteral("Edit11"), this, 6);
    Radek(g, tr("LAN &timeout [ms]"), Edit11);
    ComboBox7 = NovySeznam(QStringLiteral("ComboBox7"), Rychlosti(Txxx730::KX7730),
                           4 - Nabidka(Txxx730::KX7730).od, this);
    Radek(g, tr("Komunikační r&ychlost"), ComboBox7);

    // PCI7730 and PCI7734U share the detection list and the bus / slot row.
    const QStringList detekceKarty = {tr("první nalezená"), tr("podle BUS a SLOT")};
    auto busSlot = [this](QGridLayout* grid, QLineEdit* bus, QLineEdit* slot) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(bus);
        h->addWidget(new QLabel(QStringLiteral(" / "), row));
        h->addWidget(slot);
        Radek(grid, tr("&BUS / SLOT"), row)->setBuddy(bus);
    };

    panely_[Txxx730::PCI7730] = NovyPanel(QStringLiteral("Panel_PCI7730"), this, &g);
    ComboBox8 = NovySeznam(QStringLiteral("ComboBox8"), detekceKarty, -1, this);
    Radek(g, tr("Detekce &karty"), ComboBox8);
    Edit13 = NoveEdit(QStringLiteral("Edit13"), this, 4);
    Edit14 = NoveEdit(QStringLiteral("Edit14"), this, 4);
    busSlot(g, Edit13, Edit14);
    ComboBox9 = NovySeznam(QStringLiteral("ComboBox9"), Rychlosti(Txxx730::PCI7730), -1, this);
    Radek(g, tr("Komunikační r&ychlost"), ComboBox9);

    panely_[Txxx730::PCI7734U] = NovyPanel(QStringLiteral("Panel_PCI7734U"), this, &g);
    ComboBox10 = NovySeznam(QStringLiteral("ComboBox10"), detekceKarty, -1, this);
    Radek(g, tr("Detekce &karty"), ComboBox10);
    Edit5 = NoveEdit(QStringLiteral("Edit5"), this, 4);
    Edit8 = NoveEdit(QStringLiteral("Edit8"), this, 4);
    busSlot(g, Edit5, Edit8);
    ComboBox11 = NovySeznam(QStringLiteral("ComboBox11"),
                            {QStringLiteral("EUART1"), QStringLiteral("EUART2"),
                             QStringLiteral("EUART3"), QStringLiteral("EUART4")},
                            -1, this);
    Radek(g, tr("Řadič &EUART"), ComboBox11);
    ComboBox12 = NovySeznam(QStringLiteral("ComboBox12"), Rychlosti(Txxx730::PCI7734U), -1, this);
    Radek(g, tr("Komunikační r&ychlost"), ComboBox12);

    for (QWidget* panel : panely_) panel->hide();
    panely_[Txxx730::COM]->show();

    auto* Label4 = new QLabel(tr("Connection status"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // A failure's whole reason, wrapped: three lines at the least, more as the dialog grows, and
    // a scroll bar for the rest; the tooltip holds it too.
    stavOblast_ = new QScrollArea(this);
    stavOblast_->setObjectName(QStringLiteral("Panel1Oblast"));
    stavOblast_->setWidgetResizable(true);
    stavOblast_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stavOblast_->setFrameShape(QFrame::NoFrame);
    Panel1 = Ovladace::NovyBilyPanel(QStringLiteral("Panel1"), stavOblast_);
    Panel1->setWordWrap(true);
    Panel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Panel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stavOblast_->setWidget(Panel1);
    stavOblast_->setMinimumHeight(3 * Panel1->fontMetrics().lineSpacing() + 2 * Panel1->margin() +
                                  6);
    stavOblast_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // The doctor's checks of the port typed in (of every serial device for the other links).
    ButtonDoktor = new QPushButton(tr("C&heck serial ports"), this);
    ButtonDoktor->setObjectName(QStringLiteral("ButtonDoktor"));
    ButtonDoktor->setAutoDefault(false);
    ButtonDoktor->setToolTip(
        tr("What keeps the program from the serial port: the checks of orva-cli "
           "doctor"));

    ButtonInventar = new QPushButton(tr("&From inventory..."), this);
    ButtonInventar->setObjectName(QStringLiteral("ButtonInventar"));
    ButtonInventar->setAutoDefault(false);
    ButtonInventar->setToolTip(
        tr("Fill the fields with the link of a converter of a fleet inventory"));

    Button1 = new QPushButton(tr("&Connect"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(tr("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* tlacitka = new QHBoxLayout;
    tlacitka->addWidget(ButtonDoktor);
    tlacitka->addWidget(ButtonInventar);
    tlacitka->addStretch(1);
    tlacitka->addWidget(Button1);
    tlacitka->addWidget(Button2);

    // The panels share one area as tall and as wide as the largest of them, so that the dialog
    // keeps its size whichever interface is selected.
    oblast_ = new QWidget(this);
    QWidget* oblast = oblast_;
    auto* vOblast = new QVBoxLayout(oblast);
    vOblast->setContentsMargins(0, 0, 0, 0);
    QSize nejvetsi;
    for (QWidget* panel : panely_) {
        vOblast->addWidget(panel);
        nejvetsi = nejvetsi.expandedTo(panel->sizeHint());
    }
    vOblast->addStretch(1);
    oblast->setFixedHeight(nejvetsi.height());
    oblast->setMinimumWidth(nejvetsi.width());

    auto* v = new QVBoxLayout(this);
    v->addLayout(skryte);
    v->addWidget(oblast);
    v->addSpacing(8);
    v->addWidget(Label4);
    v->addWidget(stavOblast_, 1);
    v->addSpacing(8);
    v->addLayout(tlacitka);
    setMinimumSize(sizeHint().expandedTo(QSize(460, 0)));
    resize(minimumSize());

    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TFormPripojeni::ComboBox2Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TFormPripojeni::UkazZarizeni);
    connect(Edit4, &QLineEdit::textChanged, this, &TFormPripojeni::UkazZarizeni);
    connect(ButtonPorty, &QPushButton::clicked, this, [this] { ButtonPortyClick(Edit2); });
    connect(ButtonPorty2, &QPushButton::clicked, this, [this] { ButtonPortyClick(Edit4); });
    connect(Button1, &QPushButton::clicked, this, &TFormPripojeni::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormPripojeni::Button2Click);
    connect(ButtonDoktor, &QPushButton::clicked, this, &TFormPripojeni::ButtonDoktorClick);
    connect(ButtonInventar, &QPushButton::clicked, this, &TFormPripojeni::ButtonInventarClick);
    connect(ComboModuly, &QComboBox::activated, this, [this](int i) {
        Edit6->setText(ComboModuly->itemData(i).toString());
        Vyber(ComboBox5, 1);  // by serial number
    });
    connect(Edit6, &QLineEdit::textChanged, this, [this](const QString& text) {
        ComboModuly->setCurrentIndex(ComboModuly->findData(text));
    });
    // The hint and the module list follow the devices as they are plugged in and out.
    connect(THlidacZarizeni::Instance(), &THlidacZarizeni::zmena, this, [this] {
        UkazZarizeni();
        UkazModuly();
        // The main window closes a link whose device went; the status says why.
        if (Dat && !busy_ && !Dat->Init) UkazStav(Preklad::Jadro(Dat->SPripojeni));
    });
    UkazZarizeni();
    UkazModuly();
}

void TFormPripojeni::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormPripojeni::FormShow() {
    if (!Dat) return;
    Vyber(ComboBox2, Dat->Rozhrani);
    VypisOkna();
    UkazStav(Preklad::Jadro(Dat->SPripojeni));
}

void TFormPripojeni::ComboBox2Change() {
    VypisOkna();
}

void TFormPripojeni::ButtonPortyClick(QLineEdit* pole) {
    const int port = StrToIntDef(pole->text(), 1);
    if (port < 1 || port > 255) {
        UkazStav(tr("COM ports are 1 to 255"));
        return;
    }
    TFormVyberPortu vyber(static_cast<unsigned>(port), this);
    if (vyber.exec() != QDialog::Accepted) return;
    const QString zarizeni = vyber.Vybrane();
    if (zarizeni.isEmpty()) return;
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       tr("Map COM port %1 to %2?\n\nThis is saved in [Ports] of %3; "
                          "the rest of the file stays as it is.")
                           .arg(port)
                           .arg(zarizeni, Dekl::SettingsPath()),
                       QMessageBox::Yes | QMessageBox::No, this);
    otazka.setObjectName(QStringLiteral("OtazkaPorty"));
    otazka.setDefaultButton(QMessageBox::No);
    if (otazka.exec() != QMessageBox::Yes) return;
    if (!MapujPort(static_cast<unsigned>(port), zarizeni)) {
        UkazStav(tr("The settings file could not be saved: ") + Dekl::SettingsPath());
        return;
    }
    UkazZarizeni();
}

void TFormPripojeni::ButtonInventarClick() {
    if (!Dat || busy_) return;
    const QString soubor = VyberInventar ? VyberInventar(this) : QString();
    if (soubor.isEmpty()) return;
    QByteArray json;
    QString why;
    if (!Volby::ReadInput(soubor, nullptr, &json, &why)) {
        UkazStav(why);
        return;
    }
    // Read and checked as the fleet reads it, so that the link is the one the fleet would use.
    std::vector<Flotila::TPolozka> polozky;
    const QStringList problems = Flotila::NactiInventar(json, false, &Volby::LinkProblem, &polozky);
    if (!problems.isEmpty()) {
        UkazStav(soubor + QStringLiteral(": ") + problems.join(QStringLiteral("\n")));
        return;
    }
    QStringList texty;
    for (const Flotila::TPolozka& p : polozky)
        texty << QStringLiteral("%1   %2, %3").arg(p.Nazev, p.Model, Preklad::Jadro(p.Vedeni));
    const int i = VyberPolozku ? VyberPolozku(this, texty) : -1;
    if (i < 0 || i >= static_cast<int>(polozky.size())) return;
    const Flotila::TPolozka& p = polozky[static_cast<std::size_t>(i)];
    const QString chybi = ZPolozky(p);
    UkazStav(chybi.isEmpty() ? tr("The link of %1 (%2) from %3; Connect connects to it.")
                                   .arg(p.Nazev, p.Model, QFileInfo(soubor).fileName())
                             : chybi);
}

QString TFormPripojeni::ZPolozky(const Flotila::TPolozka& p) {
    Volby::Options o;
    try {
        o = Volby::Parse(p.Linka);
    } catch (const Volby::UsageError& e) {
        return tr("The link of %1 cannot be used: %2").arg(p.Nazev, e.message);
    }
    const Rozhrani::TRadek* r = Rozhrani::Podle(o.typ);
    if (o.typ != Txxx730::COM && o.typ >= ComboBox2->count())
        return tr("%1 is reached through the %2 interface, which this dialog does not offer "
                  "(only the standard COM port unless ShowInterfaces=1 in [Connection] of "
                  "ORVA.ini); orva-cli --inventory FILE --converter %1 reaches it.")
            .arg(p.Nazev, r ? Ovladace::NazevRozhrani(*r) : o.interfaceName);
    // The port typed stays where the entry gives none that the dialog can take.
    const QString port2 = Edit2->text(), port4 = Edit4->text();
    Vyber(ComboBox2, o.typ);
    VypisOkna();
    Edit1->setText(QString::number(o.address));
    Edit3->setText(QString::number(o.timeout));
    Edit12->setText(QString::number(o.repetitions));
    const int kod = Txxx730::BaudRateToCode(o.baud);
    QStringList chybi;
    // The COM panels take a port number: a device is taken as the port mapped to it.
    const auto port = [&](QLineEdit* pole) {
        if (o.device.isEmpty()) {
            pole->setText(QString::number(o.port ? o.port : 1));
            return;
        }
        const QString uzel = QFileInfo(o.device).canonicalFilePath();
        for (const auto& [n, cesta] : platform::MappedComDevices()) {
            const QString c = QString::fromStdString(cesta);
            if (c == o.device || (!uzel.isEmpty() && QFileInfo(c).canonicalFilePath() == uzel)) {
                pole->setText(QString::number(n));
                return;
            }
        }
        pole->setText(pole == Edit2 ? port2 : port4);
        chybi << tr("%1's device %2 is no COM port of ORVA.ini: map a port to it with "
                    "Devices..., then connect.")
                     .arg(p.Nazev, o.device);
    };
    switch (o.typ) {
        case Txxx730::MCOM:
            port(Edit4);
            Vyber(ComboBox3, static_cast<int>(o.parity));
            Vyber(ComboBox4, kod);
            break;
        case Txxx730::USB7730:
            Vyber(ComboBox5, o.serial ? 1 : 0);
            if (o.serial) Edit6->setText(QString::number(*o.serial));
            if (o.usbTimeout) Edit7->setText(QString::number(*o.usbTimeout));
            Vyber(ComboBox6, kod);
            if (o.usbBackend)
                chybi << tr(
                    "The dialog takes the USB backend from ORVA.ini, not the "
                    "entry's.");
            break;
        case Txxx730::KX7730:
            Edit9->setText(o.ip);
            Edit10->setText(QString::number(o.udpPort));
            Edit11->setText(QString::number(o.lanTimeout));
            Vyber(ComboBox7, kod - Nabidka(Txxx730::KX7730).od);
            break;
        case Txxx730::PCI7730:
            Vyber(ComboBox8, o.busGiven ? 1 : 0);
            Edit13->setText(QString::number(o.bus));
            Edit14->setText(QString::number(o.slot));
            Vyber(ComboBox9, kod);
            break;
        case Txxx730::PCI7734U:
            Vyber(ComboBox10, o.busGiven ? 1 : 0);
            Edit5->setText(QString::number(o.bus));
            Edit8->setText(QString::number(o.slot));
            Vyber(ComboBox11, static_cast<int>(o.uart));
            Vyber(ComboBox12, kod - Nabidka(Txxx730::PCI7734U).od);
            break;
        default:
            port(Edit2);
            Vyber(ComboBox1, kod);
            break;
    }
    return chybi.join(QLatin1Char(' '));
}

void TFormPripojeni::UkazZarizeni() {
    const std::vector<platform::TSerialDevice> pritomna = platform::ListSerialDevices();
    const std::map<unsigned, std::string> mapovane = platform::MappedComDevices();
    for (const auto& [pole, label] : {std::pair{Edit2, LabelZarizeni}, {Edit4, LabelZarizeni2}}) {
        const auto port = static_cast<unsigned>(StrToIntDef(pole->text(), 1));
        bool chybi = false;
        const QString pritomnost = Pritomnost(port, mapovane, pritomna, &chybi);
        const QString text = Preklad::Jadro(platform::ComDeviceDescription(port)) + pritomnost;
        label->setText(text);
        // A long path is cut, so the whole text is in the tooltip, and a missing device shows
        // in the label's colour.
        label->setToolTip(text + QStringLiteral("\n\n") + pole->toolTip());
        QPalette barvy = palette();
        if (chybi) barvy.setColor(QPalette::PlaceholderText, QColor(0xB0, 0x00, 0x00));
        label->setPalette(barvy);
    }
}

void TFormPripojeni::UkazModuly() {
    ComboModuly->clear();
    // Only with the full interface list is the module's panel ever shown.
    const std::vector<Vedeni::TModulUsb> moduly =
        Ovladace::VsechnaRozhrani() ? Vedeni::ModulyUsb() : std::vector<Vedeni::TModulUsb>();
    for (const Vedeni::TModulUsb& m : moduly) {
        const QString sn = QString::fromStdString(m.serial);
        ComboModuly->addItem(m.otevreny ? sn + tr(" (in use)") : sn, sn);
    }
    ComboModuly->setPlaceholderText(moduly.empty() ? tr("no module found") : tr("modules present"));
    ComboModuly->setCurrentIndex(ComboModuly->findData(Edit6->text()));
}

void TFormPripojeni::VypisOkna() {
    if (!Dat) return;
    const int typ = ComboBox2->currentIndex();
    Edit1->setText(QString::number(Dat->Adresa));
    Edit3->setText(QString::number(Dat->Timeout));
    Edit12->setText(QString::number(Dat->Opakovani));
    for (QWidget* panel : panely_) panel->hide();

    auto kod = [this] { return static_cast<int>(Txxx730::BaudRateToCode(Dat->Rychlost)); };
    // The standard COM port also when nothing is selected.
    const std::optional<Linka::TRozhrani> popis =
        Spojeni::PopisZaznamu(*Dat, static_cast<std::uint8_t>(typ < 0 ? Txxx730::COM : typ));
    const Linka::TRozhrani rozhrani = popis.value_or(*Spojeni::PopisZaznamu(*Dat, Txxx730::COM));
    std::visit(Linka::Kazdy{
                   [&](const Linka::TCom& c) {
                       Edit2->setText(QString::number(c.port));
                       Vyber(ComboBox1, kod());
                   },
                   [&](const Linka::TMcom& c) {
                       Edit4->setText(QString::number(c.port));
                       Vyber(ComboBox3, static_cast<int>(c.parita));
                       Vyber(ComboBox4, kod());
                   },
                   [&](const Linka::TUsb7730& u) {
                       Vyber(ComboBox5, static_cast<int>(u.vyber));
                       Edit6->setText(QString::number(u.serial));
                       Edit7->setText(QString::number(u.timeoutUsb));
                       Vyber(ComboBox6, kod());
                   },
                   [&](const Linka::TKx7730& k) {
                       Edit9->setText(QString::fromStdString(k.adresa));
                       Edit10->setText(QString::number(k.portUdp));
                       Edit11->setText(QString::number(k.timeoutLan));
                       NejmeneNabidka(Dat, Txxx730::KX7730);
                       Vyber(ComboBox7, kod() - Nabidka(Txxx730::KX7730).od);
                   },
                   [&](const Linka::TPci7730& k) {
                       Vyber(ComboBox8, static_cast<int>(k.vyber));
                       Edit13->setText(QString::number(k.bus));
                       Edit14->setText(QString::number(k.slot));
                       Vyber(ComboBox9, kod());
                   },
                   [&](const Linka::TPci7734u& k) {
                       Vyber(ComboBox10, static_cast<int>(k.vyber));
                       Edit5->setText(QString::number(k.bus));
                       Edit8->setText(QString::number(k.slot));
                       Vyber(ComboBox11, static_cast<int>(k.uart));
                       NejmeneNabidka(Dat, Txxx730::PCI7734U);
                       Vyber(ComboBox12, kod() - Nabidka(Txxx730::PCI7734U).od);
                   },
               },
               rozhrani);
    panely_[Linka::Typ(rozhrani)]->show();
}

void TFormPripojeni::Button1Click() {
    if (!Dat || busy_) return;  // a click while connecting starts nothing
    busy_ = true;

    Spojeni::Odpoj(Dat);
    UkazStav(tr("Connecting ..."));

    const int vyber = ComboBox2->currentIndex();
    const std::uint8_t typ = vyber < 0 ? 255 : static_cast<std::uint8_t>(vyber);
    const int adresa = StrToIntDef(Edit1->text(), 0);
    Edit1->setText(QString::number(adresa & 0xFF));
    const int timeout = StrToIntDef(Edit3->text(), 200);
    Edit3->setText(QString::number(timeout));
    const int opakovani = StrToIntDef(Edit12->text(), 2);
    Edit12->setText(QString::number(opakovani));

    Dat->Rozhrani = typ;
    Dat->Popis.reset();
    std::uint8_t kod = 0;
    QString chyba;
    bool ok = false;
    // The panel's link, as the procedure connects the record by it.
    std::optional<Linka::TRozhrani> popis;
    switch (typ) {
        case Txxx730::COM: {
            const int port = StrToIntDef(Edit2->text(), 1);
            Edit2->setText(QString::number(port));
            if (!PortPlatny(port, Edit2, &chyba)) break;
            Linka::TCom c;
            c.port = static_cast<std::uint32_t>(port);
            popis = c;
            kod = KodRychlosti(ComboBox1, 0);
            break;
        }
        case Txxx730::MCOM: {
            const int port = StrToIntDef(Edit4->text(), 1);
            Edit4->setText(QString::number(port));
            if (!PortPlatny(port, Edit4, &chyba)) break;
            Linka::TMcom c;
            c.port = static_cast<std::uint32_t>(port);
            c.parita = static_cast<std::uint32_t>(ComboBox3->currentIndex());
            popis = c;
            kod = KodRychlosti(ComboBox4, 0);
            break;
        }
        case Txxx730::USB7730:
            popis = Linka::TUsb7730{static_cast<Linka::TVyber>(ComboBox5->currentIndex()),
                                    static_cast<std::uint32_t>(StrToIntDef(Edit6->text(), 0)),
                                    static_cast<std::uint32_t>(StrToIntDef(Edit7->text(), 2000)),
                                    {}};
            kod = KodRychlosti(ComboBox6, 0);
            break;
        case Txxx730::KX7730: {
            Linka::TKx7730 k;
            chyba = NactiKX7730(&k);
            popis = k;
            kod = KodRychlosti(ComboBox7, Nabidka(Txxx730::KX7730).od);
            break;
        }
        case Txxx730::PCI7730:
            popis = Linka::TPci7730{{static_cast<Linka::TVyber>(ComboBox8->currentIndex()),
                                     static_cast<std::uint32_t>(StrToIntDef(Edit13->text(), 0)),
                                     static_cast<std::uint32_t>(StrToIntDef(Edit14->text(), 0))}};
            kod = KodRychlosti(ComboBox9, 0);
            break;
        case Txxx730::PCI7734U:
            popis = Linka::TPci7734u{{static_cast<Linka::TVyber>(ComboBox10->currentIndex()),
                                      static_cast<std::uint32_t>(StrToIntDef(Edit5->text(), 0)),
                                      static_cast<std::uint32_t>(StrToIntDef(Edit8->text(), 0))},
                                     static_cast<std::uint32_t>(ComboBox11->currentIndex())};
            kod = KodRychlosti(ComboBox12, Nabidka(Txxx730::PCI7734U).od);
            break;
        default:
            chyba = tr("Unknown interface");
            break;
    }

    if (chyba.isEmpty()) {
        // The procedure runs beside the dialog, which stays painted and takes a click on OK
        // meanwhile; the settings it uses cannot change until it ends.
        const bool vyberRozhrani = ComboBox2->isEnabled();
        ComboBox2->setEnabled(false);
        oblast_->setEnabled(false);
        // On a copy of the record, which the main window's monitor does not read meanwhile; the
        // old link is closed already, so the copy holds none.
        Dekl::TData kopie = *Dat;
        Spojeni::TVysledek v;
        std::atomic<bool> hotovo{false};
        std::thread beh([&] {
            v = Spojeni::Pripoj(&kopie,
                                Linka::TPopis{*popis, Txxx730::BaudCodeToRate(kod),
                                              static_cast<std::uint32_t>(timeout),
                                              static_cast<std::uint32_t>(opakovani)},
                                static_cast<std::uint32_t>(adresa));
            hotovo = true;
        });
        QEventLoop cekani;
        QTimer tik;
        connect(&tik, &QTimer::timeout, &cekani, [&] {
            if (hotovo) cekani.quit();
        });
        tik.start(5);
        cekani.exec();
        beh.join();
        *Dat = kopie;
        ComboBox2->setEnabled(vyberRozhrani);
        oblast_->setEnabled(true);
        ok = v.ok;
        // The outcome as it is, also when it is a failure: the next showing starts from it.
        const QString spojeno = tr("Connected to device %1").arg(Dat->TypVerze);
        Dat->SPripojeni = v.ok ? spojeno : Selhani(typ, v);
        Dat->Ztracena = false;
        UkazStav(Dat->SPripojeni);
        if (v.ok) Dat->SPripojeni = Ovladace::Pripojeno(*Dat);  // what the next showing says
    } else {
        Dat->SPripojeni = chyba;
        UkazStav(chyba);
    }

    busy_ = false;
    Button2->setEnabled(true);
    if (odlozenyKonec_ >= 0) {
        // OK was pressed while connecting: a success closes the dialog, a failure keeps it open
        // so that its reason can be read.
        const int r = odlozenyKonec_;
        odlozenyKonec_ = -1;
        if (ok) QDialog::done(r);
    }
}

void TFormPripojeni::UkazStav(const QString& text) {
    Ovladace::Zobraz(Panel1, text);
    Panel1->setToolTip(text);
    stavOblast_->setToolTip(text);
}

// The doctor's findings for the COM port typed in (of the Modbus panel when it is shown), or for
// every serial device when another link is selected.
void TFormPripojeni::ButtonDoktorClick() {
    QLineEdit* pole = nullptr;
    if (ComboBox2->currentIndex() == Txxx730::COM) pole = Edit2;
    if (ComboBox2->currentIndex() == Txxx730::MCOM) pole = Edit4;
    const int port = pole ? StrToIntDef(pole->text(), 0) : 0;
    Ovladace::UkazDoktora(this, [port] {
        const platform::TIdentita kdo = platform::TIdentita::Current();
        if (port < 1 || port > 255)
            return QString::fromStdString(platform::Text(platform::Vysetri(kdo)));
        const auto com = static_cast<unsigned>(port);
        const QString problem = platform::ComDeviceProblem(com);
        if (!problem.isEmpty())
            return problem + QStringLiteral("\n\n") +
                   QString::fromStdString(platform::Text(platform::Vysetri(kdo)));
        return QString::fromStdString(
            platform::Text(platform::VysetriZarizeni(platform::ComDevicePath(com), com, kdo)));
    });
}

bool TFormPripojeni::PortPlatny(int port, QLineEdit* pole, QString* chyba) {
    if (port >= 1 && port <= 255) return true;
    *chyba = tr("COM ports are 1 to 255: there is no COM port %1").arg(port);
    pole->setFocus(Qt::OtherFocusReason);
    pole->selectAll();
    return false;
}

// A failed connect: the link named by its kind (a COM port, a module, a card), the driver's
// message and the system's own text.
QString TFormPripojeni::Selhani(std::uint8_t typ, const Spojeni::TVysledek& v) const {
    const bool otevreni = v.otevreni;
    QString text = Preklad::Jadro(v.text);
    if (otevreni) {
        // What failed to open, by the kind of thing the interface opens.
        if (const std::optional<Linka::TRozhrani> r = Linka::Vychozi(typ))
            text = Preklad::Jadro(QString::fromStdString(Linka::Selhani(*r)));
        if (!Txxx730::Served(typ))
            return text + tr(": this build has no driver for the %1 interface")
                              .arg(Spojeni::InterfaceName(typ));
        if (v.code != 0)
            text += QStringLiteral(": %1 (%2)")
                        .arg(Preklad::Jadro(Spojeni::CodeText(typ, v.code)))
                        .arg(v.code);
    }
    // A LAN module that stays silent: where it was asked, and how long the dialog waited.
    if (typ == Txxx730::KX7730 && !otevreni &&
        Uxxx730_dekl::Druh(typ, v.code) == Uxxx730_dekl::TDruh::ModuleSilent)
        text += tr("\nNo reply from %1, UDP port %2 within %3 ms")
                    .arg(Dat->KX7730_AdresaIP)
                    .arg(Dat->KX7730_PortUDP)
                    .arg(Dat->KX7730_TimeoutLAN);
    if (!v.detail.isEmpty()) text += QLatin1Char('\n') + Preklad::Jadro(v.detail);
    return text;
}

QString TFormPripojeni::NactiKX7730(Linka::TKx7730* kx) {
    // An unsigned 16-bit value typed as a decimal integer; negative numbers fail too.
    auto slovo16 = [](const QString& text, std::uint32_t* value) {
        bool ok = false;
        const auto v = static_cast<std::uint32_t>(text.toInt(&ok, 10));
        if (!ok || v > 65535) return false;
        *value = v;
        return true;
    };
    if (Edit9->text().isEmpty()) return tr("Neplatná IP adresa");
    Dat->KX7730_AdresaIP = Edit9->text();
    std::uint32_t port = 0;
    if (!slovo16(Edit10->text(), &port)) return tr("Neplatný UDP port");
    Dat->KX7730_PortUDP = port;
    std::uint32_t lanTimeout = 0;
    if (!slovo16(Edit11->text(), &lanTimeout)) return tr("Neplatný UDP timeout");
    *kx = Linka::TKx7730{Dat->KX7730_AdresaIP.toStdString(), port,
                         std::max<std::uint32_t>(lanTimeout, 1000)};
    return {};
}

void TFormPripojeni::Button2Click() {
    accept();
}

void TFormPripojeni::done(int result) {
    if (busy_) {  // the procedure still uses this dialog; it closes when the procedure ends
        odlozenyKonec_ = result;
        Button2->setEnabled(false);
        UkazStav(tr("Connecting ... (the dialog closes when this attempt ends)"));
        return;
    }
    QDialog::done(result);
}
