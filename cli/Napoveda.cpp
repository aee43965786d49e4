// orva-cli's usage and help texts: the commands' lines come from the table of commands, the link
// options' lines from the core's table of them.
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "cli/Cli.h"
#include "cli/Prikazy.h"
#include "converters/Modely.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"

namespace Cli {

namespace {

// The usage lines after the commands'; {options} stands for the link options' lines.
const char kUsageText[] =
    "  orva-cli --help | --version\n"
    "  MODEL: {models}\n"
    "OPTIONS: {options}\n"
    "         --trace   (each transaction on stderr)\n"
    "         --log FILE [--log-max MB]   --inventory FILE --converter NAME\n";

// The options of the transaction log and of a converter by its inventory name.
const char kDenikAInventar[] =
    "\n"
    "Transaction log and inventory (every command that talks to a converter, fleet too):\n"
    "  --log FILE      append one JSON line per link transaction to FILE: time (UTC),\n"
    "                  interface, link, address, request and reply (hex), result and its text,\n"
    "                  line_ms and total_ms; safe for several programs logging to one file;\n"
    "                  a regular file only (no link, FIFO or device), lines whole or none\n"
    "  --log-max MB    rotate FILE to FILE.1 before it would grow past MB mebibytes\n"
    "                  (1..1048576, default 64)\n"
    "  --inventory FILE --converter NAME\n"
    "                  take the link and the model from the inventory's entry NAME (its\n"
    "                  defaults applied as in fleet); link options given here win over the\n"
    "                  entry's, and MODEL may be left out\n"
    "  e.g. orva-cli --inventory plant.json --converter line-a read --json\n";

// Help() appends this text last and as it stands, without passing it through Zalom, so its line
// breaks and widths are kept by hand. It is read as Latin-1: a character outside ASCII typed here
// in UTF-8 would come out as several wrong ones.
const char kExamplesText[] =
    "\n"
    "Examples:\n"
    "  orva-cli --device /dev/ttyUSB0 identify\n"
    "  orva-cli --port 3 --baud 19200 request 102 0 0 59 59 --count 1000\n"
    "  orva-cli --device /dev/ttyUSB0 read KX-3916 --json > kx.json\n"
    "  orva-cli --device /dev/ttyUSB0 write KX-3916 kx.json\n"
    "  orva-cli --interface kx7730 --ip 192.168.0.99 read KX-4916\n"
    "  orva-cli --interface usb7730 --serial 18000043 identify\n"
    "  orva-cli --interface pci7734u --bus 2 --slot 5 --uart 1 read KX-4958\n"
    "\n"
    "Exit status: 0 success, 1 link or device failure (or output that could not be written,\n"
    "whatever the command found), 2 bad usage, 130, 143 or 129 a write stopped by Ctrl-C,\n"
    "SIGTERM or SIGHUP.\n";

// The column where descriptions begin and the width of a line. The spaces typed into
// kDenikAInventar and RychlostiTextem follow the same 18 columns, so a change of kIndent has to be
// made there too.
constexpr int kIndent = 18, kWidth = 79;

// Words laid out after their first `start` columns, in lines of at most 79, each further line
// indented by `indent`.
QString Zalom(const QString& words, int start, int indent = kIndent) {
    // The caller has already written `start` columns, and the result holds only what follows them,
    // with no newline at its end. Runs of spaces in `words` shrink to one, as empty parts are
    // skipped.
    QString text;
    int column = start;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: at column 70 a word of 8 still fits (70 + 1 + 8 =
        // 79), one of 9 goes to the next line. A word too long for any line stays where it is when
        // the line holds nothing beyond its indent, which avoids an empty line before it.
        if (column > indent && column + 1 + word.size() > kWidth) {
            text += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > start || !text.isEmpty()) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += static_cast<int>(word.size());
    }
    return text;
}

// The lines under --baud: the rates of each interface, interfaces with the same rates on one line.
QString RychlostiTextem() {
    // A list searched in order rather than a map, so that the groups come out in the order in
    // which the interface table first names their rates.
    QList<std::pair<std::vector<std::uint32_t>, QStringList>> groups;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        const std::vector<std::uint32_t> rates = r.Rychlosti();
        // The whole vectors are compared, order included: the same rates listed in another order
        // make a group of their own.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return g.first == rates; });
        if (same == groups.end())
            groups.append({rates, {QString::fromStdString(r.Jmeno())}});
        else
            same->second << QString::fromStdString(r.Jmeno());
    }
    QString text;
    // Each group starts with its own newline and the last one ends without, as Help() puts this
    // right after the words of --baud and closes the line itself.
    for (const auto& [rates, names] : groups)
        text += QStringLiteral("\n                  ") +
                Zalom(QStringLiteral("%1: %2").arg(names.join(QStringLiteral(", ")),
                                                   Volby::Seznam(rates)),
                      kIndent);
    return text;
}

// The interfaces of --interface, and those that this build lacks.
QString RozhraniTextem() {
    QString text = Volby::Vycet(Volby::JmenaRozhrani());
    QStringList missing;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna())
        if (!Txxx730::Served(r.typ)) missing << QString::fromStdString(r.Jmeno());
    return text + (missing.isEmpty()
                       ? QStringLiteral(" (every one is available in this build)")
                       : QStringLiteral(" (not in this build: %1)").arg(Volby::Vycet(missing)));
}

// One link option as the usage shows it: "--udp-port P (5000)", kept on one line when the usage
// is laid out (its spaces are \x01 until then).
QString VUsage(const Volby::TVolbaLinky& v) {
    QString text = Volby::SVolbou(v);
    // The option that chooses the interface shows the names themselves, joined by "|", in place of
    // what SVolbou gives.
    if (v.druh == Volby::Druh::Vyber && v.jmeno == std::string_view("interface"))
        text = QStringLiteral("--interface ") + Volby::JmenaRozhrani().join(QLatin1Char('|'));
    if (v.vychozi) text += QStringLiteral(" (%1)").arg(QLatin1String(v.vychozi));
    // \x01 takes one column just as the space does, so Zalom still counts the widths right while
    // it splits at real spaces only. Usage() has to turn the marks back after the layout.
    return text.replace(QLatin1Char(' '), QLatin1Char('\x01'));
}

// What scan waits at each rate, and what an address that does not answer costs over every rate
// of the com interface, from the rates' table.
QString ScanTextem() {
    const std::vector<std::uint32_t> rates = Rozhrani::Podle(Txxx730::COM)->Rychlosti();
    // front() and back() below need at least one rate.
    if (rates.empty()) return {};
    std::uint64_t all = 0;
    for (const std::uint32_t rate : rates)
        all += Txxx730::SilentIdentificationMs(rate, Txxx730::IdentificationTimeoutMs(rate));
    // This relies on the table listing the rates of com from the slowest to the fastest; in
    // another order the text would name the wrong ends of the range.
    const std::uint32_t fastest = rates.back(), slowest = rates.front();
    const std::uint32_t one =
        Txxx730::SilentIdentificationMs(9600, Txxx730::IdentificationTimeoutMs(9600));
    // The arguments fill %1 to %9 in this order. The sum is in milliseconds: with 15000 for one
    // address over every rate, the text says 15.0 s, and 15000 * 248 / 60000 = 62 min for the 248
    // addresses 0 to 247.
    return Zalom(QStringLiteral("Time-outs: the margin is %1 ms, from %2 ms at %3 Bd to %4 ms "
                                "at %5 Bd (--timeout sets one for every rate). An address that "
                                "does not answer costs %6 s over the %7 rates of com, %8 ms at "
                                "9600 Bd alone: addresses 0-247 take about %9 min over every "
                                "rate")
                     .arg(Txxx730::kIdentMarginMs)
                     .arg(Txxx730::IdentificationTimeoutMs(fastest))
                     .arg(fastest)
                     .arg(Txxx730::IdentificationTimeoutMs(slowest))
                     .arg(slowest)
                     .arg(static_cast<double>(all) / 1000.0, 0, 'f', 1)
                     .arg(rates.size())
                     .arg(one)
                     .arg(static_cast<double>(all) * 248 / 60000.0, 0, 'f', 0),
                 kIndent);
}

}  // namespace

// Options are grouped by their set of interfaces, each group is laid out as a paragraph, and the
// paragraphs fill {options} in kUsageText.
QString Usage() {
    // One line per group of interfaces, the options of every interface first.
    QList<std::pair<unsigned, QStringList>> lines;
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& l) { return l.first == v.rozhrani; });
        if (same == lines.end())
            lines.append({v.rozhrani, {VUsage(v)}});
        else
            same->second << VUsage(v);
    }
    // A set of 0 means every interface. The sort has to be stable: the comparison only brings that
    // group forward, and the others keep the order of the options' table.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first == 0 && b.first != 0; });
    QStringList options;
    for (const auto& [rozhrani, words] : lines) {
        QString line = words.join(QStringLiteral("  "));
        QStringList jen;
        for (const std::string& n : Rozhrani::JmenaS(rozhrani)) jen << QString::fromStdString(n);
        if (rozhrani) line += QStringLiteral("   (%1 only)").arg(Volby::Vycet(jen));
        // 9 is the width of "OPTIONS: " and of the spaces that join the paragraphs below; further
        // lines go in by 2 more. The marks of VUsage become spaces only here, once no line can
        // break at them.
        options << Zalom(line, 9, 11).replace(QLatin1Char('\x01'), QLatin1Char(' '));
    }
    QStringList models;
    for (const Modely::TModel& m : Modely::Vsechny()) models << m.Nazev();
    // The placeholders are replaced in kUsageText alone, not in the commands' lines before it.
    return QStringLiteral("Usage:\n") + PouzitiPrikazu() +
           QString::fromLatin1(kUsageText)
               .replace(QLatin1String("{models}"), models.join(QStringLiteral(" | ")))
               .replace(QLatin1String("{options}"), options.join(QStringLiteral("\n         ")));
}

// The commands come first, then one entry per link option built from the same table as in Usage(),
// then the other options, the log and inventory, and the examples.
QString Help() {
    QString text = QStringLiteral("\nCommands:\n") + NapovedaPrikazu() +
                   QStringLiteral(
                       "\nOptions (the link options are the inventory's link keys as "
                       "well):\n");
    // Done before the link options are appended, so {scan} is looked for only in the commands'
    // help. The text put in is laid out as if it started at column 18.
    text.replace(QLatin1String("{scan}"), ScanTextem());
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
        QString head = QStringLiteral("  ") + Volby::SVolbou(v);
        // A head of 11 columns gets 7 spaces to reach 18. One of 18 or more gets a single space,
        // and its description starts further right; Zalom is therefore given the real head size,
        // and only the further lines return to column 18.
        head += head.size() < kIndent ? QString(kIndent - head.size(), QLatin1Char(' '))
                                      : QStringLiteral(" ");
        QString words =
            QString::fromLatin1(v.popis).replace(QLatin1String("{interfaces}"), RozhraniTextem());
        // What the option takes, its default and its interfaces, after its description.
        QStringList facts;
        // A number with a list of allowed values gets no range here.
        if (v.druh == Volby::Druh::Cislo && v.vycet.empty())
            facts << QStringLiteral("%1..%2").arg(v.od).arg(v.po);
        if (v.vychozi && v.jmeno != std::string_view("interface"))
            facts << QStringLiteral("default %1").arg(QLatin1String(v.vychozi));
        if (v.rozhrani) facts << Volby::ProRozhrani(v) + QStringLiteral(" only");
        if (!facts.isEmpty())
            words += QStringLiteral(" (%1)").arg(facts.join(QStringLiteral("; ")));
        // Added after the facts in parentheses, so that the colon stands last, right before the
        // lines of rates.
        if (v.jmeno == std::string_view("baud")) words += QStringLiteral(", by interface:");
        text += head + Zalom(words, static_cast<int>(head.size()));
        if (v.jmeno == std::string_view("baud")) text += RychlostiTextem();
        text += QLatin1Char('\n');
    }
    return text + NapovedaVoleb() + QString::fromLatin1(kDenikAInventar) +
           QString::fromLatin1(kExamplesText);
}

}  // namespace Cli
