// The options: the link options' table, a command line's parsing and checks, connecting by them.
#include "converters/Volby.h"

#include <fcntl.h>

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <variant>

#include "converters/CteniJson.h"
#include "converters/Spojeni.h"
#include "link/Rozhrani.h"
#include "platform/D2xx.h"
#include "platform/PortMap.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"

namespace Volby {

namespace {

// An entry's index is the number stored in Options::parity: "even" gives 0, "odd" 1 and "none" 2.
// Parse relies on 0 being the default, so the words must keep this order.
const char* const kParity[] = {"even", "odd", "none"};
// The index picks the enumerator in the usb-backend row below: 0 gives D2xxBackend::Tty, anything
// else D2xxBackend::Library. A third word would need a change there too.
const char* const kUsbBackend[] = {"tty", "d2xx"};

// Uloz has already matched the text against the interface names of the table, so the row found
// here is used without a null test. An interface can be known by name and still not be served by
// this build; that is refused here, at the option itself, before the later checks of Parse.
void UlozInterface(Options& o, const QString& text, std::uint32_t) {
    const Rozhrani::TRadek* r = Rozhrani::PodleJmena(text.toStdString());
    o.interfaceName = text;
    o.typ = r->typ;
    if (!Txxx730::Served(o.typ))
        throw UsageError{
            QString::fromUtf8(ORVA_TEXT("Volby", "the %1 interface is not available in this build"))
                .arg(o.interfaceName)};
}

// Refuses a path too long for the system before anything tries to open it. The length is taken in
// encoded bytes and not in characters, because a letter outside ASCII may take several bytes in a
// file name.
void UlozDevice(Options& o, const QString& text, std::uint32_t) {
    // The path is not echoed: it may be anything up to the whole command line.
    const qsizetype bytes = QFile::encodeName(text).size();
    // PATH_MAX counts the terminating null too, so the longest path that passes has PATH_MAX - 1
    // bytes. With a PATH_MAX of 4096, 4095 bytes pass and 4096 are refused.
    if (bytes >= PATH_MAX)
        throw UsageError{
            QString::fromUtf8(
                ORVA_TEXT("Volby", "--device: a path of %1 bytes is longer than any (at most %2)"))
                .arg(bytes)
                .arg(PATH_MAX - 1)};
    o.device = text;
}

// The interfaces' names and every rate that any interface takes, filled in from the interface
// table when the table is first asked for.
std::vector<const char*> g_jmenaRozhrani;
// The table's rows hold spans into these two vectors and not copies. Once the table is built
// neither vector may grow or be reordered, or the spans would point to freed or shuffled memory.
std::vector<std::uint32_t> g_rychlosti;

// Builds the table at the first call and returns the same one afterwards, so pointers and spans to
// its rows stay valid while the program runs. The order of the rows is the order in which the help
// and the messages list the options.
const std::vector<TVolbaLinky>& Tabulka() {
    using R = Rozhrani::Volba;
    static const std::vector<TVolbaLinky> tabulka = [] {
        // Both vectors must be complete before the rows below are made, since a span keeps the
        // address and size that the vector has at that moment. A rate shared by several interfaces
        // is entered once.
        for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
            g_jmenaRozhrani.push_back(r.volba);
            for (std::uint32_t rate : r.Rychlosti())
                if (std::find(g_rychlosti.begin(), g_rychlosti.end(), rate) == g_rychlosti.end())
                    g_rychlosti.push_back(rate);
        }
        // The baud row takes front() and back() as its range, which are the lowest and highest
        // rate only after this sort.
        std::sort(g_rychlosti.begin(), g_rychlosti.end());
        return std::vector<TVolbaLinky>{
            {"interface",
             Druh::Vyber,
             "I",
             0,
             0,
             {},
             g_jmenaRozhrani,
             "com",
             0,
             "link interface: {interfaces}",
             UlozInterface},
            {"port",
             Druh::Cislo,
             "N",
             1,
             255,
             {},
             {},
             nullptr,
             R::kZarizeni,
             "COM port number; the device it reaches comes from the section [Ports] of the "
             "settings file named below (COM1=/dev/ttyUSB0), else /dev/ttyS<N-1>",
             [](Options& o, const QString&, std::uint32_t n) { o.port = n; }},
            {"device",
             Druh::Text,
             "PATH",
             0,
             0,
             {},
             {},
             nullptr,
             R::kZarizeni,
             "the serial device itself, e.g. /dev/ttyUSB0 or /dev/serial/by-id/...",
             UlozDevice},
            {"address",
             Druh::Cislo,
             "A",
             0,
             255,
             {},
             {},
             "0",
             0,
             "converter address (identification and reads; writes use 0)",
             [](Options& o, const QString&, std::uint32_t n) { o.address = n; }},
            {"baud",
             Druh::Cislo,
             "RATE",
             g_rychlosti.front(),
             g_rychlosti.back(),
             g_rychlosti,
             {},
             "9600",
             0,
             "line rate in bits per second",
             [](Options& o, const QString&, std::uint32_t n) {
                 // The flag tells a rate that was given from the default: "--baud 9600" leaves
                 // baud as it was, and only baudGiven shows that it was asked for. The same holds
                 // for timeoutGiven.
                 o.baud = n;
                 o.baudGiven = true;
             }},
            {"timeout",
             Druh::Cislo,
             "MS",
             1,
             10000,
             {},
             {},
             "200",
             0,
             "reply time-out in ms",
             [](Options& o, const QString&, std::uint32_t n) {
                 o.timeout = n;
                 o.timeoutGiven = true;
             }},
            {"repetitions",
             Druh::Cislo,
             "R",
             0,
             15,
             {},
             {},
             "2",
             0,
             "repetitions of a failed transaction",
             [](Options& o, const QString&, std::uint32_t n) { o.repetitions = n; }},
            {"parity",
             Druh::Vyber,
             "P",
             0,
             0,
             {},
             kParity,
             "even",
             R::kParita,
             "parity of the Modbus COM link",
             [](Options& o, const QString&, std::uint32_t n) { o.parity = n; }},
            {"ip",
             Druh::Text,
             "HOST",
             0,
             0,
             {},
             {},
             nullptr,
             R::kLan,
             "KX-7730 LAN module: its IPv4 or IPv6 address or host name; kx7730 needs it",
             [](Options& o, const QString& t, std::uint32_t) {
                 // The text is stored as given; nothing is looked up here. Whether the chosen
                 // interface takes --ip at all is checked in Parse, since --interface may come
                 // later on the command line.
                 o.ip = t;
                 o.lanOptions = true;
             }},
            {"udp-port",
             Druh::Cislo,
             "P",
             1,
             65535,
             {},
             {},
             "5000",
             R::kLan,
             "KX-7730 LAN module: its UDP port",
             [](Options& o, const QString&, std::uint32_t n) {
                 o.udpPort = n;
                 o.lanOptions = true;
             }},
            {"lan-timeout",
             Druh::Cislo,
             "MS",
             1,
             65535,
             {},
             {},
             "2000",
             R::kLan,
             "KX-7730 LAN module: wait for its reply in ms; identify prints the module's type "
             "and version as a second line",
             [](Options& o, const QString&, std::uint32_t n) {
                 o.lanTimeout = n;
                 o.lanOptions = true;
             }},
            {"usb-backend",
             Druh::Vyber,
             "B",
             0,
             0,
             {},
             kUsbBackend,
             nullptr,
             R::kUsb,
             "how to reach a USB-7730 module: tty (the kernel's USB serial driver) or d2xx "
             "(FTDI's libftd2xx.so); default: [USB-7730] Backend of ORVA.ini, else tty",
             [](Options& o, const QString&, std::uint32_t n) {
                 // The option stays empty when it is not given, which leaves the choice of backend
                 // to the settings; a given word overrides them.
                 o.usbBackend =
                     n == 0 ? platform::D2xxBackend::Tty : platform::D2xxBackend::Library;
             }},
            {"serial",
             Druh::Cislo,
             "N",
             0,
             0xFFFFFFFF,
             {},
             {},
             nullptr,
             R::kUsb,
             "the USB-7730 module with this serial number; without it the first found",
             [](Options& o, const QString&, std::uint32_t n) { o.serial = n; }},
            {"usb-timeout",
             Druh::Cislo,
             "MS",
             0,
             60000,
             {},
             {},
             "2000",
             R::kUsb,
             "wait for a USB-7730 reply packet in ms (0 gives 1500)",
             [](Options& o, const QString&, std::uint32_t n) { o.usbTimeout = n; }},
            {"bus",
             Druh::Cislo,
             "B",
             0,
             0xFFFFFFFF,
             {},
             {},
             nullptr,
             R::kKarta,
             "PCI-7730 and PCI-7734U cards: the card at this PCI bus and --slot (both given), "
             "else the first card found; identify prints the card's identity as a second line",
             [](Options& o, const QString&, std::uint32_t n) {
                 // Bus 0 and slot 0 are values in range, so 0 cannot mean "not given". The flags
                 // carry that, and Parse compares them to see that both options or neither came.
                 o.bus = n;
                 o.busGiven = true;
             }},
            {"slot",
             Druh::Cislo,
             "S",
             0,
             0xFFFFFFFF,
             {},
             {},
             nullptr,
             R::kKarta,
             "PCI-7730 and PCI-7734U cards: the card's PCI slot (with --bus)",
             [](Options& o, const QString&, std::uint32_t n) {
                 o.slot = n;
                 o.slotGiven = true;
             }},
            {"uart",
             Druh::Cislo,
             "U",
             0,
             3,
             {},
             {},
             "0",
             R::kEuart,
             "PCI-7734U card: its EUART channel (EUART1 to EUART4)",
             [](Options& o, const QString&, std::uint32_t n) {
                 o.uart = n;
                 o.uartGiven = true;
             }},
        };
    }();
    return tabulka;
}

// A link option's value from its text, stored in the options.
void Uloz(const TVolbaLinky& v, const QString& option, const QString& text, Options* o) {
    // Stays 0 for a text option, whose store function reads only the text. For a word it becomes
    // the index in vyber, for a number the number itself.
    std::uint32_t cislo = 0;
    if (v.druh == Druh::Cislo) {
        // Only the range is checked here, not the list in vycet. A baud rate between two listed
        // ones gets through and is judged in Parse, when the interface is known.
        cislo = Number(option, text, v.od, v.po);
    } else if (v.druh == Druh::Text) {
        if (text.isEmpty())
            throw UsageError{
                QString::fromUtf8(ORVA_TEXT("Volby", "%1 wants %2"))
                    .arg(option, v.hodnota == std::string_view("PATH")
                                     ? QString::fromUtf8(ORVA_TEXT("Volby", "a device path"))
                                     : QString::fromUtf8(ORVA_TEXT("Volby", "a host")))};
    } else {
        // The match is exact and minds the case: "Even" is not "even". In the message the option's
        // name is made readable, "usb-backend" becoming "USB backend", the words are listed as
        // "even, odd or none", and a long wrong value is cut to 64 characters.
        QStringList words;
        for (const char* w : v.vyber) words << QString::fromLatin1(w);
        const qsizetype i = words.indexOf(text);
        if (i < 0)
            throw UsageError{
                QString::fromUtf8(ORVA_TEXT("Volby", "unknown %1 \"%2\" (%3)"))
                    .arg(QString::fromLatin1(v.jmeno)
                             .replace(QLatin1Char('-'), QLatin1Char(' '))
                             .replace(QLatin1String("usb"), QLatin1String("USB")),
                         text.left(64),
                         Vycet(words).replace(QStringLiteral(" and "), QStringLiteral(" or ")))};
        cislo = static_cast<std::uint32_t>(i);
    }
    // Noted after the value has passed its check and before it is stored, so a second use of an
    // option throws without overwriting the first value. The names gathered in given are what
    // Parse later checks against the interface.
    Jednou(&o->given, QLatin1String(v.jmeno), option);
    v.uloz(*o, text, cislo);
}

}  // namespace

std::span<const TVolbaLinky> VolbyLinky() {
    return Tabulka();
}

// The name is compared exactly, without dashes. The pointer leads into the static table, so the
// caller may keep it but does not own it.
const TVolbaLinky* VolbaLinky(const QString& jmeno) {
    for (const TVolbaLinky& v : Tabulka())
        if (jmeno == QLatin1String(v.jmeno)) return &v;
    return nullptr;
}

// Up to three words are written out, as in "--usb-backend tty|d2xx"; with a fourth the text would
// grow too long for a usage line, and the placeholder in hodnota stands instead.
QString SVolbou(const TVolbaLinky& v) {
    QString text = QStringLiteral("--") + QLatin1String(v.jmeno) + QLatin1Char(' ');
    if (v.druh != Druh::Vyber || v.vyber.size() > 3) return text + QLatin1String(v.hodnota);
    QStringList words;
    for (const char* w : v.vyber) words << QString::fromLatin1(w);
    return text + words.join(QLatin1Char('|'));
}

QString ProRozhrani(const TVolbaLinky& v) {
    QStringList names;
    for (const std::string& n : Rozhrani::JmenaS(v.rozhrani)) names << QString::fromStdString(n);
    // A mask of 0 means every interface, so the names are dropped and the text is empty. Callers
    // take the empty text as "no restriction".
    return v.rozhrani ? Vycet(names) : QString();
}

QString Vycet(const QStringList& items) {
    // Covers none and one: an empty list gives an empty text. Without this, back() would be called
    // on an empty list.
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

QStringList JmenaRozhrani() {
    QStringList names;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna())
        names << QString::fromStdString(r.Jmeno());
    return names;
}

QString Seznam(const std::vector<std::uint32_t>& rates) {
    QStringList items;
    for (std::uint32_t rate : rates) items << QString::number(rate);
    return items.join(QStringLiteral(", "));
}

// Clearing the second member, showUsage, is the only difference from a plain UsageError; whoever
// catches one type catches both.
UsageError FileError(const QString& message) {
    return {message, false};
}

// The comparison uses klic alone; jakDano only serves the message. Link options are noted without
// dashes, so that Parse can look them up again in the table, and the other options as they were
// typed.
void Jednou(QStringList* videne, const QString& klic, const QString& jakDano) {
    if (videne->contains(klic))
        throw UsageError{QString::fromUtf8(ORVA_TEXT("Volby", "%1 given twice")).arg(jakDano)};
    *videne << klic;
}

std::uint32_t Number(const QString& option, const QString& text, std::uint32_t min,
                     std::uint32_t max) {
    bool ok = false;
    // Only the prefix 0x or 0X switches to base 16, and it is cut off before conversion. "010" is
    // therefore ten, "0x10" sixteen, and "0x" alone leaves an empty text, which is refused.
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // Converted in 64 bits, so that a number just above the 32-bit range is seen as too large:
    // 4294967296 is refused for --serial and does not wrap to 0. After the range check the
    // narrowing at the end loses nothing.
    const qulonglong v = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || v < min || v > max)
        throw UsageError{
            // The user's text is put in last, so that a "%2" within it is not taken for a place
            // still to be filled.
            QString::fromUtf8(ORVA_TEXT("Volby", "%1 wants a number from %2 to %3, not \"%4\""))
                .arg(option)
                .arg(min)
                .arg(max)
                .arg(text)};
    return static_cast<std::uint32_t>(v);
}

// Works in two passes: the loop stores each option as it comes, and the checks after it look at
// the options together, because they may be given in any order. Everything refused is thrown as a
// UsageError, and no link is opened here. Positional words are only collected; whether they make
// sense is up to the caller.
Options Parse(const QStringList& args) {
    Options o;
    QStringList given;  // the options besides the link options that were given
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next word and moves i past it, so the loop does not read it as an option. a
        // still refers to the option's own word, which the messages need. The value is taken as it
        // stands: after "--device" even a word starting with dashes is the path.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError{QString::fromUtf8(ORVA_TEXT("Volby", "%1 wants a value")).arg(a)};
            return args[++i];
        };
        if (a.startsWith(QLatin1String("--"))) {
            // The table is asked first; a word it does not know falls through to the options
            // below, and at the end to "unknown option".
            if (const TVolbaLinky* v = VolbaLinky(a.mid(2))) {
                Uloz(*v, a, value(), &o);
                continue;
            }
        }
        // Only options with a value are checked for a second use. A switch such as --json may be
        // repeated, since it sets the same flag again.
        if (a == "--count" || a == "--addresses") Jednou(&given, a);
        if (a == "--count") {
            o.count = Number(a, value(), 1, 100000000);
        } else if (a == "--addresses") {
            const QString range = value();
            const QStringList ends = range.split(u'-');
            // Exactly one dash is wanted: "10" splits into one part and "1-2-3" into three, and
            // both are refused.
            if (ends.size() != 2)
                throw UsageError{"--addresses wants FROM-TO, not \"" + range + "\""};
            const std::uint32_t from = Number(a, ends[0], 0, 255);
            // The lower end serves as the minimum for the upper one, so "20-10" fails as a number
            // outside 20 to 255, while "5-5" is a range of one address.
            const std::uint32_t to = Number(a, ends[1], from, 255);
            o.addresses = std::pair{from, to};
        } else if (a == "--ports") {
            o.ports = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a.startsWith("--") && a != "-") {
            throw UsageError{"unknown option " + a};
        } else {
            // Words that do not begin with two dashes land here, among them a single "-", which
            // ReadConfiguration reads as standard input.
            o.positional << a;
        }
    }
    // The port row starts at 1, so a port of 0 can only mean that --port was not given.
    if (o.port != 0 && !o.device.isEmpty())
        throw UsageError{
            QString::fromUtf8(ORVA_TEXT("Volby", "give either --port or --device, not both"))};
    // typ is either the default or was taken from a row of the interface table, so the row is
    // expected to exist and is used without a null test.
    const Rozhrani::TRadek& r = *Rozhrani::Podle(o.typ);
    // A device of the settings file that cannot be opened as written is refused before anything
    // is opened in its place.
    if ((r.volby & Rozhrani::kZarizeni) && o.device.isEmpty() && !o.ports) {
        // Without --port the link uses COM1, just as PopisLinky fills it in, so the same number is
        // checked here. An explicit --device does not use that mapping, and --ports skips the
        // check as well.
        const QString problem = platform::ComDeviceProblem(o.port ? o.port : 1);
        if (!problem.isEmpty()) throw FileError(problem);
    }
    // Options of another interface. Parity "even" is the default and passes anywhere.
    for (const QString& jmeno : o.given) {
        // The names in given were noted by Uloz from the table's own rows, so the lookup finds a
        // row.
        const TVolbaLinky& v = *VolbaLinky(jmeno);
        if (!v.rozhrani || (r.volby & v.rozhrani)) continue;
        if (jmeno == QLatin1String("parity") && o.parity == 0) continue;
        // The message names the options that go together: "--bus and --slot are".
        QStringList group;
        // Options go together when their interface masks are equal. A misplaced --serial thus
        // names --usb-backend, --serial and --usb-timeout, which share kUsb, even if only one of
        // them was typed.
        for (const TVolbaLinky& w : VolbyLinky())
            if (w.rozhrani == v.rozhrani) group << QStringLiteral("--") + QLatin1String(w.jmeno);
        throw UsageError{(group.size() > 1
                              ? QString::fromUtf8(ORVA_TEXT("Volby", "%1 are for %2 only"))
                              : QString::fromUtf8(ORVA_TEXT("Volby", "%1 is for %2 only")))
                             .arg(Vycet(group), ProRozhrani(v))};
    }
    if ((r.volby & Rozhrani::kLan) && o.ip.isEmpty())
        throw UsageError{QString::fromUtf8(ORVA_TEXT("Volby", "the %1 interface wants --ip"))
                             .arg(QString::fromStdString(r.Jmeno()))};
    if ((r.volby & Rozhrani::kKarta) && o.busGiven != o.slotGiven)
        throw UsageError{QString::fromUtf8(ORVA_TEXT("Volby", "give --bus and --slot together"))};
    // Checked last and also for the default of 9600, because the rates depend on the interface,
    // which may be named after --baud.
    if (!Txxx730::BaudSupported(o.typ, o.baud))
        throw UsageError{
            QString::fromUtf8(ORVA_TEXT("Volby", "--baud %1 is not a rate of the %2 link (%3)"))
                .arg(o.baud)
                .arg(o.interfaceName, Seznam(r.Rychlosti()))};
    return o;
}

// Starts from the interface's default description and overwrites the fields that the options speak
// for. The visit then treats whichever kind of link the variant holds. Nothing is opened or
// resolved here; an empty device or backend is passed on as it is.
Linka::TPopis PopisLinky(const Options& o) {
    const Rozhrani::TRadek* r = Rozhrani::Podle(o.typ);
    // Without a row no interface bit is set, so parity and EUART channel keep the description's
    // defaults.
    const unsigned volby = r ? r->volby : 0;
    Linka::TPopis p{Linka::Vychozi(o.typ).value_or(Linka::TCom{}), o.baud, o.timeout, o.repetitions,
                    o.zastaveni};
    std::visit(
        [&](auto& l) {
            using T = std::decay_t<decltype(l)>;
            if constexpr (std::is_base_of_v<Linka::TSeriovy, T>) {
                l.port = o.port ? o.port : 1;
                l.zarizeni = QFile::encodeName(o.device).toStdString();
                // Parse lets "--parity even" pass for any interface, so the value is taken over
                // only where the interface has a parity option; elsewhere the default of the
                // description stays.
                if (volby & Rozhrani::kParita) l.parita = o.parity;
            } else if constexpr (std::is_same_v<T, Linka::TUsb7730>) {
                // An optional is needed because 0 is a permitted serial number: "--serial 0" asks
                // for that module, while no --serial asks for the first one found.
                l.vyber = o.serial ? Linka::TVyber::Podle : Linka::TVyber::Prvni;
                if (o.serial) l.serial = *o.serial;
                // Tested for presence and not for zero, since a given 0 has a meaning of its own
                // and must reach the link.
                if (o.usbTimeout) l.timeoutUsb = *o.usbTimeout;
                l.backend = o.usbBackend;
            } else if constexpr (std::is_same_v<T, Linka::TKx7730>) {
                l.adresa = o.ip.toStdString();
                l.portUdp = o.udpPort;
                l.timeoutLan = o.lanTimeout;
            } else {
                // The last branch takes what is left, and this makes a new kind of link that is no
                // card fail to compile until it gets its own branch.
                static_assert(std::is_base_of_v<Linka::TKarta, T>);
                // busGiven alone decides, as Parse has made sure that the slot came with it. For
                // the first card found, bus and slot are still copied, as 0.
                l.vyber = o.busGiven ? Linka::TVyber::Podle : Linka::TVyber::Prvni;
                l.bus = o.bus;
                l.slot = o.slot;
                if constexpr (std::is_same_v<T, Linka::TPci7734u>)
                    if (volby & Rozhrani::kEuart) l.uart = o.uart;
            }
        },
        p.rozhrani);
    return p;
}

bool Pripoj(const Options& o, Dekl::TData* dat, QString* why, QString* detail, bool* otevreni) {
    // The record is reset before the attempt, so what it held before is not kept even when the
    // connection then fails.
    Dekl::SetDefaults(dat);
    const Spojeni::TVysledek v = Spojeni::Pripoj(dat, PopisLinky(o), o.address);
    *detail = v.detail;
    // On success this is false, so the caller can read it in either case. After a failure, false
    // means that the trouble was something other than opening the link.
    if (otevreni) *otevreni = !v.ok && v.otevreni;
    if (v.ok) return true;
    *why = v.text;
    // The code is explained only when the link did not open and there is a code to explain; the
    // message then ends like ": reason (5)". In other failures the text stands alone.
    if (v.otevreni && v.code != 0)
        *why += QStringLiteral(": %1 (%2)")
                    .arg(QString::fromLatin1(Txxx730::LinkErrorMessage(o.typ, v.code)))
                    .arg(v.code);
    return false;
}

QString LinkProblem(const QStringList& linkArgs) {
    try {
        // Parsing is the whole test. A settings file that names an unusable device is reported as
        // well, because FileError yields the same type that is caught below.
        const Options o = Parse(linkArgs);
        // Parse gathers stray words without complaint, but link options have no use for them, so
        // one is reported here.
        if (!o.positional.isEmpty())
            return QString::fromUtf8(ORVA_TEXT("Volby", "unexpected \"%1\"")).arg(o.positional[0]);
        return {};
    } catch (const UsageError& e) {
        return e.message;
    }
}

bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why,
                 std::shared_ptr<const Uxxx730_dekl::TZastaveni> zastaveni) {
    Options o;
    try {
        o = Parse(linkArgs);
    } catch (const UsageError& e) {
        *why = e.message;
        return false;
    }
    // Must follow Parse, whose result replaces the whole of o; a stop set earlier would be lost.
    // PopisLinky then hands it to the link's description.
    o.zastaveni = std::move(zastaveni);
    QString detail;
    if (Pripoj(o, dat, why, &detail)) return true;
    // Both texts go in with one call, so a percent sign in the reason is not taken for the place
    // of the detail.
    if (!detail.isEmpty())
        *why = QString::fromUtf8(ORVA_TEXT("Volby", "%1 detail: %2")).arg(*why, detail);
    return false;
}

void DisconnectLink(Dekl::TData* dat) {
    Spojeni::Odpoj(dat);
}

QByteArray ReadConfiguration(const QString& file, std::FILE* in) {
    constexpr qint64 kLimit = CteniJson::kNejvic;
    QFile f;
    // Only the bare "-" means standard input; a file of that name can still be reached as "./-".
    const bool standardInput = file == QLatin1String("-");
    // The name as the reports show text: control characters escaped.
    const QString what =
        standardInput ? QStringLiteral("standard input") : platform::Tisknutelne(file);
    if (standardInput) {
        // A program may be started with its standard input closed. fcntl returns -1 for such a
        // descriptor, which gives a clear message before QFile is tried on it.
        if (!in || ::fcntl(::fileno(in), F_GETFL) == -1)
            throw FileError(QStringLiteral("cannot read standard input"));
        // A QFile opened on an existing stream does not close it by default, so in stays open for
        // the caller when f goes out of scope.
        if (!f.open(in, QIODevice::ReadOnly))
            throw FileError(QStringLiteral("cannot read standard input"));
    } else {
        f.setFileName(file);
        if (!f.open(QIODevice::ReadOnly))
            throw FileError(QString::fromUtf8(ORVA_TEXT("Volby", "cannot read %1: %2"))
                                .arg(what, f.errorString()));
    }
    // One byte more than allowed is asked for: a file of exactly the limit passes, and a longer
    // one shows itself by that extra byte. This needs no file size, which a pipe could not tell,
    // and bounds the memory used.
    const QByteArray data = f.read(kLimit + 1);
    // A failed read can also return few or no bytes, so the error is asked for separately;
    // otherwise a broken read would pass for a short or empty file.
    if (f.error() != QFileDevice::NoError)
        throw FileError(
            QString::fromUtf8(ORVA_TEXT("Volby", "cannot read %1: %2")).arg(what, f.errorString()));
    if (data.size() > kLimit)
        throw FileError(
            QString::fromUtf8(ORVA_TEXT("Volby", "%1 is larger than 1 MiB: not a configuration"))
                .arg(what));
    return data;
}

// For callers that do not handle exceptions. *data is assigned only after a complete read, so on
// failure it keeps its old content and only *why changes.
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
