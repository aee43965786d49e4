// The converter dialog shared by the three models: edit, read and write one TORVA record.
#include "ui/NastavKX.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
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
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "converters/CteniJson.h"
#include "converters/KonfiguraceJson.h"
#include "link/Txxx730.h"
#include "platform/WholeFile.h"
#include "ui/NastavKX3916.h"
#include "ui/NastavKX4916.h"
#include "ui/NastavKX4958.h"
#include "ui/Ovladace.h"
#include "ui/StrazLinky.h"
#include "ui/Ukonceni.h"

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

// The dialogs' captions (Modely::TModel::Titulek), for the translations.
[[maybe_unused]] const char* const kTitulky[] = {
    QT_TRANSLATE_NOOP("TFormNastavKX", " KX-3916  -  RS-232 <=> RS-422/RS-485 converter"),
    QT_TRANSLATE_NOOP("TFormNastavKX", " KX-4916  -  RS-422 <=> RS-422/RS-485 converter"),
    QT_TRANSLATE_NOOP("TFormNastavKX", " KX-4958  -  RS-485 <=> RS-485 repeater")};

// The items that a list offers of itself; any further item is a value read from a converter that
// the list does not know.
const char* const kZnamych = "orvaZnamych";

// The items of the lists that are words, for the translations; the names of modes and the
// numbers stay as they are.
[[maybe_unused]] const char* const kSlovaSeznamu[] = {QT_TRANSLATE_NOOP("TFormNastavKX", "no"),
                                                      QT_TRANSLATE_NOOP("TFormNastavKX", "yes"),
                                                      QT_TRANSLATE_NOOP("TFormNastavKX", "custom")};

QComboBox* Seznam(const QString& name, const QStringList& items, int preset, QWidget* parent) {
    QStringList texty;
    for (const QString& item : items)
        texty << QCoreApplication::translate("TFormNastavKX", item.toUtf8().constData());
    QComboBox* list = NovySeznam(name, texty, preset, parent);
    list->setProperty(kZnamych, items.size());
    return list;
}

// Selects the item of a code; a code beyond the list's items gets an item of its own that says
// it is unknown, so that nothing is left blank and Write keeps the value.
void VyberKod(QComboBox* list, int kod) {
    const int znamych = list->property(kZnamych).toInt();
    while (list->count() > znamych) list->removeItem(list->count() - 1);
    if (kod >= znamych) {
        list->addItem(QCoreApplication::translate("TFormNastavKX", "%1 - unknown").arg(kod), kod);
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
// registers each takes and how the part is taken from a record.
struct TCast {
    const char* nazev;
    int registru;
    bool rezimy;  // shown only by the dialogs with mode lists
    void (*vezmi)(Dekl::TORVA& do_, const Dekl::TORVA& z);
};
const TCast kCasti[] = {
    {QT_TRANSLATE_NOOP("TFormNastavKX", "TX/RX mode"), 1, true,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) {
         d.TX_Mode = z.TX_Mode;
         d.RX_Mode = z.RX_Mode;
         d.NevyuziteBity = z.NevyuziteBity;  // the rest of the register, which Write keeps
     }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "baud rate"), 1, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Baud = z.Baud; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "data bits"), 1, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Delka = z.Delka; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "parity bit"), 1, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Parita = z.Parita; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "stop bits"), 1, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.StopBity = z.StopBity; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "custom baud rate"), 3, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Volitelna = z.Volitelna; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "note"), Prevodnik::kDelkaPoznamky, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Poznamka = z.Poznamka; }},
    {QT_TRANSLATE_NOOP("TFormNastavKX", "hold time"), 2, false,
     [](Dekl::TORVA& d, const Dekl::TORVA& z) { d.Presah = z.Presah; }},
};

// A read that stopped after n registers: takes into the working record the parts that arrived
// whole, and the note's characters when some of them arrived (the note box then holds only
// those); a number read in part would be wrong and is left as it was. Returns what it took and
// what it left, for the status bar.
QString VezmiPrectene(int n, bool rezimy, const Dekl::TORVA& precteny, Dekl::TORVA* zaznam) {
    QStringList vzato, nechano;
    int zbyva = n;
    for (const TCast& c : kCasti) {
        const int dil = std::clamp(zbyva, 0, c.registru);
        zbyva -= dil;
        if (c.rezimy && !rezimy) continue;
        const QString nazev = QCoreApplication::translate("TFormNastavKX", c.nazev);
        if (dil == c.registru) {
            c.vezmi(*zaznam, precteny);
            vzato << nazev;
        } else if (dil > 0 && c.registru == Prevodnik::kDelkaPoznamky) {
            c.vezmi(*zaznam, precteny);
            vzato << QCoreApplication::translate(
                         "TFormNastavKX",
                         "the first %1 of %2 note characters (the note box holds only "
                         "these)")
                         .arg(dil)
                         .arg(c.registru);
        } else {
            nechano << nazev;
        }
    }
    if (vzato.isEmpty())
        return QCoreApplication::translate("TFormNastavKX",
                                           "nothing was read; the dialog shows what it had");
    QString text = QCoreApplication::translate("TFormNastavKX", "read: %1")
                       .arg(vzato.join(QStringLiteral(", ")));
    if (!nechano.isEmpty())
        text += QCoreApplication::translate("TFormNastavKX", "; not read, shown as before: %1")
                    .arg(nechano.join(QStringLiteral(", ")));
    return text;
}

// What a sequence beside the GUI thread reports, kept until the dialog's next tick paints it.
class TZpravyBehu : public Prevodnik::Sink {
  public:
    explicit TZpravyBehu(const std::atomic<bool>& zastavit) : zastavit_(zastavit) {}

    void Status(const QString& text) override {
        const std::lock_guard<std::mutex> zamek(mutex_);
        status_ = text;
        novyStatus_ = true;
    }
    void Progress(int percent) override {
        const std::lock_guard<std::mutex> zamek(mutex_);
        procenta_ = percent;
    }
    // Nothing to let run on this thread: only the pause between registers.
    void Pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    bool StopRequested() override { return zastavit_; }
    void LinkFailed(std::uint32_t code) override { kod_ = code; }
    // The link's result code of the run's failure on the link; 0 when it was closed meanwhile.
    std::uint32_t Kod() const { return kod_; }

    // What arrived since the last call: the status text (when a new one came) and the progress
    // (-1 when none came).
    bool Vezmi(QString* status, int* procenta) {
        const std::lock_guard<std::mutex> zamek(mutex_);
        const bool novy = novyStatus_;
        *status = status_;
        *procenta = procenta_;
        novyStatus_ = false;
        procenta_ = -1;
        return novy;
    }

  private:
    const std::atomic<bool>& zastavit_;
    std::atomic<std::uint32_t> kod_{0};
    std::mutex mutex_;
    QString status_;
    bool novyStatus_ = false;
    int procenta_ = -1;
};

// The largest file taken as a configuration (the limit of every JSON input); one is a few hundred
// bytes.
constexpr qint64 kNejvetsiSoubor = CteniJson::kNejvic;

QString ZvolSoubor(QWidget* parent, bool ulozit, const QString& navrh) {
    const QString filtr =
        QCoreApplication::translate("TFormNastavKX", "Configuration (*.json);;All files (*)");
    if (ulozit)
        return Ovladace::VyberUlozeni(parent,
                                      QCoreApplication::translate("TFormNastavKX", "Save to file"),
                                      filtr, navrh, QStringLiteral("json"));
    return QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("TFormNastavKX", "Open file"), QString(), filtr);
}

// "19 of 45 characters".
QString DelkaPoznamkyText(int n) {
    return QCoreApplication::translate("TFormNastavKX", "%1 of %2 characters")
        .arg(n)
        .arg(Prevodnik::kDelkaPoznamky);
}

QLabel* Popis(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

std::function<QString(QWidget*, bool, const QString&)> TFormNastavKX::VyberSoubor = ZvolSoubor;

QString TFormNastavKX::NavrhSouboru() const {
    return QStringLiteral("%1-%2.json")
        .arg(model_.Nazev(), QDate::currentDate().toString(Qt::ISODate));
}

TFormNastavKX::TFormNastavKX(const Modely::TModel& model, QWidget* parent)
    : QDialog(parent), model_(model), rezimy_(model.Rezimy()) {
    setWindowTitle(
        QCoreApplication::translate("TFormNastavKX", model_.Titulek().toUtf8().constData()));
    // A fixed size: no maximize button, only the title and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The repeater numbers its lists from 1 as it has no mode lists; the converters after them.
    const int prvni = rezimy_ ? 3 : 1;
    auto jmeno = [](int n) { return QStringLiteral("ComboBox%1").arg(n); };

    QGroupBox* skupinaControl = nullptr;
    if (rezimy_) {
        skupinaControl = new QGroupBox(tr(" Control "), this);
        skupinaControl->setObjectName(QStringLiteral("GroupBox1"));
        tx_ = Seznam(jmeno(1), KonfiguraceJson::TxModesOf(model_.Nazev()), 0, skupinaControl);
        rx_ = Seznam(jmeno(2), kRezimyRX, 0, skupinaControl);
        auto* g = new QGridLayout(skupinaControl);
        g->addWidget(Popis(tr("&TX Mode"), tx_, skupinaControl), 0, 0);
        g->addWidget(tx_, 0, 1);
        g->addWidget(Popis(tr("R&X Mode"), rx_, skupinaControl), 1, 0);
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
    labelVolitelna_ = Popis(tr("C&ustom baud rate"), Edit1, skupinaORVA);
    labelVolitelna_->setObjectName(rezimy_ ? QStringLiteral("Label7") : QStringLiteral("Label5"));
    {
        auto* g = new QGridLayout(skupinaORVA);
        g->setHorizontalSpacing(8);
        g->addWidget(Popis(tr("&Baud rate"), baud_, skupinaORVA), 0, 0);
        g->addWidget(baud_, 0, 1);
        g->addWidget(Popis(tr("&Data bits"), delka_, skupinaORVA), 1, 0);
        g->addWidget(delka_, 1, 1);
        g->addWidget(Popis(tr("&Parity bit"), parita_, skupinaORVA), 2, 0);
        g->addWidget(parita_, 2, 1);
        g->addWidget(Popis(tr("&Stop bits"), stopBity_, skupinaORVA), 3, 0);
        g->addWidget(stopBity_, 3, 1);
        g->setColumnMinimumWidth(2, 4);
        g->addWidget(labelVolitelna_, 0, 3);
        g->addWidget(Edit1, 0, 4);
        g->addWidget(Popis(tr("&Hold time [ms]"), Edit2, skupinaORVA), 1, 3);
        g->addWidget(Edit2, 1, 4);
    }

    Edit3 = new QLineEdit(Dekl::kDefaultPoznamka, this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // The converter keeps 45 characters of the note: the field takes no more.
    Edit3->setMaxLength(Prevodnik::kDelkaPoznamky);
    Edit3->setToolTip(
        tr("The converter keeps up to %1 characters of the note.").arg(Prevodnik::kDelkaPoznamky));
    delkaPoznamky_ = Ovladace::NovyStavovyText(QStringLiteral("LabelDelkaPoznamky"), this);
    delkaPoznamky_->setToolTip(Edit3->toolTip());
    delkaPoznamky_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delkaPoznamky_->setMinimumWidth(delkaPoznamky_->fontMetrics().horizontalAdvance(
        DelkaPoznamkyText(Prevodnik::kDelkaPoznamky)));

    auto tlacitko = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = tlacitko("Button1", tr("&Write"));
    Button2 = tlacitko("Button2", tr("&Read"));
    Button3 = tlacitko("Button3", tr("&OK"));
    Button4 = tlacitko("Button4", tr("&Cancel"));
    Button3->setDefault(true);  // Enter
    ButtonPorovnat = tlacitko("ButtonPorovnat", tr("Co&mpare with converter"));
    ButtonSoubor = tlacitko("ButtonSoubor", tr("&File"));
    auto* menuSouboru = new QMenu(ButtonSoubor);
    menuSouboru->setObjectName(QStringLiteral("MenuSoubor"));
    QAction* ulozit = menuSouboru->addAction(tr("&Save to file..."));
    ulozit->setObjectName(QStringLiteral("ActionUlozit"));
    QAction* otevrit = menuSouboru->addAction(tr("&Open file..."));
    otevrit->setObjectName(QStringLiteral("ActionOtevrit"));
    ButtonSoubor->setMenu(menuSouboru);

    auto* StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panel_ = Ovladace::NovyStavovyText(QStringLiteral("StatusBar1_Panel0"), StatusBar1);
    panel_->setWordWrap(true);  // a partial read says what it brought in, a cut-off write why
    panel_->setMinimumHeight(3 * panel_->fontMetrics().lineSpacing());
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
    poznamka->addWidget(Popis(tr("&Note"), Edit3, this));
    poznamka->addWidget(Edit3, 1);
    poznamka->addWidget(delkaPoznamky_);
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
    connect(Edit3, &QLineEdit::textChanged, this, &TFormNastavKX::UkazDelkuPoznamky);
    // What the user types or picks; the dialog's own filling of the controls does not count.
    for (QLineEdit* pole : {Edit1, Edit2, Edit3})
        connect(pole, &QLineEdit::textEdited, this, &TFormNastavKX::Upraveno);
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::activated, this, &TFormNastavKX::Upraveno);
    BaudChange();
    UkazDelkuPoznamky();
}

// The characters of the note in use: the padding after them does not count. A full box says so
// in bold, since the next character typed goes nowhere.
void TFormNastavKX::UkazDelkuPoznamky() {
    QString text = Edit3->text();
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    const bool plna = text.size() >= Prevodnik::kDelkaPoznamky;
    delkaPoznamky_->setText(DelkaPoznamkyText(static_cast<int>(text.size())));
    QFont pismo = delkaPoznamky_->font();
    pismo.setBold(plna);
    delkaPoznamky_->setFont(pismo);
    delkaPoznamky_->setAccessibleDescription(plna ? tr("The note is full.") : QString());
}

void TFormNastavKX::Upraveno() {
    upraveno_ = true;
    if (uspech_) Status(QStringLiteral(" "));
}

void TFormNastavKX::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormNastavKX::FormShow() {
    if (!Dat) return;
    zaznam_ = Dat->*model_.zaznam;
    ZapisOkno();
    const QString cizi = CiziModel();
    Status(cizi.isEmpty() ? QStringLiteral(" ") : CiziModelText(cizi));
}

QString TFormNastavKX::CiziModel(Modely::Ukon ukon, Modely::Postup* postup) const {
    const Modely::TShoda shoda =
        Spojeno() ? Modely::Shoda(Dat->TypVerze, model_.Nazev(), ukon) : Modely::TShoda{};
    if (postup) *postup = shoda.postup;
    if (shoda.postup == Modely::Postup::Dal || !shoda.identifikovany) return {};
    return shoda.identifikovany->Nazev();
}

QString TFormNastavKX::CiziModelText(const QString& cizi) const {
    return tr(" The connected converter identifies as a %1, not a %2: this dialog "
              "reads and writes its registers as a %2's.")
        .arg(cizi, model_.Nazev());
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
    // Without the spaces that pad it to the converter's 45 characters (OK and Write pad it again),
    // so that the box has room to type at its end; cut to what the converter keeps.
    QString poznamka = o.Edit3;
    while (poznamka.endsWith(QLatin1Char(' '))) poznamka.chop(1);
    Edit3->setText(poznamka);
    Edit3->setCursorPosition(0);  // the note from its start
    BaudChange();
    vyplneno_ = zaznam_;
    upraveno_ = false;
}

bool TFormNastavKX::PrectiOkno() {
    QWidget* pole = nullptr;
    const QString zprava = CtiOkno(&zaznam_, &pole);
    Status(zprava);
    if (pole) pole->setFocus(Qt::OtherFocusReason);
    return zprava.size() == 1;  // every message but the mark of success is longer
}

QString TFormNastavKX::CtiOkno(Dekl::TORVA* r, QWidget** pole) const {
    *pole = nullptr;
    QList<QComboBox*> seznamy;
    if (rezimy_) seznamy << tx_ << rx_;
    seznamy << baud_ << delka_ << parita_ << stopBity_;
    for (QComboBox* list : seznamy) {
        if (list->currentIndex() < 0) {  // never a blank selection to the converter
            *pole = list;
            QString nazev = list->objectName();
            for (const QLabel* label : findChildren<QLabel*>())
                if (label->buddy() == list) nazev = label->text().remove(QLatin1Char('&'));
            return tr(" Select a value in every list: %1 has none").arg(nazev);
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
    // The custom rate is taken only while "custom" is selected; a greyed-out box that holds no
    // valid rate keeps the record's value, and its text is not checked.
    std::uint32_t volitelna = 0;
    const bool platna = Prevodnik::ParseCardinalInRange(o.Edit1, 300, 500000, &volitelna);
    const bool nahradni = o.Baud != kBaudCustom && !platna;
    if (nahradni) o.Edit1 = QStringLiteral("9600");
    Dekl::TORVA novy = *r;
    const QString zprava = Prevodnik::PrectiOkno(o, QLocale(), rezimy_, &novy);
    if (zprava.size() == 1) {
        if (nahradni) novy.Volitelna = r->Volitelna;
        *r = novy;
        return zprava;
    }
    // The field that the message is about.
    if (zprava.contains(QLatin1String("Baud rate"))) {
        *pole = Edit1;
        return tr(" Custom baud rate:") + Ovladace::ZpravaPrevodniku(zprava);
    }
    if (zprava.contains(QLatin1String("Hold time"))) {
        *pole = Edit2;
        // What the box takes, written as the box shows it.
        if (zprava == QLatin1String(" Incorrect Hold time"))
            return Ovladace::ZpravaPrevodniku(zprava) +
                   tr(": enter a number in the range 0-65 ms, such as %1")
                       .arg(Prevodnik::FormatPresah(200, QLocale()));
    } else {
        *pole = Edit3;
    }
    return Ovladace::ZpravaPrevodniku(zprava);
}

bool TFormNastavKX::OdvozeneCasy() {
    std::uint16_t us = 0;
    const QString baud = zaznam_.Baud < kBaudCustom ? kBaud[static_cast<int>(zaznam_.Baud)]
                                                    : QString::number(zaznam_.Volitelna);
    // The write's own words first, then what they are about.
    const QString nespravny = Ovladace::ZpravaPrevodniku(QStringLiteral(" Incorrect parameter."));
    if (!Prevodnik::CasZnaku(zaznam_, &us)) {
        Status(nespravny + tr(" Custom baud rate: at %1 Bd a character of these data, parity "
                              "and stop bits takes longer than the converter can count "
                              "(32.767 ms); choose a higher rate or fewer bits.")
                               .arg(baud));
        Edit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (Prevodnik::DobaPridrzeni(zaznam_, &us)) return true;
    const std::int32_t nejvic = Prevodnik::NejdelsiPresah(zaznam_);
    Status(nespravny +
           tr(" Hold time: at %1 Bd it can be at most %2 ms.")
               .arg(baud, Prevodnik::FormatPresah(static_cast<std::uint32_t>(std::max(nejvic, 0)),
                                                  QLocale())));
    Edit2->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TFormNastavKX::Zmeneno() const {
    if (!Dat) return false;
    Dekl::TORVA r = zaznam_;
    QWidget* pole = nullptr;
    if (CtiOkno(&r, &pole).size() != 1) return true;  // an input that OK would refuse
    // As the converter would hold them: padding after the note is no change.
    return Prevodnik::EncodeRegisters(r) != Prevodnik::EncodeRegisters(Dat->*model_.zaznam);
}

void TFormNastavKX::BaudChange() {
    const bool volitelna = KodSeznamu(baud_) == kBaudCustom;
    Edit1->setEnabled(volitelna);
    labelVolitelna_->setEnabled(volitelna);
}

// Read and Write run their sequences beside the GUI thread; while one runs, Read, Write and OK
// start nothing, and a close waits for the sequence to stop after the register in flight.

Prevodnik::Vysledek TFormNastavKX::Spust(
    const std::function<Prevodnik::Vysledek(Prevodnik::Sink& sink)>& sekvence) {
    TZpravyBehu zpravy(zastavit_);
    zpravaBehu_.clear();
    kodBehu_ = 0;
    Prevodnik::Vysledek v = Prevodnik::Vysledek::Neprobehlo;
    std::string detail;
    std::atomic<bool> hotovo{false};
    // The link guard leaves the link open until the sequence is done with it.
    TStrazLinky::Pouziva(+1);
    std::thread beh([&] {
        v = sekvence(zpravy);
        detail = Txxx730::LinkDetail(Dat->HNDL);  // the link's own record of its last failure
        hotovo = true;
    });
    auto ukaz = [&] {
        QString text;
        int procenta = -1;
        if (zpravy.Vezmi(&text, &procenta)) {
            zpravaBehu_ = Ovladace::PodleBackendu(*Dat, text);
            Status(Ovladace::ZpravaPrevodniku(zpravaBehu_));
        }
        if (procenta >= 0) Progress(procenta);
    };
    QEventLoop cekani;
    QTimer tik;
    connect(&tik, &QTimer::timeout, &cekani, [&] {
        ukaz();
        if (hotovo) cekani.quit();
    });
    tik.start(5);
    cekani.exec();
    beh.join();
    TStrazLinky::Pouziva(-1);
    ukaz();
    detail_ = QString::fromStdString(detail);
    kodBehu_ = zpravy.Kod();
    // The program ends: its windows go, so the session's log says how far the sequence got.
    if (v == Prevodnik::Vysledek::Zastaveno && TUkonceni::Konci())
        qWarning("%s: %s", qPrintable(model_.Nazev()), qPrintable(panel_->text().trimmed()));
    // The link's state as the sequence found it, for the main window and the connection dialog.
    if (v == Prevodnik::Vysledek::ChybaLinky) {
        QString zprava = zpravaBehu_.trimmed();
        if (!detail_.isEmpty()) zprava += QStringLiteral(" (%1)").arg(detail_);
        Dat->SPripojeni = Ovladace::Ztracena(Dat->Rozhrani, kodBehu_, zprava);
        Dat->Ztracena = true;
        emit stavLinky();
    } else if (v != Prevodnik::Vysledek::Neprobehlo && Ovladace::JeZtracena(*Dat)) {
        Dat->SPripojeni = Ovladace::Pripojeno(*Dat);  // it answers again
        Dat->Ztracena = false;
        emit stavLinky();
    }
    return v;
}

void TFormNastavKX::Button2Click() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(tr(" Disconnected."));
        return;
    }
    if (!PotvrdCteni()) return;
    ZacniBeh();
    Dekl::TORVA precteny = zaznam_;
    int precteno = 0;
    const Prevodnik::Vysledek v = Spust([&](Prevodnik::Sink& sink) {
        return Prevodnik::PrectiData(Dat, &precteny, sink, &precteno);
    });
    if (v == Prevodnik::Vysledek::Uspech) {
        zaznam_ = precteny;
        castecne_ = false;
        const QString cizi = CiziModel();
        Status(tr(" Read completed successfully.") +
               (cizi.isEmpty() ? QString() : CiziModelText(cizi)));
        uspech_ = cizi.isEmpty();  // the other model's warning stays until the next operation
    } else {
        // Also after a failure: what was read so far.
        const QString co = VezmiPrectene(precteno, rezimy_, precteny, &zaznam_);
        castecne_ = castecne_ || precteno > 0;
        QString text = panel_->text() + QStringLiteral(" - ") + co;
        if (!detail_.isEmpty()) text += QStringLiteral(" (") + detail_ + ')';
        Status(text);
    }
    ZapisOkno();
    SkonciBeh();
}

void TFormNastavKX::Button1Click() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(tr(" Disconnected."));
        return;
    }
    if (!PrectiOkno() || !OdvozeneCasy()) return;
    Modely::Postup postup = Modely::Postup::Dal;
    const QString cizi = CiziModel(Modely::Ukon::OknoZapis, &postup);
    if (!cizi.isEmpty()) Status(CiziModelText(cizi));  // what the question is about
    if ((castecne_ && !PotvrdZapis()) || postup == Modely::Postup::Odmitnout ||
        (postup == Modely::Postup::Zeptat && !PotvrdCiziModel(cizi))) {
        Status(tr(" Nothing was written."));
        return;
    }
    ZacniBeh();
    int zapsano = 0;
    const Dekl::TORVA zapisovany = zaznam_;
    const Prevodnik::Vysledek v = Spust([&](Prevodnik::Sink& sink) {
        return Prevodnik::ZapisData(Dat, zapisovany, sink, &zapsano);
    });
    if (v == Prevodnik::Vysledek::Uspech) {
        castecne_ = false;
        upraveno_ = false;  // what was typed is on the converter now
        vyplneno_ = zapisovany;
        Status(tr(" Write completed successfully."));
        uspech_ = true;
    }
    // A close asked for meanwhile waits until the user has been told what the converter holds;
    // a write that the close stopped keeps the dialog open to say so.
    const int konec = v == Prevodnik::Vysledek::Zastaveno ? -1 : odlozenyKonec_;
    odlozenyKonec_ = -1;
    SkonciBeh();
    HlasPrerusenyZapis(v, zapsano);
    if (konec >= 0) done(konec);
}

void TFormNastavKX::HlasPrerusenyZapis(Prevodnik::Vysledek v, int zapsano) {
    using Prevodnik::Vysledek;
    if (v == Vysledek::Zastaveno) {
        Status(QLatin1Char(' ') + Ovladace::ZpravaPrevodniku(Prevodnik::ZastavenyZapis(zapsano)) +
               tr(" Write again to set all of them."));
        return;
    }
    if (v != Vysledek::ChybaLinky && v != Vysledek::ChybaZapisu) return;
    const QString duvod = zpravaBehu_.trimmed();  // the link's or the write's own message
    const QString zastaveno = Ovladace::ZpravaPrevodniku(Prevodnik::ZastavenyZapis(zapsano));
    const QString znovu = v == Vysledek::ChybaLinky
                              ? tr("Write again when the link is back.")
                              : tr("Write again; a register that does not read back "
                                   "what was written stops it at the same place.");
    const QString& detail = detail_;
    Status(QLatin1Char(' ') + Ovladace::ZpravaPrevodniku(QLatin1Char(' ') + duvod).trimmed() +
           QStringLiteral(" - ") + zastaveno + QLatin1Char(' ') + znovu);
    QMessageBox zprava(QMessageBox::Warning, windowTitle(), zastaveno, QMessageBox::Ok, this);
    zprava.setObjectName(QStringLiteral("PrerusenyZapis"));
    QString informace = znovu + tr("\n\nReason: ") +
                        (v == Vysledek::ChybaLinky
                             ? Ovladace::DuvodSlovy(Dat->Rozhrani, kodBehu_, duvod)
                             : Ovladace::ZpravaPrevodniku(QLatin1Char(' ') + duvod).trimmed());
    if (!detail.isEmpty()) informace += QLatin1Char('\n') + detail;
    zprava.setInformativeText(informace);
    zprava.exec();
}

bool TFormNastavKX::PotvrdCiziModel(const QString& cizi) {
    QMessageBox otazka(
        QMessageBox::Warning, windowTitle(),
        tr("The connected converter identifies as a %1, not a %2.").arg(cizi, model_.Nazev()),
        QMessageBox::Yes | QMessageBox::No, this);
    otazka.setObjectName(QStringLiteral("OtazkaModelu"));
    otazka.setInformativeText(
        tr("The models read the same registers differently. Write the %1's values "
           "to it all the same?")
            .arg(model_.Nazev()));
    otazka.setDefaultButton(QMessageBox::No);
    return otazka.exec() == QMessageBox::Yes;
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
    if (busy_) {
        // The sequence still uses this dialog: it stops after the register in flight, and the
        // dialog closes then (a stopped write keeps it open to say what the converter holds).
        odlozenyKonec_ = result;
        if (!zastavit_) {
            zastavit_ = true;
            Status(tr(" Stopping after the register in flight ..."));
        }
        return;
    }
    if (result != QDialog::Accepted && !PotvrdZavreni()) return;
    QDialog::done(result);
}

// Esc, Cancel and the close button would drop values that differ from the program's record of
// the model (what OK took last, or the defaults): what was edited, read or written. Keep stores
// them as OK does, Discard drops them as Cancel does.
bool TFormNastavKX::PotvrdZavreni() {
    if (!Zmeneno() || TUkonceni::Konci()) return true;
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       tr("The values in this window differ from the %1 configuration kept "
                          "in the program (taken with OK earlier in this session, or the "
                          "defaults).")
                           .arg(model_.Nazev()),
                       QMessageBox::NoButton, this);
    otazka.setObjectName(QStringLiteral("OtazkaZavreni"));
    otazka.setInformativeText(
        tr("The converter is not compared, and neither choice writes to it. Keep the values "
           "(as OK), discard them (as Cancel), or go back to the dialog?"));
    QPushButton* ponechat = otazka.addButton(tr("&Keep"), QMessageBox::AcceptRole);
    ponechat->setObjectName(QStringLiteral("Ponechat"));
    QPushButton* zahodit = otazka.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    zahodit->setObjectName(QStringLiteral("Zahodit"));
    QPushButton* zpet = otazka.addButton(tr("&Go back"), QMessageBox::RejectRole);
    zpet->setObjectName(QStringLiteral("Zpet"));
    otazka.setDefaultButton(ponechat);
    otazka.setEscapeButton(zpet);
    otazka.exec();
    if (otazka.clickedButton() == zahodit) return true;
    if (otazka.clickedButton() == ponechat) {
        if (PrectiOkno()) {
            Dat->*model_.zaznam = zaznam_;
            QDialog::done(QDialog::Accepted);
        }
        return false;  // closed as OK, or open showing why OK refused
    }
    return false;
}

// ---- Configuration files and the comparison with the converter
// ----------------------------------------------------------------------------

// The file holds what OK would store, in the form that orva-cli read --json prints.
void TFormNastavKX::UlozSoubor() {
    if (busy_ || !PrectiOkno()) return;  // PrectiOkno clears an old message
    const QString cesta = Ovladace::SPriponou(
        VyberSoubor ? VyberSoubor(this, true, NavrhSouboru()) : QString(), QStringLiteral("json"));
    if (cesta.isEmpty()) return;
    // As the converter keeps it (the note cut to its 45 characters), which is also what a read of
    // the converter prints.
    const Dekl::TORVA ulozeny = Prevodnik::DecodeRegisters(Prevodnik::EncodeRegisters(zaznam_));
    const QByteArray obsah = KonfiguraceJson::ToJson(ulozeny, model_.Nazev()) + "\n";
    // Whole or not at all: a full disk leaves the old file as it was. A link at the name is
    // replaced by the file, not written through.
    const QString chyba = platform::WriteWholeFile(cesta, obsah, platform::Inherit::ModeAndOwner);
    if (!chyba.isEmpty()) {
        Status(tr(" Cannot save %1: %2").arg(cesta, chyba));
        return;
    }
    Status(tr(" Saved to %1").arg(QFileInfo(cesta).fileName()));
}

// A file is checked as orva-cli write checks it; it only fills the controls, Write sends them.
void TFormNastavKX::OtevriSoubor() {
    if (busy_) return;
    Status(QStringLiteral(" "));  // an old message is not about this file
    const QString cesta = VyberSoubor ? VyberSoubor(this, false, QString()) : QString();
    if (cesta.isEmpty()) return;
    QFile f(cesta);
    if (!f.open(QIODevice::ReadOnly)) {
        Status(tr(" Cannot read %1: %2").arg(cesta, f.errorString()));
        return;
    }
    const QByteArray json = f.read(kNejvetsiSoubor + 1);
    if (f.error() != QFileDevice::NoError) {
        Status(tr(" Cannot read %1: %2").arg(cesta, f.errorString()));
        return;
    }
    if (json.size() > kNejvetsiSoubor) {
        Status(tr(" %1 is larger than 1 MiB: not a configuration").arg(cesta));
        return;
    }
    Dekl::TORVA r = zaznam_;
    const QString problem = KonfiguraceJson::FromJson(json, &r, model_.Nazev());
    if (!problem.isEmpty()) {
        Status(QStringLiteral(" %1: %2").arg(QFileInfo(cesta).fileName(), problem.trimmed()));
        return;
    }
    zaznam_ = r;
    castecne_ = false;  // every control now shows the file
    ZapisOkno();
    Status(tr(" Opened %1; Write sends it to the converter").arg(QFileInfo(cesta).fileName()));
}

// Reads the converter into a record of its own, so that the controls stay as they are.
void TFormNastavKX::Porovnej() {
    if (!Dat || busy_) return;
    if (!Spojeno()) {
        Status(tr(" Disconnected."));
        return;
    }
    if (!PrectiOkno()) return;
    ZacniBeh();
    Dekl::TORVA prevodnik = zaznam_;
    const Prevodnik::Vysledek v =
        Spust([&](Prevodnik::Sink& sink) { return Prevodnik::PrectiData(Dat, &prevodnik, sink); });
    SkonciBeh();
    if (v != Prevodnik::Vysledek::Uspech) return;  // the status bar says why
    const QStringList rozdily =
        KonfiguraceJson::Rozdily(zaznam_, prevodnik, QStringLiteral("dialog"));
    if (rozdily.isEmpty()) {
        Status(tr(" The converter is set as shown"));
        return;
    }
    const QString pocet =
        rozdily.size() == 1 ? tr("1 difference") : tr("%1 differences").arg(rozdily.size());
    Status(QLatin1Char(' ') + pocet);
    QMessageBox zprava(
        QMessageBox::Information, windowTitle(),
        rozdily.size() == 1
            ? tr("The converter differs from the dialog in 1 field:")
            : tr("The converter differs from the dialog in %1 fields:").arg(rozdily.size()),
        QMessageBox::Ok, this);
    zprava.setObjectName(QStringLiteral("Rozdily"));
    zprava.setInformativeText(rozdily.join(QLatin1Char('\n')));
    zprava.exec();
}

bool TFormNastavKX::PotvrdCteni() {
    Dekl::TORVA r = vyplneno_;
    QWidget* pole = nullptr;
    // Edits that came back to what was shown are no changes.
    if (!upraveno_ || (CtiOkno(&r, &pole).size() == 1 &&
                       Prevodnik::EncodeRegisters(r) == Prevodnik::EncodeRegisters(vyplneno_)))
        return true;
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       tr("Discard your changes and read the converter?"), QMessageBox::NoButton,
                       this);
    otazka.setObjectName(QStringLiteral("OtazkaCteni"));
    otazka.setInformativeText(
        tr("The values you changed in the dialog are replaced by what the converter "
           "holds."));
    QPushButton* cist = otazka.addButton(tr("&Read"), QMessageBox::DestructiveRole);
    cist->setObjectName(QStringLiteral("Cist"));
    QPushButton* zrusit = otazka.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    zrusit->setObjectName(QStringLiteral("Zrusit"));
    otazka.setDefaultButton(zrusit);
    otazka.setEscapeButton(zrusit);
    otazka.exec();
    return otazka.clickedButton() == cist;
}

bool TFormNastavKX::PotvrdZapis() {
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       tr("The last read stopped midway, so the dialog shows values "
                          "read from the converter mixed with values it had before."),
                       QMessageBox::Yes | QMessageBox::No, this);
    otazka.setObjectName(QStringLiteral("OtazkaZapisu"));
    otazka.setInformativeText(tr("Write all of them to the converter?"));
    otazka.setDefaultButton(QMessageBox::No);
    return otazka.exec() == QMessageBox::Yes;
}

// While a sequence runs, the buttons that would start another one or store the record are off.
void TFormNastavKX::ZacniBeh() {
    busy_ = true;
    // An old message is not about this run, whose first words may be a time-out away.
    Status(QStringLiteral(" "));
    for (QPushButton* b : {Button1, Button2, Button3, ButtonPorovnat, ButtonSoubor})
        b->setEnabled(false);
    prubeh_->setValue(0);
}

void TFormNastavKX::SkonciBeh() {
    busy_ = false;
    zastavit_ = false;
    for (QPushButton* b : {Button1, Button2, Button3, ButtonPorovnat, ButtonSoubor})
        b->setEnabled(true);
    prubeh_->hide();
    if (odlozenyKonec_ >= 0) {
        const int r = odlozenyKonec_;
        odlozenyKonec_ = -1;
        done(r);
    }
}

void TFormNastavKX::Status(const QString& text) {
    uspech_ = false;
    Ovladace::Zobraz(panel_, text);
}

void TFormNastavKX::Progress(int percent) {
    prubeh_->setValue(percent);
    if (prubeh_->isHidden()) prubeh_->show();
}

// ---- The three models
// ----------------------------------------------------------------------------

TFormNastavKX3916::TFormNastavKX3916(QWidget* parent)
    : TFormNastavKX(*Modely::Podle(QStringLiteral("KX-3916")), parent) {
    setObjectName(QStringLiteral("FormNastavKX3916"));
}

TFormNastavKX4916::TFormNastavKX4916(QWidget* parent)
    : TFormNastavKX(*Modely::Podle(QStringLiteral("KX-4916")), parent) {
    setObjectName(QStringLiteral("FormNastavKX4916"));
}

TFormNastavKX4958::TFormNastavKX4958(QWidget* parent)
    : TFormNastavKX(*Modely::Podle(QStringLiteral("KX-4958")), parent) {
    setObjectName(QStringLiteral("FormNastavKX4958"));
}
