// The options: the usage texts, the parsing and checks of a command line, connecting by them.
#include "converters/Volby.h"

#include <fcntl.h>

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstring>

#include "converters/Spojeni.h"
#include "link/Rozhrani.h"
#include "platform/D2xx.h"
#include "platform/PortMap.h"
#include "platform/SerialPort.h"

namespace Volby {

namespace {

// The usage lines; {interfaces} stands for the interfaces' names.
const char kUsageText[] =
    "Usage:\n"
    "  orva-cli [OPTIONS] identify\n"
    "  orva-cli [OPTIONS] request FC [B2 B3 B4 B5 B6 B7] [--count N]\n"
    "  orva-cli [OPTIONS] read MODEL [--json]\n"
    "  orva-cli [OPTIONS] write MODEL FILE [--force]  (FILE \"-\" reads standard input)\n"
    "  orva-cli [OPTIONS] verify MODEL FILE       (compare the converter with FILE)\n"
    "  orva-cli [OPTIONS] scan [--addresses FROM-TO] [--ports]\n"
    "  orva-cli fleet plan|backup|apply INVENTORY [--out DIR] [--json] [--jobs N]\n"
    "  orva-cli doctor [--port N | --device PATH] [--json]\n"
    "  orva-cli devices [--json] [--watch]\n"
    "  orva-cli schema [NAME]                     (a JSON Schema; none: their names)\n"
    "  orva-cli --help | --version\n"
    "  MODEL: KX-3916 | KX-4916 | KX-4958\n"
    "OPTIONS: --interface {interfaces}   (default com)\n"
    "         --port N | --device PATH                              (COM port number, or a "
    "device path)\n"
    "         --address A (0)  --baud RATE (9600)  --timeout MS (200)  --repetitions R (2)\n"
    "         --parity even|odd|none                                (mcom only; default even)\n"
    "         --ip HOST  --udp-port P (5000)  --lan-timeout MS (2000)  (kx7730 only; --ip "
    "needed)\n"
    "         --usb-backend tty|d2xx  --serial N  --usb-timeout MS  (usb7730 only)\n"
    "         --bus B --slot S  --uart U (0)                        (pci7730, pci7734u; --uart "
    "pci7734u only)\n"
    "         --trace                                               (each transaction on "
    "stderr)\n";

// The rest of --help; {interfaces} and {rates} stand for the interfaces' names and their rates.
const char kHelpText[] =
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
    "                  value warned of). Ctrl-C, SIGTERM or SIGHUP stops after the register in\n"
    "                  flight and says how far the write got\n"
    "  verify          connect, read the converter and compare it with FILE; one line per\n"
    "                  field that differs (exit 0 equal, 1 different)\n"
    "  scan            look for converters on the link: for each rate of the link (or --baud\n"
    "                  only) address 0, then --addresses FROM-TO, with a 50 ms time-out\n"
    "                  (--timeout) and no repetitions; one line per converter found, at its\n"
    "                  own address (exit 0 found, 1 none). --ports (com, mcom) tries every\n"
    "                  serial device present\n"
    "                  instead of one port; Ctrl-C stops and prints what was found\n"
    "  fleet           many converters from one inventory (JSON, \"-\" standard input): plan\n"
    "                  shows what apply would change, apply writes the registers that differ,\n"
    "                  backup --out DIR saves each converter as DIR/NAME.json; one status per\n"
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
    "Options:\n"
    "  --interface I   link interface: {interfaces}\n"
    "  --port N        COM port number 1..255; the device it reaches comes from the section\n"
    "                  [Ports] of the settings file named below (COM1=/dev/ttyUSB0), else\n"
    "                  /dev/ttyS<N-1>\n"
    "  --device PATH   the serial device itself, e.g. /dev/ttyUSB0 or /dev/serial/by-id/...\n"
    "  --address A     converter address 0..255 (identification and reads; writes use 0)\n"
    "  --baud RATE     line rate{rates}\n"
    "  --timeout MS    reply time-out 1..10000 ms\n"
    "  --repetitions R repetitions of a failed transaction 0..15\n"
    "  --parity P      parity of the Modbus COM link: even, odd or none\n"
    "  --ip HOST       KX-7730 LAN module: its IPv4 or IPv6 address or host name\n"
    "  --udp-port P    KX-7730 LAN module: its UDP port 1..65535\n"
    "  --lan-timeout MS KX-7730 LAN module: wait for its reply 1..65535 ms; identify prints the\n"
    "                  module's type and version as a second line\n"
    "  --usb-backend B how to reach a USB-7730 module: tty (the kernel's USB serial driver) or\n"
    "                  d2xx (FTDI's libftd2xx.so); default: [USB-7730] Backend of ORVA.ini, else "
    "tty\n"
    "  --serial N      the USB-7730 module with this serial number (default: the first found)\n"
    "  --usb-timeout MS wait for a USB-7730 reply packet, 0..60000 ms (0 gives 1500; default "
    "2000)\n"
    "  --bus B --slot S PCI-7730 and PCI-7734U cards: the card at this PCI bus and slot (both\n"
    "                  given), else the first card found; identify prints the card's identity\n"
    "                  as a second line\n"
    "  --uart U        PCI-7734U card: its EUART channel 0..3 (EUART1 to EUART4)\n"
    "  --trace         print each transaction's log entry as one line on standard error: time,\n"
    "                  sequence number, bytes sent, bytes received, result code and message,\n"
    "                  repetitions, line time (Doba485) and round trip (DobaRoz) in ms\n"
    "  --count N       (request) number of requests\n"
    "  --json          (read) print JSON\n"
    "  --force         (write) write also to a converter that identifies as another model,\n"
    "                  and a file's values outside the dialogs' ranges exactly as saved\n"
    "  --help          print this help\n"
    "  --version       print the program's name and version\n"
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

// "a", "a and b", "a, b and c".
QString Vycet(const QStringList& items) {
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

QStringList Jmena() {
    QStringList names;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) names << r.Jmeno();
    return names;
}

// A rate list as text: "600, 1200, ... 115200".
QString Seznam(const std::vector<std::uint32_t>& rates) {
    QStringList items;
    for (std::uint32_t rate : rates) items << QString::number(rate);
    return items.join(QStringLiteral(", "));
}

// Words of a help entry laid out after its first `start` columns, in lines of at most 79, each
// further line indented as the help's descriptions are.
QString Zalom(const QString& words, int start) {
    constexpr int kIndent = 18, kWidth = 79;
    QString text;
    int column = start;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column > kIndent && column + 1 + word.size() > kWidth) {
            text += QLatin1Char('\n') + QString(kIndent, QLatin1Char(' '));
            column = kIndent;
        } else if (column > start || !text.isEmpty()) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += static_cast<int>(word.size());
    }
    return text;
}

// The --baud lines: the rates of each interface, interfaces with the same rates on one line.
QString RychlostiTextem() {
    QList<std::pair<std::vector<std::uint32_t>, QStringList>> groups;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        const std::vector<std::uint32_t> rates = r.Rychlosti();
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return g.first == rates; });
        if (same == groups.end())
            groups.append({rates, {r.Jmeno()}});
        else
            same->second << r.Jmeno();
    }
    QString text = QStringLiteral(" in bits per second, by interface:");
    for (const auto& [rates, names] : groups)
        text += QStringLiteral("\n                  ") +
                Zalom(QStringLiteral("%1: %2").arg(names.join(QStringLiteral(", ")), Seznam(rates)),
                      18);
    return text;
}

}  // namespace

QString Usage() {
    return QString::fromLatin1(kUsageText)
        .replace(QLatin1String("{interfaces}"), Jmena().join(QLatin1Char('|')));
}

QString Help() {
    QString interfaces = Vycet(Jmena());
    QStringList missing;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna())
        if (!Txxx730::Served(r.typ)) missing << r.Jmeno();
    interfaces += missing.isEmpty()
                      ? QStringLiteral(" (every one is available in this build)")
                      : QStringLiteral(" (not in this build: %1)").arg(Vycet(missing));
    return QString::fromLatin1(kHelpText)
        .replace(QLatin1String("{interfaces}"),
                 Zalom(interfaces, static_cast<int>(strlen("  --interface I   link interface: "))))
        .replace(QLatin1String("{rates}"), RychlostiTextem());
}

UsageError FileError(const QString& message) {
    return {message, false};
}

std::uint32_t Number(const QString& option, const QString& text, std::uint32_t min,
                     std::uint32_t max) {
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong v = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || v < min || v > max)
        throw UsageError{QStringLiteral("%1 wants a number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(min)
                             .arg(max)
                             .arg(text)};
    return static_cast<std::uint32_t>(v);
}

Options Parse(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" wants a value")};
            return args[++i];
        };
        if (a == "--interface") {
            o.interfaceName = value();
            const Rozhrani::TRadek* r = Rozhrani::PodleJmena(o.interfaceName);
            if (!r)
                throw UsageError{
                    "unknown interface \"" + o.interfaceName + "\" (" +
                    Vycet(Jmena()).replace(QStringLiteral(" and "), QStringLiteral(" or ")) + ")"};
            o.typ = r->typ;
            if (!Txxx730::Served(o.typ))
                throw UsageError{"the " + o.interfaceName +
                                 " interface is not available in this build"};
        } else if (a == "--port") {
            o.port = Number(a, value(), 1, 255);
        } else if (a == "--device") {
            o.device = value();
            // The path is not echoed: it may be anything up to the whole command line.
            const qsizetype bytes = QFile::encodeName(o.device).size();
            if (bytes == 0) throw UsageError{QStringLiteral("--device wants a device path")};
            if (bytes >= PATH_MAX)
                throw UsageError{QStringLiteral("--device: a path of %1 bytes is longer than any "
                                                "(at most %2)")
                                     .arg(bytes)
                                     .arg(PATH_MAX - 1)};
        } else if (a == "--address") {
            o.address = Number(a, value(), 0, 255);
        } else if (a == "--baud") {
            o.baud = Number(a, value(), 1, 0xFFFFFFFF);
            o.baudGiven = true;
        } else if (a == "--timeout") {
            o.timeout = Number(a, value(), 1, 10000);
            o.timeoutGiven = true;
        } else if (a == "--repetitions") {
            o.repetitions = Number(a, value(), 0, 15);
        } else if (a == "--parity") {
            static const QStringList kParities{"even", "odd", "none"};
            const QString p = value();
            if (!kParities.contains(p)) throw UsageError{"unknown parity \"" + p + "\""};
            o.parity = static_cast<std::uint32_t>(kParities.indexOf(p));
        } else if (a == "--count") {
            o.count = Number(a, value(), 1, 100000000);
        } else if (a == "--ip") {
            o.ip = value();
            o.lanOptions = true;
        } else if (a == "--udp-port") {
            o.udpPort = Number(a, value(), 1, 65535);
            o.lanOptions = true;
        } else if (a == "--lan-timeout") {
            o.lanTimeout = Number(a, value(), 1, 65535);
            o.lanOptions = true;
        } else if (a == "--usb-backend") {
            const QString b = value();
            if (b == "tty")
                o.usbBackend = platform::D2xxBackend::Tty;
            else if (b == "d2xx")
                o.usbBackend = platform::D2xxBackend::Library;
            else
                throw UsageError{"unknown USB backend \"" + b + "\" (tty or d2xx)"};
        } else if (a == "--serial") {
            o.serial = Number(a, value(), 0, 0xFFFFFFFF);
        } else if (a == "--usb-timeout") {
            o.usbTimeout = Number(a, value(), 0, 60000);
        } else if (a == "--addresses") {
            const QString range = value();
            const QStringList ends = range.split(u'-');
            if (ends.size() != 2)
                throw UsageError{"--addresses wants FROM-TO, not \"" + range + "\""};
            const std::uint32_t from = Number(a, ends[0], 0, 255);
            const std::uint32_t to = Number(a, ends[1], from, 255);
            o.addresses = std::pair{from, to};
        } else if (a == "--ports") {
            o.ports = true;
        } else if (a == "--bus") {
            o.bus = Number(a, value(), 0, 0xFFFFFFFF);
            o.busGiven = true;
        } else if (a == "--slot") {
            o.slot = Number(a, value(), 0, 0xFFFFFFFF);
            o.slotGiven = true;
        } else if (a == "--uart") {
            o.uart = Number(a, value(), 0, 3);
            o.uartGiven = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a.startsWith("--") && a != "-") {
            throw UsageError{"unknown option " + a};
        } else {
            o.positional << a;
        }
    }
    if (o.port != 0 && !o.device.isEmpty())
        throw UsageError{QStringLiteral("give either --port or --device, not both")};
    const Rozhrani::TRadek& r = *Rozhrani::Podle(o.typ);
    // A device of the settings file that cannot be opened as written is refused before anything
    // is opened in its place.
    if ((r.volby & Rozhrani::kZarizeni) && o.device.isEmpty() && !o.ports) {
        const QString problem = platform::ComDeviceProblem(o.port ? o.port : 1);
        if (!problem.isEmpty()) throw FileError(problem);
    }
    // Options of another interface. Parity "even" is the default and passes anywhere.
    const struct {
        unsigned volba;
        bool given;
        const char* options;
    } skupiny[] = {
        {Rozhrani::kZarizeni, o.port != 0 || !o.device.isEmpty(), "--port and --device are"},
        {Rozhrani::kParita, o.parity != 0, "--parity is"},
        {Rozhrani::kLan, o.lanOptions, "--ip, --udp-port and --lan-timeout are"},
        {Rozhrani::kUsb, o.usbBackend || o.serial || o.usbTimeout,
         "--usb-backend, --serial and --usb-timeout are"},
        {Rozhrani::kKarta, o.busGiven || o.slotGiven, "--bus and --slot are"},
        {Rozhrani::kEuart, o.uartGiven, "--uart is"},
    };
    for (const auto& g : skupiny)
        if (g.given && !(r.volby & g.volba))
            throw UsageError{QStringLiteral("%1 for %2 only")
                                 .arg(QLatin1String(g.options), Vycet(Rozhrani::JmenaS(g.volba)))};
    if ((r.volby & Rozhrani::kLan) && o.ip.isEmpty())
        throw UsageError{QStringLiteral("the %1 interface wants --ip").arg(r.Jmeno())};
    if ((r.volby & Rozhrani::kKarta) && o.busGiven != o.slotGiven)
        throw UsageError{QStringLiteral("give --bus and --slot together")};
    if (!Txxx730::BaudSupported(o.typ, o.baud))
        throw UsageError{QStringLiteral("--baud %1 is not a rate of the %2 link (%3)")
                             .arg(o.baud)
                             .arg(o.interfaceName, Seznam(r.Rychlosti()))};
    return o;
}

void NastavRozhrani(const Options& o, Dekl::TData* dat) {
    Dekl::SetDefaults(dat);
    if (o.typ == Txxx730::KX7730) {
        Spojeni::NastavKX7730(dat, o.ip, o.udpPort, o.lanTimeout);
    } else if (o.typ == Txxx730::USB7730) {
        Spojeni::NastavUSB7730(dat, o.serial ? 1 : 0, o.serial.value_or(dat->USB7730_VyrobniCislo),
                               o.usbTimeout.value_or(dat->USB7730_TimeoutUSB));
        dat->Par.UsbBackend = o.usbBackend;
    } else if (o.typ == Txxx730::PCI7730) {
        Spojeni::NastavPCI7730(dat, o.busGiven ? 1 : 0, o.bus, o.slot);
    } else if (o.typ == Txxx730::PCI7734U) {
        Spojeni::NastavPCI7734U(dat, o.busGiven ? 1 : 0, o.bus, o.slot, o.uart);
    } else {
        Spojeni::NastavCOM(dat, o.typ, o.port ? o.port : 1, o.parity);
        dat->Par.Zarizeni = QFile::encodeName(o.device).toStdString();
    }
}

bool Pripoj(const Options& o, Dekl::TData* dat, QString* why, QString* detail) {
    NastavRozhrani(o, dat);
    platform::LastSystemDetail().clear();
    const Spojeni::TVysledek v = Spojeni::Pripoj(dat, o.address, o.baud, o.timeout, o.repetitions);
    std::string& d = platform::LastSystemDetail();
    *detail = QString::fromStdString(d);
    d.clear();
    if (v.ok) return true;
    *why = v.text;
    if (*why == QStringLiteral("COM port failure") && v.code != 0)
        *why += QStringLiteral(": %1 (%2)")
                    .arg(QString::fromLatin1(Txxx730::LinkErrorMessage(o.typ, v.code)))
                    .arg(v.code);
    return false;
}

QString LinkProblem(const QStringList& linkArgs) {
    try {
        const Options o = Parse(linkArgs);
        if (!o.positional.isEmpty())
            return QStringLiteral("unexpected \"%1\"").arg(o.positional[0]);
        return {};
    } catch (const UsageError& e) {
        return e.message;
    }
}

bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why) {
    Options o;
    try {
        o = Parse(linkArgs);
    } catch (const UsageError& e) {
        *why = e.message;
        return false;
    }
    QString detail;
    if (Pripoj(o, dat, why, &detail)) return true;
    if (!detail.isEmpty()) *why += QStringLiteral(" detail: ") + detail;
    return false;
}

void DisconnectLink(Dekl::TData* dat) {
    Spojeni::Odpoj(dat);
}

QByteArray ReadConfiguration(const QString& file, std::FILE* in) {
    constexpr qint64 kLimit = 1 << 20;
    QFile f;
    const bool standardInput = file == QLatin1String("-");
    const QString what = standardInput ? QStringLiteral("standard input") : file;
    if (standardInput) {
        if (!in || ::fcntl(::fileno(in), F_GETFL) == -1)
            throw FileError(QStringLiteral("cannot read standard input"));
        if (!f.open(in, QIODevice::ReadOnly))
            throw FileError(QStringLiteral("cannot read standard input"));
    } else {
        f.setFileName(file);
        if (!f.open(QIODevice::ReadOnly))
            throw FileError("cannot read " + file + ": " + f.errorString());
    }
    const QByteArray data = f.read(kLimit + 1);
    if (f.error() != QFileDevice::NoError)
        throw FileError("cannot read " + what + ": " + f.errorString());
    if (data.size() > kLimit)
        throw FileError(what + QStringLiteral(" is larger than 1 MiB: not a configuration"));
    return data;
}

bool ReadInput(const QString& file, std::FILE* in, QByteArray* data, QString* why) {
    try {
        *data = ReadConfiguration(file, in);
        return true;
    } catch (const UsageError& e) {
        *why = e.message;
        return false;
    }
}

}  // namespace Volby
