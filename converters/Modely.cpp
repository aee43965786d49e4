// The table of converter models.
#include "converters/Modely.h"

#include <QStringList>

#include "platform/Texty.h"

namespace Modely {

namespace {

// Row order is what Vsechny and Nazvy hand out, and the lookups below take the first row that
// fits. The function pointer and the member pointer let a caller reach a model's defaults and its
// TData record without branching on the name.
const TModel kModely[] = {
    {"KX-3916", "RS-232 <=> RS-422/RS-485 converter", &Dekl::DefaultKX3916, &Dekl::TData::CFGKX3916,
     -1},
    {"KX-4916", "RS-422 <=> RS-422/RS-485 converter", &Dekl::DefaultKX4916, &Dekl::TData::CFGKX4916,
     2},
    {"KX-4958", "RS-485 <=> RS-485 repeater", &Dekl::DefaultKX4958, &Dekl::TData::CFGKX4958, 0},
};

}  // namespace

std::span<const TModel> Vsechny() {
    return kModely;
}

const TModel* Podle(const QString& nazev) {
    // The match is exact, case included. The pointer goes into the static table, so it stays valid
    // and is not to be deleted.
    for (const TModel& m : kModely)
        if (nazev == QLatin1String(m.nazev)) return &m;
    return nullptr;
}

const TModel* Identifikovany(const QString& typVerze) {
    // The name may stand anywhere in the text and in any case, so "kx-4916 v.1.00" finds the
    // KX-4916. An empty text finds nothing.
    for (const TModel& m : kModely)
        if (typVerze.contains(QLatin1String(m.nazev), Qt::CaseInsensitive)) return &m;
    return nullptr;
}

QString Nazvy(const QString& spojka) {
    QStringList names;
    for (const TModel& m : kModely) names << m.Nazev();
    // The last name is set apart to follow spojka; back() needs the table to have at least one
    // row.
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + spojka + names.back();
}

TShoda Shoda(const QString& typVerze, const QString& model, Ukon ukon, bool sila) {
    TShoda s;
    s.identifikovany = Identifikovany(typVerze);
    // The expected model: the result keeps Dal and an empty message, whatever the action and sila.
    if (s.identifikovany && s.identifikovany->Nazev() == model) return s;
    const bool okno = ukon == Ukon::OknoCteni || ukon == Ukon::OknoZapis;
    if (!s.identifikovany) {
        if (okno) return s;
        s.postup = Postup::Varovat;
        // NUL characters and outer blanks are taken out of the device's text before it is shown.
        // The two-argument arg() fills both places in one pass, so a "%2" in that text is not
        // replaced.
        s.zprava = QString::fromUtf8(ORVA_TEXT("Modely",
                                               "the device identifies as \"%1\", which names no "
                                               "known model; taken as a %2"))
                       .arg(QString(typVerze).remove(QChar(0)).trimmed(), model);
        return s;
    }
    const QString jiny = s.identifikovany->Nazev();
    // A forced write or plan breaks out with Dal still set, as the reads do, and becomes a warning
    // below; an unforced one returns its refusal here.
    switch (ukon) {
        case Ukon::Zapis:
            if (sila) break;
            s.postup = Postup::Odmitnout;
            s.zprava = QString::fromUtf8(
                           ORVA_TEXT("Modely",
                                     "the converter identifies as a %1, not a %2: the models read "
                                     "the same registers differently, so nothing was written "
                                     "(--force writes anyway)"))
                           .arg(jiny, model);
            return s;
        case Ukon::Plan:
        case Ukon::Aplikace:
            if (sila) break;
            s.postup = Postup::Odmitnout;
            s.zprava = QString::fromUtf8(
                           ORVA_TEXT("Modely",
                                     "the converter identifies as a %1, not a %2: nothing was "
                                     "read or written (an entry's \"force\": true writes anyway)"))
                           .arg(jiny, model);
            return s;
        case Ukon::OknoZapis:
            s.postup = Postup::Zeptat;
            break;
        case Ukon::Cteni:
        case Ukon::Overeni:
        case Ukon::Zaloha:
        case Ukon::OknoCteni:
            break;
    }
    // Only Dal is raised to a warning, so the Zeptat of a dialog's write survives.
    if (s.postup == Postup::Dal) s.postup = Postup::Varovat;
    s.zprava = QString::fromUtf8(ORVA_TEXT("Modely",
                                           "the converter identifies as a %1, not a %2; the "
                                           "models read the same registers differently"))
                   .arg(jiny, model);
    return s;
}

}  // namespace Modely
