// The fleet window: the fleet core's runs in a worker thread, each converter's progress in a row.
#include "ui/Flotila.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "converters/Volby.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"

// Loads an inventory, hands a copy of its items to a worker thread for plan, apply or backup, and
// shows what comes back. Row i of the table, polozky_[i] and vysledky_[i] belong to the same
// converter, which is how the thread's index finds its place. The thread's callbacks only emit
// Krok and Hotovo, whose queued slots change the widgets on the window's thread; Konec then frees
// the thread and sums up. In the other direction goes zastavit_: 0 lets the run go on, 1 means the
// Stop button and 2 the closing window.
std::function<QString(QWidget*, const QString&)> TFormFlotila::VyberInventar =
    [](QWidget* parent, const QString& dir) {
        // A cancelled dialog gives an empty string, which OtevritClick takes as keeping the
        // inventory already open.
        return QFileDialog::getOpenFileName(
            parent, TFormFlotila::tr("Open inventory"), dir,
            TFormFlotila::tr("Inventories (*.json);;All files (*)"));
    };
// A replaceable variable like VyberInventar, with the same convention: an empty string means that
// no folder was chosen, and ZalohaClick then starts nothing.
std::function<QString(QWidget*)> TFormFlotila::VyberAdresar = [](QWidget* parent) {
    QFileDialog* vyber = NovyVyberAdresare(parent);
    const bool vybrano = vyber->exec() == QDialog::Accepted;
    // The selection is read only after acceptance, because in directory mode selectedFiles can
    // name the folder being viewed even when the user cancelled.
    const QString adresar = vybrano ? vyber->selectedFiles().value(0) : QString();
    // Deleted here, since the parent would otherwise keep each used picker until it is destroyed
    // itself.
    delete vyber;
    return adresar;
};

// Only builds the picker and does not run it; VyberAdresar executes it, reads the folder and
// deletes it.
QFileDialog* TFormFlotila::NovyVyberAdresare(QWidget* parent) {
    auto* vyber = new QFileDialog(parent, tr("Backup folder"));
    vyber->setObjectName(QStringLiteral("VyberAdresare"));
    vyber->setFileMode(QFileDialog::Directory);
    vyber->setAcceptMode(QFileDialog::AcceptOpen);
    // Folders only, and not read-only: a new folder for the backup is made in the picker.
    vyber->setOption(QFileDialog::ShowDirsOnly, true);
    vyber->setOption(QFileDialog::ReadOnly, false);
    vyber->setLabelText(QFileDialog::Accept, tr("&Choose"));
    return vyber;
}

namespace {

QPushButton* Tlacitko(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them and start a run unasked.
    b->setAutoDefault(false);
    return b;
}

QLabel* Popisek(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

TFormFlotila::TFormFlotila(QWidget* parent) : QDialog(parent) {
    // Hotovo carries a TVysledek through a queued connection, which has to store a copy of it in
    // an event and therefore needs the type known to Qt's meta-type system.
    qRegisterMetaType<Flotila::TVysledek>();
    setObjectName(QStringLiteral("FormFlotila"));
    setWindowTitle(tr("Fleet"));

    otevrit_ = Tlacitko("Otevrit", tr("&Open inventory..."), this);
    cesta_ = Popisek("Cesta", this);
    cesta_->setText(tr("No inventory open"));
    // With an Ignored width a long path does not force the window wider; the label takes the room
    // that is left, and Otevri puts the whole path in its tooltip.
    cesta_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    plan_ = Tlacitko("Plan", tr("&Plan"), this);
    plan_->setToolTip(tr("Read each converter and show what Apply would change"));
    aplikace_ = Tlacitko("Aplikace", tr("&Apply"), this);
    aplikace_->setToolTip(
        tr("Write to each converter the registers that differ from the inventory"));
    zaloha_ = Tlacitko("Zaloha", tr("&Backup..."), this);
    zaloha_->setToolTip(tr("Save each converter's configuration as NAME.json"));
    stop_ = Tlacitko("Stop", tr("&Stop"), this);
    stop_->setToolTip(tr("Stop each line after its register in flight"));
    zavrit_ = Tlacitko("Zavrit", tr("&Close"), this);

    zprava_ = Popisek("Zprava", this);
    zprava_->setWordWrap(true);
    zprava_->hide();

    tabulka_ = new QTableWidget(0, PocetSloupcu, this);
    tabulka_->setObjectName(QStringLiteral("Tabulka"));
    // The labels follow the order of the column constants, as do the texts that Otevri fills in; a
    // new column has to be added in all three places.
    tabulka_->setHorizontalHeaderLabels({tr("Name"), tr("Model"), tr("Line"), tr("Status"),
                                         tr("Changes"), tr("Registers written / error")});
    tabulka_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabulka_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabulka_->setWordWrap(true);
    tabulka_->verticalHeader()->hide();
    tabulka_->horizontalHeader()->setStretchLastSection(true);
    tabulka_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    souhrn_ = Popisek("Souhrn", this);

    auto* horni = new QHBoxLayout;
    horni->addWidget(otevrit_);
    horni->addWidget(cesta_, 1);
    auto* prikazy = new QHBoxLayout;
    for (QPushButton* b : {plan_, aplikace_, zaloha_, stop_}) prikazy->addWidget(b);
    prikazy->addStretch(1);
    auto* dolni = new QHBoxLayout;
    dolni->addWidget(souhrn_, 1);
    dolni->addWidget(zavrit_);
    auto* rozvrzeni = new QVBoxLayout(this);
    rozvrzeni->addLayout(horni);
    rozvrzeni->addLayout(prikazy);
    rozvrzeni->addWidget(zprava_);
    rozvrzeni->addWidget(tabulka_, 1);
    rozvrzeni->addLayout(dolni);

    connect(otevrit_, &QPushButton::clicked, this, &TFormFlotila::OtevritClick);
    connect(plan_, &QPushButton::clicked, this, &TFormFlotila::PlanClick);
    connect(aplikace_, &QPushButton::clicked, this, &TFormFlotila::AplikaceClick);
    connect(zaloha_, &QPushButton::clicked, this, &TFormFlotila::ZalohaClick);
    connect(stop_, &QPushButton::clicked, this, &TFormFlotila::StopClick);
    // Close takes the same way as Escape and the title bar's button, so each of them waits for a
    // run in the reject below.
    connect(zavrit_, &QPushButton::clicked, this, &TFormFlotila::reject);
    // The worker thread's news reach the table through the event loop of this window's thread.
    connect(this, &TFormFlotila::Krok, this, &TFormFlotila::UkazKrok, Qt::QueuedConnection);
    connect(this, &TFormFlotila::Hotovo, this, &TFormFlotila::UkazVysledek, Qt::QueuedConnection);

    Tlacitka();
    resize(1200, 560);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()));
}

TFormFlotila::~TFormFlotila() {
    // A window destroyed during a run (its owner went) still leaves no thread behind.
    if (vlakno_) {
        zastavit_ = 2;
        // The thread's callbacks capture this window, so its members must outlive the thread; a
        // running QThread must not be deleted either.
        vlakno_->wait();
        delete vlakno_;
    }
}

// Derives the buttons' state from the run, the inventory and zastavit_, so it has to be called
// after a change to any of them.
void TFormFlotila::Tlacitka() {
    const bool bezi = Bezi();
    const bool muze = !bezi && !inventar_.isEmpty();
    otevrit_->setEnabled(!bezi);
    plan_->setEnabled(muze);
    aplikace_->setEnabled(muze);
    zaloha_->setEnabled(muze);
    // Stop goes grey after the first request, which also keeps StopClick from turning the 2 of a
    // closing window back into 1.
    stop_->setEnabled(bezi && zastavit_ == 0);
}

// Returns true when the run may go on: no link is open, no item shares a line with it, or the user
// agreed to disconnect. A line can have several keys, and one key in common with the main window's
// link is enough for a clash.
bool TFormFlotila::UvolniVlastniLinku() {
    if (!Dat || !Dat->Init || !Dat->HNDL || !Dat->Popis) return true;
    std::set<QString> nase;
    for (const Vedeni::TKlic& k : Vedeni::Klice(*Dat->Popis)) nase.insert(k.klic);
    QStringList ktere;
    QString vedeni;
    for (const Flotila::TPolozka& p : polozky_) {
        Volby::Options o;
        try {
            o = Volby::Parse(p.Linka);
        } catch (const Volby::UsageError&) {
            continue;  // the run says what is wrong with it
        }
        for (const Vedeni::TKlic& k : Vedeni::Klice(o))
            if (nase.count(k.klic)) {
                // The break lists a converter once even if several of its keys match. The line's
                // text is taken from the first clashing converter, while the question names them
                // all.
                ktere << p.Nazev;
                if (vedeni.isEmpty()) vedeni = Preklad::Jadro(p.Vedeni);
                break;
            }
    }
    if (ktere.isEmpty()) return true;
    // The check matters because indexing the first character of an empty string is not allowed.
    if (!vedeni.isEmpty()) vedeni[0] = vedeni[0].toUpper();  // it starts the sentence
    QMessageBox otazka(QMessageBox::Question, windowTitle(),
                       tr("%1 is this program's own connection: the main window holds it (%2).")
                           .arg(vedeni, Ovladace::Pripojeno(*Dat)),
                       QMessageBox::NoButton, this);
    otazka.setObjectName(QStringLiteral("OtazkaVlastniLinky"));
    otazka.setInformativeText(tr("The fleet cannot reach %1 over it while it is open. Disconnect "
                                 "the main window's link first?")
                                  .arg(ktere.join(QStringLiteral(", "))));
    QPushButton* odpojit = otazka.addButton(tr("&Disconnect and run"), QMessageBox::AcceptRole);
    odpojit->setObjectName(QStringLiteral("Odpojit"));
    QPushButton* zrusit = otazka.addButton(tr("&Cancel"), QMessageBox::RejectRole);
    zrusit->setObjectName(QStringLiteral("Zrusit"));
    // Cancel is both the default and the escape button, so Enter or Escape leaves the main
    // window's link as it is.
    otazka.setDefaultButton(zrusit);
    otazka.setEscapeButton(zrusit);
    otazka.exec();
    // Anything but the Disconnect button counts as a refusal.
    if (otazka.clickedButton() != odpojit) {
        Zprava(tr("Nothing was run: the main window's link is still open."), false);
        return false;
    }
    // From here the link stays closed even if Spust gives up afterwards, for example because the
    // backup folder cannot be made; nothing in Spust connects it again.
    Spojeni::Odpoj(Dat);
    Dat->Ztracena = false;
    Dat->SPripojeni = tr("Disconnected for the fleet");
    odpojil_ = true;
    return true;
}

// An empty text hides the line, so Zprava({}, false) clears an earlier message. The empty style
// sheet brings back the normal colour after an error.
void TFormFlotila::Zprava(const QString& text, bool chyba) {
    zprava_->setText(text);
    zprava_->setStyleSheet(chyba ? QStringLiteral("color: #b00020") : QString());
    zprava_->setVisible(!text.isEmpty());
}

void TFormFlotila::Sloupce() {
    QHeaderView* h = tabulka_->horizontalHeader();
    const int okraj = tabulka_->fontMetrics().horizontalAdvance(QStringLiteral("MM"));
    // Each width is the content plus a margin of two letters M, so that neighbouring columns do
    // not touch.
    for (int c : {Nazev, Model, Vedeni, Stav}) {
        tabulka_->resizeColumnToContents(c);
        h->resizeSection(c, h->sectionSize(c) + okraj);
    }
    // The status column keeps room for the longest step, so that it does not jump as it goes.
    const int krok = tabulka_->fontMetrics().horizontalAdvance(tr("reading back 59/59"));
    h->resizeSection(Stav, std::max(h->sectionSize(Stav), krok + okraj));
    // The changes as wide as they are, up to a third of the table; the last column takes the
    // rest for the registers or the reason of a failure.
    tabulka_->resizeColumnToContents(Zmeny);
    // With a margin of 20 the column is at least 160 wide. In a viewport of 1200 the limit is 400,
    // so a content of 500 is cut to 400; in one of 300 a third would be 100, and the inner max
    // raises the limit to 160, because std::clamp requires that the upper bound is not below the
    // lower.
    h->resizeSection(Zmeny, std::clamp(h->sectionSize(Zmeny) + okraj, 8 * okraj,
                                       std::max(8 * okraj, tabulka_->viewport()->width() / 3)));
    // Comes last, since the height of wrapped text depends on the widths just set.
    tabulka_->resizeRowsToContents();
}

void TFormFlotila::OtevritClick() {
    // Starts in the folder of the open inventory, or in the current directory when there is none.
    const QString dir = inventar_.isEmpty() ? QDir::currentPath() : QFileInfo(inventar_).path();
    const QString cesta = VyberInventar(this, dir);
    if (!cesta.isEmpty()) Otevri(cesta);
}

namespace {

// The inventory file read and checked (for apply, zapis: also two converters on one line); what
// is wrong with it, or nothing, in the language of the windows.
QStringList NactiSoubor(const QString& cesta, bool zapis, std::vector<Flotila::TPolozka>* polozky) {
    QByteArray json;
    QString why;
    // An unreadable file ends the check with that single problem; there is nothing to parse.
    if (!Volby::ReadInput(cesta, nullptr, &json, &why)) return {Preklad::Jadro(why)};
    QStringList problemy = Flotila::NactiInventar(json, zapis, &Volby::LinkProblem, polozky);
    // Runs only on items that were read without a problem, and may report problems of its own.
    if (problemy.isEmpty()) problemy = Flotila::RozlisVedeni(polozky, zapis);
    for (QString& p : problemy) p = Preklad::Jadro(p);
    return problemy;
}

}  // namespace

// Returns true when the inventory is open and its rows are shown. The old state is dropped before
// reading, so after a failure no inventory is open and the three run buttons are disabled.
bool TFormFlotila::Otevri(const QString& cesta) {
    if (Bezi()) return false;
    inventar_.clear();
    polozky_.clear();
    vysledky_.clear();
    tabulka_->setRowCount(0);
    souhrn_->clear();
    cesta_->setText(QDir::toNativeSeparators(cesta));
    cesta_->setToolTip(cesta_->text());
    const QStringList problemy = NactiSoubor(cesta, false, &polozky_);
    if (!problemy.isEmpty()) {
        // The loader was given polozky_ itself, so whatever it may have filled in before the
        // problem is thrown away.
        polozky_.clear();
        Zprava(problemy.join(u'\n'), true);
        Tlacitka();
        return false;
    }
    // Set only after success: Tlacitka and Spust take a non-empty inventar_ to mean that polozky_
    // and the table are valid.
    inventar_ = cesta;
    Zprava({}, false);
    tabulka_->setRowCount(static_cast<int>(polozky_.size()));
    for (std::size_t i = 0; i < polozky_.size(); ++i) {
        const Flotila::TPolozka& p = polozky_[i];
        const int r = static_cast<int>(i);
        const QString texty[PocetSloupcu] = {p.Nazev, p.Model, Preklad::Jadro(p.Vedeni),
                                             {},      {},      {}};
        // Even the empty columns get an item, because Spust, UkazKrok and UkazVysledek use
        // tabulka_->item() without checking for null.
        for (int c = 0; c < PocetSloupcu; ++c)
            tabulka_->setItem(r, c, new QTableWidgetItem(texty[c]));
    }
    souhrn_->setText(Preklad::Jadro(Flotila::Pocet(polozky_.size())));
    Sloupce();
    Tlacitka();
    return true;
}

void TFormFlotila::PlanClick() {
    Spust(Flotila::Prikaz::Plan);
}

void TFormFlotila::AplikaceClick() {
    Spust(Flotila::Prikaz::Aplikace);
}

void TFormFlotila::ZalohaClick() {
    const QString adresar = VyberAdresar(this);
    if (!adresar.isEmpty()) Spust(Flotila::Prikaz::Zaloha, adresar);
}

// Only asks for the stop. The thread sees the flag when it calls beh.Zastavit, and the run then
// ends through Konec like any other.
void TFormFlotila::StopClick() {
    if (!Bezi()) return;
    zastavit_ = 1;
    souhrn_->setText(tr("Stopping each line after its register in flight..."));
    Tlacitka();
}

// Returns true only when the thread was started. The checks go from the file to the link to the
// folder, and each failure returns before the thread exists.
bool TFormFlotila::Spust(Flotila::Prikaz co, const QString& adresar) {
    if (Bezi() || inventar_.isEmpty()) return false;
    // The file is read again: it may have been edited since it was opened; apply also refuses
    // two converters on one line.
    const QString cesta = inventar_;
    // cesta has to be a copy: Otevri takes the path by reference and clears inventar_ before
    // reading it, so passing inventar_ itself would open an empty path.
    if (!Otevri(cesta)) return false;
    if (co == Flotila::Prikaz::Aplikace) {
        // The stricter reading goes into a local list and only its problems are used. After a
        // refusal the inventory therefore stays open, and Plan or Backup can still be run on it.
        std::vector<Flotila::TPolozka> polozky;
        const QStringList problemy = NactiSoubor(cesta, true, &polozky);
        if (!problemy.isEmpty()) {
            Zprava(problemy.join(u'\n'), true);
            return false;
        }
    }
    // Asked after the inventory has passed, so that a faulty file does not cost the main window
    // its connection.
    if (!UvolniVlastniLinku()) return false;
    if (co == Flotila::Prikaz::Zaloha && !QDir().mkpath(adresar)) {
        Zprava(tr("Cannot make the folder %1").arg(adresar), true);
        return false;
    }

    // One slot for each row, because UkazVysledek checks the index against the table's rows and
    // then uses it here.
    vysledky_.assign(polozky_.size(), Flotila::TVysledek{});
    hotovo_ = 0;
    // Must be reset before the thread starts, or the stop of the previous run would end this one
    // at once.
    zastavit_ = 0;
    for (int r = 0; r < tabulka_->rowCount(); ++r) tabulka_->item(r, Stav)->setText(tr("waiting"));
    souhrn_->setText(tr("Running: 0 of %1 done").arg(polozky_.size()));

    Flotila::TBeh beh;
    beh.Co = co;
    beh.Adresar = adresar;
    beh.Pripoj = [](const QStringList& linka, Dekl::TData* dat, QString* why) {
        return Volby::ConnectLink(linka, dat, why);
    };
    beh.Odpoj = &Volby::DisconnectLink;
    // Called from the worker thread through this window's pointer, which holds because both the
    // destructor and Konec wait for the thread before deleting it.
    beh.Zastavit = [this] { return zastavit_ != 0; };
    beh.Zastavil = [this] {
        return zastavit_ == 2 ? tr("closing the window") : tr("the Stop button");
    };
    // Emitted in the worker thread; the queued connections made in the constructor carry the text
    // or the result over to the window's thread.
    beh.Krok = [this](std::size_t i, const QString& text) { emit Krok(static_cast<int>(i), text); };
    beh.Hotovo = [this](std::size_t i, const Flotila::TVysledek& r) {
        emit Hotovo(static_cast<int>(i), r);
    };
    // The items and the callbacks are copied into the thread, so it does not share polozky_ with
    // the window.
    vlakno_ = QThread::create([polozky = polozky_, beh] { Flotila::Proved(polozky, beh); });
    vlakno_->setObjectName(QStringLiteral("Flotila"));
    // Queued behind the last converter's outcome, which the thread sent before it ended.
    connect(vlakno_, &QThread::finished, this, &TFormFlotila::Konec, Qt::QueuedConnection);
    vlakno_->start();
    Tlacitka();
    return true;
}

void TFormFlotila::UkazKrok(int radek, const QString& text) {
    if (radek < 0 || radek >= tabulka_->rowCount()) return;
    tabulka_->item(radek, Stav)->setText(Preklad::Jadro(text));
}

// Called once for each outcome that arrives; it keeps the result for the final count in Konec and
// rewrites the row's last three cells.
void TFormFlotila::UkazVysledek(int radek, const Flotila::TVysledek& r) {
    if (radek < 0 || radek >= tabulka_->rowCount()) return;
    vysledky_[static_cast<std::size_t>(radek)] = r;
    ++hotovo_;
    // The changes in the dialogs' words; the tooltip gives them as the inventory names them,
    // the note as the converter keeps it.
    QStringList zmeny, uplne;
    for (const Flotila::TZmena& z : r.Zmeny) {
        // The field's label in the dialogs' language; the values as they are.
        const QString popis = Flotila::ZmenaPopis(z, locale());
        const qsizetype dvojtecka = popis.indexOf(QLatin1String(": "));
        // Only the part before the first ": " is translated: "Speed: 9600" becomes the translated
        // "Speed" followed by ": 9600" unchanged. Without a separator the text stays whole.
        zmeny << (dvojtecka < 0 ? popis
                                : Preklad::Jadro(popis.left(dvojtecka)) + popis.mid(dvojtecka));
        uplne << Flotila::ZmenaText(z);
    }
    // The registers counted in the cell, listed by number in its tooltip.
    QStringList casti, cisla;
    // Adds one entry to both lists, so that the cell and its tooltip keep the same parts in the
    // same order.
    auto registry = [&](const QString& co, const std::vector<std::uint8_t>& regs) {
        casti << co.arg(Preklad::Jadro(Flotila::PocetRegistru(regs.size())));
        cisla << co.arg(Flotila::RegistryText(regs));
    };
    auto text = [&](const QString& t) {
        casti << t;
        cisla << t;
    };
    // A saved backup shows its file and a plan the registers it would write. Otherwise the written
    // registers are shown if there are any, so a converter that failed after three writes still
    // reports those three; the state Zmenen shows them even when the count is zero.
    if (r.Stav == Flotila::TStav::Ulozen)
        text(QDir::toNativeSeparators(r.Soubor));
    else if (r.Stav == Flotila::TStav::Zmenil)
        registry(tr("to write: %1"), r.KZapisu);
    else if (!r.Zapsane.empty() || r.Stav == Flotila::TStav::Zmenen)
        registry(tr("written: %1"), r.Zapsane);
    // Answered but not read back: neither written for sure nor left as it was.
    if (!r.Nejiste.empty()) registry(tr("may already hold the new value: %1"), r.Nejiste);
    if (!r.Nezapsane.empty()) registry(tr("not written: %1"), r.Nezapsane);
    if (!r.Chyba.isEmpty()) text(Preklad::Jadro(r.Chyba));
    for (const QString& w : r.Varovani) text(tr("warning: ") + Preklad::Jadro(w));

    tabulka_->item(radek, Stav)->setText(Preklad::Jadro(Flotila::StavTextem(r.Stav)));
    // Failed and stopped converters both appear in red, as neither finished its work.
    const bool chyba = r.Stav == Flotila::TStav::Selhal || r.Stav == Flotila::TStav::Zastaven;
    tabulka_->item(radek, Stav)
        ->setForeground(chyba ? QColor(0xb0, 0x00, 0x20) : tabulka_->palette().text().color());
    const bool ukazZmeny = r.ZmenyPlati();
    tabulka_->item(radek, Zmeny)->setText(ukazZmeny ? zmeny.join(u'\n') : QString());
    tabulka_->item(radek, Zmeny)->setToolTip(ukazZmeny ? uplne.join(u'\n') : QString());
    tabulka_->item(radek, Registry)->setText(casti.join(QStringLiteral("; ")));
    tabulka_->item(radek, Registry)->setToolTip(cisla.join(QStringLiteral("; ")));
    souhrn_->setText(tr("Running: %1 of %2 done").arg(hotovo_).arg(polozky_.size()));
    // The new texts may need wider columns and taller rows.
    Sloupce();
}

void TFormFlotila::Konec() {
    if (!vlakno_) return;
    // The finished signal is emitted just before the thread has really ended, so wait() covers the
    // rest and makes the delete valid.
    vlakno_->wait();
    delete vlakno_;
    // Null marks that no thread is left, both for a repeated call of this method and for the
    // destructor.
    vlakno_ = nullptr;
    // How many converters ended in each state, in the order and the words of the report.
    QStringList stavy;
    for (const Flotila::TStav s : Flotila::kStavy) {
        // States that no converter ended in are left out: four results with three in one state and
        // one in another give two entries, "3 ..." and "1 ...".
        const auto n = std::count_if(vysledky_.begin(), vysledky_.end(),
                                     [&](const Flotila::TVysledek& r) { return r.Stav == s; });
        if (n > 0)
            stavy << tr("%1 %2", "a count of converters and their state")
                         .arg(n)
                         .arg(Preklad::Jadro(Flotila::StavTextem(s)));
    }
    souhrn_->setText(QStringLiteral("%1: %2").arg(Preklad::Jadro(Flotila::Pocet(polozky_.size())),
                                                  stavy.join(QStringLiteral(", "))));
    Tlacitka();
    // Lets the waiting loop in reject end, if there is one.
    emit Dobehl();
    // The closing is done here and not in reject, so it also happens when the stop took longer
    // than reject was ready to wait.
    if (zavritPoKonci_) {
        zavritPoKonci_ = false;
        // The base class is called directly, because the override is for requests that may come
        // during a run.
        QDialog::reject();
    }
}

// Without a run the window closes at once. During one it asks for the stop and leaves the closing
// to Konec.
void TFormFlotila::reject() {
    if (!Bezi()) {
        QDialog::reject();
        return;
    }
    // Each line stops after its register in flight; the window waits for that, a while.
    zastavit_ = 2;
    zavritPoKonci_ = true;
    souhrn_->setText(tr("Stopping each line after its register in flight..."));
    Tlacitka();
    // The local loop keeps delivering the queued Krok, Hotovo and Konec calls, without which the
    // run could not be wound up; user input is held back meanwhile.
    QEventLoop cekani;
    connect(this, &TFormFlotila::Dobehl, &cekani, &QEventLoop::quit);
    // Puts an upper limit on the wait, so that a converter that does not answer cannot block input
    // for good.
    QTimer::singleShot(kCekaniNaZastaveni, &cekani, &QEventLoop::quit);
    cekani.exec(QEventLoop::ExcludeUserInputEvents);
    // Still running means the time limit came first: the window stays open with this text, and
    // zavritPoKonci_ remains set for Konec.
    if (Bezi())
        souhrn_->setText(tr(
            "Still stopping: the window closes once the converters in flight answer or time out"));
}
