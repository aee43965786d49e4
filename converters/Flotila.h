// A fleet of converters: the inventory, its checks, the registers that a wanted configuration
// changes, and plan, backup and apply over the converters, lines side by side.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"
#include "data/Dekl.h"
#include "platform/WholeFile.h"

namespace Flotila {

// The longest name of an entry, in characters (a name is ASCII): its backup NAME.json, and the
// temporary file that the backup is written through, must fit in a file name (NAME_MAX bytes):
// 228.
inline constexpr int kNejdelsiNazev =
    NAME_MAX - static_cast<int>(sizeof ".json" - 1) - static_cast<int>(platform::kPriponaDocasneho);

// One converter of the inventory, with the defaults already applied.
struct TPolozka {
    QString Nazev;            // unique; names the backup file
    QString Model;            // KX-3916, KX-4916 or KX-4958
    QStringList Linka;        // the link as orva-cli options: "--interface", "com", ...
    QString Vedeni;           // the line: converters with the same text share one line
    QJsonObject Konfigurace;  // the wanted fields (defaults first, then the entry's)
    // "force": true: values outside the dialogs' ranges (a backup's) are written as given.
    bool Sila = false;
};

// Checks the link options of one entry (given as command-line options); an empty text when they
// are good, otherwise why not.
using KontrolaLinky = std::function<QString(const QStringList&)>;

// Whether a link key of the inventory takes a number ("port", "baud") rather than a text.
bool KlicLinkyCiselny(const QString& key);

// Reads and checks a whole inventory. Every problem found is one message naming the entry and
// the key ("converters[1] \"gate-2\": link.udp-port: ..."); none means the inventory is good and
// fills the list. With zapis (apply) two entries on one line are refused too: writes go to
// address 0, which every converter of the line answers.
QStringList NactiInventar(const QByteArray& json, bool zapis, const KontrolaLinky& kontrola,
                          std::vector<TPolozka>* polozky);

// The entry of that name, null when the list has none.
const TPolozka* Najdi(const std::vector<TPolozka>& polozky, const QString& nazev);

// An entry's link (as options) with a command line's options over it: a link option given on the
// command line replaces the entry's; --port and --device replace each other, as --bus and --slot
// go together; another --interface than the entry's drops the entry's options that it does not
// take (a LAN module's address for a COM port). The command line's other words follow unchanged.
QStringList LinkaSPrednosti(const QStringList& polozka, const QStringList& prikaz);

// Resolves the line that each entry reaches, as the link's own identity names it (the device
// node, the module's serial number, the address, the card's bus and slot; "the first found"
// becomes the one found now), and gives entries on one line the same Vedeni, so that a run takes
// them one after another. With zapis (apply), two entries that reach one line are refused
// whatever their spelling. Opens no link and sends nothing. The problems found, as
// NactiInventar gives them.
QStringList RozlisVedeni(std::vector<TPolozka>* polozky, bool zapis);

// The configuration that a converter holding `device` should hold: its own values with the wanted
// fields put over them, checked as a configuration file is. An empty text on success, else why not.
// With sila the values that the registers can hold are taken also outside the dialogs' ranges,
// each of them then listed in *mimo (when given) as a warning.
QString Pozadovana(const Dekl::TORVA& device, const QJsonObject& chtene, const QString& model,
                   Dekl::TORVA* wanted, bool sila = false, QStringList* mimo = nullptr);

// The registers whose contents differ between what the converter holds and what the wanted
// configuration is written as, derived timing registers included, in the order of the write.
std::vector<std::uint8_t> RozdilneRegistry(const Prevodnik::TRegistry& held,
                                           const Dekl::TORVA& wanted);

// One field that a write would change, with its value before and after (as in the JSON form).
using TZmena = KonfiguraceJson::TZmena;
// The fields in which `wanted` and `device` differ, each as the converter keeps it (the note
// padded to its 45 characters).
std::vector<TZmena> Zmeny(const Dekl::TORVA& device, const Dekl::TORVA& wanted);
// "Presah: 4660 -> 200": the change as the inventory names the field and the JSON form holds it.
QString ZmenaText(const TZmena& z);
// The change in the converter dialogs' words: the field's label, each value as the dialog shows it
// (a list's item text, the hold time in ms with the locale's decimal separator, the note without
// its padding) and the unit once at the end when both values share it: "Hold time: 0.200 →
// 1.500 ms", "TX Mode: ORVA → DTR", "Baud rate: 9600 Bd → custom". A code outside a list shows as
// "code 251"; control characters of a note are escaped as in the JSON form.
QString ZmenaPopis(const TZmena& z, const QLocale& locale);

// ---- Plan, backup and apply over an inventory ---------------------------------------------------

enum class Prikaz { Plan, Zaloha, Aplikace };  // plan, backup, apply

// What became of one converter; its name in reports is the text of StavTextem.
enum class TStav {
    Ulozen,    // "saved": backed up
    Beze,      // "unchanged": it holds what the inventory wants
    Zmenil,    // "would-change": a plan found changes
    Zmenen,    // "changed"
    Selhal,    // "failed"
    Zastaven,  // "stopped": cut midway
    Vynechan,  // "skipped": not begun
};
// The name of a status in the text and JSON reports ("would-change"): scripts and the Ansible
// collection read these names.
QString StavTextem(TStav stav);
// Every status, in the order of the reports' summaries.
inline constexpr TStav kStavy[] = {TStav::Ulozen, TStav::Beze,     TStav::Zmenil,  TStav::Zmenen,
                                   TStav::Selhal, TStav::Zastaven, TStav::Vynechan};

// What became of one converter.
struct TVysledek {
    TStav Stav = TStav::Vynechan;
    QString Chyba;
    QString Soubor;  // the backup file
    // What the converter answered before anything was written to it: its identification (null
    // when no link opened), the interface module's or card's own (empty for the COM links), and
    // its configuration in read --json's form (empty when it was not read).
    QString Identifikace, IdentitaLinky;
    QByteArray Pred;
    QStringList Varovani;
    std::vector<TZmena> Zmeny;
    std::vector<std::uint8_t> KZapisu, Zapsane, Nezapsane;  // to write, written, not written
    // Registers whose write the converter answered but whose read back failed: they may hold
    // the new value or the old one.
    std::vector<std::uint8_t> Nejiste;

    // Whether the changes are worth showing: a converter that failed unwritten was not changed,
    // and what it would have become is no news then.
    bool ZmenyPlati() const {
        return Stav != TStav::Selhal || !Zapsane.empty() || !Nejiste.empty();
    }
};

// A run over the inventory: the command, how links are opened, and whom it tells. Pripoj, Odpoj,
// Zastavit and Zastavil must be given; Krok and Hotovo may be left empty.
struct TBeh {
    Prikaz Co = Prikaz::Plan;
    // The backup's folder (made already). Plan and apply save there too when it is given, from
    // the same read and before anything is written: a converter not saved is not written.
    QString Adresar;
    int Jobs = 0;  // lines at a time; 0: one per line, at most 8
    // Opens the record's link from the entry's link options; false with the reason. Closes it
    // again.
    std::function<bool(const QStringList&, Dekl::TData*, QString*)> Pripoj;
    std::function<void(Dekl::TData*)> Odpoj;
    // Asked before each converter and between two registers of a write: true ends the run there.
    std::function<bool()> Zastavit;
    // Who stopped the run, for the messages: "Ctrl-C", "the Stop button".
    std::function<QString()> Zastavil;
    // A converter's current step ("connecting", "reading 12/59", "writing 3/7") and its outcome,
    // by its index in the inventory. Called from the worker threads, each line from its own.
    std::function<void(std::size_t, const QString&)> Krok;
    std::function<void(std::size_t, const TVysledek&)> Hotovo;
};

// Carries out the command on every converter: a line's converters one after another, lines side
// by side in threads (the calling thread is one of them); one failure does not stop the others.
// The outcomes in the inventory's order.
std::vector<TVysledek> Proved(const std::vector<TPolozka>& polozky, const TBeh& beh);

// How many converters ended in each state, e.g. "3 unchanged, 1 changed, 1 failed".
QString Souhrn(const std::vector<TVysledek>& vysledky);
// "1 converter", "5 converters".
QString Pocet(std::size_t n);

// "1 register", "4 registers".
QString PocetRegistru(std::size_t n);

// "4 5 11".
QString RegistryText(const std::vector<std::uint8_t>& regs);

}  // namespace Flotila
