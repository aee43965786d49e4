// The table of converter models.
#include "converters/Modely.h"

#include <QStringList>

namespace Modely {

namespace {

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
    for (const TModel& m : kModely)
        if (nazev == QLatin1String(m.nazev)) return &m;
    return nullptr;
}

const TModel* Identifikovany(const QString& typVerze) {
    for (const TModel& m : kModely)
        if (typVerze.contains(QLatin1String(m.nazev), Qt::CaseInsensitive)) return &m;
    return nullptr;
}

QString Nazvy(const QString& spojka) {
    QStringList names;
    for (const TModel& m : kModely) names << m.Nazev();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + spojka + names.back();
}

}  // namespace Modely
