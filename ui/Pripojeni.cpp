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
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include "converters/Flotila.h"
#include "converters/Spojeni.h"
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

QLineEdit* NoveEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// Whether two links lead over the same line, so that the second cannot open while the first is
// open: the same COM port (standard or Modbus), or the same kind of module or card (which one is
// "the first found" is not known before it opens).
bool StejneVedeni(const Linka::TRozhrani& a, const Linka::TRozhrani& b) {
    auto seriovy = [](const Linka::TRozhrani& r) -> const Linka::TSeriovy* {
        if (const auto* c = std::get_if<Linka::TCom>(&r)) return c;
        if (const auto* m = std::get_if<Linka::TMcom>(&r)) return m;
        return nullptr;
    };
    const Linka::TSeriovy* sa = seriovy(a);
    const Linka::TSeriovy* sb = seriovy(b);
    if (sa || sb) return sa && sb && sa->port == sb->port;
    return a.index() == b.index();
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

    // The panels, each shown for its interface alone.
    panely_ = std::make_unique<Panely::TPanely>(this);
    panely_->Kazdy([](Panely::TPanel& p) { p.Widget()->hide(); });
    panely_->Pro<Linka::TCom>().Widget()->show();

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
    panely_->Kazdy([&](Panely::TPanel& p) {
        vOblast->addWidget(p.Widget());
        nejvetsi = nejvetsi.expandedTo(p.Widget()->sizeHint());
    });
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
    panely_->Kazdy([this](auto& p) {
        if constexpr (std::is_base_of_v<Panely::TSeriovyPanel, std::decay_t<decltype(p)>>) {
            connect(p.Port(), &QLineEdit::textChanged, this, &TFormPripojeni::UkazZarizeni);
            connect(p.Porty(), &QPushButton::clicked, this,
                    [this, &p] { ButtonPortyClick(p.Port()); });
        }
    });
    connect(Button1, &QPushButton::clicked, this, &TFormPripojeni::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormPripojeni::Button2Click);
    connect(ButtonDoktor, &QPushButton::clicked, this, &TFormPripojeni::ButtonDoktorClick);
    connect(ButtonInventar, &QPushButton::clicked, this, &TFormPripojeni::ButtonInventarClick);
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
    // The link as the fleet opens it.
    const Linka::TPopis popis = Volby::PopisLinky(o);
    const std::uint8_t typ = Linka::Typ(popis.rozhrani);
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    if (typ != Txxx730::COM && typ >= ComboBox2->count())
        return tr("%1 is reached through the %2 interface, which this dialog does not offer "
                  "(only the standard COM port unless ShowInterfaces=1 in [Connection] of "
                  "ORVA.ini); orva-cli --inventory FILE --converter %1 reaches it.")
            .arg(p.Nazev, r ? Ovladace::NazevRozhrani(*r) : o.interfaceName);
    Panely::TZPolozky z{p.Nazev, {}, {}};
    panely_->Podle(popis.rozhrani, [&](auto& panel, const auto& rozhrani) {
        // The port typed stays where the entry gives none that the dialog can take.
        if constexpr (Panely::kSeriovy<std::decay_t<decltype(panel)>>)
            z.napsany = panel.Port()->text();
        Vyber(ComboBox2, typ);
        VypisOkna();
        Edit1->setText(QString::number(o.address));
        Edit3->setText(QString::number(popis.timeout));
        Edit12->setText(QString::number(popis.opakovani));
        panel.ZPolozky(rozhrani, popis.rychlost, &z);
    });
    return z.chybi.join(QLatin1Char(' '));
}

void TFormPripojeni::UkazZarizeni() {
    const std::vector<platform::TSerialDevice> pritomna = platform::ListSerialDevices();
    const std::map<unsigned, std::string> mapovane = platform::MappedComDevices();
    panely_->Kazdy([&](auto& panel) {
        if constexpr (Panely::kSeriovy<std::decay_t<decltype(panel)>>)
            panel.UkazZarizeni(mapovane, pritomna, palette());
    });
}

void TFormPripojeni::UkazModuly() {
    panely_->Pro<Linka::TUsb7730>().UkazModuly();
}

void TFormPripojeni::VypisOkna() {
    if (!Dat) return;
    const int typ = ComboBox2->currentIndex();
    Edit1->setText(QString::number(Dat->Adresa));
    Edit3->setText(QString::number(Dat->Timeout));
    Edit12->setText(QString::number(Dat->Opakovani));
    panely_->Kazdy([](Panely::TPanel& p) { p.Widget()->hide(); });

    // The standard COM port also when nothing is selected.
    const std::optional<Linka::TRozhrani> popis =
        Spojeni::PopisZaznamu(*Dat, static_cast<std::uint8_t>(typ < 0 ? Txxx730::COM : typ));
    const Linka::TRozhrani rozhrani = popis.value_or(*Spojeni::PopisZaznamu(*Dat, Txxx730::COM));
    panely_->Podle(rozhrani, [&](auto& panel, const auto& r) {
        Dat->Rychlost = panel.Nabizena(Dat->Rychlost);
        panel.Vypis(r, Dat->Rychlost);
        panel.Widget()->show();
    });
}

void TFormPripojeni::Button1Click() {
    if (!Dat || busy_) return;  // a click while connecting starts nothing
    busy_ = true;

    // The link that is open stays open until another one has connected; the attempt is told
    // apart in the status.
    UkazStav(tr("Connecting ..."));

    const int vyber = ComboBox2->currentIndex();
    const std::uint8_t typ = vyber < 0 ? 255 : static_cast<std::uint8_t>(vyber);
    const int adresa = StrToIntDef(Edit1->text(), 0);
    Edit1->setText(QString::number(adresa & 0xFF));
    const int timeout = StrToIntDef(Edit3->text(), 200);
    Edit3->setText(QString::number(timeout));
    const int opakovani = StrToIntDef(Edit12->text(), 2);
    Edit12->setText(QString::number(opakovani));

    std::uint8_t kod = 0;
    QString chyba;
    bool ok = false;
    // The panel's link, as the procedure connects the record by it.
    std::optional<Linka::TRozhrani> popis;
    // The selected interface's panel gives it.
    if (const std::optional<Linka::TRozhrani> vybrane = Linka::Vychozi(typ))
        panely_->Podle(*vybrane, [&](auto& panel, const auto&) {
            if (const auto r = panel.Popis(&chyba)) popis = *r;
            kod = panel.KodRychlosti();
        });
    else
        chyba = tr("Unknown interface");

    // The link that was open, when it stays open beside the attempt; said first, as a long
    // reason of the failure may need the status box's scroll bar.
    auto drzeno = [this] { return Dat->Init && Dat->HNDL != nullptr; };
    auto zustava = [this] {
        return tr("The link that was open stays open: %1").arg(Dat->SPripojeni);
    };
    if (chyba.isEmpty()) {
        // A link on the same line could not open beside the old one: that one closes first.
        if (drzeno() && (!Dat->Popis || StejneVedeni(*Dat->Popis, *popis))) Spojeni::Odpoj(Dat);
        // The procedure runs beside the dialog, which stays painted and takes OK (close once
        // connected) and Esc (stop the attempt) meanwhile; the settings it uses cannot change
        // until it ends.
        const bool vyberRozhrani = ComboBox2->isEnabled();
        ComboBox2->setEnabled(false);
        oblast_->setEnabled(false);
        // On a copy of the record, which holds no link yet; the main window's monitor goes on
        // reading the record and the link it still holds.
        Dekl::TData kopie = *Dat;
        kopie.HNDL = nullptr;
        kopie.Init = false;
        kopie.Ztracena = false;
        kopie.TypVerze.clear();
        kopie.Rozhrani = typ;
        kopie.Popis.reset();
        zastaveni_ = std::make_shared<Uxxx730_dekl::TZastaveni>();
        Linka::TPopis cely{*popis, Txxx730::BaudCodeToRate(kod),
                           static_cast<std::uint32_t>(timeout),
                           static_cast<std::uint32_t>(opakovani)};
        cely.zastaveni = zastaveni_;
        Spojeni::TVysledek v;
        std::atomic<bool> hotovo{false};
        std::thread beh([&] {
            v = Spojeni::Pripoj(&kopie, cely, static_cast<std::uint32_t>(adresa));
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
        // A stop asked for as the attempt ended still cancels it: the link it opened would carry
        // the stop and end every transaction at once.
        const bool zastaveno = zastaveni_->Pozadano();
        zastaveni_.reset();
        if (v.ok && zastaveno) Spojeni::Odpoj(&kopie);
        ComboBox2->setEnabled(vyberRozhrani);
        oblast_->setEnabled(true);
        ok = v.ok && !zastaveno;
        const QString text = zastaveno ? tr("Connect stopped.") : Selhani(typ, v, kopie);
        if (ok) {
            Spojeni::Odpoj(Dat);  // the old link, now that the new one is there
            *Dat = kopie;
            Dat->Ztracena = false;
            UkazStav(tr("Connected to device %1").arg(Dat->TypVerze));
            Dat->SPripojeni = Ovladace::Pripojeno(*Dat);  // what the next showing says
        } else if (drzeno()) {
            UkazStav(zustava() + QLatin1Char('\n') + text);
        } else {
            // The outcome as it is: the next showing starts from it.
            *Dat = kopie;
            Dat->SPripojeni = text;
            UkazStav(text);
        }
    } else if (drzeno()) {
        UkazStav(zustava() + QLatin1Char('\n') + chyba);
    } else {
        Dat->Rozhrani = typ;
        Dat->Popis.reset();
        Dat->TypVerze.clear();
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
    const auto vybrane = Linka::Vychozi(static_cast<std::uint8_t>(ComboBox2->currentIndex()));
    if (vybrane)
        panely_->Podle(*vybrane, [&](auto& panel, const auto&) {
            if constexpr (Panely::kSeriovy<std::decay_t<decltype(panel)>>) pole = panel.Port();
        });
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

// A failed connect: the link named by its kind (a COM port, a module, a card), the driver's
// message and the system's own text.
QString TFormPripojeni::Selhani(std::uint8_t typ, const Spojeni::TVysledek& v,
                                const Dekl::TData& d) const {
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
                    .arg(d.KX7730_AdresaIP)
                    .arg(d.KX7730_PortUDP)
                    .arg(d.KX7730_TimeoutLAN);
    if (!v.detail.isEmpty()) text += QLatin1Char('\n') + Preklad::Jadro(v.detail);
    return text;
}

void TFormPripojeni::Button2Click() {
    accept();
}

void TFormPripojeni::done(int result) {
    if (busy_) {  // the procedure still uses this dialog
        if (result == QDialog::Accepted) {
            // OK: the dialog closes if the attempt connects, and stays to say why if it fails.
            odlozenyKonec_ = result;
            Button2->setEnabled(false);
            UkazStav(tr("Connecting ... (the dialog closes if the link connects)"));
        } else if (zastaveni_ && !zastaveni_->Pozadano()) {
            // Esc or the close button: the attempt stops, and the dialog stays for another one.
            odlozenyKonec_ = -1;
            Button2->setEnabled(true);
            zastaveni_->Zastav(1);
            UkazStav(tr("Stopping the connect ..."));
        }
        return;
    }
    QDialog::done(result);
}
