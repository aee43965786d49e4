// The connection dialog's panels, one per interface: fields filled from and read as a description.
#include "ui/PanelyPripojeni.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

#include "converters/Vedeni.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"
#include "ui/Pripojeni.h"

using Ovladace::NovySeznam;
using Ovladace::StrToIntDef;
using Ovladace::Vyber;

namespace Panely {

namespace {

// The rate codes that an interface's list offers: item i stands for code i + od.
Rozhrani::TRozsah Nabidka(std::uint8_t typ) {
    // typ has to be an interface that Podle finds, because its result is used without a test.
    return Rozhrani::Podle(typ)->nabidka;
}

// The interface type of an alternative.
template <class A>
std::uint8_t TypPro() {
    // The number is taken from a default-made alternative put in the variant, so a panel and the
    // descriptions it produces share one mapping from type to number. A must therefore be
    // default-constructible.
    return Linka::Typ(Linka::TRozhrani(A{}));
}

QLineEdit* NoveEdit(const QString& objectName, QWidget* parent, int chars = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The width is that of chars zeros plus 16 pixels. It limits what is seen, not how much can be
    // typed; 0 keeps Qt's own width.
    if (chars > 0)
        edit->setFixedWidth(
            edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 16);
    return edit;
}

// After the description of a COM port's device: what is there now (the USB product and serial
// number), or that nothing is; the default /dev/ttyS names (not among the mapped) say nothing
// more.
QString Pritomnost(unsigned port, const std::map<unsigned, std::string>& mapovane,
                   const std::vector<platform::TSerialDevice>& pritomna, bool* chybi) {
    *chybi = false;
    const auto it = mapovane.find(port);
    // A port that is not mapped, or is mapped to an empty path, gets no addition and does not
    // count as missing.
    if (it == mapovane.end() || it->second.empty()) return {};
    const std::string& path = it->second;
    const QFileInfo info(QString::fromStdString(path));
    // exists follows symbolic links, so a link whose target device has been unplugged counts as
    // not plugged in.
    if (!info.exists()) {
        *chybi = true;
        return TFormPripojeni::tr(", not plugged in");
    }
    // Mapped paths are often links, so devices are compared by the node they lead to: a mapping to
    // a link under /dev/serial/by-id matches a device listed as /dev/ttyUSB0.
    const std::string uzel = info.canonicalFilePath().toStdString();
    for (const platform::TSerialDevice& d : pritomna) {
        // The plain comparison comes first and saves resolving the path when the names already
        // agree.
        if (d.path != path && QFileInfo(QString::fromStdString(d.path)).canonicalFilePath() !=
                                  QString::fromStdString(uzel))
            continue;
        // The device is the right one but has no product name, so the search ends with nothing to
        // add.
        if (d.product.empty()) break;
        // A product "Adapter" with serial number "A12" gives ", Adapter A12"; without a serial
        // number it gives ", Adapter". The leading comma lets the caller append the result
        // directly to the description.
        QString text = QStringLiteral(", %1").arg(QString::fromStdString(d.product));
        if (!d.serial.empty()) text += QStringLiteral(" %1").arg(QString::fromStdString(d.serial));
        return text;
    }
    return {};
}

std::uint32_t Cislo(const QLineEdit* pole, int def) {
    // An empty field or one that is not a number gives def.
    return static_cast<std::uint32_t>(StrToIntDef(pole->text(), def));
}

}  // namespace

// ---- What every panel has

TPanel::TPanel(std::uint8_t typ, const QString& objectName, QWidget* okno)
    : typ_(typ), okno_(okno), panel_(new QWidget(okno)) {
    // The panel is a child of okno and the grid belongs to the panel, so Qt deletes both together
    // with the window.
    panel_->setObjectName(objectName);
    grid_ = new QGridLayout(panel_);
    grid_->setContentsMargins(0, 0, 0, 0);
    // Captions are in column 0 and fields in column 1. Column 2 takes the spare width, which keeps
    // the fields to the left and gives the port panels room for the device's description.
    grid_->setColumnStretch(2, 1);
}

QLabel* TPanel::Radek(const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, panel_);
    // The buddy makes the letter after & in the caption an Alt shortcut to the field. A caller
    // that passes a container of several fields sets the buddy again to the one to be typed in.
    label->setBuddy(field);
    const int row = grid_->count() == 0 ? 0 : grid_->rowCount();  // an empty grid counts one row
    grid_->addWidget(label, row, 0);
    // The fields are created with the window as parent; adding them to the grid makes them
    // children of panel_, so they show and hide together with the panel.
    grid_->addWidget(field, row, 1, Qt::AlignLeft);
    return label;
}

QStringList TPanel::Rychlosti() const {
    QStringList items;
    // Both ends are included, and the items stand in code order without gaps. VyberRychlost and
    // KodRychlosti convert between item and code by adding or taking away od, so leaving out a
    // code here would shift every rate after it. The counter is an int, so an upper end of 255
    // would not wrap round.
    for (int code = Nabidka(typ_).od; code <= Nabidka(typ_).po; ++code)
        items << QStringLiteral("%1 Bd").arg(
            Txxx730::BaudCodeToRate(static_cast<std::uint8_t>(code)));
    return items;
}

void TPanel::RadekRychlosti(const QString& objectName, const QStringList& items, int preset,
                            const QString& caption) {
    // preset is an item's position in the list, not a rate code; the two differ where the list
    // does not start at code 0.
    rychlost_ = NovySeznam(objectName, items, preset, okno_);
    Radek(caption, rychlost_);
}

void TPanel::VyberRychlost(std::uint32_t rychlost) {
    // With a list that starts at code 1, code 4 selects item 3. A code below the start gives a
    // negative index, and Vyber then leaves the list without a selection.
    Vyber(rychlost_, static_cast<int>(Txxx730::BaudRateToCode(rychlost)) - Nabidka(typ_).od);
}

std::uint8_t TPanel::KodRychlosti() const {
    // The reverse of VyberRychlost: item 3 of a list starting at code 1 gives code 4. It needs a
    // selected item, because the index -1 of an empty selection does not correspond to a code of
    // the list.
    return static_cast<std::uint8_t>(rychlost_->currentIndex() + Nabidka(typ_).od);
}

std::uint32_t TPanel::Nabizena(std::uint32_t rychlost) const {
    const std::uint8_t od = Nabidka(typ_).od;
    // Raises a rate below the list's lowest to that lowest one and leaves higher rates as they
    // are. A list that starts at code 0 needs no raising.
    return od == 0 ? rychlost : std::max(rychlost, Txxx730::BaudCodeToRate(od));
}

// ---- The serial ports

TSeriovyPanel::TSeriovyPanel(std::uint8_t typ, const QString& objectName, QWidget* okno)
    : TPanel(typ, objectName, okno) {}

void TSeriovyPanel::RadekPortu(const QString& objectName, const QString& caption,
                               const QString& labelName, const QString& buttonName) {
    port_ = NoveEdit(objectName, okno_, 5);
    // The port has to be the panel's first row: the label and the button below are put in row 0 by
    // number, so a constructor calls RadekPortu before it adds other rows.
    Radek(caption, port_);
    // Beside the port number: the device it reaches, and the devices present to point the typed
    // number at one of them.
    const QString mapa = TFormPripojeni::tr(
        "COM port n is the device set as COMn=/dev/... in section [Ports] of ORVA.ini,\n"
        "otherwise /dev/ttyS(n-1).");
    zarizeni_ = Ovladace::NovyStavovyText(labelName, okno_);
    // The label draws its text with the placeholder colour, and UkazZarizeni changes that same
    // palette role to mark a missing device.
    zarizeni_->setForegroundRole(QPalette::PlaceholderText);
    // A long device path is cut rather than widening the dialog; the tooltip has it whole.
    zarizeni_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    zarizeni_->setToolTip(mapa);
    // UkazZarizeni later takes the explanation from this tooltip and puts it under the label's
    // text. It reads it from the field because the label's own tooltip is overwritten each time
    // and would grow.
    port_->setToolTip(mapa);
    grid_->addWidget(zarizeni_, 0, 2);
    porty_ = new QPushButton(TFormPripojeni::tr("&Devices..."), okno_);
    porty_->setObjectName(buttonName);
    // Inside a dialog, push buttons take the Enter key by default; without this, Enter in the port
    // field could open the device list.
    porty_->setAutoDefault(false);
    porty_->setToolTip(TFormPripojeni::tr("The serial devices present; map this COM port to one"));
    grid_->addWidget(porty_, 0, 3);
}

void TSeriovyPanel::UkazZarizeni(const std::map<unsigned, std::string>& mapovane,
                                 const std::vector<platform::TSerialDevice>& pritomna,
                                 QPalette barvy) {
    // The field may be half typed, so text that is not a number counts as port 1, as in NactiPort,
    // but here the field itself is left unchanged.
    const auto port = static_cast<unsigned>(StrToIntDef(port_->text(), 1));
    bool chybi = false;
    const QString pritomnost = Pritomnost(port, mapovane, pritomna, &chybi);
    const QString text = Preklad::Jadro(platform::ComDeviceDescription(port)) + pritomnost;
    zarizeni_->setText(text);
    // A long path is cut, so the whole text is in the tooltip, and a missing device shows in the
    // label's colour.
    zarizeni_->setToolTip(text + QStringLiteral("\n\n") + port_->toolTip());
    // barvy is a copy of the caller's palette, so the red stays with this label and each call
    // starts from the normal colours. That is how the red goes away once the device is back.
    if (chybi) barvy.setColor(QPalette::PlaceholderText, QColor(0xB0, 0x00, 0x00));
    zarizeni_->setPalette(barvy);
}

std::optional<std::uint32_t> TSeriovyPanel::NactiPort(QString* chyba) {
    const int port = StrToIntDef(port_->text(), 1);
    // The number in use is written back so that the user sees it: "007" becomes 7, and an empty
    // field or "abc" becomes 1.
    port_->setText(QString::number(port));
    if (port >= 1 && port <= 255) return static_cast<std::uint32_t>(port);
    *chyba = TFormPripojeni::tr("COM ports are 1 to 255: there is no COM port %1").arg(port);
    // Focus and selection go to the refused number, so that the next key typed replaces it.
    port_->setFocus(Qt::OtherFocusReason);
    port_->selectAll();
    return std::nullopt;
}

void TSeriovyPanel::PortPolozky(const Linka::TSeriovy& s, TZPolozky* z) {
    // An entry without a device path names its port by number, which is used as it stands. One
    // with a path has to be turned into a port number first, because the field holds nothing else.
    if (s.zarizeni.empty()) {
        port_->setText(QString::number(s.port));
        return;
    }
    const QString zarizeni = QFile::decodeName(QByteArray::fromStdString(s.zarizeni));
    // The canonical path is empty when the device does not exist. The isEmpty test below then
    // leaves only the comparison by name; without it, two absent devices would compare as equal.
    const QString uzel = QFileInfo(zarizeni).canonicalFilePath();
    for (const auto& [n, cesta] : platform::MappedComDevices()) {
        const QString c = QString::fromStdString(cesta);
        // With COM5 mapped to a link that leads to /dev/ttyUSB0, an entry for /dev/ttyUSB0 puts 5
        // in the field. The first mapped port that fits is taken.
        if (c == zarizeni || (!uzel.isEmpty() && QFileInfo(c).canonicalFilePath() == uzel)) {
            port_->setText(QString::number(n));
            return;
        }
    }
    // No port reaches the device: the field gets back the text kept in napsany, and the message
    // tells the user how to map one.
    port_->setText(z->napsany);
    z->chybi << TFormPripojeni::tr(
                    "%1's device %2 is no COM port of ORVA.ini: map a port to it with "
                    "Devices..., then connect.")
                    .arg(z->nazev, zarizeni);
}

// ---- COM

TPanelPro<Linka::TCom>::TPanelPro(QWidget* okno)
    : TSeriovyPanel(TypPro<Linka::TCom>(), QStringLiteral("Panel_COMx"), okno) {
    RadekPortu(QStringLiteral("Edit2"), TFormPripojeni::tr("COM &port"),
               QStringLiteral("LabelZarizeni"), QStringLiteral("ButtonPorty"));
    // The rate is the record's: the list is neither shown nor used.
    rychlost_ = NovySeznam(QStringLiteral("ComboBox1"), Rychlosti(), 4, okno_);
    // The list exists although it is hidden, because Vypis and ZPolozky call VyberRychlost, which
    // writes to rychlost_. The caption and the field are hidden one by one, as Radek returns only
    // the caption.
    Radek(TFormPripojeni::tr("Komunikační rychlost"), rychlost_)->hide();
    rychlost_->hide();
    rychlost_->setEnabled(false);
}

void TPanelPro<Linka::TCom>::Vypis(const Linka::TCom& c, std::uint32_t rychlost) {
    // Vypis takes the port by its number alone, whereas ZPolozky below also handles a description
    // that names a device path.
    port_->setText(QString::number(c.port));
    VyberRychlost(rychlost);
}

void TPanelPro<Linka::TCom>::ZPolozky(const Linka::TCom& c, std::uint32_t rychlost, TZPolozky* z) {
    PortPolozky(c, z);
    VyberRychlost(rychlost);
}

std::optional<Linka::TCom> TPanelPro<Linka::TCom>::Popis(QString* chyba) {
    const std::optional<std::uint32_t> port = NactiPort(chyba);
    if (!port) return std::nullopt;
    // Just the port is filled in and the other fields keep their defaults. The rate is not part of
    // the description; KodRychlosti gives it separately.
    Linka::TCom c;
    c.port = *port;
    return c;
}

// ---- Modbus COM

TPanelPro<Linka::TMcom>::TPanelPro(QWidget* okno)
    : TSeriovyPanel(TypPro<Linka::TMcom>(), QStringLiteral("Panel_MCOMx"), okno) {
    RadekPortu(QStringLiteral("Edit4"), TFormPripojeni::tr("Číslo &portu COMx"),
               QStringLiteral("LabelZarizeni2"), QStringLiteral("ButtonPorty2"));
    // The position in this list is the value of parita, written by Popis and selected by Vypis: 0
    // for sudá, 1 for lichá, 2 for žádná. Changing the order would change what is sent on.
    parita_ = NovySeznam(
        QStringLiteral("ComboBox3"),
        {TFormPripojeni::tr("sudá"), TFormPripojeni::tr("lichá"), TFormPripojeni::tr("žádná")}, 0,
        okno_);
    Radek(TFormPripojeni::tr("P&arita"), parita_);
    QStringList rychlosti = Rychlosti();
    // Only the item's text changes; its position still stands for the same rate code.
    rychlosti[1] = QStringLiteral("1200 Bs");  // as the list has always read
    RadekRychlosti(QStringLiteral("ComboBox4"), rychlosti, 4,
                   TFormPripojeni::tr("Komunikační r&ychlost"));
}

void TPanelPro<Linka::TMcom>::Vypis(const Linka::TMcom& c, std::uint32_t rychlost) {
    port_->setText(QString::number(c.port));
    // A parita outside 0 to 2 leaves the list without a selection.
    Vyber(parita_, static_cast<int>(c.parita));
    VyberRychlost(rychlost);
}

void TPanelPro<Linka::TMcom>::ZPolozky(const Linka::TMcom& c, std::uint32_t rychlost,
                                       TZPolozky* z) {
    PortPolozky(c, z);
    Vyber(parita_, static_cast<int>(c.parita));
    VyberRychlost(rychlost);
}

std::optional<Linka::TMcom> TPanelPro<Linka::TMcom>::Popis(QString* chyba) {
    const std::optional<std::uint32_t> port = NactiPort(chyba);
    if (!port) return std::nullopt;
    Linka::TMcom c;
    c.port = *port;
    c.parita = static_cast<std::uint32_t>(parita_->currentIndex());
    return c;
}

// ---- USB-7730

TPanelPro<Linka::TUsb7730>::TPanelPro(QWidget* okno)
    : TPanel(TypPro<Linka::TUsb7730>(), QStringLiteral("Panel_USB7730"), okno) {
    // The positions are cast to and from Linka::TVyber, so they must keep the order of its values.
    // The preset -1 shows no choice until a description is filled in.
    detekce_ = NovySeznam(
        QStringLiteral("ComboBox5"),
        {TFormPripojeni::tr("první nalezený"), TFormPripojeni::tr("podle výrobního čísla")}, -1,
        okno_);
    Radek(TFormPripojeni::tr("Detekce &modulu"), detekce_);
    serial_ = NoveEdit(QStringLiteral("Edit6"), okno_, 10);
    // Beside the serial number: the modules present, which follow plugging in and out.
    moduly_ = new QComboBox(okno_);
    moduly_->setObjectName(QStringLiteral("ComboModuly"));
    moduly_->setToolTip(
        TFormPripojeni::tr("The USB-7730 modules present; choosing one connects to it by its "
                           "serial number"));
    {
        auto* row = new QWidget(okno_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(serial_);
        h->addWidget(moduly_);
        // The caption would point to the container, which takes no typing, so its buddy is set to
        // the serial number.
        Radek(TFormPripojeni::tr("&Výrobní číslo"), row)->setBuddy(serial_);
    }
    timeout_ = NoveEdit(QStringLiteral("Edit7"), okno_, 6);
    Radek(TFormPripojeni::tr("USB &timeout [ms]"), timeout_);
    RadekRychlosti(QStringLiteral("ComboBox6"), Rychlosti(), -1,
                   TFormPripojeni::tr("Komunikační r&ychlost"));
    backend_ = new QLabel(okno_);
    backend_->setObjectName(QStringLiteral("LabelBackend"));
    backend_->setToolTip(
        TFormPripojeni::tr("Backend in [USB-7730] of ORVA.ini: tty (the default) or d2xx"));
    Radek(TFormPripojeni::tr("Backend"), backend_)->setBuddy(nullptr);  // nothing to type in

    // activated comes only from a choice made by the user, not from setCurrentIndex, so the two
    // handlers do not call each other in a circle. Choosing a module writes its serial number, and
    // the handler below then selects that same module again.
    QObject::connect(moduly_, &QComboBox::activated, panel_, [this](int i) {
        serial_->setText(moduly_->itemData(i).toString());
        Vyber(detekce_, 1);  // by serial number
    });
    QObject::connect(serial_, &QLineEdit::textChanged, panel_, [this](const QString& text) {
        // This runs for typed text and for setText alike, so filling the panel also moves the
        // module list. A number that matches no module gives -1 and shows the placeholder.
        moduly_->setCurrentIndex(moduly_->findData(text));
    });
}

void TPanelPro<Linka::TUsb7730>::Vypis(const Linka::TUsb7730& u, std::uint32_t rychlost) {
    Vyber(detekce_, static_cast<int>(u.vyber));
    serial_->setText(QString::number(u.serial));
    timeout_->setText(QString::number(u.timeoutUsb));
    VyberRychlost(rychlost);
}

void TPanelPro<Linka::TUsb7730>::ZPolozky(const Linka::TUsb7730& u, std::uint32_t rychlost,
                                          TZPolozky* z) {
    Vyber(detekce_, static_cast<int>(u.vyber));
    // An entry that takes the first module found has no number of interest, so the one already in
    // the field stays.
    if (u.vyber == Linka::TVyber::Podle) serial_->setText(QString::number(u.serial));
    timeout_->setText(QString::number(u.timeoutUsb));
    VyberRychlost(rychlost);
    // An entry's own backend cannot be shown in the panel, so the user is told that it is not
    // taken over.
    if (u.backend)
        z->chybi << TFormPripojeni::tr(
            "The dialog takes the USB backend from ORVA.ini, not the "
            "entry's.");
}

std::optional<Linka::TUsb7730> TPanelPro<Linka::TUsb7730>::Popis(QString*) {
    // An empty serial number is read as 0 and an empty time-out as 2000 ms. No backend is filled
    // in, in line with the message in ZPolozky.
    return Linka::TUsb7730{static_cast<Linka::TVyber>(detekce_->currentIndex()),
                           Cislo(serial_, 0),
                           Cislo(timeout_, 2000),
                           {}};
}

void TPanelPro<Linka::TUsb7730>::UkazModuly() {
    backend_->setText(Ovladace::NazevBackendu(platform::ChosenD2xxBackend()));
    // Clearing the list does not raise activated, so the serial number and the detection chosen by
    // the user survive a refresh.
    moduly_->clear();
    // Only with the full interface list is the module's panel ever shown.
    const std::vector<Vedeni::TModulUsb> moduly =
        Ovladace::VsechnaRozhrani() ? Vedeni::ModulyUsb() : std::vector<Vedeni::TModulUsb>();
    for (const Vedeni::TModulUsb& m : moduly) {
        const QString sn = QString::fromStdString(m.serial);
        // The item's data is the bare serial number even where the text adds that the module is in
        // use. The lookups and the choice of a module go by the data, so the addition does not
        // reach the serial field.
        moduly_->addItem(m.otevreny ? sn + TFormPripojeni::tr(" (in use)") : sn, sn);
    }
    moduly_->setPlaceholderText(moduly.empty() ? TFormPripojeni::tr("no module found")
                                               : TFormPripojeni::tr("modules present"));
    // The refill lost the selection, so it is found again from the serial field. If that module is
    // gone, the index is -1 and the placeholder is shown.
    moduly_->setCurrentIndex(moduly_->findData(serial_->text()));
}

// ---- KX-7730

TPanelPro<Linka::TKx7730>::TPanelPro(QWidget* okno)
    : TPanel(TypPro<Linka::TKx7730>(), QStringLiteral("Panel_KX7730"), okno) {
    adresa_ = NoveEdit(QStringLiteral("Edit9"), okno_, 15);
    Radek(TFormPripojeni::tr("&IP adresa"), adresa_);
    portUdp_ = NoveEdit(QStringLiteral("Edit10"), okno_, 6);
    Radek(TFormPripojeni::tr("UDP &port"), portUdp_);
    timeoutLan_ = NoveEdit(QStringLiteral("Edit11"), okno_, 6);
    Radek(TFormPripojeni::tr("LAN &timeout [ms]"), timeoutLan_);
    // The preset is code 4 turned into a position: in a list that starts at code 1 it is item 3.
    RadekRychlosti(QStringLiteral("ComboBox7"), Rychlosti(), 4 - Nabidka(typ_).od,
                   TFormPripojeni::tr("Komunikační r&ychlost"));
}

void TPanelPro<Linka::TKx7730>::Vypis(const Linka::TKx7730& k, std::uint32_t rychlost) {
    adresa_->setText(QString::fromStdString(k.adresa));
    portUdp_->setText(QString::number(k.portUdp));
    timeoutLan_->setText(QString::number(k.timeoutLan));
    VyberRychlost(rychlost);
}

std::optional<Linka::TKx7730> TPanelPro<Linka::TKx7730>::Popis(QString* chyba) {
    // An unsigned 16-bit value typed as a decimal integer; negative numbers fail too.
    auto slovo16 = [](const QString& text, std::uint32_t* value) {
        bool ok = false;
        // The cast turns -1 into 4294967295, so the one comparison below refuses both negative and
        // too large numbers: 65535 passes, 65536 does not. The target is written only on success.
        const auto v = static_cast<std::uint32_t>(text.toInt(&ok, 10));
        if (!ok || v > 65535) return false;
        *value = v;
        return true;
    };
    Linka::TKx7730 k;
    // The fields are checked in the order address, port, time-out, and chyba names the first one
    // that fails.
    if (adresa_->text().isEmpty()) {
        *chyba = TFormPripojeni::tr("Neplatná IP adresa");
        return std::nullopt;
    }
    k.adresa = adresa_->text().toStdString();
    if (!slovo16(portUdp_->text(), &k.portUdp)) {
        *chyba = TFormPripojeni::tr("Neplatný UDP port");
        return std::nullopt;
    }
    if (!slovo16(timeoutLan_->text(), &k.timeoutLan)) {
        *chyba = TFormPripojeni::tr("Neplatný UDP timeout");
        return std::nullopt;
    }
    // A time-out below 1000 ms is raised without a message and without changing the field: 200
    // becomes 1000, while 1500 stays. Together with the check above, the result lies between 1000
    // and 65535.
    k.timeoutLan = std::max<std::uint32_t>(k.timeoutLan, 1000);
    return k;
}

// ---- The PCI cards

TKartaPanel::TKartaPanel(std::uint8_t typ, const QString& objectName, QWidget* okno,
                         const QString& detekce, const QString& bus, const QString& slot)
    : TPanel(typ, objectName, okno) {
    // As with the USB module, the positions are the values of Linka::TVyber. The object names come
    // in as parameters because two card panels share this constructor and each needs names of its
    // own.
    detekce_ = NovySeznam(
        detekce, {TFormPripojeni::tr("první nalezená"), TFormPripojeni::tr("podle BUS a SLOT")}, -1,
        okno_);
    Radek(TFormPripojeni::tr("Detekce &karty"), detekce_);
    bus_ = NoveEdit(bus, okno_, 4);
    slot_ = NoveEdit(slot, okno_, 4);
    auto* row = new QWidget(okno_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(bus_);
    h->addWidget(new QLabel(QStringLiteral(" / "), row));
    h->addWidget(slot_);
    // The shortcut leads to the BUS field, the first of the two in the row.
    Radek(TFormPripojeni::tr("&BUS / SLOT"), row)->setBuddy(bus_);
}

void TKartaPanel::VypisKartu(const Linka::TKarta& k) {
    Vyber(detekce_, static_cast<int>(k.vyber));
    bus_->setText(QString::number(k.bus));
    slot_->setText(QString::number(k.slot));
}

Linka::TKarta TKartaPanel::Karta() const {
    // BUS and SLOT are read whichever detection is chosen, and an empty field counts as 0.
    return {static_cast<Linka::TVyber>(detekce_->currentIndex()), Cislo(bus_, 0), Cislo(slot_, 0)};
}

TPanelPro<Linka::TPci7730>::TPanelPro(QWidget* okno)
    : TKartaPanel(TypPro<Linka::TPci7730>(), QStringLiteral("Panel_PCI7730"), okno,
                  QStringLiteral("ComboBox8"), QStringLiteral("Edit13"), QStringLiteral("Edit14")) {
    // The base constructor has already added the detection and BUS / SLOT rows, so the rate comes
    // below them.
    RadekRychlosti(QStringLiteral("ComboBox9"), Rychlosti(), -1,
                   TFormPripojeni::tr("Komunikační r&ychlost"));
}

void TPanelPro<Linka::TPci7730>::Vypis(const Linka::TPci7730& k, std::uint32_t rychlost) {
    VypisKartu(k);
    VyberRychlost(rychlost);
}

std::optional<Linka::TPci7730> TPanelPro<Linka::TPci7730>::Popis(QString*) {
    // Nothing here can be refused, so the error parameter has no name and a description is
    // returned every time.
    return Linka::TPci7730{Karta()};
}

TPanelPro<Linka::TPci7734u>::TPanelPro(QWidget* okno)
    : TKartaPanel(TypPro<Linka::TPci7734u>(), QStringLiteral("Panel_PCI7734U"), okno,
                  QStringLiteral("ComboBox10"), QStringLiteral("Edit5"), QStringLiteral("Edit8")) {
    // uart counts from 0, so EUART1 is stored as 0 and EUART4 as 3.
    uart_ = NovySeznam(QStringLiteral("ComboBox11"),
                       {QStringLiteral("EUART1"), QStringLiteral("EUART2"),
                        QStringLiteral("EUART3"), QStringLiteral("EUART4")},
                       -1, okno_);
    Radek(TFormPripojeni::tr("Řadič &EUART"), uart_);
    RadekRychlosti(QStringLiteral("ComboBox12"), Rychlosti(), -1,
                   TFormPripojeni::tr("Komunikační r&ychlost"));
}

void TPanelPro<Linka::TPci7734u>::Vypis(const Linka::TPci7734u& k, std::uint32_t rychlost) {
    VypisKartu(k);
    // A stored uart above 3 matches no item and leaves the list without a selection.
    Vyber(uart_, static_cast<int>(k.uart));
    VyberRychlost(rychlost);
}

std::optional<Linka::TPci7734u> TPanelPro<Linka::TPci7734u>::Popis(QString*) {
    return Linka::TPci7734u{Karta(), static_cast<std::uint32_t>(uart_->currentIndex())};
}

}  // namespace Panely
