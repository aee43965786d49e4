// The converter models: one table of their names, defaults, records and the transmitter modes
// their dialogs offer, for the command line, the fleet, the dialogs and the sequences.
#pragma once

#include <QString>
#include <span>

#include "data/Dekl.h"

namespace Modely {

struct TModel {
    const char* nazev;                 // "KX-3916": the MODEL of the command line and the files
    const char* popis;                 // "RS-232 <=> RS-422/RS-485 converter"
    Dekl::TORVA (*vychozi)();          // its defaults
    Dekl::TORVA Dekl::TData::*zaznam;  // its record in TData
    int rezimyTx;  // the transmitter modes it takes: -1 every one, 2 the first two, 0 none (its
                   // dialog shows no such list)

    QString Nazev() const { return QLatin1String(nazev); }
    // Its dialog's caption, as the translations know it: " KX-3916  -  RS-232 <=> ...".
    QString Titulek() const {
        return QStringLiteral(" %1  -  %2").arg(QLatin1String(nazev), QLatin1String(popis));
    }
    // Its dialog shows the transmitter and receiver mode lists.
    bool Rezimy() const { return rezimyTx != 0; }
};

// Every model, in the order of the menus.
std::span<const TModel> Vsechny();
// The model of a name ("KX-4916"); null for none.
const TModel* Podle(const QString& nazev);
// The model that a converter's identification ("KX-4916 v.1.00") names; null for none.
const TModel* Identifikovany(const QString& typVerze);
// The models' names joined: "KX-3916, KX-4916 or KX-4958" with spojka " or ".
QString Nazvy(const QString& spojka = QStringLiteral(" or "));

}  // namespace Modely
