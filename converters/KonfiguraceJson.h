// A converter configuration as a JSON object, and the item lists its fields choose from.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "data/Dekl.h"

namespace KonfiguraceJson {

// The item lists of the converter dialogs; a field's code is its item's position.
const QStringList& TxModes();       // "ORVA", "ON", "DTR", "RTS"
const QStringList& RxModes();       // "RS-485", "RS-422"
const QStringList& BaudItems();     // "600" ... "115200", "custom"
const QStringList& ParityItems();   // "no", "yes"
const QStringList& DataBitItems();  // "5" ... "8"
const QStringList& StopBitItems();  // "1", "2"

// One object with exactly the keys TX_Mode, RX_Mode, Baud, Parita, Delka, StopBity, Volitelna,
// Presah, Poznamka, in that order.
QByteArray ToJson(const Dekl::TORVA& r);

// Parses and checks a configuration as the converter dialog checks its controls; on success
// returns an empty text and fills r (the note padded as the dialog pads it), otherwise the message.
QString FromJson(const QByteArray& json, Dekl::TORVA* r);

// A readable listing in words, one field per line.
QString Listing(const Dekl::TORVA& r);

}  // namespace KonfiguraceJson
