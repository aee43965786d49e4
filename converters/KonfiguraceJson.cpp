// Converter configuration to and from JSON, with the dialogs' checks, and a listing in words.
#include "converters/KonfiguraceJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <string_view>

#include "converters/CteniJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"

namespace KonfiguraceJson {

// Converts a Dekl::TORVA record to JSON text and back, and words its contents and differences for
// people. A list field is kept as its position in one of the QStringLists below, so their order is
// part of the data format: moving an item changes the meaning of stored files and registers. Both
// readers run CheckForm first, then their own range checks, then Prevodnik::PrectiOkno on a copy,
// and the caller's record is assigned only after all of them pass. FromJson accepts what the
// dialogs offer, FromJsonAsHeld whatever the registers can hold. Zmeny and Rozdily compare records
// through ToJson, so they see exactly the fields that a file carries.
const QStringList& TxModes() {
    static const QStringList l{"ORVA", "ON", "DTR", "RTS"};
    return l;
}
const QStringList& RxModes() {
    static const QStringList l{"RS-485", "RS-422"};
    return l;
}
// Position 9, "custom", means that the rate comes from Volitelna; Listing tests for that 9 by
// number, so the item has to stay at this position.
const QStringList& BaudItems() {
    static const QStringList l{"600",   "1200",  "2400",  "4800",   "9600",
                               "19200", "38400", "57600", "115200", "custom"};
    return l;
}
const QStringList& ParityItems() {
    static const QStringList l{"no", "yes"};
    return l;
}
// The code is the position and not the number of bits: 8 data bits are stored as 3.
const QStringList& DataBitItems() {
    static const QStringList l{"5", "6", "7", "8"};
    return l;
}
const QStringList& StopBitItems() {
    static const QStringList l{"1", "2"};
    return l;
}

// A model with two TX modes gets just "ORVA" and "ON", so FromJson refuses TX_Mode 2 for it. A
// name that Modely::Podle does not find, such as a model that is not known yet, gets the full
// list. The short list is static because a reference to it is returned.
const QStringList& TxModesOf(const QString& model) {
    static const QStringList twoModes = TxModes().mid(0, 2);
    const Modely::TModel* m = Modely::Podle(model);
    return m && m->rezimyTx == 2 ? twoModes : TxModes();
}

namespace {

// The order matters: ToJson pairs the first eight rows by index with its array of values, and
// Zmeny reports changes in this order. A key must have a row here to be accepted by CheckForm, and
// a row makes its key mandatory unless it is excepted there. Rows without a list are free values,
// with their unit in the last column.
const TPole kPole[] = {
    {"TX_Mode", ORVA_TEXT("Flotila", "TX Mode"), &TxModes, ""},
    {"RX_Mode", ORVA_TEXT("Flotila", "RX Mode"), &RxModes, ""},
    {"Baud", ORVA_TEXT("Flotila", "Baud rate"), &BaudItems, ""},
    {"Parita", ORVA_TEXT("Flotila", "Parity bit"), &ParityItems, ""},
    {"Delka", ORVA_TEXT("Flotila", "Data bits"), &DataBitItems, ""},
    {"StopBity", ORVA_TEXT("Flotila", "Stop bits"), &StopBitItems, ""},
    {"Volitelna", ORVA_TEXT("Flotila", "Custom baud rate"), nullptr, "Bd"},
    {"Presah", ORVA_TEXT("Flotila", "Hold time"), nullptr, "ms"},
    {"Poznamka", ORVA_TEXT("Flotila", "Note"), nullptr, ""},
    // Optional: a file without it means bits that are all 0.
    {kKlicNevyuzitych, ORVA_TEXT("Flotila", "Register 59 bits 3-7"), nullptr, ""},
};

// Leaves the quoting and escaping to Qt: the string is serialized as a one-element array, ["abc"],
// and the two brackets are cut off, which leaves "abc" with its quotes.
QByteArray JsonString(const QString& s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// A whole number from a JSON value, or false.
bool WholeNumber(const QJsonValue& v, double* out) {
    // A missing key arrives here as an undefined value and fails this test too, as does a number
    // written as a string. 5.0 passes as 5, 5.5 does not, and *out is left alone on failure.
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    *out = d;
    return true;
}

// The uncovered bits of a parsed object: absent is 0; false when the value is none that the
// register's bits 3..7 can hold.
bool NevyuziteBity(const QJsonObject& o, Dekl::Byte* bity) {
    const QJsonValue v = o.value(QLatin1String(kKlicNevyuzitych));
    if (v.isUndefined()) {
        *bity = 0;
        return true;
    }
    double d = 0;
    // The range is checked before the cast, since converting a double outside a byte's range is
    // undefined in C++.
    if (!WholeNumber(v, &d) || d < 0 || d > 255) return false;
    const auto b = static_cast<Dekl::Byte>(d);
    // Refuses bits that belong to other fields of the register: 24 (bits 3 and 4) passes, 25 does
    // not because bit 0 is set.
    if ((b & ~Prevodnik::kNevyuziteBity) != 0) return false;
    *bity = b;
    return true;
}

QString NevyuziteBityChyba() {
    return QString::fromUtf8(
               ORVA_TEXT("KonfiguraceJson",
                         "\"%1\" must be a whole number from 0 to 248 with bits 0 to 2 clear (bits "
                         "3 to 7 of register 59, which no field covers)"))
        .arg(QLatin1String(kKlicNevyuzitych));
}

}  // namespace

// The text is put together by hand to keep the keys in the table's order; a QJsonObject would sort
// them by name. "Model" is written only when a model is given, and CheckForm accepts files with or
// without it.
QByteArray ToJson(const Dekl::TORVA& r, const QString& model) {
    // Must stay in the order of the first eight rows of kPole. Presah goes out in microseconds, as
    // the record holds it.
    const qint64 values[] = {r.TX_Mode, r.RX_Mode,  r.Baud,      r.Parita,
                             r.Delka,   r.StopBity, r.Volitelna, r.Presah};
    QByteArray out = "{";
    if (!model.isEmpty()) out += QByteArray("\"Model\": ") + JsonString(model) + ", ";
    for (int i = 0; i < 8; ++i)
        out += QByteArray("\"") + kPole[i].klic + "\": " + QByteArray::number(values[i]) + ", ";
    out += QByteArray("\"Poznamka\": ") + JsonString(r.Poznamka);
    // Only a converter that holds such bits has the key, so that every other file stays as it was.
    if (r.NevyuziteBity != 0)
        out += QByteArray(", \"") + kKlicNevyuzitych + "\": " + QByteArray::number(r.NevyuziteBity);
    return out + "}";
}

namespace {

// The checks of a configuration's form that FromJson and FromJsonAsHeld share: one object, each
// key known (and, as the reader sees to, given once), Model the command's, every field there. An
// empty text and the object on success.
QString CheckForm(const QByteArray& json, const QString& model, QJsonObject* object) {
    QJsonDocument doc;
    // The note holds the converter's bytes as they are, byte 0 too.
    if (const QString problem = CteniJson::Precti(json, &doc, {"Poznamka"}); !problem.isEmpty())
        return problem;
    if (!doc.isObject())
        return QString::fromUtf8(
            ORVA_TEXT("KonfiguraceJson", "the configuration must be one JSON object"));
    const QJsonObject o = doc.object();
    // PoleKlice knows only the fields of kPole, so "Model" is let through by name. A misspelled
    // key is an error here rather than being silently ignored.
    for (const QString& key : o.keys()) {
        if (key != QLatin1String("Model") && !PoleKlice(key))
            return QString::fromUtf8(ORVA_TEXT("KonfiguraceJson", "unknown key \"%1\"")).arg(key);
    }
    if (o.contains(QLatin1String("Model"))) {
        const QJsonValue m = o.value(QLatin1String("Model"));
        if (!m.isString())
            return QString::fromUtf8(ORVA_TEXT("KonfiguraceJson", "\"Model\" must be a string"));
        // An empty model means that the caller has none to compare with, so any name in the file
        // is then accepted.
        if (!model.isEmpty() && m.toString() != model)
            return QString::fromUtf8(
                       ORVA_TEXT("KonfiguraceJson",
                                 "the file holds a configuration of the %1, not of the %2"))
                .arg(m.toString(), model);
    }
    // Only presence is checked here; the types and ranges of the values are left to the two
    // readers.
    for (const TPole& p : kPole)
        if (!o.contains(QLatin1String(p.klic)) && p.klic != std::string_view(kKlicNevyuzitych))
            return QString::fromUtf8(ORVA_TEXT("KonfiguraceJson", "missing key \"%1\""))
                .arg(QLatin1String(p.klic));
    *object = o;
    return {};
}

}  // namespace

// Returns an empty text on success and otherwise the first problem found, with *r unchanged. All
// fields are required and checked, so Volitelna must be a valid rate even when Baud does not
// select "custom".
QString FromJson(const QByteArray& json, Dekl::TORVA* r, const QString& model) {
    const QStringList& txModes = TxModesOf(model);
    QJsonObject o;
    const QString form = CheckForm(json, model, &o);
    if (!form.isEmpty()) return form;

    // The lists offer only their items: a position outside them is refused.
    struct ListField {
        const char* key;
        const QStringList& items;
        int* position;
    };
    Prevodnik::TOkno okno;
    const ListField lists[] = {
        {"TX_Mode", txModes, &okno.TX_Mode},    {"RX_Mode", RxModes(), &okno.RX_Mode},
        {"Baud", BaudItems(), &okno.Baud},      {"Parita", ParityItems(), &okno.Parita},
        {"Delka", DataBitItems(), &okno.Delka}, {"StopBity", StopBitItems(), &okno.StopBity},
    };
    // The upper limit follows the list: Baud may be 0 to 9, and TX_Mode 0 to 1 or 0 to 3 by the
    // model. An absent or fractional value gets the same message as one out of range.
    for (const ListField& f : lists) {
        double d = 0;
        if (!WholeNumber(o.value(QLatin1String(f.key)), &d) || d < 0 || d >= f.items.size())
            return QString::fromUtf8(
                       ORVA_TEXT("KonfiguraceJson", "\"%1\" must be a whole number from 0 to %2"))
                .arg(QLatin1String(f.key))
                .arg(f.items.size() - 1);
        *f.position = static_cast<int>(d);
    }

    // The custom rate and the hold time get the dialog's messages. The hold time is given in
    // microseconds, so it is checked as such and not through the dialog's millisecond text.
    const QString rateMessage = QString::fromUtf8(
        ORVA_TEXT("Prevodnik", " The Baud rate must be in the range 300-500000 Bd"));
    double volitelna = 0;
    if (!WholeNumber(o.value(QStringLiteral("Volitelna")), &volitelna) || volitelna < 300 ||
        volitelna > 500000)
        return rateMessage;
    // PrectiOkno takes the rate as the dialog's text, so the number is turned back into digits;
    // the C locale given to it below matches this form.
    okno.Edit1 = QString::number(static_cast<qint64>(volitelna));
    double presah = 0;
    if (!WholeNumber(o.value(QStringLiteral("Presah")), &presah))
        return QString::fromUtf8(ORVA_TEXT("Prevodnik", " Incorrect Hold time"));
    if (presah < 0 || presah > 65000)
        return QString::fromUtf8(
            ORVA_TEXT("Prevodnik", " The Hold time must be in the range 0-65 ms"));
    if (!o.value(QStringLiteral("Poznamka")).isString())
        return QString::fromUtf8(ORVA_TEXT("KonfiguraceJson", "\"Poznamka\" must be a string"));
    okno.Edit3 = o.value(QStringLiteral("Poznamka")).toString();
    // A hold time that merely gets the form through PrectiOkno; the value from the file, already
    // checked in microseconds, replaces the result afterwards.
    okno.Edit2 = QStringLiteral("0");
    Dekl::Byte bity = 0;
    if (!NevyuziteBity(o, &bity)) return NevyuziteBityChyba();

    // Work goes on in a copy, so that a refusal by PrectiOkno cannot leave the caller with a
    // half-filled record.
    Dekl::TORVA out = *r;
    const QString status = Prevodnik::PrectiOkno(okno, QLocale::c(), true, &out);
    // PrectiOkno reports success as a single space, not as an empty text; anything else is the
    // message to pass on.
    if (status != QStringLiteral(" ")) return status;
    // Has to come after PrectiOkno, which was given the hold time 0.
    out.Presah = static_cast<std::uint32_t>(presah);
    out.NevyuziteBity = bity;
    *r = out;
    return {};
}

// Reads a configuration that the dialogs would refuse, such as Baud 12 or Volitelna 0, so that a
// converter's state can be carried as it is. The model serves only the comparison with the file's
// "Model" and does not narrow TX_Mode, which may be up to 3 for every model.
QString FromJsonAsHeld(const QByteArray& json, Dekl::TORVA* r, const QString& model) {
    QJsonObject o;
    const QString form = CheckForm(json, model, &o);
    if (!form.isEmpty()) return form;
    // What each field's registers hold: two bits, one bit, a byte, three bytes, two bytes.
    struct Field {
        const char* key;
        double max;
    };
    // The limits are the largest values of the field widths, e.g. 16777215 = 2^24 - 1 for three
    // bytes. The order is that of the indexes used below to fill the record.
    static constexpr Field kFields[] = {
        {"TX_Mode", 3}, {"RX_Mode", 1},    {"Baud", 255},           {"Parita", 255},
        {"Delka", 255}, {"StopBity", 255}, {"Volitelna", 16777215}, {"Presah", 65535},
    };
    double values[std::size(kFields)] = {};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        if (!WholeNumber(o.value(QLatin1String(f.key)), &values[i]) || values[i] < 0 ||
            values[i] > f.max)
            return QString::fromUtf8(
                       ORVA_TEXT(
                           "KonfiguraceJson",
                           "\"%1\" must be a whole number from 0 to %2 (what its register holds)"))
                .arg(QLatin1String(f.key))
                .arg(static_cast<qint64>(f.max));
    }
    if (!o.value(QStringLiteral("Poznamka")).isString())
        return QString::fromUtf8(ORVA_TEXT("KonfiguraceJson", "\"Poznamka\" must be a string"));
    Dekl::Byte bity = 0;
    if (!NevyuziteBity(o, &bity)) return NevyuziteBityChyba();
    // The note as the dialog takes it: the converter's code page, 45 characters.
    Prevodnik::TOkno okno;
    // Only the note is wanted from PrectiOkno; the rate and hold time here are valid values that
    // keep it from refusing the form, and both are overwritten below.
    okno.Edit1 = QStringLiteral("9600");
    okno.Edit2 = QStringLiteral("0");
    okno.Edit3 = o.value(QStringLiteral("Poznamka")).toString();
    Dekl::TORVA out = *r;
    const QString status = Prevodnik::PrectiOkno(okno, QLocale::c(), true, &out);
    if (status != QStringLiteral(" ")) return status;
    // These assignments must follow PrectiOkno, because they replace what it made of the form's
    // other fields. The casts lose nothing, as each value was checked against its limit in
    // kFields.
    out.TX_Mode = static_cast<Dekl::Byte>(values[0]);
    out.RX_Mode = static_cast<Dekl::Byte>(values[1]);
    out.Baud = static_cast<Dekl::Byte>(values[2]);
    out.Parita = static_cast<Dekl::Byte>(values[3]);
    out.Delka = static_cast<Dekl::Byte>(values[4]);
    out.StopBity = static_cast<Dekl::Byte>(values[5]);
    out.Volitelna = static_cast<std::uint32_t>(values[6]);
    out.Presah = static_cast<std::uint32_t>(values[7]);
    out.NevyuziteBity = bity;
    *r = out;
    return {};
}

// Collects every finding instead of stopping at the first; an empty list means that there are
// none. The limits match those of FromJson, but are applied to a record.
QStringList OutsideRanges(const Dekl::TORVA& r, const QString& model, const char* holds) {
    QStringList out;
    // The caller supplies the wording with a %1 for the value: "holds %1" and 12 give " (holds
    // 12)" after the message.
    auto drzi = [&](unsigned value) {
        return QStringLiteral(" (%1)").arg(QString::fromUtf8(holds).arg(value));
    };
    const struct {
        const char* key;
        const QStringList& items;
        unsigned value;
    } lists[] = {
        {"TX_Mode", TxModesOf(model), r.TX_Mode},
        {"RX_Mode", RxModes(), r.RX_Mode},
        {"Baud", BaudItems(), r.Baud},
        {"Parita", ParityItems(), r.Parita},
        {"Delka", DataBitItems(), r.Delka},
        {"StopBity", StopBitItems(), r.StopBity},
    };
    for (const auto& f : lists)
        if (f.value >= static_cast<unsigned>(f.items.size()))
            out << QString::fromUtf8(
                       ORVA_TEXT("KonfiguraceJson", "\"%1\" must be a whole number from 0 to %2"))
                           .arg(QLatin1String(f.key))
                           .arg(f.items.size() - 1) +
                       drzi(f.value);
    if (r.Volitelna < 300 || r.Volitelna > 500000)
        out << QString::fromUtf8(
                   ORVA_TEXT("KonfiguraceJson",
                             "\"Volitelna\": The Baud rate must be in the range 300-500000 Bd")) +
                   drzi(r.Volitelna);
    if (r.Presah > 65000)
        out << QString::fromUtf8(ORVA_TEXT(
                   "KonfiguraceJson", "\"Presah\": The Hold time must be in the range 0-65 ms")) +
                   drzi(r.Presah);
    // Only the success of the two calculations matters here, so the computed time is not used.
    // They catch combinations of fields whose result is out of range although each field may be
    // within its own limits.
    std::uint16_t us = 0;
    if (!Prevodnik::CasZnaku(r, &us))
        out << QString::fromUtf8(ORVA_TEXT("KonfiguraceJson",
                                           "Incorrect parameter. (the character time it gives is "
                                           "out of range: a write sets registers 0 and 1 to 0)"));
    if (!Prevodnik::DobaPridrzeni(r, &us))
        out << QString::fromUtf8(ORVA_TEXT("KonfiguraceJson",
                                           "Incorrect parameter. (the hold time it gives is out of "
                                           "range: a write sets registers 2 and 3 to 0)"));
    return out;
}

std::span<const TPole> Pole() {
    return kPole;
}

// The match is exact, including case. The pointer leads into the static table and stays valid; an
// unknown key gives null, which CheckForm relies on.
const TPole* PoleKlice(const QString& klic) {
    for (const TPole& p : kPole)
        if (klic == QLatin1String(p.klic)) return &p;
    return nullptr;
}

// Both records go through the JSON form without a model, so the old and new values in the result
// are ready for a JSON report. Equal records give an empty vector.
std::vector<TZmena> Zmeny(const Dekl::TORVA& pred, const Dekl::TORVA& po) {
    const QJsonObject a = QJsonDocument::fromJson(ToJson(pred)).object();
    const QJsonObject b = QJsonDocument::fromJson(ToJson(po)).object();
    std::vector<TZmena> zmeny;
    for (const TPole& p : kPole) {
        // A key that the form leaves out (the uncovered bits when they are 0) counts as 0.
        auto value = [&](const QJsonObject& o) {
            const QJsonValue v = o.value(QLatin1String(p.klic));
            return v.isUndefined() ? QJsonValue(0) : v;
        };
        // The names are easy to swap: pv is the value before (from pred), av the one after (from
        // po).
        const QJsonValue pv = value(a), av = value(b);
        if (pv != av) zmeny.push_back({QLatin1String(p.klic), pv, av});
    }
    return zmeny;
}

QStringList Rozdily(const Dekl::TORVA& wanted, const Dekl::TORVA& device,
                    const QString& wantedName) {
    // A note is shown quoted and escaped as in JSON, so that control characters and quotes in it
    // cannot break up the line.
    auto text = [](const QJsonValue& v) {
        return v.isString() ? QString::fromUtf8(JsonString(v.toString()))
                            : QString::number(v.toInteger());
    };
    QStringList lines;
    // The device is passed as the state before, so Pred is what the converter has and Po what is
    // wanted. The wanted record goes through JakDrzi first, and its result is what gets compared.
    // With the name "file", a wanted Baud of 4 against 7 gives "Baud: file 4, converter 7".
    for (const TZmena& z : Zmeny(device, Prevodnik::JakDrzi(wanted)))
        lines << QStringLiteral("%1: %2 %3, converter %4")
                     .arg(z.Pole, wantedName, text(z.Po), text(z.Pred));
    return lines;
}

QString Listing(const Dekl::TORVA& r) {
    // A code beyond the list is shown as a number, e.g. "code 12", so a record with odd register
    // values can still be listed.
    auto item = [](const QStringList& items, int code) {
        return code < items.size() ? items[code] : QStringLiteral("code %1").arg(code);
    };
    // Code 9 is "custom" and shows the rate in brackets, codes 0 to 8 get the unit, and higher
    // ones appear as a bare code without it.
    QString baud = r.Baud == 9 ? QStringLiteral("custom (%1 Bd)").arg(r.Volitelna)
                               : item(BaudItems(), r.Baud) + (r.Baud < 9 ? " Bd" : "");
    const QString note = platform::Tisknutelne(r.Poznamka);
    // The texts are filled in by one arg call with all nine of them, so a "%1" inside the note
    // stays as it is; chained calls would replace it. No model is known here, hence the full TX
    // mode list.
    return QStringLiteral(
               "TX mode: %1\nRX mode: %2\nBaud rate: %3\nData bits: %4\nParity bit: %5\n"
               "Stop bits: %6\nCustom baud rate: %7 Bd\nHold time: %8 ms\nNote: \"%9\"\n")
               .arg(item(TxModes(), r.TX_Mode), item(RxModes(), r.RX_Mode), baud,
                    item(DataBitItems(), r.Delka), item(ParityItems(), r.Parita),
                    item(StopBitItems(), r.StopBity), QString::number(r.Volitelna),
                    Prevodnik::FormatPresah(r.Presah, QLocale::c()), note) +
           (r.NevyuziteBity != 0
                ? QString::asprintf("Register 59 bits 3-7: 0x%02X\n", unsigned{r.NevyuziteBity})
                : QString());
}

}  // namespace KonfiguraceJson
