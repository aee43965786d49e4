// Helpers shared by the forms: status panels painted at once, list selection, text to integer.
#include "ui/Ovladace.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Chyby.h"
#include "link/Popis.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "platform/IniFile.h"
#include "ui/Preklad.h"

namespace Ovladace {

// Gives the forms their small shared widgets and puts the state of a converter link into words a
// user can read. The link texts are built in layers: Ztracena wraps DuvodSlovy, which picks its
// words by the kind of failure and sends the driver's own text through ZpravaPrevodniku, and that
// falls back on Preklad for texts outside its table. PodleBackendu works on a finished message
// instead and asks BackendUsb how the link was opened. The save helpers chain in the same way,
// from building the dialog to completing the chosen path. No changing state is kept here: what is
// known of a link comes from the caller's TData record and the handle in it.
QLabel* NovyStavovyText(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLabel* NovyBilyPanel(const QString& objectName, QWidget* parent) {
    QLabel* panel = NovyStavovyText(objectName, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label does not paint its own background by default, so without this the white set in the
    // palette below would not show.
    panel->setAutoFillBackground(true);
    // Background and text colour are fixed as a pair. With the white alone, a desktop theme with
    // light text would leave the panel unreadable.
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setMargin(4);
    return panel;
}

void Zobraz(QLabel* panel, const QString& text) {
    panel->setText(text);
    // setText only schedules a paint for the event loop, which does not run while the caller is
    // busy with the converter; repaint draws at once.
    panel->repaint();
}

QComboBox* NovySeznam(const QString& objectName, const QStringList& items, int preset,
                      QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    list->addItems(items);
    // This has to follow addItems. Before it the list is empty and every index would count as
    // outside, and Qt itself selects the first item added to an empty list, so a preset of -1 must
    // be applied afterwards to clear that.
    Vyber(list, preset);
    return list;
}

void Vyber(QComboBox* list, int index) {
    // In a list of three items, 2 is selected while 3 and -1 both clear the selection. Callers
    // rely on this and pass computed indexes unchecked, as VyberRychlost does with a code minus an
    // offset.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int StrToIntDef(const QString& text, int def) {
    bool ok = false;
    // toInt skips spaces around the number but refuses anything else: " 12 " gives 12, while an
    // empty text, "12a" and "3000000000", which does not fit an int, give def.
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool VsechnaRozhrani() {
    const platform::IniFile ini(Dekl::SettingsPath());
    // A missing key reads as 0 and so means no. The comparison is with 1 exactly, so a value of 2
    // does not turn the full list on either.
    return ini.ReadInteger(QStringLiteral("Connection"), QStringLiteral("ShowInterfaces"), 0) == 1;
}

void NastavPismo() {
    const QString tahoma = QStringLiteral("Tahoma");
    // Setting a family that is not installed would make Qt substitute one of its own choice, so
    // the font is left alone then.
    if (!QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) return;
    // Starting from the current application font keeps its size and weight; only the family
    // changes.
    QFont font = QApplication::font();
    font.setFamily(tahoma);
    QApplication::setFont(font);
}

void UkazDoktora(QWidget* parent, const std::function<QString()>& vysetri) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("KontrolaPortu"));
    d.setWindowTitle(QCoreApplication::translate("Ovladace", "Serial ports"));
    auto* zprava = new QPlainTextEdit(&d);
    zprava->setObjectName(QStringLiteral("Zprava"));
    zprava->setReadOnly(true);
    zprava->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // vysetri is held by reference, which works because exec below returns only after the dialog
    // has closed, so the caller's function outlives every click. Making this connection in a
    // dialog that is shown without blocking would need a copy.
    auto ukaz = [zprava, &vysetri] { zprava->setPlainText(Preklad::JadroPoRadcich(vysetri())); };
    // The first report is made before the dialog appears, so a slow examination delays its opening
    // rather than showing an empty window.
    ukaz();
    auto* tlacitka = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // A button with ActionRole neither accepts nor rejects the dialog, so checking again leaves it
    // open.
    QPushButton* znovu = tlacitka->addButton(
        QCoreApplication::translate("Ovladace", "Check &again"), QDialogButtonBox::ActionRole);
    znovu->setObjectName(QStringLiteral("Znovu"));
    QObject::connect(znovu, &QPushButton::clicked, &d, ukaz);
    // The Close button has the reject role, so the box reports it as rejected and not as accepted.
    QObject::connect(tlacitka, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* rozvrzeni = new QVBoxLayout(&d);
    rozvrzeni->addWidget(zprava);
    rozvrzeni->addWidget(tlacitka);
    d.resize(760, 420);
    d.exec();
}

QString NazevRozhrani(const Rozhrani::TRadek& r) {
    // The names that are words, not product names, have a translation.
    if (r.typ == Txxx730::COM) return QCoreApplication::translate("Ovladace", "Standardní COMx");
    if (r.typ == Txxx730::MCOM) return QCoreApplication::translate("Ovladace", "Modbus COMx");
    return QString::fromStdString(r.Nazev());
}

QString Pripojeno(const Dekl::TData& d) {
    // The description is optional: a record that gives none still yields a full sentence, with
    // "the link" in place of the interface.
    const std::optional<Linka::TRozhrani> popis = Spojeni::PopisZaznamu(d, d.Rozhrani);
    const QString kde = popis ? Preklad::Jadro(QString::fromStdString(Linka::Nastaveno(*popis)))
                              : QCoreApplication::translate("Ovladace", "the link");
    QString zarizeni = d.TypVerze;
    // trimmed does not count a zero character as space, so zeros are turned into spaces first. An
    // identification of "KX-3916" padded with zeros comes out as "KX-3916", and one made up of
    // zeros alone becomes empty and is reported as no identification.
    zarizeni.replace(QChar(0), QLatin1Char(' '));
    zarizeni = zarizeni.trimmed();
    // Both values go into one arg call, which fills the markers in a single pass. With two chained
    // calls a "%2" inside the interface's text would be taken for a marker.
    return QCoreApplication::translate("Ovladace", "Connected to %1 (%2)")
        .arg(kde, zarizeni.isEmpty() ? QCoreApplication::translate("Ovladace", "no identification")
                                     : zarizeni);
}

QString DuvodSlovy(std::uint8_t typ, std::uint32_t kod, const QString& zprava) {
    using Uxxx730_dekl::TDruh;
    const QString text = zprava.trimmed();
    QString slovy;
    // The same code can mean different things on different interfaces, so the kind is worked out
    // from typ and kod together.
    switch (Uxxx730_dekl::Druh(typ, kod)) {
        case TDruh::ModuleSilent:
            if (typ == Txxx730::KX7730)  // no matching reply came over the network
                slovy = QCoreApplication::translate(
                    "Ovladace",
                    "the KX-7730 module does not answer (powered? network cable? its IP address?)");
            else
                slovy = QCoreApplication::translate(
                    "Ovladace", "the USB-7730 module does not answer (unplugged?)");
            break;
        case TDruh::Network:
            slovy = QCoreApplication::translate(
                "Ovladace", "the network does not take the request (cable? address?)");
            break;
        case TDruh::NoReply:
            slovy = QCoreApplication::translate(
                "Ovladace", "the converter does not answer (powered? wired? its address?)");
            break;
        case TDruh::Garbled:
        case TDruh::ModbusReply:
            slovy = QCoreApplication::translate(
                "Ovladace", "garbled replies (baud rate? wiring? interference?)");
            break;
        case TDruh::Ok:  // no failure of the link: it was closed, its device gone
        case TDruh::Library:
        case TDruh::InterfaceAccess:
        case TDruh::File:
        case TDruh::Handle:
        case TDruh::Tx:
            slovy = QCoreApplication::translate("Ovladace", "device gone (unplugged?)");
            break;
        // Kinds not listed above still get a sentence, so slovy is never empty.
        default:
            slovy = QCoreApplication::translate("Ovladace", "the link failed");
            break;
    }
    // The words come first and the driver's text after a dash; with an empty text there is no
    // dash. The text was trimmed above, so a space is put back in front of it: ZpravaPrevodniku
    // recognises status texts and driver messages by that leading space. The outer trimmed removes
    // it again.
    return text.isEmpty() ? slovy
                          : slovy + QStringLiteral(" - ") +
                                ZpravaPrevodniku(QLatin1Char(' ') + text).trimmed();
}

QString ZpravaPrevodniku(const QString& zprava) {
    // The texts as the sequences write them, the numbers in them as (\d+) for %1, %2.
    static const struct {
        const char* vzor;
        const char* text;
    } kZpravy[] = {
        {R"(^ Reading from device \((\d+) %\))",
         QT_TRANSLATE_NOOP("Prevodnik", " Reading from device (%1 %)")},
        {R"(^ Writing to device \((\d+) %\))",
         QT_TRANSLATE_NOOP("Prevodnik", " Writing to device (%1 %)")},
        {R"(^ Read stopped after register (\d+) of (\d+)\.)",
         QT_TRANSLATE_NOOP("Prevodnik", " Read stopped after register %1 of %2.")},
        {R"(^ The link was closed: its device is gone\.)",
         QT_TRANSLATE_NOOP("Prevodnik", " The link was closed: its device is gone.")},
        {R"(^ Completed successfully\.)",
         QT_TRANSLATE_NOOP("Prevodnik", " Completed successfully.")},
        {R"(^ Incorrect parameter\.)", QT_TRANSLATE_NOOP("Prevodnik", " Incorrect parameter.")},
        {R"(^ Write error\.)", QT_TRANSLATE_NOOP("Prevodnik", " Write error.")},
        {R"(^ The Baud rate must be in the range 300-500000 Bd)",
         QT_TRANSLATE_NOOP("Prevodnik", " The Baud rate must be in the range 300-500000 Bd")},
        {R"(^ Incorrect Hold time)", QT_TRANSLATE_NOOP("Prevodnik", " Incorrect Hold time")},
        {R"(^ The Hold time must be in the range 0-65 ms)",
         QT_TRANSLATE_NOOP("Prevodnik", " The Hold time must be in the range 0-65 ms")},
        {R"(^ The Note has (\d+) characters; the converter holds at most (\d+))",
         QT_TRANSLATE_NOOP("Prevodnik",
                           " The Note has %1 characters; the converter holds at most %2")},
        {R"(^Write stopped before the first register was confirmed: the converter may already hold its new value\.)",
         QT_TRANSLATE_NOOP("Prevodnik",
                           "Write stopped before the first register was confirmed: the "
                           "converter may already hold its new value.")},
        {R"(^Write stopped after register (\d+) of (\d+): the converter now holds a mix of old and new values\.)",
         QT_TRANSLATE_NOOP("Prevodnik",
                           "Write stopped after register %1 of %2: the converter now holds a "
                           "mix of old and new values.")},
    };
    // The first pattern that matches decides. The patterns are anchored at the start but not at
    // the end, so a message with something appended to it is still recognised.
    for (const auto& z : kZpravy) {
        const QRegularExpression vzor(QString::fromLatin1(z.vzor));
        const QRegularExpressionMatch m = vzor.match(zprava);
        if (!m.hasMatch()) continue;
        QString text = QCoreApplication::translate("Prevodnik", z.text);
        // arg replaces the lowest marker left, so the captures fill %1 and then %2 wherever a
        // translation puts them. " Read stopped after register 3 of 12." captures 3 and 12 and
        // runs the loop twice; a pattern without groups has a last index of 0 and skips it. The
        // captures are digits only, so they cannot bring in a new marker.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) text = text.arg(m.captured(i));
        return text + zprava.mid(m.capturedEnd());  // what the dialog added after it
    }
    // The driver's message of a failed request (" Timeout - no reply"), as a status text.
    if (zprava.startsWith(u' ')) return QLatin1Char(' ') + Preklad::Jadro(zprava.mid(1));
    return zprava;
}

QString Ztracena(std::uint8_t typ, std::uint32_t kod, const QString& zprava) {
    return QCoreApplication::translate("Ovladace", "The link was lost: %1")
        .arg(DuvodSlovy(typ, kod, zprava));
}

bool JeZtracena(const Dekl::TData& dat) {
    // The Ztracena flag counts only together with an open link, so a record without Init or
    // without a handle is not reported as lost, whatever the flag says.
    return dat.Init && dat.HNDL && dat.Ztracena;
}

std::optional<platform::D2xxBackend> BackendUsb(const Dekl::TData& dat) {
    // The link is looked up only for an initialised record with a handle. No such record, no state
    // for the handle and an interface other than the USB-7730 all end as a null usb, and so as no
    // backend.
    const Uxxx730_dekl::TLinkState* s =
        dat.Init && dat.HNDL ? Txxx730::LinkState(dat.HNDL) : nullptr;
    const auto* usb = s ? std::get_if<Linka::TUsb7730>(&s->Popis) : nullptr;
    if (!usb) return std::nullopt;
    // A simulated module's loader stands for the library; a description without a backend
    // opened through the tty one.
    if (usb->nahravac) return platform::D2xxBackend::Library;
    return usb->backend.value_or(platform::D2xxBackend::Tty);
}

QString NazevBackendu(platform::D2xxBackend backend) {
    return backend == platform::D2xxBackend::Tty
               ? QCoreApplication::translate("Ovladace", "the kernel's USB serial driver (tty)")
               : QCoreApplication::translate("Ovladace", "FTDI's D2XX library");
}

QString PodleBackendu(const Dekl::TData& dat, const QString& text) {
    // An empty optional compares unequal to Tty, so this also returns the text untouched when no
    // USB-7730 link is open. Texts that do not name the library skip the table.
    if (BackendUsb(dat) != platform::D2xxBackend::Tty || !text.contains(QLatin1String("FTD2XX")))
        return text;
    // The calls' own failures first: the bare library error is a part of each of their texts.
    static const struct {
        std::uint32_t kod;
        const char* text;
    } kTty[] = {
        {Uxxx730_dekl::usb7730::CreateListError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (listing the modules)")},
        {Uxxx730_dekl::usb7730::InfoDetailError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (listing the modules)")},
        {Uxxx730_dekl::usb7730::OpenError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (open)")},
        {Uxxx730_dekl::usb7730::ResetError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (reset)")},
        {Uxxx730_dekl::usb7730::PurgeError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (discarding pending data)")},
        {Uxxx730_dekl::usb7730::TimeoutsError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (setting its time-outs)")},
        {Uxxx730_dekl::usb7730::CloseError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (close)")},
        {Uxxx730_dekl::usb7730::WriteError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (write)")},
        {Uxxx730_dekl::usb7730::QueueError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (asking what has arrived)")},
        {Uxxx730_dekl::usb7730::ReadError,
         QT_TRANSLATE_NOOP("Ovladace", "USB serial device error (read)")},
        {Uxxx730_dekl::usb7730::LibError, QT_TRANSLATE_NOOP("Ovladace", "USB serial device error")},
    };
    QString vysledek = text;
    for (const auto& k : kTty) {
        // The text to look for is fetched from the driver by its code instead of being repeated in
        // the table, so the two cannot drift apart.
        const QString knihovna =
            QString::fromLatin1(Txxx730::LinkErrorMessage(Txxx730::USB7730, k.kod));
        const QString tty = QCoreApplication::translate("Ovladace", k.text);
        // replace changes nothing where the text is not found, so codes that do not occur in the
        // message do no harm. The second call covers a message that was translated before it came
        // here.
        vysledek.replace(knihovna, tty);
        vysledek.replace(Preklad::Jadro(knihovna), tty);
    }
    return vysledek;
}

QString SPriponou(const QString& cesta, const QString& pripona) {
    const QFileInfo soubor(cesta);
    // "/tmp/" has no file name and stays as it is. "zaloha." has an empty suffix, hence the
    // separate test for a final dot. Only the file name is looked at, so "/data.d/zaloha" still
    // gets the extension although its directory has a dot.
    if (soubor.fileName().isEmpty() || !soubor.suffix().isEmpty() || cesta.endsWith(u'.'))
        return cesta;
    return cesta + u'.' + pripona;
}

QFileDialog* NovyVyberUlozeni(QWidget* parent, const QString& titulek, const QString& filtr,
                              const QString& navrh, const QString& pripona) {
    auto* vyber = new QFileDialog(parent, titulek, QString(), filtr);
    vyber->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    vyber->setFileMode(QFileDialog::AnyFile);
    vyber->setDefaultSuffix(pripona);
    vyber->selectFile(navrh);
    return vyber;
}

QString VyberUlozeni(QWidget* parent, const QString& titulek, const QString& filtr,
                     const QString& navrh, const QString& pripona) {
    // The dialog also has a Qt parent, but deleting it here takes it off the parent's list of
    // children, so it is not deleted twice. Without this each call would leave one more dialog
    // alive until the parent goes.
    std::unique_ptr<QFileDialog> vyber(NovyVyberUlozeni(parent, titulek, filtr, navrh, pripona));
    if (vyber->exec() != QDialog::Accepted || vyber->selectedFiles().isEmpty()) return QString();
    // A name that the dialog has already completed has an extension by now, and SPriponou leaves
    // it alone, so nothing is added twice.
    return SPriponou(vyber->selectedFiles().constFirst(), pripona);
}

}  // namespace Ovladace
