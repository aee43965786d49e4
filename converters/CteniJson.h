// The one reader of the JSON texts the program takes: configurations, inventories and the rest.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QtGlobal>
#include <initializer_list>

#include "platform/Texty.h"

namespace CteniJson {

// The largest JSON text the program reads, a file or standard input: 1 MiB.
inline constexpr qint64 kNejvic = 1 << 20;
// How deeply objects and lists may nest; the program's own files nest four levels at most.
inline constexpr int kHloubka = 32;

// The text read as one JSON document, with the refusals that every input takes alike: more than
// kNejvic bytes, a text that is no valid JSON, objects and lists nested deeper than kHloubka, a key
// that an object names twice (the parser would keep the last silently), a NUL character in a key
// or a text (it would cut a device path short where the text meets the system), and a \u escape
// of half a surrogate pair (no character). The first problem in the text's order comes back,
// saying where (the line, and the place as converters[1].link.device), marked for translation,
// with the file's own words shown as escapes; on success an empty text and the document.
//
// nulDovolen names the places (as the messages name them) whose text may hold NUL: a
// configuration's Poznamka holds the converter's note byte for byte, and byte 0 of its code page
// is U+0000, so that a backup of a note holding zero bytes goes back as it was.
[[nodiscard]] QString Precti(const QByteArray& json, QJsonDocument* doc,
                             std::initializer_list<const char*> nulDovolen = {});

}  // namespace CteniJson
