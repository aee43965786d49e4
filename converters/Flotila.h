// A fleet of converters: the inventory and its checks, the lines its entries reach, and the
// configuration each converter should hold with how it differs from what it holds (the run over
// the converters is in FlotilaBeh.h).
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

// "1 register", "4 registers".
QString PocetRegistru(std::size_t n);

// "4 5 11".
QString RegistryText(const std::vector<std::uint8_t>& regs);

}  // namespace Flotila
