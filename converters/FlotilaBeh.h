// The run over a fleet's inventory: plan, backup and apply over its converters, lines side by
// side, each converter in its steps (connect, model check, read, backup, plan, write, verify).
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "converters/Flotila.h"
#include "data/Dekl.h"

namespace Flotila {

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
    // The model that the identification names; empty when it names none or no link opened.
    QString IdentifikovanyModel;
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

}  // namespace Flotila
