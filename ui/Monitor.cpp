// The link monitor of the main window: the open link, its statistics and its last transactions.
#include "ui/Monitor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "converters/Casy.h"
#include "converters/Denik.h"
#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "link/Popis.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "platform/WholeFile.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"

using Uxxx730_dekl::TLinkState;
using Uxxx730_dekl::TZprava;

namespace {

// A tick on a quiet link is cheap: the labels are set again, but the table is rebuilt just when
// its count or the link handle has changed.
constexpr int kObnovaMs = 100;  // how often the figures are looked at while a link is open

// Quotes a field that holds a comma, a quote or a line feed and doubles the quotes inside it:
// a,"b" becomes "a,""b""". Other text goes out as it is.
QString CsvPole(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// A text of the driver's 16-byte fields (type, serial number), without the padding.
QString Pole16(const Uxxx730_dekl::TPole16& p) {
    // The whole field is read by its size, so a text that fills it needs no terminator. Zeros are
    // dropped wherever they stand. A field of nothing but padding gives an empty text, which the
    // callers test before they show it.
    return QString::fromLatin1(reinterpret_cast<const char*>(p.data()),
                               static_cast<qsizetype>(p.size()))
        .remove(QChar(0))
        .trimmed();
}

// The device a COM link opened: its own when it was given one, else the one its number reaches.
QString ComDevice(const Linka::TSeriovy& c) {
    return QString::fromStdString(c.zarizeni.empty() ? platform::ComDevicePath(c.port)
                                                     : c.zarizeni);
}

// A card chosen as the first found, or by where it is.
QString Karta(const Linka::TKarta& k) {
    return k.vyber == Linka::TVyber::Prvni
               ? QCoreApplication::translate("TMonitor", "the first card found")
               : QCoreApplication::translate("TMonitor", "bus %1, slot %2").arg(k.bus).arg(k.slot);
}

// Where the link of the record leads, as the connection dialog took it.
QString Zarizeni(const Dekl::TData& d, const TLinkState* s) {
    QString text;
    // The visit below needs a branch for each kind of link the variant can hold; a new kind does
    // not compile here until it has one. A record without a description shows just the converter's
    // address and speed.
    const std::optional<Linka::TRozhrani>& popis = d.Popis;
    if (popis)
        text = std::visit(
            Linka::Kazdy{
                [&](const Linka::TCom& c) {
                    return QStringLiteral("COM%1 = %2").arg(Dekl::Byte(c.port)).arg(ComDevice(c));
                },
                [&](const Linka::TMcom& c) {
                    // Indexed by the parity value, so the order counts: 0 even, 1 odd, 2 none. A
                    // value of 3 or more shows as "?". The macro just marks the words; they are
                    // translated where they are used.
                    static const char* const kParita[] = {QT_TRANSLATE_NOOP("TMonitor", "even"),
                                                          QT_TRANSLATE_NOOP("TMonitor", "odd"),
                                                          QT_TRANSLATE_NOOP("TMonitor", "none")};
                    // The device and the parity go in with one two-argument call, so a percent
                    // sign in a device path is not taken for the next place marker.
                    return QCoreApplication::translate("TMonitor", "COM%1 = %2, parity %3")
                        .arg(Dekl::Byte(c.port))
                        .arg(ComDevice(c), c.parita < 3 ? QCoreApplication::translate(
                                                              "TMonitor", kParita[c.parita])
                                                        : QStringLiteral("?"));
                },
                [&](const Linka::TUsb7730& u) {
                    QString t =
                        u.vyber == Linka::TVyber::Prvni
                            ? QCoreApplication::translate("TMonitor", "the first module found")
                            : QCoreApplication::translate("TMonitor", "module %1").arg(u.serial);
                    // The serial number comes from the open link's state, so it is left out while
                    // there is no state or the field is blank.
                    if (s && !Pole16(s->VyrCislo).isEmpty())
                        t += QCoreApplication::translate("TMonitor", ", serial number ") +
                             Pole16(s->VyrCislo);
                    if (const auto backend = Ovladace::BackendUsb(d))
                        t += QCoreApplication::translate("TMonitor", ", through %1")
                                 .arg(Ovladace::NazevBackendu(*backend));
                    return t;
                },
                [&](const Linka::TKx7730& k) {
                    return QCoreApplication::translate("TMonitor", "%1, UDP port %2")
                        .arg(QString::fromStdString(k.adresa))
                        .arg(k.portUdp);
                },
                [&](const Linka::TPci7730& k) { return Karta(k); },
                [&](const Linka::TPci7734u& k) {
                    // The record counts the UARTs from 0 and the text from 1: uart 0 shows as
                    // EUART1.
                    return Karta(k) + QStringLiteral(", EUART%1").arg(k.uart + 1);
                },
            },
            *popis);
    // What the open link reached: the node of a device path, the module or card found.
    const QString dosazeno = s ? Preklad::Jadro(Vedeni::Dosazeno(d.HNDL)) : QString();
    if (!dosazeno.isEmpty()) text += QStringLiteral(" \u2192 ") + dosazeno;
    // The numbers are filled into their own text before it is joined on; a percent sign in the
    // device part is thus out of reach of these arg calls.
    return text + QCoreApplication::translate("TMonitor", "; converter address %1, %2 Bd")
                      .arg(d.Adresa)
                      .arg(d.Rychlost);
}

}  // namespace

std::uint32_t TModelLogu::Ukoncenych(const TLinkState& s) {
    // The newest entry in the log is the last that ended; an unused one has no time.
    const TZprava& posledni = s.Diag_PosledniZ[0];
    // Index is taken as counting from 0, so the number ended is one more. With 43 begun and 41 as
    // the newest entry's Index, 42 have ended and one is in flight. The minimum keeps the result
    // from passing the number begun.
    return posledni.Cas == 0 ? 0 : std::min(posledni.Index + 1, s.Diag_CelkemSend);
}

// ---- The log as a table -----------------------------------------------------------------------

void TModelLogu::Nastav(const Dekl::TData* dat, bool chybne) {
    // Forgetting the handle and the count makes the Obnov at the end refill the table whenever a
    // link is open. Without that, a switch of the filter would go unnoticed when the failed and
    // the ended transactions are equally many. With a null record or a closed link the table stays
    // empty.
    beginResetModel();
    dat_ = dat;
    chybne_ = chybne;
    handle_ = nullptr;
    posledni_ = 0;
    radku_ = 0;
    endResetModel();
    Obnov();
}

// The state is looked up at each call and not kept, because the link can close or be opened anew
// between two calls. Null means that there is no open link, and the callers treat it as an empty
// log.
const TLinkState* TModelLogu::Stav() const {
    if (!dat_ || !dat_->Init || !dat_->HNDL) return nullptr;
    return Txxx730::LinkState(dat_->HNDL);
}

// Brings the row count in line with the link and tells whether the table was reset. The views read
// the cells later through Zaznam; no entry is copied here.
bool TModelLogu::Obnov() {
    const TLinkState* s = Stav();
    const void* handle = s ? dat_->HNDL : nullptr;
    // The link counts a transaction as it begins and logs it as it ends: one in flight has no
    // entry yet.
    ukonceno_ = s ? Ukoncenych(*s) : 0;
    // Set before the early return below, so that the in-flight note follows the link even when the
    // rows stay the same.
    vLetu_ = s && ukonceno_ < s->Diag_CelkemSend;
    const std::uint32_t pocet = !s ? 0 : chybne_ ? s->Diag_CelkemChyb : ukonceno_;
    // The handle is compared as well as the count: another link with the same number of
    // transactions has other rows.
    if (handle == handle_ && pocet == posledni_) return false;
    // Every new entry moves the others one row down: the rows are all new.
    beginResetModel();
    handle_ = handle;
    posledni_ = pocet;
    // The rows stop at the log's size while the count goes on growing. That is why posledni_ holds
    // the count: compared by rows, a full log would look unchanged for good.
    radku_ = static_cast<int>(std::min<std::uint32_t>(pocet, Uxxx730_dekl::TLog200::kSize));
    endResetModel();
    return true;
}

int TModelLogu::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and a cell has no children.
    return parent.isValid() ? 0 : radku_;
}

int TModelLogu::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSloupcu;
}

// Gives a pointer into the link's own log, to be used at once and not kept. The row is checked
// against the count of the last Obnov, which is within the log's size, while the entry is read as
// it is now. A view that still asks for a row after the link has closed gets null.
const TZprava* TModelLogu::Zaznam(int row) const {
    const TLinkState* s = Stav();
    if (!s || row < 0 || row >= radku_) return nullptr;
    const auto i = static_cast<std::size_t>(row);
    return chybne_ ? &s->Diag_ChyboveZ[i] : &s->Diag_PosledniZ[i];
}

QString TModelLogu::Text(const TZprava& z, int sloupec) const {
    switch (sloupec) {
        case Cislo:
            return QString::number(z.Index);
        case Cas:
            return Casy::LocalTimeText(z.Cas);
        case Vyslano:
            return Spojeni::Hex(z.Vyslano, 8);
        case Prijato:  // the reply's bytes 4 to 11; the CSV has all 16
            return Spojeni::Hex(z.Prijato, 8);
        // The code stands before its message. The message is looked up for the record's interface,
        // translated, and then passed through PodleBackendu with the record.
        case Vysledek:
            return QStringLiteral("%1 %2").arg(z.StatusP).arg(Ovladace::PodleBackendu(
                *dat_, Preklad::Jadro(Spojeni::CodeText(dat_->Rozhrani, z.StatusP))));
        case Opak:
            return QString::number(z.Opak);
        case Doba485:
            // A time that this link does not measure leaves the cell empty, so that a repeated
            // figure is not read as a measurement of its own.
            return Meri(dat_->Rozhrani, Doba485) ? Spojeni::Ms(z.Doba485) : QString();
        case DobaRoz:
            return Meri(dat_->Rozhrani, DobaRoz) ? Spojeni::Ms(z.DobaRoz) : QString();
        default:
            return {};
    }
}

// The modules and cards time the exchange on the serial line themselves and report it; a COM
// port's link has no figure of its own for the line (its entry repeats the transaction's time).
// The program times the whole transaction on every link but the PCI-7730's, whose entry repeats
// the card's figure.
bool TModelLogu::Meri(std::uint8_t rozhrani, int sloupec) {
    switch (sloupec) {
        case Doba485:
            return rozhrani != Txxx730::COM && rozhrani != Txxx730::MCOM;
        case DobaRoz:
            return rozhrani != Txxx730::PCI7730;
        default:
            return true;
    }
}

// A view calls this for each cell and role it draws, so the work is kept to one lookup. An empty
// answer leaves the view to its default, which also covers a row whose entry is gone.
QVariant TModelLogu::data(const QModelIndex& index, int role) const {
    const TZprava* z = Zaznam(index.row());
    if (!z) return {};
    const int c = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return Text(*z, c);
        case Qt::TextAlignmentRole:
            if (c == Cislo || c == Opak || c == Doba485 || c == DobaRoz)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::FontRole:
            if (c == Vyslano || c == Prijato)
                return QFontDatabase::systemFont(QFontDatabase::FixedFont);
            return {};
        case Qt::ForegroundRole:
            // A result of 0 keeps the ordinary colour; any other code turns the result red.
            if (c == Vysledek && z->StatusP != 0) return QColor(0xB0, 0x00, 0x00);
            return {};
        default:
            return {};
    }
}

// The check on the section guards both tables below. Their order must follow the Sloupec columns,
// as must the widths in the TMonitor constructor: a column added or moved has to be changed in all
// these places.
QVariant TModelLogu::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kSloupcu) return {};
    // The times in words; the log's own names (as in the CSV) in the tooltip.
    static const char* const kNazvy[] = {QT_TR_NOOP("No."),          QT_TR_NOOP("Time"),
                                         QT_TR_NOOP("Sent"),         QT_TR_NOOP("Received"),
                                         QT_TR_NOOP("Result"),       QT_TR_NOOP("Repeated"),
                                         QT_TR_NOOP("On line [ms]"), QT_TR_NOOP("In all [ms]")};
    static const char* const kPopisy[] = {
        QT_TR_NOOP("Transaction number"),
        QT_TR_NOOP("When the transaction began"),
        QT_TR_NOOP("The request's bytes"),
        QT_TR_NOOP("The reply's bytes 0 to 7 (all 16 in the CSV)"),
        QT_TR_NOOP("Result code and its message"),
        QT_TR_NOOP("Repetitions: requests sent again after a failed attempt"),
        QT_TR_NOOP("Doba485: how long the exchange took on the serial line"),
        QT_TR_NOOP("DobaRoz: how long the whole transaction took as the program saw it, "
                   "repetitions included")};
    if (role == Qt::DisplayRole) return tr(kNazvy[section]);
    if (role != Qt::ToolTipRole) return {};
    QString popis = tr(kPopisy[section]);
    // The note depends on the interface: a COM link gets "does not measure it" for Doba485, a
    // PCI-7730 link gets it for DobaRoz. Without an open link the general description stands
    // alone.
    if (dat_ && dat_->Init && (section == Doba485 || section == DobaRoz)) {
        if (!Meri(dat_->Rozhrani, section))
            popis += tr(". This link does not measure it: the column stays empty.");
        else if (section == Doba485)
            popis += tr(", as the module or card of this link reports it.");
    }
    return popis;
}

// Writes the rows the table has now, so the failed-only filter applies here too. Unlike the table,
// it gives the whole reply, StatusR, the message without Preklad::Jadro, and both times even where
// Meri blanks the cell. With no link just the header line comes out.
QString TModelLogu::Csv() const {
    QString csv = QStringLiteral(
        "No.,Date,Time,Sent,Received,StatusR,Result,Message,Repetitions,Doba485 [ms],"
        "DobaRoz [ms]\n");
    for (int row = 0; row < radku_; ++row) {
        const TZprava* z = Zaznam(row);
        // The link has gone since the rows were counted: the text ends with the rows written so
        // far.
        if (!z) break;
        // The order must match the header line above, eleven fields in each.
        const QStringList pole = {
            QString::number(z->Index),
            Casy::LocalDateText(z->Cas),
            Casy::LocalTimeText(z->Cas),
            Spojeni::Hex(z->Vyslano, 8),
            Spojeni::Hex(z->Prijato),
            QString::number(z->StatusR),
            QString::number(z->StatusP),
            Ovladace::PodleBackendu(*dat_, Spojeni::CodeText(dat_->Rozhrani, z->StatusP)),
            QString::number(z->Opak),
            Spojeni::Ms(z->Doba485),
            Spojeni::Ms(z->DobaRoz)};
        QStringList radek;
        for (const QString& p : pole) radek << CsvPole(p);
        csv += radek.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

// ---- The monitor ------------------------------------------------------------------------------

std::function<QString(QWidget*)> TMonitor::VyberDenik = [](QWidget* parent) {
    // An existing file is picked without a question about overwriting, because the log appends to
    // it.
    return QFileDialog::getSaveFileName(parent, TMonitor::tr("Log the transactions to"),
                                        QStringLiteral("orva-link.jsonl"),
                                        TMonitor::tr("JSON lines (*.jsonl);;All files (*)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
};

std::function<QString(QWidget*, const QString&)> TMonitor::VyberCsv = [](QWidget* parent,
                                                                         const QString& navrh) {
    return Ovladace::VyberUlozeni(parent, TMonitor::tr("Save the transactions as CSV"),
                                  TMonitor::tr("CSV files (*.csv);;All files (*)"), navrh,
                                  QStringLiteral("csv"));
};

QString TMonitor::NavrhCsv() {
    return QStringLiteral("orva-link-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
}

TMonitor::TMonitor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Monitor"));
    strany_ = new QStackedLayout(this);

    // Without a link: where to start, in the ordinary text colour.
    napoveda_ = new QLabel(tr("No link is open.\n\n"
                              "Connect to the converter with Connect, then open its settings under "
                              "Device.\nThe link's transactions will show here."),
                           this);
    napoveda_->setObjectName(QStringLiteral("Napoveda"));
    // Kept because Hlas puts messages in front of this text and must be able to restore it.
    vychoziNapoveda_ = napoveda_->text();
    napoveda_->setAlignment(Qt::AlignCenter);
    napoveda_->setWordWrap(true);
    strany_->addWidget(napoveda_);

    auto* stranka = new QWidget(this);
    auto* v = new QVBoxLayout(stranka);
    auto* udaje = new QGridLayout;
    udaje->setHorizontalSpacing(12);
    // Puts a caption in the given column and its value in the next one, so the pairs start at
    // columns 0 and 2. Returns the value label for Obnov to fill.
    auto udaj = [&](int row, int col, const QString& caption, const char* name) {
        auto* label = new QLabel(caption, stranka);
        QLabel* value = Ovladace::NovyStavovyText(QString::fromLatin1(name), stranka);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(caption);  // what a screen reader says of the selectable value
        udaje->addWidget(label, row, col);
        udaje->addWidget(value, row, col + 1);
        return value;
    };
    rozhrani_ = udaj(0, 0, tr("Interface"), "MonitorRozhrani");
    zarizeni_ = udaj(1, 0, tr("Device"), "MonitorZarizeni");
    identifikace_ = udaj(2, 0, tr("Identification"), "MonitorIdentifikace");
    transakce_ = udaj(0, 2, tr("Transactions"), "MonitorTransakce");
    chyby_ = udaj(1, 2, tr("Failed"), "MonitorChyby");
    chybovost_ = udaj(2, 2, tr("Error rate"), "MonitorChybovost");
    // Column 1 takes the spare width, as the device and identification texts are the long ones.
    udaje->setColumnStretch(1, 1);
    hlaseni_ = Ovladace::NovyStavovyText(QStringLiteral("MonitorHlaseni"), stranka);
    hlaseni_->setWordWrap(true);  // a lost link's whole reason
    hlaseni_->hide();
    v->addWidget(hlaseni_);
    v->addLayout(udaje);

    auto* lista = new QHBoxLayout;
    jenChybne_ = new QCheckBox(tr("Failed transactions &only"), stranka);
    jenChybne_->setObjectName(QStringLiteral("MonitorJenChybne"));
    csv_ = new QPushButton(tr("&Save as CSV..."), stranka);
    csv_->setObjectName(QStringLiteral("MonitorCsv"));
    csv_->setAutoDefault(false);
    denikTlacitko_ = new QPushButton(tr("&Log to file..."), stranka);
    denikTlacitko_->setObjectName(QStringLiteral("MonitorDenik"));
    denikTlacitko_->setCheckable(true);
    denikTlacitko_->setAutoDefault(false);
    denikTlacitko_->setToolTip(
        tr("Append every transaction to a file as a JSON line, as orva-cli --log "
           "does, until pressed again"));
    ulozeno_ = Ovladace::NovyStavovyText(QStringLiteral("MonitorUlozeno"), stranka);
    lista->addWidget(new QLabel(tr("Last 200, newest first"), stranka));
    lista->addSpacing(12);
    lista->addWidget(jenChybne_);
    lista->addStretch(1);
    lista->addWidget(ulozeno_);
    lista->addWidget(denikTlacitko_);
    lista->addWidget(csv_);
    v->addLayout(lista);

    tabulka_ = new QTableView(stranka);
    tabulka_->setObjectName(QStringLiteral("MonitorTabulka"));
    tabulka_->setAccessibleName(tr("Transactions, last 200, newest first"));
    tabulka_->setModel(&model_);
    tabulka_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabulka_->setAlternatingRowColors(true);
    tabulka_->setWordWrap(false);
    tabulka_->verticalHeader()->hide();
    tabulka_->verticalHeader()->setDefaultSectionSize(tabulka_->fontMetrics().height() + 6);
    // Fixed column widths: measuring the contents would read every row at each refresh.
    QHeaderView* h = tabulka_->horizontalHeader();
    const QFontMetrics fm(tabulka_->font());
    const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // In the order of the columns. The 23 digits make room for eight bytes of two digits with a
    // separator between them: 16 + 7. The 0 leaves the width of the repetitions to their header.
    const int sirky[] = {fm.horizontalAdvance(QStringLiteral("000000")),
                         fm.horizontalAdvance(QStringLiteral("00:00:00.000")),
                         fixed.horizontalAdvance(QString(23, QLatin1Char('0'))),
                         fixed.horizontalAdvance(QString(23, QLatin1Char('0'))),
                         fm.horizontalAdvance(QStringLiteral("4 Timeout - no reply")),
                         0,
                         fm.horizontalAdvance(QStringLiteral("00000.0")),
                         fm.horizontalAdvance(QStringLiteral("00000.0"))};
    // Each column as wide as its values or its header, whichever is wider.
    const QFontMetrics hlavicka(h->font());
    for (int i = 0; i < TModelLogu::kSloupcu; ++i) {
        const QString nazev = model_.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        h->resizeSection(i, std::max(sirky[i], hlavicka.horizontalAdvance(nazev)) + 14);
    }
    h->setStretchLastSection(true);
    v->addWidget(tabulka_, 1);
    // Added second, so this page has index 1, which Obnov uses to show it.
    strany_->addWidget(stranka);

    // Not started here: Obnov starts it when it finds an open link and stops it when there is
    // none. Whoever opens a link must therefore call Obnov once, as TForm1::UkazStav does; no tick
    // would notice the link by itself.
    casovac_ = new QTimer(this);
    casovac_->setInterval(kObnovaMs);
    connect(casovac_, &QTimer::timeout, this, &TMonitor::Obnov);
    connect(jenChybne_, &QCheckBox::toggled, this, &TMonitor::Pretoc);
    connect(csv_, &QPushButton::clicked, this, &TMonitor::UlozitJako);
    connect(denikTlacitko_, &QPushButton::toggled, this, &TMonitor::PrepniDenik);
    Obnov();
}

TMonitor::~TMonitor() {
    // Takes this window's log out of use before the window goes. The button that LogujDo touches
    // still exists here, since child widgets are deleted after this body.
    LogujDo(QString());
}

// Closes the present log, then opens one at path; an empty path just closes. Returns an empty text
// or the reason why the file did not open. The old log is let go first, so after a failure no log
// of this window runs.
QString TMonitor::LogujDo(const QString& path) {
    // Only the log it set is taken away: another one (the command line's) is none of its own.
    if (denik_ && Denik::Aktualni() == denik_) Denik::Nastav(nullptr);
    denik_.reset();
    QString why;
    if (!path.isEmpty()) {
        denik_ = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
        if (denik_) Denik::Nastav(denik_);
    }
    // The button is set to what really happened, so it springs back after a failure or a cancelled
    // dialog. Unblocked, the change would emit toggled and run PrepniDenik again from within.
    const QSignalBlocker ticho(denikTlacitko_);
    denikTlacitko_->setChecked(denik_ != nullptr);
    return why;
}

void TMonitor::PrepniDenik(bool zapni) {
    if (!zapni) {
        // The path and the error are read first, because LogujDo drops the log they belong to.
        const QString path = denik_ ? denik_->Cesta() : QString();
        const QString chyba = denik_ ? denik_->Chyba() : QString();
        LogujDo(QString());
        if (!path.isEmpty())
            ulozeno_->setText(chyba.isEmpty()
                                  ? tr("Log closed: %1").arg(path)
                                  : tr("Log %1 lacks transactions: %2").arg(path, chyba));
        return;
    }
    const QString path = VyberDenik ? VyberDenik(this) : QString();
    if (path.isEmpty()) {
        // Cancelled, or no picker set: the press has already checked the button, and this call
        // unchecks it without a message.
        LogujDo(QString());
        return;
    }
    const QString chyba = LogujDo(path);
    // The reason serves here as a sentence of its own, so its first letter is made a capital.
    ulozeno_->setText(chyba.isEmpty() ? tr("Logging to %1").arg(path)
                                      : chyba.left(1).toUpper() + chyba.mid(1));
}

// The record stays the caller's. The monitor and its model both keep the pointer and the timer
// reads through it, so the owner must pass null before deleting the record, as TForm1::FormClose
// does.
void TMonitor::Nastav(const Dekl::TData* dat) {
    dat_ = dat;
    model_.Nastav(dat_, jenChybne_->isChecked());
    Obnov();
}

// The filter changes just the table; the counts and the error rate above it still cover the whole
// link.
void TMonitor::Pretoc() {
    model_.Nastav(dat_, jenChybne_->isChecked());
}

void TMonitor::Obnov() {
    const TLinkState* s =
        dat_ && dat_->Init && dat_->HNDL ? Txxx730::LinkState(dat_->HNDL) : nullptr;
    if (!s) {
        casovac_->stop();
        // With the link gone the handle is null, so this empties the table and no row is left
        // asking for a closed link.
        model_.Obnov();
        strany_->setCurrentWidget(napoveda_);
        return;
    }
    if (!casovac_->isActive()) casovac_->start();
    strany_->setCurrentIndex(1);
    // A link whose last read or write failed is open no more in any sense that matters.
    const bool ztracena = Ovladace::JeZtracena(*dat_);
    rozhrani_->setText((s->Radek ? Ovladace::NazevRozhrani(*s->Radek) : QStringLiteral("?")) +
                       (ztracena ? tr(", lost")
                        : !s->CasSpusteni
                            ? QString()
                            : tr(", open since ") + Casy::ShortDateTimeText(*s->CasSpusteni)));
    // While the link is lost its reason replaces any other message at each refresh. Once it works
    // again, the message is cleared just if it is still that reason: a text that Hlas has put
    // there since, such as the device watcher's, stays.
    if (ztracena) {
        hlaseni_->setText(dat_->SPripojeni);
        hlaseni_->setVisible(true);
    } else if (!ztracenaHlaseni_.isEmpty() && hlaseni_->text() == ztracenaHlaseni_) {
        Hlas(QString());
    }
    ztracenaHlaseni_ = ztracena ? dat_->SPripojeni : QString();
    zarizeni_->setText(Zarizeni(*dat_, s));
    QString ident = dat_->TypVerze;
    // Zeros become spaces here and are not dropped as in Pole16, so that the parts on either side
    // do not run together.
    ident.replace(QChar(0), QLatin1Char(' '));
    if (!Pole16(s->TypFW).isEmpty()) ident += tr("   (interface: %1)").arg(Pole16(s->TypFW));
    identifikace_->setText(ident);
    // Must come before the labels below: it works out the in-flight flag and the number ended that
    // they show.
    model_.Obnov();
    transakce_->setText(model_.VLetu() ? tr("%1 (one more in flight)").arg(model_.Ukonceno())
                                       : QString::number(model_.Ukonceno()));
    chyby_->setText(QString::number(s->Diag_CelkemChyb));
    chybovost_->setText(QStringLiteral("%1 %").arg(s->Diag_Chybovost, 0, 'f', 1));
}

// Puts the message on both pages, so it is seen whether or not a link is open. An empty text hides
// the line on the link's page and restores the plain guidance on the other.
void TMonitor::Hlas(const QString& text) {
    hlaseni_->setText(text);
    hlaseni_->setVisible(!text.isEmpty());
    napoveda_->setText(text.isEmpty() ? vychoziNapoveda_
                                      : text + QStringLiteral("\n\n") + vychoziNapoveda_);
}

// Returns an empty text when the file was written, else the reason.
QString TMonitor::UlozCsv(const QString& path) const {
    return platform::WriteWholeFile(path, model_.Csv().toUtf8(), platform::Inherit::ModeAndOwner);
}

void TMonitor::UlozitJako() {
    const QString path = Ovladace::SPriponou(VyberCsv ? VyberCsv(this, NavrhCsv()) : QString(),
                                             QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // The CSV is made after the dialog has closed, from the rows of that moment. Transactions that
    // ended while the user chose a name are included, and a link closed meanwhile leaves just the
    // header.
    const QString chyba = UlozCsv(path);
    ulozeno_->setText(chyba.isEmpty() ? tr("Saved to %1").arg(path)
                                      : tr("Could not write %1: %2").arg(path, chyba));
}
