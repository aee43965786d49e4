// orva-cli's usage and help texts; the link options' lines come from the core's table of them.
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "cli/Cli.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"

namespace Cli {

namespace {

// The usage lines; {options} stands for the link options' lines.
const char kUsageText[] =
    "Usage:\n"
    "  orva-cli [OPTIONS] identify\n"
    "  orva-cli [OPTIONS] request FC [B2 B3 B4 B5 B6 B7] [--count N]\n"
    "  orva-cli [OPTIONS] read MODEL [--json]\n"
    "  orva-cli [OPTIONS] write MODEL FILE [--force]  (FILE \"-\" reads standard input)\n"
    "  orva-cli [OPTIONS] verify MODEL FILE [--force]  (compare the converter with FILE)\n"
    "  orva-cli [OPTIONS] scan [--addresses FROM-TO] [--ports]\n"
    "  orva-cli fleet plan|backup|apply INVENTORY [--out DIR] [--json] [--jobs N]\n"
    "  orva-cli doctor [--port N | --device PATH] [--json]\n"
    "  orva-cli devices [--json] [--watch]\n"
    "  orva-cli schema [NAME]                     (a JSON Schema; none: their names)\n"
    "  orva-cli --help | --version\n"
    "  MODEL: KX-3916 | KX-4916 | KX-4958\n"
    "OPTIONS: {options}\n"
    "         --trace   (each transaction on stderr)\n"
    "         --log FILE [--log-max MB]   --inventory FILE --converter NAME\n";

// The commands of --help.
const char kCommandsText[] =
    "\n"
    "Commands:\n"
    "  identify        connect and print the device's identification, e.g. ABCDEFGH v.1.00\n"
    "  request         connect, then send function code FC with request bytes 2 to 7\n"
    "                  (decimal, or hex with 0x; default 0) N times; prints the status byte and "
    "the\n"
    "                  four data bytes, or with N > 1 a summary of the round-trip times\n"
    "  read            connect and read the converter's configuration; --json prints one JSON\n"
    "                  object (the format that write takes)\n"
    "  write           connect and write the configuration of FILE, each register verified;\n"
    "                  refused when the converter identifies as another model or FILE holds\n"
    "                  values outside the dialogs' ranges (--force writes anyway, each such\n"
    "                  value warned of). A backup puts back every register byte that read\n"
    "                  takes, the bits no field covers too; registers 0 to 3 are derived\n"
    "                  from the fields at every write, never taken from FILE. Ctrl-C, SIGTERM\n"
    "                  or SIGHUP stops after the register in flight and says how far the\n"
    "                  write got\n"
    "  verify          connect, read the converter and compare it with FILE; one line per\n"
    "                  field that differs (exit 0 equal, 1 different); a backup's values\n"
    "                  outside the dialogs' ranges are compared with --force\n"
    "  scan            look for converters on the link: for each rate of the link (or --baud\n"
    "                  only) address 0, then --addresses FROM-TO, with no repetitions and a\n"
    "                  time-out that covers the request and its reply at the rate and a\n"
    "                  margin; one line per converter found, at its own address (exit 0\n"
    "                  found, 1 none). --ports (com, mcom) tries every serial device present\n"
    "                  instead of one port; Ctrl-C stops and prints what was found.\n"
    "                  {scan}\n"
    "  fleet           many converters from one inventory (JSON, \"-\" standard input): plan\n"
    "                  shows what apply would change, apply writes the registers that differ,\n"
    "                  backup --out DIR saves each converter as DIR/NAME.json (plan and apply\n"
    "                  with --out too, as read before any write); one status per\n"
    "                  converter, --json one report (exit 0 done, 1 a converter failed, 2 bad\n"
    "                  inventory, 3 plan found changes); see docs/fleet.md\n"
    "  doctor          check every serial device (or the one of --port or --device) without\n"
    "                  opening it: access, other programs holding it, brltty, ModemManager,\n"
    "                  the FTDI latency timer, ttyS names without a UART, USB serial chips\n"
    "                  that no driver took; each problem with its fix (--json: one JSON\n"
    "                  object; exit 0 nothing wrong, 1 a problem found)\n"
    "  devices         list the serial devices present (path, COM number, by-id name, USB\n"
    "                  product and serial number); --watch then prints a line as each comes\n"
    "                  (+) or goes (-) until Ctrl-C; --json: one JSON object, or with --watch\n"
    "                  one per line per change\n"
    "  schema          print the JSON Schema (draft 2020-12) of a file or report: config\n"
    "                  (read --json, write, verify), inventory, fleet-report, doctor-report,\n"
    "                  devices-report; without NAME list them. They are installed in\n"
    "                  /usr/share/orva/schemas/ as well\n"
    "\n"
    "Options (the link options are the inventory's link keys as well):\n";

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

// The options of --help that are not link options.
const char kOtherOptionsText[] =
    "  --trace         print each transaction's log entry as one line on standard error: time,\n"
    "                  sequence number, bytes sent, bytes received, result code and message,\n"
    "                  repetitions, line time (Doba485) and round trip (DobaRoz) in ms\n"
    "  --count N       (request) number of requests\n"
    "  --json          (read) print JSON\n"
    "  --force         (write) write also to a converter that identifies as another model,\n"
    "                  and a file's values outside the dialogs' ranges exactly as saved;\n"
    "                  (verify) compare such values as saved\n"
    "  --help          print this help\n"
    "  --version       print the program's name and version\n";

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

constexpr int kIndent = 18, kWidth = 79;

// Words laid out after their first `start` columns, in lines of at most 79, each further line
// indented by `indent`.
QString Zalom(const QString& words, int start, int indent = kIndent) {
    QString text;
    int column = start;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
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
    QList<std::pair<std::vector<std::uint32_t>, QStringList>> groups;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        const std::vector<std::uint32_t> rates = r.Rychlosti();
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return g.first == rates; });
        if (same == groups.end())
            groups.append({rates, {QString::fromStdString(r.Jmeno())}});
        else
            same->second << QString::fromStdString(r.Jmeno());
    }
    QString text;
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
    if (v.druh == Volby::Druh::Vyber && v.jmeno == std::string_view("interface"))
        text = QStringLiteral("--interface ") + Volby::JmenaRozhrani().join(QLatin1Char('|'));
    if (v.vychozi) text += QStringLiteral(" (%1)").arg(QLatin1String(v.vychozi));
    return text.replace(QLatin1Char(' '), QLatin1Char('\x01'));
}

// What scan waits at each rate, and what an address that does not answer costs over every rate
// of the com interface, from the rates' table.
QString ScanTextem() {
    const std::vector<std::uint32_t> rates = Rozhrani::Podle(Txxx730::COM)->Rychlosti();
    if (rates.empty()) return {};
    std::uint64_t all = 0;
    for (const std::uint32_t rate : rates)
        all += Txxx730::SilentIdentificationMs(rate, Txxx730::IdentificationTimeoutMs(rate));
    const std::uint32_t fastest = rates.back(), slowest = rates.front();
    const std::uint32_t one =
        Txxx730::SilentIdentificationMs(9600, Txxx730::IdentificationTimeoutMs(9600));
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
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first == 0 && b.first != 0; });
    QStringList options;
    for (const auto& [rozhrani, words] : lines) {
        QString line = words.join(QStringLiteral("  "));
        QStringList jen;
        for (const std::string& n : Rozhrani::JmenaS(rozhrani)) jen << QString::fromStdString(n);
        if (rozhrani) line += QStringLiteral("   (%1 only)").arg(Volby::Vycet(jen));
        options << Zalom(line, 9, 11).replace(QLatin1Char('\x01'), QLatin1Char(' '));
    }
    return QString::fromLatin1(kUsageText)
        .replace(QLatin1String("{options}"), options.join(QStringLiteral("\n         ")));
}

QString Help() {
    QString text = QString::fromLatin1(kCommandsText);
    text.replace(QLatin1String("{scan}"), ScanTextem());
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
        QString head = QStringLiteral("  ") + Volby::SVolbou(v);
        head += head.size() < kIndent ? QString(kIndent - head.size(), QLatin1Char(' '))
                                      : QStringLiteral(" ");
        QString words =
            QString::fromLatin1(v.popis).replace(QLatin1String("{interfaces}"), RozhraniTextem());
        // What the option takes, its default and its interfaces, after its description.
        QStringList facts;
        if (v.druh == Volby::Druh::Cislo && v.vycet.empty())
            facts << QStringLiteral("%1..%2").arg(v.od).arg(v.po);
        if (v.vychozi && v.jmeno != std::string_view("interface"))
            facts << QStringLiteral("default %1").arg(QLatin1String(v.vychozi));
        if (v.rozhrani) facts << Volby::ProRozhrani(v) + QStringLiteral(" only");
        if (!facts.isEmpty())
            words += QStringLiteral(" (%1)").arg(facts.join(QStringLiteral("; ")));
        if (v.jmeno == std::string_view("baud")) words += QStringLiteral(", by interface:");
        text += head + Zalom(words, static_cast<int>(head.size()));
        if (v.jmeno == std::string_view("baud")) text += RychlostiTextem();
        text += QLatin1Char('\n');
    }
    return text + QString::fromLatin1(kOtherOptionsText) + QString::fromLatin1(kDenikAInventar) +
           QString::fromLatin1(kExamplesText);
}

}  // namespace Cli
