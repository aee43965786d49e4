// The converter dialog shared by the three models: edit, read and write one TORVA record.
#include "ui/NastavKX.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <thread>

#include "converters/KonfiguraceJson.h"
#include "link/Engine.h"
#include "link/Txxx730.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Ovladace.h"

using Ovladace::NovySeznam;
using Ovladace::Vyber;

namespace {

// Item lists (shared with the command line); an item's position is the code in the record.
const QStringList& kBaud = KonfiguraceJson::BaudItems();
constexpr int kBaudCustom = 9;
const QStringList& kDelka = KonfiguraceJson::DataBitItems();
const QStringList& kParita = KonfiguraceJson::ParityItems();
const QStringList& kStopBity = KonfiguraceJson::StopBitItems();
const QStringList& kRezimyRX = KonfiguraceJson::RxModes();

// The items that a list offers of itself; any further item is a value read from a converter that
// the list does not know.
const char* const kZnamych = "orvaZnamych";

QComboBox* Seznam(const QString& name, const QStringList& items, int preset, QWidget* parent) {
    QComboBox* list = NovySeznam(name, items, preset, parent);
    list->setProperty(kZnamych, items.size());
    return list;
}

// Selects the item of a code; a code beyond the list's items gets an item of its own that says
// it is unknown, so that nothing is left blank and Write keeps the value.
void VyberKod(QComboBox* list, int kod) {
    const int znamych = list->property(kZnamych).toInt();
    while (list->count() > znamych) list->removeItem(list->count() - 1);
    if (kod >= znamych) {
        list->addItem(QStringLiteral("%1 - unknown").arg(kod), kod);
        kod = znamych;
    }
    Vyber(list, kod);
}

// The code that the list's selection stands for; -1 without a selection.
int KodSeznamu(const QComboBox* list) {
    const int i = list->currentIndex();
    if (i >= list->property(kZnamych).toInt()) return list->itemData(i).toInt();
    return i;
}

// The parts of a converter's configuration in the order a read takes them, with the number of
// registers each takes.
struct TCast {
    const char* nazev;
    int registru;
    bool rezimy;  // shown only by the dialogs with mode lists
};
constexpr TCast kCasti[] = {{"TX/RX mode", 1, true},
                            {"baud rate", 1, false},
                            {"data bits", 1, false},
                            {"parity bit", 1, false},
                            {"stop bits", 1, false},
                            {"custom baud rate", 3, false},
                            {"note", Prevodnik::kDelkaPoznamky, false},
                            {"hold time", 2, false}};
constexpr int kRegistruCteni = 55;

// What a read that stopped after n registers brought in, for the status bar.
QString Precteno(int n, bool rezimy) {
    QStringList casti;
    int zbyva = n;
    for (const TCast& c : kCasti) {
        if (zbyva <= 0) break;
        const int dil = std::min(zbyva, c.registru);
        zbyva -= dil;
        if (c.rezimy && !rezimy) continue;
        if (dil == c.registru)
            casti << QLatin1String(c.nazev);
        else
            casti << QStringLiteral("%1 of %2 %3 characters")
                         .arg(dil)
                         .arg(c.registru)
                         .arg(QLatin1String(c.nazev));
    }
    if (casti.isEmpty()) return QStringLiteral("nothing was read, the dialog shows what it had");
    return QStringLiteral("read only: %1; the rest shows what the dialog had")
        .arg(casti.join(QStringLiteral(", ")));
}

// The largest file taken as a configuration; one is a few hundred bytes.
constexpr qint64 kNejvetsiSoubor = 1 << 20;

QString ZvolSoubor(QWidget* parent, bool ulozit) {
    const QString filtr = QStringLiteral("Configuration (*.json);;All files (*)");
    if (ulozit)
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save to file"), QString(),
                                            filtr);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open file"), QString(), filtr);
}

QLabel* Popis(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

std::function<QString(QWidget*, bool)> TFormNastavKX::VyberSoubor = ZvolSoubor;

TFormNastavKX::TFormNastavKX(const TModelKX& model, QWidget* parent)
    : QDialog(parent), model_(model), rezimy_(!model.rezimyTX.isEmpty()) {
    setWindowTitle(model_.titulek);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // The repeater numbers its lists from 1 as it has no mode lists; the converters after them.
    const int prvni = rezimy_ ? 3 : 1;
    auto jmeno = [](int n) { return QStringLiteral("ComboBox%1").arg(n); };

    QGroupBox* skupinaControl = nullptr;
    if (rezimy_) {
        skupinaControl = new QGroupBox(QStringLiteral(" Control "), this);
        skupinaControl->setObjectName(QStringLiteral("GroupBox1"));
        tx_ = Seznam(jmeno(1), model_.rezimyTX, 0, skupinaControl);
        rx_ = Seznam(jmeno(2), kRezimyRX, 0, skupinaControl);
        auto* g = new QGridLayout(skupinaControl);
        g->addWidget(Popis(QStringLiteral("TX Mode"), tx_, skupinaControl), 0, 0);
        g->addWidget(tx_, 0, 1);
        g->addWidget(Popis(QStringLiteral("RX Mode"), rx_, skupinaControl), 1, 0);
        g->addWidget(rx_, 1, 1);
        g->setRowStretch(2, 1);
    }

    auto* skupinaORVA = new QGroupBox(QStringLiteral(" ORVA "), this);
    skupinaORVA->setObjectName(QStringLiteral("GroupBox2"));
    baud_ = Seznam(jmeno(prvni), kBaud, 4, skupinaORVA);
    parita_ = Seznam(jmeno(prvni + 1), kParita, 1, skupinaORVA);
    delka_ = Seznam(jmeno(prvni + 2), kDelka, 3, skupinaORVA);
    stopBity_ = Seznam(jmeno(prvni + 3), kStopBity, 0, skupinaORVA);
    Edit1 = new QLineEdit(QStringLiteral("9600"), skupinaORVA);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(QStringLiteral("0,200"), skupinaORVA);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    const int sirkaCisla = Edit1->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    Edit1->setFixedWidth(sirkaCisla);
    Edit2->setFixedWidth(sirkaCisla);
    labelVolitelna_ = Popis(QStringLiteral("Custom baud rate"), Edit1, skupinaORVA);
    labelVolitelna_->setObjectName(rezimy_ ? QStringLiteral("Label7") : QStringLiteral("Label5"));
    {
        auto* g = new QGridLayout(skupinaORVA);
        g->setHorizontalSpacing(8);
        g->addWidget(Popis(QStringLiteral("Baud rate"), baud_, skupinaORVA), 0, 0);
        g->addWidget(baud_, 0, 1);
        g->addWidget(Popis(QStringLiteral("Data bits"), delka_, skupinaORVA), 1, 0);
        g->addWidget(delka_, 1, 1);
        g->addWidget(Popis(QStringLiteral("Parity bit"), parita_, skupinaORVA), 2, 0);
        g->addWidget(parita_, 2, 1);
        g->addWidget(Popis(QStringLiteral("Stop bits"), stopBity_, skupinaORVA), 3, 0);
        g->addWidget(stopBity_, 3, 1);
        g->setColumnMinimumWidth(2, 4);
        g->addWidget(labelVolitelna_, 0, 3);
        g->addWidget(Edit1, 0, 4);
        g->addWidget(Popis(QStringLiteral("Hold time [ms]"), Edit2, skupinaORVA), 1, 3);
        g->addWidget(Edit2, 1, 4);
    }

    Edit3 = new QLineEdit(Dekl::kDefaultPoznamka, this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // The converter keeps 45 characters of the note: the field takes no more.
    Edit3->setMaxLength(Prevodnik::kDelkaPoznamky);
    Edit3->setToolTip(QStringLiteral("The converter keeps up to %1 characters of the note.")
                          .arg(Prevodnik::kDelkaPoznamky));

    auto tlacitko = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = tlacitko("Button1", QStringLiteral("&Write"));
    Button2 = tlacitko("Button2", QStringLiteral("&Read"));
    Button3 = tlacitko("Button3", QStringLiteral("&OK"));
    Button4 = tlacitko("Button4", QStringLiteral("&Cancel"));
    Button3->setDefault(true);  // Enter
    ButtonPorovnat = tlacitko("ButtonPorovnat", QStringLiteral("Co&mpare with converter"));
    ButtonSoubor = tlacitko("ButtonSoubor", QStringLiteral("&File"));
    auto* menuSouboru = new QMenu(ButtonSoubor);
    menuSouboru->setObjectName(QStringLiteral("MenuSoubor"));
    QAction* ulozit = menuSouboru->addAction(QStringLiteral("&Save to file..."));
    ulozit->setObjectName(QStringLiteral("ActionUlozit"));
    QAction* otevrit = menuSouboru->addAction(QStringLiteral("&Open file..."));
    otevrit->setObjectName(QStringLiteral("ActionOtevrit"));
    ButtonSoubor->setMenu(menuSouboru);

    auto* StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panel_ = Ovladace::NovyStavovyText(QStringLiteral("StatusBar1_Panel0"), StatusBar1);
    panel_->setWordWrap(true);  // a partial read says what it brought in
    panel_->setMinimumHeight(2 * panel_->fontMetrics().lineSpacing());
    panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(panel_, 1);
    prubeh_ = new QProgressBar(StatusBar1);
    prubeh_->setObjectName(QStringLiteral("ProgressBar1"));
    prubeh_->setRange(0, 100);
    prubeh_->setTextVisible(false);
    prubeh_->setFixedWidth(140);
    prubeh_->setMaximumHeight(panel_->sizeHint().height());
    StatusBar1->addPermanentWidget(prubeh_);
    prubeh_->hide();

    // Groups side by side (the repeater's alone, centred), the note, the buttons.
    const int mezera = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    auto* skupiny = new QHBoxLayout;
    skupiny->setSpacing(mezera);
    if (skupinaControl) {
        skupiny->addWidget(skupinaControl);
        skupiny->addWidget(skupinaORVA, 1);
    } else {
        skupiny->addStretch(1);
        skupiny->addWidget(skupinaORVA);
        skupiny->addStretch(1);
    }
    auto* poznamka = new QHBoxLayout;
    poznamka->setSpacing(mezera);
    poznamka->addWidget(Popis(QStringLiteral("Note"), Edit3, this));
    poznamka->addWidget(Edit3, 1);
    // Six buttons share the row: each as wide as its text needs, and no narrower than a
    // short word's button.
    for (QPushButton* b : {Button1, Button2, ButtonPorovnat, ButtonSoubor, Button3, Button4}) {
        const QString text = b->text().remove(QLatin1Char('&'));
        const int sipka = b->menu() ? style()->pixelMetric(QStyle::PM_MenuButtonIndicator) : 0;
        b->setFixedWidth(std::max(64, b->fontMetrics().horizontalAdvance(text) + 20 + sipka));
    }
    auto* tlacitka = new QHBoxLayout;
    tlacitka->setSpacing(mezera);
    tlacitka->addWidget(Button1);
    tlacitka->addWidget(Button2);
    tlacitka->addWidget(ButtonPorovnat);
    tlacitka->addWidget(ButtonSoubor);
    tlacitka->addStretch(1);
    tlacitka->addWidget(Button3);
    tlacitka->addWidget(Button4);

    auto* obsah = new QVBoxLayout;
    obsah->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                              style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                              style()->pixelMetric(QStyle::PM_LayoutRightMargin), 6);
    obsah->addLayout(skupiny, 1);
    obsah->addSpacing(6);
    obsah->addLayout(poznamka);
    obsah->addSpacing(10);
    obsah->addLayout(tlacitka);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(obsah, 1);
    v->addWidget(StatusBar1);
    setFixedSize(kSirka, kVyska);  // the same client area for all three models

    // Tab follows the screen: the mode lists, the left column top down, the right one, the note,
    // the buttons.
    QList<QWidget*> poradi;
    if (rezimy_) poradi << tx_ << rx_;
    poradi << baud_ << delka_ << parita_ << stopBity_ << Edit1 << Edit2 << Edit3 << Button1
           << Button2 << ButtonPorovnat << ButtonSoubor << Button3 << Button4;
    for (int i = 1; i < poradi.size(); ++i) setTabOrder(poradi[i - 1], poradi[i]);

    connect(Button1, &QPushButton::clicked, this, &TFormNastavKX::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormNastavKX::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormNastavKX::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFormNastavKX::Button4Click);
    connect(ButtonPorovnat, &QPushButton::clicked, this, &TFormNastavKX::Porovnej);
    connect(ulozit, &QAction::triggered, this, &TFormNastavKX::UlozSoubor);
    connect(otevrit, &QAction::triggered, this, &TFormNastavKX::OtevriSoubor);
    connect(baud_, &QComboBox::currentIndexChanged, this, &TFormNastavKX::BaudChange);
    BaudChange();
}

void TFormNastavKX::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormNastavKX::FormShow() {
    if (!Dat) return;
    zaznam_ = Dat->*model_.zaznam;
    ZapisOkno();
    Status(QStringLiteral(" "));
}

void TFormNastavKX::ZapisOkno() {
    const Prevodnik::TOkno o = Prevodnik::ZapisOkno(zaznam_, QLocale());
    VyberKod(baud_, o.Baud);
    VyberKod(parita_, o.Parita);
    VyberKod(delka_, o.Delka);
    VyberKod(stopBity_, o.StopBity);
    if (rezimy_) {
        VyberKod(tx_, o.TX_Mode);
        VyberKod(rx_, o.RX_Mode);
    }
    Edit1->setText(o.Edit1);
    Edit2->setText(o.Edit2);
    Edit3->setText(o.Edit3);      // cut to what the converter keeps
    Edit3->setCursorPosition(0);  // the note from its start, not its padding
    BaudChange();
}

bool TFormNastavKX::PrectiOkno() {
    QList<QComboBox*> seznamy = {baud_, parita_, delka_, stopBity_};
    if (rezimy_) seznamy << tx_ << rx_;
    for (const QComboBox* list : seznamy) {
        if (list->currentIndex() < 0) {  // never a blank selection to the converter
            Status(QStringLiteral(" Select a value in every list"));
            return false;
        }
    }
    Prevodnik::TOkno o;
    o.Baud = KodSeznamu(baud_);
    o.Parita = KodSeznamu(parita_);
    o.Delka = KodSeznamu(delka_);
    o.StopBity = KodSeznamu(stopBity_);
    if (rezimy_) {
        o.TX_Mode = KodSeznamu(tx_);
        o.RX_Mode = KodSeznamu(rx_);
    }
    o.Edit1 = Edit1->text();
    o.Edit2 = Edit2->text();
    o.Edit3 = Edit3->text();
    const QString zprava = Prevodnik::PrectiOkno(o, QLocale(), rezimy_, &zaznam_);
    Status(zprava);
    return zprava.size() == 1;  // every message but the mark of success is longer
}

void TFormNastavKX::BaudChange() {
    const bool volitelna = KodSeznamu(baud_) == kBaudCustom;
    Edit1->setEnabled(volitelna);
    labelVolitelna_->setEnabled(volitelna);
}

// Read and Write run their sequences with events processed between registers; while one runs,
// Read, Write and OK start nothing, and a close waits for the sequence to end.

void TFormNastavKX::Button2Click() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(QStringLiteral(" Disconnected."));
        return;
    }
    ZacniBeh();
    const Uxxx730_dekl::TLinkState* stav = Txxx730::LinkState(Dat->Rozhrani, Dat->HNDL);
    const std::uint32_t pred = stav ? stav->Diag_CelkemSend : 0;
    const Prevodnik::Vysledek v = Prevodnik::PrectiData(Dat, &zaznam_, *this);
    ZapisOkno();  // also after a failure: what was read so far
    castecne_ = v != Prevodnik::Vysledek::Uspech;
    if (castecne_ && stav) {
        // One transaction per register; the last one failed.
        const int precteno = static_cast<int>(stav->Diag_CelkemSend - pred) - 1;
        Status(panel_->text() + QStringLiteral(" - ") +
               Precteno(std::clamp(precteno, 0, kRegistruCteni), rezimy_));
    }
    SkonciBeh();
}

void TFormNastavKX::Button1Click() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(QStringLiteral(" Disconnected."));
        return;
    }
    if (!PrectiOkno()) return;
    if (castecne_ && !PotvrdZapis()) {
        Status(QStringLiteral(" Nothing was written."));
        return;
    }
    ZacniBeh();
    if (Prevodnik::ZapisData(Dat, zaznam_, *this) == Prevodnik::Vysledek::Uspech) castecne_ = false;
    SkonciBeh();
}

void TFormNastavKX::Button3Click() {
    if (!Dat || busy_) return;
    if (!PrectiOkno()) return;
    Dat->*model_.zaznam = zaznam_;
    accept();
}

void TFormNastavKX::Button4Click() {
    reject();
}

void TFormNastavKX::done(int result) {
    if (busy_) {  // the sequence still uses this dialog; it closes when the sequence ends
        odlozenyKonec_ = result;
        return;
    }
    QDialog::done(result);
}

// ---- Configuration files and the comparison with the converter
// ----------------------------------------------------------------------------

// The file holds what OK would store, in the form that orva-cli read --json prints.
void TFormNastavKX::UlozSoubor() {
    if (busy_ || !PrectiOkno()) return;
    const QString cesta = VyberSoubor ? VyberSoubor(this, true) : QString();
    if (cesta.isEmpty()) return;
    QSaveFile f(cesta);
    // As the converter keeps it (the note cut to its 45 characters), which is also what a read of
    // the converter prints.
    const Dekl::TORVA ulozeny = Prevodnik::DecodeRegisters(Prevodnik::EncodeRegisters(zaznam_));
    const QByteArray obsah = KonfiguraceJson::ToJson(ulozeny, model_.nazev) + "\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(obsah) != obsah.size() || !f.commit()) {
        Status(QStringLiteral(" Cannot save %1: %2").arg(cesta, f.errorString()));
        return;
    }
    Status(QStringLiteral(" Saved to %1").arg(QFileInfo(cesta).fileName()));
}

// A file is checked as orva-cli write checks it; it only fills the controls, Write sends them.
void TFormNastavKX::OtevriSoubor() {
    if (busy_) return;
    const QString cesta = VyberSoubor ? VyberSoubor(this, false) : QString();
    if (cesta.isEmpty()) return;
    QFile f(cesta);
    if (!f.open(QIODevice::ReadOnly)) {
        Status(QStringLiteral(" Cannot read %1: %2").arg(cesta, f.errorString()));
        return;
    }
    const QByteArray json = f.read(kNejvetsiSoubor + 1);
    if (f.error() != QFileDevice::NoError) {
        Status(QStringLiteral(" Cannot read %1: %2").arg(cesta, f.errorString()));
        return;
    }
    if (json.size() > kNejvetsiSoubor) {
        Status(QStringLiteral(" %1 is larger than 1 MiB: not a configuration").arg(cesta));
        return;
    }
    Dekl::TORVA r = zaznam_;
    const QString problem = KonfiguraceJson::FromJson(json, &r, model_.nazev);
    if (!problem.isEmpty()) {
        Status(QStringLiteral(" %1: %2").arg(QFileInfo(cesta).fileName(), problem.trimmed()));
        return;
    }
    zaznam_ = r;
    castecne_ = false;  // every control now shows the file
    ZapisOkno();
    Status(QStringLiteral(" Opened %1; Write sends it to the converter")
               .arg(QFileInfo(cesta).fileName()));
}

// Reads the converter into a record of its own, so that the controls stay as they are.
void TFormNastavKX::Porovnej() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(QStringLiteral(" Disconnected."));
        return;
    }
    if (!PrectiOkno()) return;
    ZacniBeh();
    Dekl::TORVA prevodnik = zaznam_;
    const Prevodnik::Vysledek v = Prevodnik::PrectiData(Dat, &prevodnik, *this);
    SkonciBeh();
    if (v != Prevodnik::Vysledek::Uspech) return;  // the status bar says why
    const QStringList rozdily =
        KonfiguraceJson::Rozdily(zaznam_, prevodnik, QStringLiteral("dialog"));
    if (rozdily.isEmpty()) {
        Status(QStringLiteral(" The converter is set as shown"));
        return;
    }
    const QString pocet = rozdily.size() == 1
                              ? QStringLiteral("1 difference")
                              : QStringLiteral("%1 differences").arg(rozdily.size());
    Status(QLatin1Char(' ') + pocet);
    QMessageBox zprava(QMessageBox::Information, windowTitle(),
                       rozdily.size() == 1
                           ? QStringLiteral("The converter differs from the dialog in 1 field:")
                           : QStringLiteral("The converter differs from the dialog in %1 fields:")
                                 .arg(rozdily.size()),
                       QMessageBox::Ok, this);
    zprava.setObjectName(QStringLiteral("Rozdily"));
    zprava.setInformativeText(rozdily.join(QLatin1Char('\n')));
    zprava.exec();
}

bool TFormNastavKX::PotvrdZapis() {
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       QStringLiteral("The last read stopped midway, so the dialog shows values "
                                      "read from the converter mixed with values it had before."),
                       QMessageBox::Yes | QMessageBox::No, this);
    otazka.setObjectName(QStringLiteral("OtazkaZapisu"));
    otazka.setInformativeText(QStringLiteral("Write all of them to the converter?"));
    otazka.setDefaultButton(QMessageBox::No);
    return otazka.exec() == QMessageBox::Yes;
}

// While a sequence runs, the buttons that would start another one or store the record are off.
void TFormNastavKX::ZacniBeh() {
    busy_ = true;
    for (QPushButton* b : {Button1, Button2, Button3, ButtonPorovnat, ButtonSoubor})
        b->setEnabled(false);
    prubeh_->setValue(0);
}

void TFormNastavKX::SkonciBeh() {
    busy_ = false;
    for (QPushButton* b : {Button1, Button2, Button3, ButtonPorovnat, ButtonSoubor})
        b->setEnabled(true);
    prubeh_->hide();
    if (odlozenyKonec_ >= 0) {
        const int r = odlozenyKonec_;
        odlozenyKonec_ = -1;
        QDialog::done(r);
    }
}

void TFormNastavKX::Status(const QString& text) {
    Ovladace::Zobraz(panel_, text);
}

void TFormNastavKX::Progress(int percent) {
    prubeh_->setValue(percent);
    if (prubeh_->isHidden()) prubeh_->show();
}

void TFormNastavKX::Pause() {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// ---- The three models
// ----------------------------------------------------------------------------

TFormNastavKX3916::TFormNastavKX3916(QWidget* parent)
    : TFormNastavKX(
          {QStringLiteral(" KX-3916  -  RS-232 <=> RS-422/RS-485 converter"),
           KonfiguraceJson::TxModes(), &Dekl::TData::CFGKX3916, QStringLiteral("KX-3916")},
          parent) {
    setObjectName(QStringLiteral("FormNastavKX3916"));
}

TFormNastavKX4916::TFormNastavKX4916(QWidget* parent)
    : TFormNastavKX({QStringLiteral(" KX-4916  -  RS-422 <=> RS-422/RS-485 converter"),
                     KonfiguraceJson::TxModesOf(QStringLiteral("KX-4916")), &Dekl::TData::CFGKX4916,
                     QStringLiteral("KX-4916")},
                    parent) {
    setObjectName(QStringLiteral("FormNastavKX4916"));
}

TFormNastavKX4958::TFormNastavKX4958(QWidget* parent)
    : TFormNastavKX({QStringLiteral(" KX-4958  -  RS-485 <=> RS-485 repeater"),
                     {},
                     &Dekl::TData::CFGKX4958,
                     QStringLiteral("KX-4958")},
                    parent) {
    setObjectName(QStringLiteral("FormNastavKX4958"));
}
