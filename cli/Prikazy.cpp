// orva-cli's table of commands: the rows, the usage and help built from them, and their checks.
#include "cli/Prikazy.h"

#include <algorithm>

#include "cli/Cli.h"
#include "cli/Doktor.h"
#include "cli/Zarizeni.h"

namespace Cli {

namespace {

using Volby::Options;

// ---- The options ----------------------------------------------------------------------------

constexpr TVolba kVolby[] = {
    {"--trace", nullptr, Skupina::Linky, "",
     "print each transaction's log entry as one line on standard error: time,\n"
     "sequence number, bytes sent, bytes received, result code and message,\n"
     "repetitions, line time (Doba485) and round trip (DobaRoz) in ms",
     nullptr},
    {"--count", "N", Skupina::Vlastni, "", "(request) number of requests",
     [](const Options& o) { return o.count != 1; }},
    {"--json", nullptr, Skupina::Vlastni, "", "(read) print JSON",
     [](const Options& o) { return o.json; }},
    {"--force", nullptr, Skupina::Vlastni, "",
     "(write) write also to a converter that identifies as another model,\n"
     "and a file's values outside the dialogs' ranges exactly as saved;\n"
     "(verify) compare such values as saved",
     [](const Options& o) { return o.force; }},
    {"--addresses", "FROM-TO", Skupina::Vlastni, "", nullptr,
     [](const Options& o) { return o.addresses.has_value(); }},
    {"--ports", nullptr, Skupina::Vlastni, "", nullptr, [](const Options& o) { return o.ports; }},
    {"--out", "DIR", Skupina::Vlastni, "dir", nullptr, nullptr},
    {"--jobs", "N", Skupina::Vlastni, "", nullptr, nullptr},
    {"--for-apply", nullptr, Skupina::Vlastni, "", nullptr, nullptr},
    {"--watch", nullptr, Skupina::Vlastni, "", nullptr, nullptr},
    {"--help", nullptr, Skupina::Pred, "", "print this help", nullptr},
    {"--version", nullptr, Skupina::Pred, "", "print the program's name and version", nullptr},
    {"--log", "FILE", Skupina::Deniku, "file", nullptr, nullptr},
    {"--log-max", "MB", Skupina::Deniku, "", nullptr, nullptr},
    {"--inventory", "FILE", Skupina::Linky, "json", nullptr, nullptr},
    {"--converter", "NAME", Skupina::Linky, "converters", nullptr, nullptr},
};

// ---- The commands ---------------------------------------------------------------------------

constexpr const char* kVolbyRequest[] = {"--count"};
// One kind per position, so FC and B2 to B7 make seven entries. The array tells what each word is,
// and not that B2 to B7 may be left out, which only the usage text says.
constexpr Argument kArgumentyRequest[] = {Argument::Cislo, Argument::Cislo, Argument::Cislo,
                                          Argument::Cislo, Argument::Cislo, Argument::Cislo,
                                          Argument::Cislo};
// The rows hold spans over these arrays, not copies. At namespace scope the arrays live as long as
// the program, which the spans in kPrikazy rely on.
constexpr const char* kVolbyRead[] = {"--json"};
constexpr Argument kArgumentyRead[] = {Argument::Model};
// Shared by the rows of write and verify: an option added here is taken by both, and
// ProblemyPrikazu then wants it named in the usage or help of both.
constexpr const char* kVolbyWrite[] = {"--force"};
constexpr Argument kArgumentyWrite[] = {Argument::Model, Argument::Soubor};
// CiziVolba finds that the same commands take these two options, so a complaint about one of them
// names both.
constexpr const char* kVolbyScan[] = {"--addresses", "--ports"};
constexpr const char* kVolbyFleet[] = {"--out", "--json", "--jobs", "--for-apply"};
// The Slovo entry obliges the row to fill slova as well; ChybiVRadku refuses the one without the
// other.
constexpr Argument kArgumentyFleet[] = {Argument::Slovo, Argument::Soubor};
constexpr const char* kSlovaFleet[] = {"plan", "backup", "apply"};
// --port and --device have no row in kVolby; they are link options. Doctor is no command over a
// link, so Bere accepts them for it only because they are named here.
constexpr const char* kVolbyDoctor[] = {"--port", "--device", "--json"};
constexpr const char* kVolbyDevices[] = {"--json", "--watch"};
constexpr Argument kArgumentySchema[] = {Argument::Schema};

// The usage and the help print the rows in this order, and NajdiPrikaz returns the first row whose
// name matches, so a second row of the same name would never be found. Each row sets either
// obsluhaLinky or obsluha; the choice also decides whether the usage shows [OPTIONS] and whether
// Bere accepts the link options.
constexpr TPrikaz kPrikazy[] = {
    {
        .jmeno = "identify",
        .pouziti = "",
        .napoveda = "connect and print the device's identification, e.g. ABCDEFGH v.1.00",
        .volby = {},
        .argumenty = {},
        .slova = {},
        .prevodniky = Prevodniky::Mluvi,
        .porty = false,
        .vstup = nullptr,
        .zprava = nullptr,
        .obsluhaLinky = Obsluha::Identify,
        .obsluha = nullptr,
    },
    {
        .jmeno = "request",
        .pouziti = "FC [B2 B3 B4 B5 B6 B7] [--count N]",
        .napoveda = "connect, then send function code FC with request bytes 2 to 7\n"
                    "(decimal, or hex with 0x; default 0) N times; prints the status byte and the\n"
                    "four data bytes, or with N > 1 a summary of the round-trip times",
        .volby = kVolbyRequest,
        .argumenty = kArgumentyRequest,
        .slova = {},
        // A function code may be one that writes.
        .prevodniky = Prevodniky::Zapisuje,
        .porty = false,
        .vstup = nullptr,
        .zprava = nullptr,
        .obsluhaLinky = Obsluha::Request,
        .obsluha = nullptr,
    },
    {
        .jmeno = "read",
        .pouziti = "MODEL [--json]",
        .napoveda = "connect and read the converter's configuration; --json prints one JSON\n"
                    "object (the format that write takes)",
        .volby = kVolbyRead,
        .argumenty = kArgumentyRead,
        .slova = {},
        .prevodniky = Prevodniky::Mluvi,
        .porty = false,
        .vstup = nullptr,
        .zprava = "config",
        .obsluhaLinky = Obsluha::Read,
        .obsluha = nullptr,
    },
    {
        .jmeno = "write",
        .pouziti = "MODEL FILE [--force]  (FILE \"-\" reads standard input)",
        .napoveda = "connect and write the configuration of FILE, each register verified;\n"
                    "refused when the converter identifies as another model or FILE holds\n"
                    "values outside the dialogs' ranges (--force writes anyway, each such\n"
                    "value warned of). A backup puts back every register byte that read\n"
                    "takes, the bits no field covers too; registers 0 to 3 are derived\n"
                    "from the fields at every write, never taken from FILE. Ctrl-C, SIGTERM\n"
                    "or SIGHUP stops after the register in flight and says how far the\n"
                    "write got",
        .volby = kVolbyWrite,
        .argumenty = kArgumentyWrite,
        .slova = {},
        .prevodniky = Prevodniky::Zapisuje,
        .porty = false,
        .vstup = "config",
        .zprava = nullptr,
        .obsluhaLinky = Obsluha::Write,
        .obsluha = nullptr,
    },
    {
        .jmeno = "verify",
        .pouziti = "MODEL FILE [--force]  (compare the converter with FILE)",
        .napoveda = "connect, read the converter and compare it with FILE; one line per\n"
                    "field that differs (exit 0 equal, 1 different); a backup's values\n"
                    "outside the dialogs' ranges are compared with --force",
        .volby = kVolbyWrite,
        .argumenty = kArgumentyWrite,
        .slova = {},
        .prevodniky = Prevodniky::Mluvi,
        .porty = false,
        .vstup = "config",
        .zprava = nullptr,
        .obsluhaLinky = Obsluha::Verify,
        .obsluha = nullptr,
    },
    {
        .jmeno = "scan",
        .pouziti = "[--addresses FROM-TO] [--ports]",
        .napoveda = "look for converters on the link: for each rate of the link (or --baud\n"
                    "only) address 0, then --addresses FROM-TO, with no repetitions and a\n"
                    "time-out that covers the request and its reply at the rate and a\n"
                    "margin; one line per converter found, at its own address (exit 0\n"
                    "found, 1 none). --ports (com, mcom) tries every serial device present\n"
                    "instead of one port; Ctrl-C stops and prints what was found.\n"
                    "{scan}",
        .volby = kVolbyScan,
        .argumenty = {},
        .slova = {},
        .prevodniky = Prevodniky::Mluvi,
        .porty = false,
        .vstup = nullptr,
        .zprava = nullptr,
        .obsluhaLinky = Obsluha::Scan,
        .obsluha = nullptr,
    },
    {
        .jmeno = "fleet",
        .pouziti = "plan|backup|apply INVENTORY [--out DIR] [--json] [--jobs N] [--for-apply]",
        .napoveda = "many converters from one inventory (JSON, \"-\" standard input): plan\n"
                    "shows what apply would change, apply writes the registers that differ,\n"
                    "backup --out DIR saves each converter as DIR/NAME.json (plan and apply\n"
                    "with --out too, as read before any write); one status per\n"
                    "converter, --json one report (exit 0 done, 1 a converter failed, 2 bad\n"
                    "inventory, 3 plan found changes); see docs/fleet.md",
        .volby = kVolbyFleet,
        .argumenty = kArgumentyFleet,
        .slova = kSlovaFleet,
        .prevodniky = Prevodniky::Zapisuje,
        .porty = false,
        .vstup = "inventory",
        .zprava = "fleet-report",
        .obsluhaLinky = nullptr,
        .obsluha = Fleet,
    },
    {
        .jmeno = "doctor",
        .pouziti = "[--port N | --device PATH] [--json]",
        .napoveda = "check every serial device (or the one of --port or --device) without\n"
                    "opening it: access, other programs holding it, brltty, ModemManager,\n"
                    "the FTDI latency timer, ttyS names without a UART, USB serial chips\n"
                    "that no driver took; each problem with its fix (--json: one JSON\n"
                    "object; exit 0 nothing wrong, 1 a problem found)",
        .volby = kVolbyDoctor,
        .argumenty = {},
        .slova = {},
        .prevodniky = Prevodniky::Zadne,
        .porty = true,
        .vstup = nullptr,
        .zprava = "doctor-report",
        .obsluhaLinky = nullptr,
        .obsluha = [](const QStringList& args, std::FILE* out, std::FILE* err,
                      std::FILE*) { return Doktor(args, out, err); },
    },
    {
        .jmeno = "devices",
        .pouziti = "[--json] [--watch]",
        .napoveda = "list the serial devices present (path, COM number, by-id name, USB\n"
                    "product and serial number); --watch then prints a line as each comes\n"
                    "(+) or goes (-) until Ctrl-C; --json: one JSON object, or with --watch\n"
                    "one per line per change",
        .volby = kVolbyDevices,
        .argumenty = {},
        .slova = {},
        .prevodniky = Prevodniky::Zadne,
        .porty = true,
        .vstup = nullptr,
        .zprava = "devices-report",
        .obsluhaLinky = nullptr,
        .obsluha = [](const QStringList& args, std::FILE* out, std::FILE* err,
                      std::FILE*) { return Zarizeni(args, out, err); },
    },
    {
        .jmeno = "schema",
        .pouziti = "[NAME]                     (a JSON Schema; none: their names)",
        .napoveda = "print the JSON Schema (draft 2020-12) of a file or report: config\n"
                    "(read --json, write, verify), inventory, fleet-report, doctor-report,\n"
                    "devices-report; without NAME list them. They are installed in\n"
                    "/usr/share/orva/schemas/ as well",
        .volby = {},
        .argumenty = kArgumentySchema,
        .slova = {},
        .prevodniky = Prevodniky::Zadne,
        .porty = false,
        .vstup = nullptr,
        .zprava = nullptr,
        .obsluhaLinky = nullptr,
        .obsluha = [](const QStringList& args, std::FILE* out, std::FILE* err,
                      std::FILE*) { return Schema(args, out, err); },
    },
};

// Gives only a yes or no, since the message of static_assert has to be a fixed text. To learn
// which piece is missing, call ChybiVRadku or ProblemyPrikazu on the row.
constexpr bool UplnaTabulka() {
    for (const TPrikaz& p : kPrikazy)
        if (ChybiVRadku(p)) return false;
    return true;
}
#if ORVA_RADKY_PRI_PREKLADU
// A row with no handler, with two, or with an empty help entry stops the build here rather than
// failing when a user runs the command.
static_assert(UplnaTabulka(), "a command's row lacks a piece (ChybiVRadku names it)");
#endif

// Lines laid out after a head of 18 columns: "  read            connect and ...".
QString Zaznam(const QString& head, const char* lines) {
    // The head is padded on the right to 16 columns after two blanks, which gives the 18 that the
    // later lines are indented by: "read" gets 12 blanks behind it. A longer head is not cut, it
    // pushes its first line to the right, and one of exactly 16 leaves no gap before the text.
    QString text;
    const QStringList split = QString::fromLatin1(lines).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < split.size(); ++i)
        text += (i == 0 ? QStringLiteral("  %1").arg(head, -16) : QString(18, QLatin1Char(' '))) +
                split[i] + QLatin1Char('\n');
    return text;
}

}  // namespace

// The span looks into the constant table, so it and pointers to its rows stay valid for the whole
// run.
std::span<const TVolba> VolbyPrikazu() {
    return kVolby;
}

// The comparison is exact and includes the dashes: "--count" finds its row, "count" and "--Count"
// find none. Link options such as --port give null too, so callers look those up with
// Volby::VolbaLinky.
const TVolba* VolbaPrikazu(const QString& jmeno) {
    for (const TVolba& v : kVolby)
        if (jmeno == QLatin1String(v.jmeno)) return &v;
    return nullptr;
}

std::span<const TPrikaz> Prikazy() {
    return kPrikazy;
}

// Exact match, case included. The pointer leads into the constant table: nobody frees it, and it
// may be kept.
const TPrikaz* NajdiPrikaz(const QString& jmeno) {
    for (const TPrikaz& p : kPrikazy)
        if (jmeno == QLatin1String(p.jmeno)) return &p;
    return nullptr;
}

// The table is asked first; a name it does not hold is looked up among the link options, which are
// stored without dashes, so "--port" is sought as "port". Every link option counts as taking a
// value. An unknown option gives false here, whereas KdePrikaz skips a word after it.
bool SHodnotou(const QString& volba) {
    if (const TVolba* v = VolbaPrikazu(volba)) return v->hodnota != nullptr;
    return volba.startsWith(QLatin1String("--")) && Volby::VolbaLinky(volba.mid(2)) != nullptr;
}

// Walks the words and steps over options with their values. In "--trace --port 3 read", --trace is
// known to take no value, --port is not in the table and so takes 3 along, and the result is 3,
// the place of "read". Only two dashes make an option: a lone "-" counts as the command word.
qsizetype KdePrikaz(const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1String("--"))) return i;
        // An option that is not known to take no value is taken to have one.
        const TVolba* v = VolbaPrikazu(args[i]);
        // Steps onto the value, and the loop's own step then passes it. When the option is the
        // last word, the index runs beyond the end and the loop simply stops.
        if (!v || v->hodnota) ++i;
    }
    return -1;
}

// An empty word on the command line gives an empty string as well; KdePrikaz tells the two cases
// apart, with an index for the empty word and -1 for none.
QString Prikaz(const QStringList& args) {
    const qsizetype i = KdePrikaz(args);
    return i < 0 ? QString() : args[i];
}

// The row's own list comes first and wins over the groups, which is how doctor gets --port. Next
// the option's group decides, and last the link options. Fleet, for example, takes --log because
// it talks to converters, but not --trace, because it has no obsluhaLinky.
bool TPrikaz::Bere(const QString& volba) const {
    if (std::any_of(volby.begin(), volby.end(),
                    [&](const char* v) { return volba == QLatin1String(v); }))
        return true;
    // Each group returns, so an option of the table never reaches the link option test below. A
    // new Skupina value needs its own case here, or its options would be treated like names that
    // the table does not hold.
    if (const TVolba* v = VolbaPrikazu(volba)) {
        switch (v->skupina) {
            case Skupina::Vlastni:
                return false;
            case Skupina::Linky:
                return PresLinku();
            case Skupina::Deniku:
                return prevodniky != Prevodniky::Zadne;
            case Skupina::Pred:
                return true;
        }
    }
    // The dashes are tested before two characters are cut off; otherwise any word with "port"
    // after its first two characters would pass as --port.
    return PresLinku() && volba.startsWith(QLatin1String("--")) &&
           Volby::VolbaLinky(volba.mid(2)) != nullptr;
}

// Counts from 0 among the positional arguments, without the command word: 0 for read, write and
// verify, -1 for the other rows.
int TPrikaz::PoradiModelu() const {
    const auto i = std::find(argumenty.begin(), argumenty.end(), Argument::Model);
    return i == argumenty.end() ? -1 : static_cast<int>(i - argumenty.begin());
}

// Goes through kVolby in table order and reports only the first option that does not fit. With
// read and a count of 5, --count is given, read does not take it and only request does, so the
// text is "--count is for request only".
QString CiziVolba(const TPrikaz* p, const Volby::Options& o) {
    // The commands over a link that take an option: "write and verify".
    auto berou = [](const char* volba) {
        // Only commands over a link are listed, so for --json this gives read alone, although
        // fleet, doctor and devices have it in their rows. The names come in table order, which
        // lets two such lists be compared directly.
        QStringList jmena;
        for (const TPrikaz& q : kPrikazy)
            if (q.PresLinku() && q.Bere(QLatin1String(volba))) jmena << QLatin1String(q.jmeno);
        return jmena;
    };
    for (const TVolba& v : kVolby) {
        // Passed over are options with no dana, options whose parsed value equals the default (a
        // count of 1 looks the same as no --count), and options that the command takes. With p
        // null the last test drops out, so any option found to be given is reported.
        if (!v.dana || !v.dana(o) || (p && p->Bere(QLatin1String(v.jmeno)))) continue;
        const QStringList kdo = berou(v.jmeno);
        QStringList skupina;
        // Gathers the options that exactly the same commands take, whether given or not:
        // --addresses alone still yields "--addresses and --ports". The option v matches itself,
        // so the list is never empty.
        for (const TVolba& w : kVolby)
            if (w.dana && berou(w.jmeno) == kdo) skupina << QLatin1String(w.jmeno);
        return QStringLiteral("%1 %2 for %3 only")
            .arg(Volby::Vycet(skupina),
                 skupina.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                 Volby::Vycet(kdo));
    }
    return {};
}

// Runs ChybiVRadku first and returns at once if it finds something: the code below reads pouziti
// and napoveda and cuts two dashes off each option, which is sound only for a whole row. After
// that the problems are collected, so one call reports them all.
QStringList ProblemyPrikazu(const TPrikaz& p) {
    const QString jmeno = QLatin1String(p.jmeno ? p.jmeno : "(no name)");
    if (const char* chybi = ChybiVRadku(p))
        return {QStringLiteral("%1: the row lacks %2").arg(jmeno, QLatin1String(chybi))};
    QStringList problems;
    const QString pouziti = QString::fromLatin1(p.pouziti);
    // The blank keeps the last word of the usage apart from the first word of the help.
    const QString texty = pouziti + QLatin1Char(' ') + QString::fromLatin1(p.napoveda);
    for (const char* v : p.volby) {
        const QString volba = QLatin1String(v);
        // An option may come from either table: doctor's --port is unknown to VolbaPrikazu but is
        // found among the link options as "port".
        if (!VolbaPrikazu(volba) && !Volby::VolbaLinky(volba.mid(2)))
            problems << QStringLiteral("%1: %2 is no option of the program").arg(jmeno, volba);
        else if (!texty.contains(volba))
            problems << QStringLiteral("%1: its usage and help do not name %2").arg(jmeno, volba);
    }
    // Every option that the usage line shows is one that the command takes.
    for (qsizetype i = pouziti.indexOf(QLatin1String("--")); i >= 0;
         i = pouziti.indexOf(QLatin1String("--"), i + 2)) {
        // Starts behind the dashes and takes lower-case letters, digits and hyphens. In
        // "[--for-apply]" it stops at the bracket and yields "--for-apply"; in "--addresses
        // FROM-TO" it stops at the blank.
        qsizetype end = i + 2;
        while (end < pouziti.size() && (pouziti[end].isLower() || pouziti[end].isDigit() ||
                                        pouziti[end] == QLatin1Char('-')))
            ++end;
        // Bere is asked rather than the row's list, so a usage line may also show options that the
        // command gets through its group or through the link.
        const QString volba = pouziti.mid(i, end - i);
        if (!p.Bere(volba))
            problems << QStringLiteral("%1: its usage shows %2, which it does not take")
                            .arg(jmeno, volba);
        // The loop's step searches from i + 2, so this makes the search go on exactly at end,
        // behind the name just read.
        i = end - 2;
    }
    // Null means that the row has no such schema and is skipped. SchemaText returns empty text
    // both for a name it does not list and for a resource that cannot be opened, so either one is
    // reported.
    for (const char* schema : {p.vstup, p.zprava})
        if (schema && SchemaText(QLatin1String(schema)).isEmpty())
            problems << QStringLiteral("%1: the program has no schema \"%2\"")
                            .arg(jmeno, QLatin1String(schema));
    return problems;
}

// For read this gives "orva-cli [OPTIONS] read MODEL [--json]"; fleet, doctor, devices and schema
// come without [OPTIONS], since they have no link handler.
QString Pouziti(const TPrikaz& p) {
    QString text = QStringLiteral("orva-cli ");
    if (p.PresLinku()) text += QStringLiteral("[OPTIONS] ");
    text += QLatin1String(p.jmeno);
    // An empty usage, as identify has, adds no trailing blank. The pointer itself must not be
    // null, which ChybiVRadku demands of each row.
    if (*p.pouziti) text += QLatin1Char(' ') + QString::fromLatin1(p.pouziti);
    return text;
}

QString PouzitiPrikazu() {
    QString text;
    for (const TPrikaz& p : kPrikazy) text += QStringLiteral("  ") + Pouziti(p) + QLatin1Char('\n');
    return text;
}

// The texts are passed on as they stand, so the "{scan}" mark in the entry of scan is still in the
// result and has to be replaced before printing.
QString NapovedaPrikazu() {
    QString text;
    for (const TPrikaz& p : kPrikazy) text += Zaznam(QLatin1String(p.jmeno), p.napoveda);
    return text;
}

QString NapovedaVoleb() {
    QString text;
    for (const TVolba& v : kVolby) {
        // A null napoveda keeps the option out of this list only; VolbaPrikazu and Bere still know
        // it.
        if (!v.napoveda) continue;
        QString head = QLatin1String(v.jmeno);
        // The placeholder becomes part of the head, as in "--count N", and counts towards the 16
        // columns of Zaznam.
        if (v.hodnota) head += QLatin1Char(' ') + QLatin1String(v.hodnota);
        text += Zaznam(head, v.napoveda);
    }
    return text;
}

}  // namespace Cli
