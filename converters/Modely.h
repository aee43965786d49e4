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

// ---- A converter that identifies as another model -----------------------------------------------

// What is about to be done with the connected converter, and by whom.
enum class Ukon {
    Cteni,      // read
    Overeni,    // verify: a read compared with a file
    Zapis,      // write
    Zaloha,     // fleet backup: a read saved
    Plan,       // fleet plan: what apply would do, nothing written
    Aplikace,   // fleet apply
    OknoCteni,  // a converter dialog shown, or its read
    OknoZapis,  // a converter dialog's write
};

// What becomes of it when the converter's identification does not name the model it is for.
enum class Postup {
    Dal,        // goes on, nothing to tell
    Varovat,    // goes on, with the message as a warning
    Zeptat,     // asks first, and goes on only when told to (the dialog)
    Odmitnout,  // refuses: nothing is read or written, the message says why
};

// The model check's decision, with the model that the identification names.
struct TShoda {
    Postup postup = Postup::Dal;
    const TModel* identifikovany = nullptr;  // null: the identification names no model
    QString zprava;                          // empty with Dal
};

// The one rule for a converter whose identification (as it answered it, e.g. "KX-4916  v.1.00")
// names another model than `model`, or none. Another model reads the same registers differently:
// the reads (read, verify, backup, a dialog shown or read) warn and go on; a write is refused
// (write, apply, and plan, which tells what apply would do) unless forced (--force, an entry's
// "force": true), and then warns; the dialog asks before it writes. An identification that names
// none of the models is warned about and taken as `model`; the dialog then says nothing, as the
// main window shows the identification. The dialog tells the decision in its own words.
TShoda Shoda(const QString& typVerze, const QString& model, Ukon ukon, bool sila = false);

}  // namespace Modely
