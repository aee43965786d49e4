// A converter configuration as a JSON object, and the item lists its fields choose from.
#pragma once

#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "data/Dekl.h"
#include "platform/Texty.h"

namespace KonfiguraceJson {

// The item lists of the converter dialogs; a field's code is its item's position.
const QStringList& TxModes();       // "ORVA", "ON", "DTR", "RTS"
const QStringList& RxModes();       // "RS-485", "RS-422"
const QStringList& BaudItems();     // "600" ... "115200", "custom"
const QStringList& ParityItems();   // "no", "yes"
const QStringList& DataBitItems();  // "5" ... "8"
const QStringList& StopBitItems();  // "1", "2"

// The transmitter modes that a model's dialog offers: all four for the KX-3916, "ORVA" and "ON"
// for the KX-4916. The KX-4958 has no list of its own and keeps the modes as read, so any mode
// that the register can hold is taken.
const QStringList& TxModesOf(const QString& model);

// One field of a configuration: its key in the JSON form, its label in the converter dialogs, the
// dialog's item list (none for a value typed in) and the unit its value is shown in ("Bd", "ms").
struct TPole {
    const char* klic;
    const char* popis;
    const QStringList& (*polozky)();
    const char* jednotka;
};
// Every field, in the order of the JSON form; the last, kKlicNevyuzitych, may be left out.
std::span<const TPole> Pole();
// The key of the bits of register 59 that no field covers (bits 3 to 7, as they sit in the
// register): a converter set by other means may hold them, and a backup keeps them.
inline constexpr const char* kKlicNevyuzitych = "NevyuziteBity";
// The field of a key ("Presah"); null for none.
const TPole* PoleKlice(const QString& klic);

// One field in which two configurations differ, each value as the JSON form holds it.
struct TZmena {
    QString Pole;
    QJsonValue Pred, Po;
};
// The fields in which po differs from pred, in the order of the JSON form. Each record is taken
// as it is given: Prevodnik::JakDrzi first compares them as the converter would keep them.
std::vector<TZmena> Zmeny(const Dekl::TORVA& pred, const Dekl::TORVA& po);

// One object with the keys TX_Mode, RX_Mode, Baud, Parita, Delka, StopBity, Volitelna, Presah,
// Poznamka, in that order, and NevyuziteBity last when they are not 0; with a model ("KX-3916",
// "KX-4916", "KX-4958") a key Model comes first, so that a saved file says which converter it
// belongs to. Every register byte that a read takes is there: the file puts the converter back
// as it was, but for registers 0 to 3, which a write derives from the fields.
QByteArray ToJson(const Dekl::TORVA& r, const QString& model = {});

// Parses and checks a configuration as the converter dialog of the model checks its controls
// (the transmitter mode against TxModesOf(model)); on success returns an empty text and fills r
// (the note padded as the dialog pads it), otherwise the message. A file whose Model names another
// model is refused; one without Model is taken. Without a model any model's file is taken. The text
// is read by CteniJson::Precti, with its refusals (a key given twice among them). NevyuziteBity
// left out is 0.
QString FromJson(const QByteArray& json, Dekl::TORVA* r, const QString& model = {});

// Parses a configuration as the converter holds it, for putting a backup back: every value that
// its registers can hold is taken (TX_Mode 0-3, RX_Mode 0-1, Baud, Parita, Delka and StopBity
// 0-255, Volitelna up to 16777215, Presah up to 65535 µs), also outside the dialogs' ranges; the
// file's form, its Model and the note are checked as FromJson checks them. An empty text on
// success (r filled, the note padded), otherwise the message.
QString FromJsonAsHeld(const QByteArray& json, Dekl::TORVA* r, const QString& model = {});

// The values of a configuration that the model's dialog would not take, one text each, e.g.
// "\"Baud\" must be a whole number from 0 to 9 (the converter holds 251)", `holds` saying where
// the values are with %1 for the value (kDrziPrevodnik, kDrziKonfigurace); the derived timing
// values that do not fit their registers too (a write sets those registers to 0). Empty when the
// dialog takes them all.
QStringList OutsideRanges(const Dekl::TORVA& r, const QString& model, const char* holds);
inline constexpr const char* kDrziPrevodnik =
    ORVA_TEXT("KonfiguraceJson", "the converter holds %1");
inline constexpr const char* kDrziKonfigurace =
    ORVA_TEXT("KonfiguraceJson", "the configuration holds %1");

// The fields in which the converter as read (device) differs from a wanted configuration, one
// line each, "Presah: file 1500, converter 200" (file standing for what the wanted side is
// called). The wanted side is first taken as the converter would keep it after a write (the note
// cut to what it holds), so that only real differences count. Empty when they agree.
QStringList Rozdily(const Dekl::TORVA& wanted, const Dekl::TORVA& device,
                    const QString& wantedName = QStringLiteral("file"));

// A readable listing in words, one field per line; control characters of the note are shown as
// \xNN (and a backslash as \\), so that nothing of it reaches a terminal as a command.
QString Listing(const Dekl::TORVA& r);

}  // namespace KonfiguraceJson
