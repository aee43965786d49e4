// Fuzz target: the command line's options (one per line of the input); accepted options,
// written in their canonical form and parsed again, are the same options; every refusal says why.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/Doktor.h"
#include "cli/Prikazy.h"
#include "converters/Volby.h"

namespace {

// The options as a command line that gives each of them explicitly, in a fixed order, the
// positional words last.
QStringList Canonical(const Volby::Options& o) {
    QStringList a{"--interface", o.interfaceName};
    auto number = [&](const char* option, std::uint64_t v) {
        a << QString::fromLatin1(option) << QString::number(v);
    };
    // Port 0 stands for no port: the option is left out, and the second parse has to arrive at 0
    // by itself.
    if (o.port) number("--port", o.port);
    if (!o.device.isEmpty()) a << "--device" << o.device;
    number("--address", o.address);
    // Same compares the Given flags along with the values, so a default stays unwritten here;
    // spelling it out could set a flag that the first parse left clear.
    if (o.baudGiven) number("--baud", o.baud);
    if (o.timeoutGiven) number("--timeout", o.timeout);
    number("--repetitions", o.repetitions);
    // Indexed by the parity value itself: 0 writes even, 1 odd, 2 none. The order must follow that
    // numbering, and a further parity needs its word here.
    static const char* const kParities[] = {"even", "odd", "none"};
    a << "--parity" << QString::fromLatin1(kParities[o.parity]);
    number("--count", o.count);
    // One flag covers the three LAN options, so all of them are written even if only one was
    // given.
    if (o.lanOptions) {
        a << "--ip" << o.ip;
        number("--udp-port", o.udpPort);
        number("--lan-timeout", o.lanTimeout);
    }
    if (o.usbBackend)
        a << "--usb-backend"
          << (*o.usbBackend == platform::D2xxBackend::Tty ? QStringLiteral("tty")
                                                          : QStringLiteral("d2xx"));
    if (o.serial) number("--serial", *o.serial);
    if (o.usbTimeout) number("--usb-timeout", *o.usbTimeout);
    // The pair goes back as one word, so first 3 and second 9 become "3-9".
    if (o.addresses)
        a << "--addresses"
          << QStringLiteral("%1-%2").arg(o.addresses->first).arg(o.addresses->second);
    if (o.ports) a << "--ports";
    if (o.busGiven) number("--bus", o.bus);
    if (o.slotGiven) number("--slot", o.slot);
    if (o.uartGiven) number("--uart", o.uart);
    if (o.json) a << "--json";
    if (o.force) a << "--force";
    if (o.trace) a << "--trace";
    return a + o.positional;
}

// A new option has to be added both here and in Canonical; missing here, its loss in the round
// trip would go unnoticed. The typ field is compared although Canonical never writes it, so the
// second parse must derive it again from the other options.
bool Same(const Volby::Options& a, const Volby::Options& b) {
    return a.typ == b.typ && a.interfaceName == b.interfaceName && a.port == b.port &&
           a.device == b.device && a.address == b.address && a.baud == b.baud &&
           a.timeout == b.timeout && a.repetitions == b.repetitions && a.parity == b.parity &&
           a.count == b.count && a.json == b.json && a.force == b.force &&
           a.positional == b.positional && a.ip == b.ip && a.udpPort == b.udpPort &&
           a.lanTimeout == b.lanTimeout && a.lanOptions == b.lanOptions &&
           a.timeoutGiven == b.timeoutGiven && a.baudGiven == b.baudGiven &&
           a.addresses == b.addresses && a.ports == b.ports && a.usbBackend == b.usbBackend &&
           a.serial == b.serial && a.usbTimeout == b.usbTimeout && a.bus == b.bus &&
           a.slot == b.slot && a.uart == b.uart && a.busGiven == b.busGiven &&
           a.slotGiven == b.slotGiven && a.uartGiven == b.uartGiven && a.trace == b.trace;
}

// What orva-cli doctor prints for the arguments: a report, or on a usage error a message.
void Doctor(const QStringList& args) {
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = ::open_memstream(&outText, &outSize);
    std::FILE* err = ::open_memstream(&errText, &errSize);
    const int status = Cli::Doktor(args, out, err);
    // Closing comes before the buffers are read: open_memstream brings pointer and size up to date
    // only on a flush or close. The buffers then belong to the caller, hence the free calls below.
    std::fclose(out);
    std::fclose(err);
    const std::string printed(outText, outSize), message(errText, errSize);
    std::free(outText);
    std::free(errText);
    // Status 2 demands the prefixed message on the error stream; any other status demands a
    // non-empty report.
    if (status == 2 ? message.rfind("orva-cli: ", 0) != 0 : printed.empty()) std::abort();
}

// A writable array, because mkdtemp replaces the X characters in place; RemoveRoot reads the
// finished name at exit.
char g_root[] = "/tmp/orva-fuzz-options-XXXXXX";
constexpr const char* kFolders[] = {"/proc", "/dev", "/sys"};

void RemoveRoot() {
    // The subfolders go first, since rmdir removes only empty folders.
    for (const char* d : kFolders) ::rmdir((std::string(g_root) + d).c_str());
    ::rmdir(g_root);
}

}  // namespace

// The doctor looks at an empty machine of its own, not at this one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!::mkdtemp(g_root)) std::abort();
    std::atexit(RemoveRoot);
    for (const char* d : kFolders)
        if (::mkdir((std::string(g_root) + d).c_str(), 0700) != 0) std::abort();
    ::setenv("ORVA_SYSROOT", g_root, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Empty parts are kept, so a blank line becomes an empty argument and empty input gives one
    // empty argument.
    const QStringList args = text.split(u'\n');

    // The command word is one of the words given, never an option.
    const QString prikaz = Cli::Prikaz(args);
    if (!prikaz.isEmpty() && (!args.contains(prikaz) || prikaz.startsWith(QLatin1String("--"))))
        std::abort();
    // Runs before the parse, so the doctor also meets arguments that Parse refuses.
    if (prikaz == QLatin1String("doctor")) Doctor(args);

    Volby::Options o;
    try {
        o = Volby::Parse(args);
    } catch (const Volby::UsageError& e) {
        if (e.message.trimmed().isEmpty()) std::abort();
        return 0;
    }
    Volby::Options again;
    try {
        // These words come from options already accepted, so a refusal here is a failure, unlike
        // the one above.
        again = Volby::Parse(Canonical(o));
    } catch (const Volby::UsageError&) {
        std::abort();
    }
    if (!Same(o, again)) std::abort();
    return 0;
}
