// orva-cli's table of commands and of the options besides the link options: what usage, help,
// completion, the option checks, the guard and the dispatch take.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <span>
#include <string_view>

#include "converters/Volby.h"
#include "data/Dekl.h"

namespace Cli {

// ---- The options besides the link options ----------------------------------------------------

// Which commands an option belongs to.
enum class Skupina {
    Vlastni,  // the commands whose row names it
    Linky,    // every command over a link ([OPTIONS] in the usage): --trace, --inventory ...
    Deniku,   // every command that talks to converters, fleet too: --log, --log-max
    Pred,     // before any command: --help, --version
};

struct TVolba {
    const char* jmeno;    // "--count"
    const char* hodnota;  // its value in the usage: "N"; null: it takes none
    Skupina skupina;
    // What completion offers as its value: "dir", "file", "json" (a JSON file), "converters" (the
    // inventory's names); "" nothing (a number, a range).
    const char* doplneni;
    // Its lines in the help's option list ('\n' between them); null: the commands' help or the
    // transaction log's section tells it.
    const char* napoveda;
    // For the commands over a link: whether the parsed options hold it (null: not parsed there).
    bool (*dana)(const Volby::Options& o);
};

// Every such option, in the help's order.
std::span<const TVolba> VolbyPrikazu();
// The row of a name with its dashes, null when it is none of them.
const TVolba* VolbaPrikazu(const QString& jmeno);

// ---- The commands --------------------------------------------------------------------------

// What a command does with converters. Every command that talks to one runs under the guard
// (Straz) and takes the transaction log's options.
enum class Prevodniky {
    Zadne,    // none: it looks at the system or prints a text of its own
    Mluvi,    // it reads them
    Zapisuje  // it may change their registers
};

// What a positional argument is, for completion and for a model taken from the inventory.
enum class Argument {
    Model,   // MODEL: one of the converter models
    Soubor,  // a JSON file, "-" standard input
    Slovo,   // one of the row's words (fleet's plan, backup, apply)
    Schema,  // the name of a JSON Schema
    Cislo,   // a number: nothing to offer
};

// The handler of a command over a link: the parsed options, the record it connects.
using ObsluhaLinky = int (*)(const Volby::Options& o, Dekl::TData* dat, std::FILE* out,
                             std::FILE* err, std::FILE* in);
// The handler of any other command: the words of the command line without the command word.
using ObsluhaSlov = int (*)(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in);

struct TPrikaz {
    const char* jmeno;  // "read"
    // The usage line after the command word, verbatim: "MODEL [--json]" ("" for none).
    const char* pouziti;
    // The help entry's lines ('\n' between them); "{scan}" stands for the time-outs of scan.
    const char* napoveda;
    std::span<const char* const> volby;  // its own options, by name with dashes
    std::span<const Argument> argumenty;
    std::span<const char* const> slova;  // the words of its Argument::Slovo
    Prevodniky prevodniky;
    bool porty;          // it looks at the serial devices and the settings file's COM numbers
    const char* vstup;   // the schema of the file it takes; null: none
    const char* zprava;  // the schema of its JSON output (--json); null: none
    // Exactly one of them: a command over a link takes the link options ([OPTIONS]).
    ObsluhaLinky obsluhaLinky;
    ObsluhaSlov obsluha;

    bool PresLinku() const { return obsluhaLinky != nullptr; }
    // Whether the command takes an option of the table, or a link option (by name with dashes).
    bool Bere(const QString& volba) const;
    // Where MODEL stands among the arguments, -1 when it takes none.
    int PoradiModelu() const;
};

// Whether the rows are checked when they compile. Under the sanitizers a function's address is no
// constant (null pointer checks are kept), so there the same checks hold them at run time only
// (ProblemyPrikazu, which the tests run over every row).
#if defined(__SANITIZE_ADDRESS__)
#define ORVA_RADKY_PRI_PREKLADU 0
#else
#define ORVA_RADKY_PRI_PREKLADU 1
#endif

// The piece of a row that is missing or does not fit, null when the row is whole: the checks
// that need no other table, so that the table itself is held to them when it compiles.
constexpr const char* ChybiVRadku(const TPrikaz& p) {
    if (!p.jmeno || !*p.jmeno) return "a name";
    if (!p.pouziti) return "a usage";
    if (!p.napoveda || !*p.napoveda) return "a help entry";
    if ((p.obsluhaLinky != nullptr) == (p.obsluha != nullptr)) return "one handler";
    bool slovo = false;
    for (const Argument a : p.argumenty) slovo = slovo || a == Argument::Slovo;
    if (slovo != !p.slova.empty()) return "the words of its word argument";
    if (p.zprava && !*p.zprava) return "the name of its report's schema";
    for (const char* v : p.volby)
        if (!v || std::string_view(v).substr(0, 2) != "--") return "options named with dashes";
    return nullptr;
}

// Every command, in the usage's order.
std::span<const TPrikaz> Prikazy();
// The row of a command word, null when it is none.
const TPrikaz* NajdiPrikaz(const QString& jmeno);
// The command word of a command line: the first word that is neither an option nor an option's
// value ("doctor", "identify" ...), empty when there is none.
QString Prikaz(const QStringList& args);
// Where that word stands, -1 when there is none.
qsizetype KdePrikaz(const QStringList& args);
// Whether an option (with dashes) takes a value: the link options and those of the table with
// one.
bool SHodnotou(const QString& volba);

// The first option of the table among the parsed options that the command (null: one not known)
// does not take, as a usage error's message that names it with the options that belong to the
// same commands: "--addresses and --ports are for scan only"; empty when there is none.
QString CiziVolba(const TPrikaz* p, const Volby::Options& o);

// What does not fit between a row and the other tables: options that no table has, options of
// the row that its usage and help do not name, options in its usage that it does not take, a
// report's schema that the program does not have. Empty: the row is whole.
QStringList ProblemyPrikazu(const TPrikaz& p);

// A command's usage line: "orva-cli doctor [--port N | --device PATH] [--json]".
QString Pouziti(const TPrikaz& p);
// The usage lines of the commands, their entries in the help, and the help's lines of the options
// of the table that have them.
QString PouzitiPrikazu();
QString NapovedaPrikazu();
QString NapovedaVoleb();

// The handlers of the commands over a link (cli/Cli.cpp).
namespace Obsluha {
int Identify(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err,
             std::FILE* in);
int Request(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err,
            std::FILE* in);
int Read(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in);
int Write(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in);
int Verify(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err,
           std::FILE* in);
int Scan(const Volby::Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in);
}  // namespace Obsluha

}  // namespace Cli
