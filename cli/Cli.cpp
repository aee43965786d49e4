// The command line over the core: option parsing, the connect procedure and the shared sequences.
#include "cli/Cli.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>

#include "cli/Doktor.h"
#include "cli/Zarizeni.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"
#include "drivers/Ukx7730u.h"
#include "drivers/Upci7730.h"
#include "drivers/Upci7734u.h"
#include "drivers/Uusb7730.h"
#include "link/Spojeni.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"

namespace Cli {

void Print(std::FILE* f, const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), f);
}

namespace {

const char kUsage[] =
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
    "  MODEL: KX-3916 | KX-4916 | KX-4958\n"
    "OPTIONS: --interface com|mcom|usb7730|kx7730|pci7730|pci7734u   (default com)\n"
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

const char kHelp[] =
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
    "                  refused when the converter identifies as another model (--force writes\n"
    "                  anyway). Ctrl-C or SIGTERM stops after the register in flight and says\n"
    "                  how far the write got\n"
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
    "\n"
    "Options:\n"
    "  --interface I   link interface; com, mcom, usb7730, kx7730, pci7730 and pci7734u\n"
    "                  (every one is available in this build)\n"
    "  --port N        COM port number 1..255; the device it reaches comes from the section\n"
    "                  [Ports] of the settings file named below (COM1=/dev/ttyUSB0), else\n"
    "                  /dev/ttyS<N-1>\n"
    "  --device PATH   the serial device itself, e.g. /dev/ttyUSB0 or /dev/serial/by-id/...\n"
    "  --address A     converter address 0..255 (identification and reads; writes use 0)\n"
    "  --baud RATE     line rate: 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200\n"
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
    "  --force         (write) write also to a converter that identifies as another model\n"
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
    "Exit status: 0 success, 1 link or device failure (or output that could not be written),\n"
    "2 bad usage, 130 or 143 a write stopped by Ctrl-C or SIGTERM.\n";

struct Options {
    std::uint8_t typ = Txxx730::COM;
    QString interfaceName = QStringLiteral("com");
    std::uint32_t port = 0;  // 0: not given
    QString device;
    std::uint32_t address = 0, baud = 9600, timeout = 200, repetitions = 2, parity = 0;
    std::uint32_t count = 1;
    bool json = false;
    bool force = false;
    QStringList positional;
    // KX-7730 LAN module
    QString ip;
    std::uint32_t udpPort = 5000, lanTimeout = 2000;
    bool lanOptions = false;  // one of --ip, --udp-port, --lan-timeout was given
    // scan
    bool timeoutGiven = false;
    bool baudGiven = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> addresses;
    bool ports = false;
    // USB-7730
    std::optional<platform::D2xxBackend> usbBackend;
    std::optional<std::uint32_t> serial;
    std::optional<std::uint32_t> usbTimeout;
    // PCI cards
    std::uint32_t bus = 0, slot = 0, uart = 0;
    bool busGiven = false, slotGiven = false, uartGiven = false;
    bool trace = false;
};

// A command line that cannot be carried out: exit status 2, nothing sent. The usage text follows
// the message when the command line itself is at fault, not when a file it names is.
struct UsageError {
    QString message;
    bool showUsage = true;
};

UsageError FileError(const QString& message) {
    return {message, false};
}

// A number in decimal, or in hex with an explicit 0x (a leading zero is no octal mark).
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
    static const QStringList kInterfaces{"com", "mcom", "usb7730", "kx7730", "pci7730", "pci7734u"};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" wants a value")};
            return args[++i];
        };
        if (a == "--interface") {
            o.interfaceName = value();
            const auto idx = kInterfaces.indexOf(o.interfaceName);
            if (idx < 0) throw UsageError{"unknown interface \"" + o.interfaceName + "\""};
            o.typ = static_cast<std::uint8_t>(idx);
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
    // A device of the settings file that cannot be opened as written is refused before anything
    // is opened in its place.
    if ((o.typ == Txxx730::COM || o.typ == Txxx730::MCOM) && o.device.isEmpty() && !o.ports) {
        const QString problem = platform::ComDeviceProblem(o.port ? o.port : 1);
        if (!problem.isEmpty()) throw FileError(problem);
    }
    if (o.parity != 0 && o.typ != Txxx730::MCOM)
        throw UsageError{QStringLiteral("--parity is for the mcom interface only")};
    const bool usbOption = o.usbBackend || o.serial || o.usbTimeout;
    if (usbOption && o.typ != Txxx730::USB7730)
        throw UsageError{
            QStringLiteral("--usb-backend, --serial and --usb-timeout are for the "
                           "usb7730 interface only")};
    if (o.typ == Txxx730::USB7730 && (o.port != 0 || !o.device.isEmpty()))
        throw UsageError{QStringLiteral("--port and --device are for com and mcom only")};
    if (o.typ == Txxx730::KX7730) {
        if (o.ip.isEmpty()) throw UsageError{QStringLiteral("the kx7730 interface wants --ip")};
        if (o.port != 0 || !o.device.isEmpty())
            throw UsageError{QStringLiteral("--port and --device are for com and mcom")};
    } else if (o.lanOptions) {
        throw UsageError{
            QStringLiteral("--ip, --udp-port and --lan-timeout are for the kx7730 interface")};
    }
    if (o.typ == Txxx730::PCI7730 || o.typ == Txxx730::PCI7734U) {
        if (o.port != 0 || !o.device.isEmpty())
            throw UsageError{QStringLiteral("--port and --device are for com and mcom")};
        if (o.busGiven != o.slotGiven)
            throw UsageError{QStringLiteral("give --bus and --slot together")};
    } else if (o.busGiven || o.slotGiven) {
        throw UsageError{
            QStringLiteral("--bus and --slot are for the pci7730 and pci7734u interfaces")};
    }
    if (o.uartGiven && o.typ != Txxx730::PCI7734U)
        throw UsageError{QStringLiteral("--uart is for the pci7734u interface")};
    if (!Txxx730::BaudSupported(o.typ, o.baud)) {
        QStringList rates;
        for (std::uint8_t code = 0; code < 14; ++code) {
            const std::uint32_t rate = Txxx730::BaudCodeToRate(code);
            if (Txxx730::BaudSupported(o.typ, rate)) rates << QString::number(rate);
        }
        throw UsageError{QStringLiteral("--baud %1 is not a rate of the %2 link (%3)")
                             .arg(o.baud)
                             .arg(o.interfaceName, rates.join(QStringLiteral(", ")))};
    }
    return o;
}

// The configuration in a file, or on standard input for "-". A configuration is a few hundred
// bytes; anything beyond 1 MiB is refused before it fills the memory.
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

// The reason behind the last failure, from the system, when it has one.
void PrintDetail(std::FILE* err) {
    std::string& d = platform::LastSystemDetail();
    if (!d.empty()) Print(err, QStringLiteral("detail: %1\n").arg(QString::fromStdString(d)));
    d.clear();
}

// The signal that asked a write to stop (SIGINT or SIGTERM), 0 while none has.
volatile std::sig_atomic_t g_stopSignal = 0;
void StopWrite(int signal) {
    g_stopSignal = signal;
}

// Progress on a terminal; nothing to do between registers but go on at once.
class TerminalSink : public Prevodnik::Sink {
  public:
    explicit TerminalSink(std::FILE* err) : err_(err), tty_(isatty(fileno(err)) == 1) {}
    ~TerminalSink() override {
        if (shown_) Print(err_, QStringLiteral("\r%1\r").arg(QString(40, ' ')));
    }
    void Status(const QString& text) override { last_ = text; }
    void Progress(int percent) override {
        if (!tty_) return;
        shown_ = true;
        Print(err_, QStringLiteral("\r%1 %").arg(percent, 3));
        std::fflush(err_);
    }
    void Pause() override {}
    bool StopRequested() override { return g_stopSignal != 0; }
    const QString& Last() const { return last_; }

  private:
    std::FILE* err_;
    bool tty_;
    bool shown_ = false;
    QString last_;
};

// Connects as the connection dialog does; on failure prints why and returns false.
// Fills the record's interface fields and open-parameter block from the options, as the
// connection dialog does from its panel.
void NastavRozhrani(const Options& o, Dekl::TData* dat) {
    Dekl::SetDefaults(dat);
    if (o.typ == Txxx730::KX7730) {
        Spojeni::NastavKX7730(dat, o.ip, o.udpPort, o.lanTimeout);
    } else if (o.typ == Txxx730::USB7730) {
        platform::SetD2xxBackendOverride(o.usbBackend);
        Spojeni::NastavUSB7730(dat, o.serial ? 1 : 0, o.serial.value_or(dat->USB7730_VyrobniCislo),
                               o.usbTimeout.value_or(dat->USB7730_TimeoutUSB));
    } else if (o.typ == Txxx730::PCI7730) {
        Spojeni::NastavPCI7730(dat, o.busGiven ? 1 : 0, o.bus, o.slot);
    } else if (o.typ == Txxx730::PCI7734U) {
        Spojeni::NastavPCI7734U(dat, o.busGiven ? 1 : 0, o.bus, o.slot, o.uart);
    } else {
        const std::uint32_t port = o.port ? o.port : 1;
        if (!o.device.isEmpty()) platform::SetComDevice(port, o.device.toStdString());
        Spojeni::NastavCOM(dat, o.typ, port, o.parity);
    }
}

bool Connect(const Options& o, Dekl::TData* dat, std::FILE* err) {
    NastavRozhrani(o, dat);
    platform::LastSystemDetail().clear();
    const Spojeni::TVysledek v =
        Spojeni::Pripoj(dat, o.address, o.baud, o.timeout, o.repetitions, o.parity);
    if (v.ok) return true;
    QString line = v.text;
    if (line == QStringLiteral("COM port failure") && v.code != 0)
        line += QStringLiteral(": %1 (%2)")
                    .arg(QString::fromLatin1(Txxx730::LinkErrorMessage(o.typ, v.code)))
                    .arg(v.code);
    Print(err, line + "\n");
    PrintDetail(err);
    return false;
}

void Disconnect(Dekl::TData* dat) {
    Spojeni::Odpoj(dat);
}

Dekl::TORVA* ModelRecord(Dekl::TData* dat, const QString& model) {
    if (model == "KX-3916") return &dat->CFGKX3916;
    if (model == "KX-4916") return &dat->CFGKX4916;
    if (model == "KX-4958") return &dat->CFGKX4958;
    throw UsageError{"unknown model \"" + model + "\" (KX-3916, KX-4916 or KX-4958)"};
}

QString Latin1(const QString& s) {
    // Device texts are bytes; code-0 characters are shown as nothing.
    QString out = s;
    out.remove(QChar(0));
    return out;
}

int Request(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err) {
    std::uint8_t bytes[7] = {};
    if (o.positional.size() < 2 || o.positional.size() > 8)
        throw UsageError{QStringLiteral("request wants FC and up to six bytes")};
    for (int i = 1; i < o.positional.size(); ++i)
        bytes[i - 1] = static_cast<std::uint8_t>(Number("a request byte", o.positional[i], 0, 255));
    const auto fc = bytes[0];
    if (Uxxx730_dekl::RequestBodyLength(fc) != 8)
        throw UsageError{QStringLiteral("function codes 205 and 207 carry long requests")};
    if (!Connect(o, dat, err)) return 1;

    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint32_t failed = 0;
    double minMs = 0, maxMs = 0, sumMs = 0;
    std::int32_t lastCode = 0;
    std::uint8_t r[5] = {};
    for (std::uint32_t n = 0; n < o.count; ++n) {
        std::copy(bytes + 2, bytes + 7, r);
        std::int32_t result = 0;
        const auto t0 = std::chrono::steady_clock::now();
        Txxx730::LinkRequest(dat->Rozhrani, dat->HNDL, static_cast<std::uint8_t>(dat->Adresa), fc,
                             bytes[1], r[0], r[1], r[2], r[3], r[4], result, reply);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        sumMs += ms;
        minMs = n == 0 ? ms : std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
        if (result != 0) {
            ++failed;
            lastCode = result;
        }
    }
    Disconnect(dat);
    if (o.count == 1) {
        if (lastCode != 0) {
            Print(err, QString::fromLatin1(
                           Txxx730::LinkErrorMessage(o.typ, static_cast<std::uint32_t>(lastCode))) +
                           "\n");
            PrintDetail(err);
            return 1;
        }
        Print(out, QString::asprintf("status 0x%02X data 0x%02X 0x%02X 0x%02X 0x%02X\n", r[0], r[1],
                                     r[2], r[3], r[4]));
        return 0;
    }
    if (failed)
        Print(err, QStringLiteral("last failure: %1\n")
                       .arg(QString::fromLatin1(Txxx730::LinkErrorMessage(
                           o.typ, static_cast<std::uint32_t>(lastCode)))));
    Print(out,
          QString::asprintf("%u transactions, %u failed, min %.3f ms, avg %.3f ms, max %.3f ms\n",
                            o.count, failed, minMs, sumMs / o.count, maxMs));
    return failed ? 1 : 0;
}

// Runs a read or write sequence on the connected record, then disconnects; on failure prints
// the sequence's last status text and the system's detail.
template <typename Sequence>
bool RunSequence(Dekl::TData* dat, std::FILE* err, Sequence&& sequence) {
    Prevodnik::Vysledek v;
    QString last;
    {
        TerminalSink sink(err);
        v = sequence(sink);
        last = sink.Last();
    }
    Disconnect(dat);
    if (v == Prevodnik::Vysledek::Uspech) return true;
    // The dialogs' status texts begin with a space; a terminal line does not.
    Print(err, last.mid(last.startsWith(u' ') ? 1 : 0) + "\n");
    PrintDetail(err);
    return false;
}

// The model that the connected converter names in its identification, checked against the one
// the command is for. Another of the known models refuses a write (unless forced) and warns
// otherwise; an identification that names none of them is warned about and taken.
bool ModelAgrees(const Options& o, const Dekl::TData& dat, const QString& model, bool writing,
                 std::FILE* err) {
    const QString named = Prevodnik::IdentifikovanyModel(dat.TypVerze);
    if (named == model) return true;
    if (named.isEmpty()) {
        Print(err, QStringLiteral("warning: the device identifies as \"%1\", which names none of "
                                  "KX-3916, KX-4916 and KX-4958; going on as a %2\n")
                       .arg(Latin1(dat.TypVerze).trimmed(), model));
        return true;
    }
    if (!writing || o.force) {
        Print(err, QStringLiteral("warning: the converter identifies as a %1, not a %2; the models "
                                  "read the same registers differently\n")
                       .arg(named, model));
        return true;
    }
    Print(err, QStringLiteral("the converter identifies as a %1, not a %2: the models read the "
                              "same registers differently, so nothing was written (--force "
                              "writes anyway)\n")
                   .arg(named, model));
    return false;
}

int Read(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err) {
    if (o.positional.size() != 2) throw UsageError{QStringLiteral("read wants MODEL")};
    Dekl::TORVA* record = ModelRecord(dat, o.positional[1]);
    if (!Connect(o, dat, err)) return 1;
    ModelAgrees(o, *dat, o.positional[1], false, err);
    Dekl::TORVA r = *record;
    if (!RunSequence(dat, err,
                     [&](Prevodnik::Sink& sink) { return Prevodnik::PrectiData(dat, &r, sink); }))
        return 1;
    Print(out, o.json ? QString::fromUtf8(KonfiguraceJson::ToJson(r, o.positional[1])) + "\n"
                      : KonfiguraceJson::Listing(r));
    return 0;
}

int Write(const Options& o, Dekl::TData* dat, std::FILE* err, std::FILE* in) {
    if (o.positional.size() != 3) throw UsageError{QStringLiteral("write wants MODEL and FILE")};
    const QString model = o.positional[1];
    Dekl::TORVA* record = ModelRecord(dat, model);
    const QString file = o.positional[2];
    const QByteArray json = ReadConfiguration(file, in);
    Dekl::TORVA r = *record;
    const QString problem = KonfiguraceJson::FromJson(json, &r, model);
    if (!problem.isEmpty()) throw FileError(file + ": " + problem.trimmed());
    // Everything that the write would refuse is refused here, before the link is opened.
    std::uint16_t cas = 0, pridrzeni = 0;
    if (!Prevodnik::CasZnaku(r, &cas) || !Prevodnik::DobaPridrzeni(r, &pridrzeni))
        throw FileError(file + QStringLiteral(": Incorrect parameter. (the character time or the "
                                              "hold time it gives is out of range)"));
    const ZastaveniZapisu zastaveni;
    if (!Connect(o, dat, err)) return 1;
    if (!ModelAgrees(o, *dat, model, true, err)) {
        Disconnect(dat);
        return 1;
    }
    int zapsano = 0;
    Prevodnik::Vysledek v;
    QString last;
    {
        TerminalSink sink(err);
        v = Prevodnik::ZapisData(dat, r, sink, &zapsano);
        last = sink.Last().trimmed();
    }
    Disconnect(dat);
    if (v == Prevodnik::Vysledek::Uspech) return 0;
    if (v == Prevodnik::Vysledek::Zastaveno) {
        Print(err, last + QStringLiteral(" (stopped by %1)\n")
                              .arg(g_stopSignal == SIGTERM ? QStringLiteral("SIGTERM")
                                                           : QStringLiteral("Ctrl-C")));
        return 128 + (g_stopSignal == SIGTERM ? SIGTERM : SIGINT);
    }
    Print(err, last + "\n");
    if (v == Prevodnik::Vysledek::ChybaLinky || v == Prevodnik::Vysledek::ChybaZapisu)
        Print(err, Prevodnik::ZastavenyZapis(zapsano) + "\n");
    PrintDetail(err);
    return 1;
}

int Verify(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in) {
    if (o.positional.size() != 3) throw UsageError{QStringLiteral("verify wants MODEL and FILE")};
    const QString model = o.positional[1];
    Dekl::TORVA* record = ModelRecord(dat, model);
    const QString file = o.positional[2];
    Dekl::TORVA wanted = *record;
    const QString problem = KonfiguraceJson::FromJson(ReadConfiguration(file, in), &wanted, model);
    if (!problem.isEmpty()) throw FileError(file + ": " + problem.trimmed());
    if (!Connect(o, dat, err)) return 1;
    ModelAgrees(o, *dat, model, false, err);
    Dekl::TORVA device = *record;
    if (!RunSequence(dat, err, [&](Prevodnik::Sink& sink) {
            return Prevodnik::PrectiData(dat, &device, sink);
        }))
        return 1;
    const QStringList differ = KonfiguraceJson::Rozdily(wanted, device);
    for (const QString& line : differ) Print(out, line + "\n");
    if (differ.isEmpty())
        Print(out, QStringLiteral("The converter is set as %1 says.\n").arg(file));
    return differ.isEmpty() ? 0 : 1;
}

volatile std::sig_atomic_t g_stopScan = 0;
void StopScan(int) {
    g_stopScan = 1;
}

int Scan(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err) {
    if (o.positional.size() != 1) throw UsageError{QStringLiteral("scan takes no arguments")};
    const bool com = o.typ == Txxx730::COM || o.typ == Txxx730::MCOM;
    if (o.ports && !com) throw UsageError{QStringLiteral("--ports is for com and mcom only")};
    if (o.ports && (o.port != 0 || !o.device.isEmpty()))
        throw UsageError{QStringLiteral("--ports tries every device; give no --port or --device")};
    const std::uint32_t timeout = o.timeoutGiven ? o.timeout : 50;
    std::vector<std::uint32_t> rates;
    for (std::uint8_t code = 0; code < 14; ++code) {
        const std::uint32_t rate = Txxx730::BaudCodeToRate(code);
        if ((!o.baudGiven || rate == o.baud) && Txxx730::BaudSupported(o.typ, rate))
            rates.push_back(rate);
    }
    std::vector<std::uint8_t> addresses{0};
    if (o.addresses)
        for (std::uint32_t a = o.addresses->first; a <= o.addresses->second; ++a)
            if (a != 0) addresses.push_back(static_cast<std::uint8_t>(a));

    // The places to look: this link, or with --ports every serial device present.
    std::vector<Options> targets;
    if (o.ports) {
        for (const platform::TSerialDevice& d : platform::ListSerialDevices()) {
            Options t = o;
            t.device = QString::fromStdString(d.byId.empty() ? d.path : d.byId);
            targets.push_back(t);
        }
        if (targets.empty()) Print(err, QStringLiteral("scan: no serial device found\n"));
    } else {
        targets.push_back(o);
    }

    g_stopScan = 0;
    struct sigaction stop {
    }, previous{};
    stop.sa_handler = StopScan;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, &previous);
    const bool tty = ::isatty(::fileno(err)) == 1;
    const auto started = std::chrono::steady_clock::now();
    int found = 0;
    for (const Options& t : targets) {
        if (g_stopScan) break;
        NastavRozhrani(t, dat);
        const QString where = o.ports ? t.device + QStringLiteral(": ") : QString();
        platform::LastSystemDetail().clear();
        Uxxx730_dekl::THandle h = nullptr;
        const std::uint32_t code = Txxx730::LinkOpen(t.typ, &h, &dat->Par);
        if (code != 0) {
            const std::string& detail = platform::LastSystemDetail();
            Print(err,
                  QStringLiteral("%1skipped: %2 (%3)%4\n")
                      .arg(o.ports ? where : QStringLiteral("scan: "),
                           QString::fromLatin1(Txxx730::LinkErrorMessage(t.typ, code)))
                      .arg(code)
                      .arg(detail.empty() ? QString()
                                          : QStringLiteral(": ") + QString::fromStdString(detail)));
            if (!o.ports) {
                ::sigaction(SIGINT, &previous, nullptr);
                return 1;
            }
            continue;
        }
        for (const std::uint32_t rate : rates) {
            if (g_stopScan) break;
            if (Txxx730::LinkSetup(t.typ, h, rate, timeout, 0, t.parity) != 0) continue;
            auto report = [&](std::uint8_t address, const QString& ident, const char* also) {
                if (tty) Print(err, QStringLiteral("\r%1\r").arg(QString(60, u' ')));
                Print(out, QStringLiteral("%1%2 Bd, address %3: %4%5\n")
                               .arg(where)
                               .arg(rate)
                               .arg(address)
                               .arg(ident, QLatin1String(also)));
                std::fflush(out);
                ++found;
            };
            // Every converter answers address 0 as well as its own: the answer at 0 is told as
            // the converter's own when one of the same identification answers at its address,
            // and on its own line only when none does.
            std::optional<QString> atZero;
            bool zeroTold = false;
            for (const std::uint8_t address : addresses) {
                if (g_stopScan) break;
                if (tty) {
                    Print(err, QStringLiteral("\r%1%2 Bd, address %3 ...   ")
                                   .arg(where)
                                   .arg(rate)
                                   .arg(address));
                    std::fflush(err);
                }
                QString ident;
                if (Spojeni::Identifikuj(t.typ, h, address, &ident) != 0) continue;
                const QString text = Latin1(ident);
                if (address == 0) {
                    atZero = text;
                    continue;
                }
                const bool alsoZero = !zeroTold && atZero == text;
                zeroTold = zeroTold || alsoZero;
                report(address, text, alsoZero ? " (also answers address 0)" : "");
            }
            if (atZero && !zeroTold) report(0, *atZero, "");
        }
        Txxx730::LinkClose(t.typ, &h);
    }
    ::sigaction(SIGINT, &previous, nullptr);
    if (tty) Print(err, QStringLiteral("\r%1\r").arg(QString(60, u' ')));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Print(err, QStringLiteral("scan: %1 found in %2 s%3\n")
                   .arg(found)
                   .arg(seconds, 0, 'f', 1)
                   .arg(g_stopScan ? QStringLiteral(", stopped by Ctrl-C") : QString()));
    return found > 0 ? 0 : 1;
}
// --trace: every logged transaction as one line on the error stream of the running command.
std::FILE* g_traceTo = nullptr;

void TraceLine(std::uint8_t typ, const Uxxx730_dekl::TZprava& z) {
    if (!g_traceTo) return;
    Print(g_traceTo, QStringLiteral("trace %1 #%2 sent %3 received %4 result %5 %6 repetitions %7 "
                                    "Doba485 %8 ms DobaRoz %9 ms\n")
                         .arg(Uxxx730_dekl::LocalTimeText(z.Cas))
                         .arg(z.Index)
                         .arg(Spojeni::Hex(z.Vyslano, 8), Spojeni::Hex(z.Prijato))
                         .arg(z.StatusP)
                         .arg(Spojeni::CodeText(typ, z.StatusP))
                         .arg(z.Opak)
                         .arg(Spojeni::Ms(z.Doba485), Spojeni::Ms(z.DobaRoz)));
}

// Sets the trace up for the life of a command.
class Sledovani {
  public:
    Sledovani(bool on, std::FILE* err) {
        if (!on) return;
        g_traceTo = err;
        Txxx730::SetTrace(TraceLine);
    }
    ~Sledovani() {
        Txxx730::SetTrace(nullptr);
        g_traceTo = nullptr;
    }
};

}  // namespace

ZastaveniZapisu::ZastaveniZapisu() {
    g_stopSignal = 0;
    struct sigaction stop {};
    stop.sa_handler = StopWrite;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, &previousInt_);
    ::sigaction(SIGTERM, &stop, &previousTerm_);
}

ZastaveniZapisu::~ZastaveniZapisu() {
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
}

int StopSignal() {
    return g_stopSignal;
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

bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why, unsigned comPort) {
    Options o;
    try {
        o = Parse(linkArgs);
    } catch (const UsageError& e) {
        *why = e.message;
        return false;
    }
    if (comPort != 0 && !o.device.isEmpty()) o.port = comPort;
    // What Connect prints is the reason.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&text, &size);
    if (!f) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    const bool ok = Connect(o, dat, f);
    std::fclose(f);
    *why = QString::fromUtf8(text, static_cast<qsizetype>(size)).trimmed().replace(u'\n', u' ');
    std::free(text);
    return ok;
}

void DisconnectLink(Dekl::TData* dat) {
    Disconnect(dat);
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

namespace {

int RunCommand(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    if (args.contains("--help") || args.contains("-h")) {
        Print(out, QString::fromLatin1(kUsage) + QString::fromLatin1(kHelp) +
                       QStringLiteral("Settings file: %1\n").arg(Dekl::SettingsDescription()));
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("fleet"))
        return Fleet(args.mid(1), out, err, in);
    // The commands that look at the serial devices, with no link.
    const QString prikaz = Prikaz(args);
    if (prikaz == QLatin1String("doctor")) return Doktor(args, out, err);
    if (prikaz == QLatin1String("devices")) return Zarizeni(args, out, err);
    Dekl::TData dat;
    try {
        const Options o = Parse(args);
        const Sledovani sledovani(o.trace, err);
        if (o.positional.isEmpty()) throw UsageError{QStringLiteral("no command given")};
        const QString& cmd = o.positional[0];
        if (cmd != "request" && o.count != 1)
            throw UsageError{QStringLiteral("--count is for request only")};
        if (cmd != "read" && o.json) throw UsageError{QStringLiteral("--json is for read only")};
        if (cmd != "write" && o.force)
            throw UsageError{QStringLiteral("--force is for write only")};
        if (cmd != "scan" && (o.addresses || o.ports))
            throw UsageError{QStringLiteral("--addresses and --ports are for scan only")};
        if (cmd == "identify") {
            if (o.positional.size() != 1) throw UsageError{"identify takes no arguments"};
            if (!Connect(o, &dat, err)) return 1;
            Print(out, Latin1(dat.TypVerze) + "\n");
            const QString module = Latin1(Txxx730::LinkIdentity(o.typ, dat.HNDL));
            if (!module.isEmpty()) Print(out, module + "\n");
            Disconnect(&dat);
            return 0;
        }
        if (cmd == "request") return Request(o, &dat, out, err);
        if (cmd == "read") return Read(o, &dat, out, err);
        if (cmd == "write") return Write(o, &dat, err, in);
        if (cmd == "verify") return Verify(o, &dat, out, err, in);
        if (cmd == "scan") return Scan(o, &dat, out, err);
        throw UsageError{"unknown command \"" + cmd + "\""};
    } catch (const UsageError& e) {
        Disconnect(&dat);
        Print(err, "orva-cli: " + e.message + "\n" +
                       (e.showUsage ? QString::fromLatin1(kUsage) : QString()));
        return 2;
    }
}

}  // namespace

int Run(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    const int status = RunCommand(args, out, err, in);
    // What was printed must have reached its file: a full disk or a closed output is a failure,
    // not a success with an empty file.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) {
        const int e = errno != 0 ? errno : EIO;
        Print(err, QStringLiteral("orva-cli: cannot write the output: %1\n")
                       .arg(QString::fromLocal8Bit(std::strerror(e))));
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace Cli
