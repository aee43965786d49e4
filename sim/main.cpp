// orva-sim: a simulated KX converter on a pseudo-terminal, for testing ORVA without hardware.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "converters/KonfiguraceJson.h"
#include "converters/Volby.h"
#include "data/Dekl.h"
#include "platform/Standardni.h"
#include "sim/ConverterSim.h"
#include "sim/PtySim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"

namespace {

// Turns the command line into one configured ConverterSim and puts it behind one of three front
// ends: a USB module, a LAN module on UDP, or a bare pseudo-terminal. main builds the converter
// step by step, then moves it into the chosen front end, so settings must be complete before that
// point. Serving happens in a thread of the front end while the main thread sleeps in sigwait.
// Standard output carries the terminal's path or the port number for scripts to read; logs and
// errors go to standard error. Errors in the options or at start leave through Fail.
constexpr const char* kDefaultIdent = "KX-3916 1.00";  // type "KX-3916 ", version "1.00"

// std::exit does not unwind the stack, so destructors of locals in main, such as that of Link, do
// not run. Call it only while nothing needs their cleanup. Status 2 tells these errors from the 0
// of a normal end.
[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "orva-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// The value of a numeric option within min..max, or the end of the program with a message.
std::uint32_t Number(const QCommandLineParser& p, const QCommandLineOption& o, std::uint32_t min,
                     std::uint32_t max) {
    bool ok = false;
    // Base 0 takes the base from the prefix: 16, 0x10 and 020 all give sixteen. Parsing in 64 bits
    // keeps a value such as 4294967296 from wrapping to 0 before it is compared with max. An empty
    // or non-numeric text clears ok.
    const qulonglong v = p.value(o).toULongLong(&ok, 0);
    if (!ok || v < min || v > max) {
        // The user's text is put in last, because a later arg() would replace a marker such as %1
        // inside it.
        Fail(QStringLiteral("--%1 wants a number from %2 to %3, not \"%4\"")
                 .arg(o.names().constFirst())
                 .arg(min)
                 .arg(max)
                 .arg(p.value(o)));
    }
    // max is itself a 32-bit value, so nothing is lost in the cast once the range check has
    // passed.
    return static_cast<std::uint32_t>(v);
}

// Separators are dropped before the check, so "05:FF 66" and "05FF66" both give the three bytes 05
// FF 66. An empty text gives no bytes.
std::vector<std::uint8_t> HexBytes(const QString& text) {
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[\\s:,]")));
    // Checked here because QByteArray::fromHex skips characters that are not hex digits without
    // reporting them: "0G5F" would otherwise turn into other bytes than the user meant. An odd
    // count of digits is refused for the same reason.
    if (digits.size() % 2 != 0 ||
        !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(digits).hasMatch()) {
        Fail(QStringLiteral("--noise wants pairs of hex digits, not \"%1\"").arg(text));
    }
    const QByteArray raw = QByteArray::fromHex(digits.toLatin1());
    return {raw.begin(), raw.end()};
}

// Each byte brings its own leading space, which is why the trace format puts nothing between the
// arrow and this text. The buffer holds exactly that space, two digits and the terminating zero.
std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string s;
    char b[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(b, sizeof b, " %02X", v);
        s += b;
    }
    return s;
}

// The symbolic link that gives the pseudo-terminal a stable name; removed at exit if it still
// points where we made it point. Only a symbolic link is replaced: anything else at the name (a
// file given by mistake) is left as it is.
class Link {
  public:
    // An empty path_ means that Make did not finish, so there is nothing to remove. If the link
    // has been pointed elsewhere in the meantime, by a second simulator for instance, the
    // comparison fails and the link is left to its new owner.
    ~Link() {
        if (path_.empty()) return;
        char target[512];
        // readlink does not terminate the text, so the string below is built from the returned
        // length. A target longer than 511 bytes comes back cut, does not compare equal, and its
        // link stays.
        const ssize_t n = ::readlink(path_.c_str(), target, sizeof target - 1);
        if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == target_) {
            ::unlink(path_.c_str());
        }
    }
    // Refuses a name that holds anything but a symbolic link; a missing name is fine.
    static void Check(const std::string& path) {
        struct stat st {};
        // lstat looks at the name itself and does not follow it. With stat, a link to a regular
        // file would be refused as a file, and a dangling link would count as missing. If lstat
        // fails for another reason, the name passes here and symlink reports the problem in Make.
        if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            Fail(QStringLiteral("--link: %1 is %2, not a symbolic link; not replaced")
                     .arg(QString::fromLocal8Bit(path.c_str()),
                          S_ISDIR(st.st_mode)   ? QStringLiteral("a folder")
                          : S_ISREG(st.st_mode) ? QStringLiteral("a file")
                                                : QStringLiteral("no link")));
    }
    void Make(const std::string& path, const std::string& target) {
        // main has already checked the name before opening the terminal; it is checked again
        // because something else may have taken it since.
        Check(path);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            // symlink does not replace an existing name, so the old link has to go first. For a
            // short moment the name does not exist.
            if (::unlink(path.c_str()) != 0) {
                Fail(QStringLiteral("--link: cannot replace %1: %2")
                         .arg(path.c_str(), std::strerror(errno)));
            }
        }
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            Fail(QStringLiteral("--link: cannot create %1: %2")
                     .arg(path.c_str(), std::strerror(errno)));
        }
        // Remembered only after symlink has succeeded, so the destructor does not touch a link
        // that this object did not create.
        path_ = path;
        target_ = target;
    }

  private:
    std::string path_, target_;
};

// The KX-7730 LAN module in front of the converter, served on a UDP port.
struct LanOptions {
    // The members are both the declaration of the options and the keys for reading them: All hands
    // them to the parser, and ServeUdp asks the parser about the same members afterwards.
    QCommandLineOption udp{QStringLiteral("udp"),
                           QStringLiteral("Serve a simulated KX-7730 LAN module with the converter "
                                          "behind it on UDP, in place of the pseudo-terminal. "
                                          "HOST defaults to 127.0.0.1; [::1]:PORT for IPv6; port "
                                          "0 picks a free one. Prints the port as the first line."),
                           QStringLiteral("[HOST:]PORT")};
    QCommandLineOption type{QStringLiteral("module-type"),
                            QStringLiteral("The module's type, up to 8 characters (default "
                                           "KX-7730)."),
                            QStringLiteral("TEXT")};
    QCommandLineOption version{QStringLiteral("module-version"),
                               QStringLiteral("The module's version, up to 4 characters (default "
                                              "1.00)."),
                               QStringLiteral("TEXT")};
    QCommandLineOption silent{QStringLiteral("lan-silent"),
                              QStringLiteral("Fault (--udp): the module never answers.")};
    QCommandLineOption late{QStringLiteral("lan-late"),
                            QStringLiteral("Fault (--udp): data replies leave MS later."),
                            QStringLiteral("MS")};
    QCommandLineOption foreign{
        QStringLiteral("lan-foreign-copy"),
        QStringLiteral("Fault (--udp): another socket first sends a copy of each data reply "
                       "with other data.")};
    QCommandLineOption lowerChecksum{
        QStringLiteral("lan-lowercase-checksum"),
        QStringLiteral("Fault (--udp): reply checksums in lower-case digits.")};
    QCommandLineOption lowerFields{
        QStringLiteral("lan-lowercase-fields"),
        QStringLiteral("Fault (--udp): the reply's other hexadecimal digits in lower case.")};
    QCommandLineOption nonHexStatus{
        QStringLiteral("lan-nonhex-status"),
        QStringLiteral("Fault (--udp): the status pair is no hexadecimal number.")};
    QCommandLineOption badChecksum{QStringLiteral("lan-bad-checksum"),
                                   QStringLiteral("Fault (--udp): wrong reply checksums.")};

    // An option added to the struct must be listed here as well; otherwise the parser does not
    // know it and rejects it on the command line.
    QList<QCommandLineOption> All() const {
        return {udp,     type,          version,     silent,       late,
                foreign, lowerChecksum, lowerFields, nonHexStatus, badChecksum};
    }
};

// Bytes from 0x20 to 0x7E appear as they are, others as an escape: a carriage return becomes \x0D.
// A backslash in the data is not escaped, so a logged \x0D can also stand for those four
// characters.
std::string Printable(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (std::uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7F) {
            s += static_cast<char>(b);
        } else {
            char e[8];
            std::snprintf(e, sizeof e, "\\x%02X", b);
            s += e;
        }
    }
    return s;
}

// Serves the module until SIGINT or SIGTERM (already blocked); returns the exit status.
int ServeUdp(const QCommandLineParser& p, const LanOptions& o, sim::ConverterSim converter,
             const sigset_t& stopSignals, bool verbose) {
    // Refused before anything is bound. The converter has been configured by now, so it can be
    // asked directly instead of looking at the option again.
    if (converter.Envelope()) Fail(QStringLiteral("--envelope is for the pseudo-terminal"));
    std::string host;
    std::uint16_t port = 0;
    if (!sim::SplitHostPort(p.value(o.udp).toStdString(), &host, &port))
        Fail(QStringLiteral("--udp wants [HOST:]PORT, not \"%1\"").arg(p.value(o.udp)));
    // Declared before the server because the handler refers to it. Locals are destroyed in reverse
    // order, so the server goes first and the module outlives the last call of the handler.
    sim::LanModuleSim module(std::move(converter));
    if (p.isSet(o.type) && !module.SetType(p.value(o.type).toStdString()))
        Fail(QStringLiteral("--module-type wants at most 8 characters"));
    if (p.isSet(o.version) && !module.SetVersion(p.value(o.version).toStdString()))
        Fail(QStringLiteral("--module-version wants at most 4 characters"));
    sim::LanFaults f;
    f.silent = p.isSet(o.silent);
    // Number ends the program on an empty value, so it may be called only when the option was
    // given; otherwise lateMs keeps its default. The plain switches need no such test.
    if (p.isSet(o.late)) f.lateMs = Number(p, o.late, 0, 600000);
    f.foreignCopy = p.isSet(o.foreign);
    f.lowerCaseChecksum = p.isSet(o.lowerChecksum);
    f.lowerCaseFields = p.isSet(o.lowerFields);
    f.nonHexStatus = p.isSet(o.nonHexStatus);
    f.badChecksum = p.isSet(o.badChecksum);
    module.SetFaults(f);

    const auto start = std::chrono::steady_clock::now();
    // Runs in the server's thread and under its lock. The captures are references to locals of
    // this function, which stays in sigwait while the server runs.
    sim::UdpSim server([&](std::span<const std::uint8_t> datagram) {
        std::vector<sim::LanDatagram> replies = module.Answer(datagram);
        if (verbose) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            std::fprintf(stderr, "%10lld ms <- %s\n", static_cast<long long>(ms),
                         Printable(datagram).c_str());
            // Replies are logged when they are made, not when they leave. The time is therefore
            // the same as on the request's line, and the delay still to come is shown in brackets.
            // "=>" marks a datagram for the second socket.
            for (const sim::LanDatagram& r : replies) {
                const auto* b = reinterpret_cast<const std::uint8_t*>(r.bytes.data());
                std::fprintf(stderr, "%10lld ms %s %s (+%u ms)\n", static_cast<long long>(ms),
                             r.fromSecondSocket ? "=>" : "->",
                             Printable({b, r.bytes.size()}).c_str(), r.delayMs);
            }
        }
        return replies;
    });
    std::string error;
    if (!server.Start(host, port, &error)) Fail(QString::fromStdString(error));
    // Asks the server instead of printing port, since a request for port 0 is given a free one.
    // The flush matters when a script reads the number through a pipe.
    std::printf("%u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    int sig = 0;
    // Needs the signals blocked in all threads, which main has done before calling. A signal that
    // arrived during the start is still pending and ends the wait at once.
    sigwait(&stopSignals, &sig);
    server.Stop();
    return 0;
}

}  // namespace

// Returns 1 when the standard descriptors cannot be secured and 0 after an orderly stop; bad
// options and failed starts end with 2. Options are checked in stages, those of the converter
// first and those of a front end in its own branch, so the first mistake found is the one
// reported.
int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would be taken by a terminal.
    if (!platform::ObsadStandardni()) return 1;
    // Needed by the parser for the arguments and, with --version, for the name and version set
    // below. Its event loop is not started: the main thread only waits for signals, so nothing
    // here may rely on Qt timers or queued signals.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orva-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated KX-3916/KX-4916/KX-4958 converter on a pseudo-terminal.\n"
        "Prints the terminal's path as the first line of output, then serves until it gets "
        "SIGINT or SIGTERM. The converter starts with the factory configuration."));
    p.addHelpOption();
    p.addVersionOption();
    // The default given here serves value() and the help text. isSet stays false while only the
    // default applies, so the code below does not treat it as the user's choice.
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Converter address 0..255 (default 0). "
                                                    "Requests to address 0 are answered too."),
                                     QStringLiteral("A"), QStringLiteral("0"));
    const QCommandLineOption envelope(
        QStringLiteral("envelope"),
        QStringLiteral("Expect the frames inside a Modbus RTU envelope (function 0x45)."));
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Hold each reply until it would have arrived on a line at RATE Bd "
                       "(12 bit times a character); 0 (default) answers at once."),
        QStringLiteral("RATE"), QStringLiteral("0"));
    const QCommandLineOption lineRate(
        QStringLiteral("line-rate"),
        QStringLiteral("The converter listens at RATE Bd only, as a real one: requests sent at "
                       "another rate (the terminal's, or the one a module or card is given) go "
                       "unanswered. For trying orva-cli scan; default: every rate."),
        QStringLiteral("RATE"));
    const QCommandLineOption turnaround(
        QStringLiteral("turnaround"),
        QStringLiteral("Pause between request and reply with --baud, in ms (default 1)."),
        QStringLiteral("MS"), QStringLiteral("1"));
    const QCommandLineOption ident(
        QStringLiteral("ident"),
        QStringLiteral("Identification, up to 12 characters padded with spaces: 8 of type, "
                       "4 of version (default \"%1\", shown as \"KX-3916  v.1.00\").")
            .arg(QLatin1String(kDefaultIdent)),
        QStringLiteral("TEXT"), QLatin1String(kDefaultIdent));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Make PATH a symbolic link to the terminal (replacing a symbolic link "
                       "that is there; anything else is refused), removed at exit."),
        QStringLiteral("PATH"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Fault: never answer."));
    const QCommandLineOption late(QStringLiteral("late"),
                                  QStringLiteral("Fault: delay every reply by MS."),
                                  QStringLiteral("MS"));
    const QCommandLineOption noise(
        QStringLiteral("noise"),
        QStringLiteral("Fault: send these bytes before every reply (hex, e.g. 05FF66)."),
        QStringLiteral("HEX"));
    const QCommandLineOption badCrc(QStringLiteral("bad-crc"),
                                    QStringLiteral("Fault: swap the checksum bytes of replies."));
    const QCommandLineOption readbackMismatch(
        QStringLiteral("readback-mismatch"),
        QStringLiteral("Fault: register reads return the stored value XOR 0xFF."));
    const QCommandLineOption silentAfter(
        QStringLiteral("silent-after"),
        QStringLiteral("Fault: answer the first N requests, then none."), QStringLiteral("N"));
    const QCommandLineOption dropFirst(
        QStringLiteral("drop-first"),
        QStringLiteral("Fault: ignore the first N requests, answer the later ones."),
        QStringLiteral("N"));
    const QCommandLineOption silentRegister(
        QStringLiteral("silent-register"),
        QStringLiteral("Fault: do not answer reads or writes of register R."), QStringLiteral("R"));
    const QCommandLineOption modbusException(
        QStringLiteral("modbus-exception"),
        QStringLiteral("Fault (with --envelope): answer with Modbus exception 01."));
    const QCommandLineOption duplicate(
        QStringLiteral("duplicate"),
        QStringLiteral("Fault: send every reply a second time, MS after the first."),
        QStringLiteral("MS"));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Log every received chunk and every reply in hex on standard error."));
    const QCommandLineOption precise(
        QStringLiteral("precise"),
        QStringLiteral("Watch the line without sleeping, for exact line timing in benchmarks "
                       "(keeps one core busy)."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Start with the converter configuration of FILE, in the JSON form that "
                       "'orva-cli read --json' prints; any value its registers hold is taken."),
        QStringLiteral("FILE"));
    p.addOptions({lineRate});
    p.addOptions({precise, config, address, envelope, baud, turnaround, ident, link, silent, late,
                  noise, badCrc, readbackMismatch, silentAfter, dropFirst, silentRegister,
                  modbusException, duplicate, verbose});
    const LanOptions lan;
    p.addOptions(lan.All());

    // The USB-7730 module in front of the converter.
    const QCommandLineOption usb7730(
        QStringLiteral("usb7730"),
        QStringLiteral("Serve a USB-7730 module with the converter behind it (its packets, not the "
                       "converter's frames); SIGUSR1 unplugs it and plugs it back in turn."));
    const QCommandLineOption sysroot(
        QStringLiteral("sysroot"),
        QStringLiteral("With --usb7730: make the module's sysfs entries and DIR/dev/ttyUSB0 under "
                       "DIR, for ORVA_SYSROOT=DIR orva-cli --interface usb7730."),
        QStringLiteral("DIR"));
    const QCommandLineOption usbSerial(QStringLiteral("usb-serial"),
                                       QStringLiteral("Module serial number (default 18000043)."),
                                       QStringLiteral("TEXT"), QStringLiteral("18000043"));
    const QCommandLineOption usbProduct(QStringLiteral("usb-description"),
                                        QStringLiteral("Module description (default USB-7730)."),
                                        QStringLiteral("TEXT"), QStringLiteral("USB-7730"));
    const QCommandLineOption usbType(QStringLiteral("usb-type"),
                                     QStringLiteral("Module type, up to 12 characters."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption usbVersion(QStringLiteral("usb-version"),
                                        QStringLiteral("Module version, up to 4 characters."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption usbSilent(QStringLiteral("usb-silent"),
                                       QStringLiteral("Module fault: answer no command."));
    const QCommandLineOption usbWrongId(
        QStringLiteral("usb-wrong-id"),
        QStringLiteral("Module fault: data replies carry a wrong message id."));
    const QCommandLineOption usbMalformed(
        QStringLiteral("usb-malformed"),
        QStringLiteral("Module fault: data replies with a wrong payload check."));
    const QCommandLineOption usbLate(QStringLiteral("usb-late"),
                                     QStringLiteral("Module fault: data replies MS late."),
                                     QStringLiteral("MS"));
    const QCommandLineOption usbResult(
        QStringLiteral("usb-result"),
        QStringLiteral("Module fault: data commands report result code N (e.g. 4)."),
        QStringLiteral("N"));
    p.addOptions({usb7730, sysroot, usbSerial, usbProduct, usbType, usbVersion, usbSilent,
                  usbWrongId, usbMalformed, usbLate, usbResult});
    // Prints the text for --help and --version and ends the program itself, as it does for an
    // unknown option or a missing value. Options therefore have to be registered before this call.
    p.process(app);
    // A stray word is refused, not ignored: "udp 5000" without the dashes would otherwise start a
    // pseudo-terminal.
    if (!p.positionalArguments().isEmpty()) {
        Fail(
            QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().constFirst()));
    }

    // Factory state first, then the configuration file, then the command line: what is given
    // later wins, so each option is applied only when it was given.
    sim::ConverterSim converter;
    converter.SetConfiguration(Dekl::DefaultKX3916());
    converter.SetIdentification(kDefaultIdent);
    // These two belong to the terminal and not to the converter, so they wait here until PtySim
    // exists. Their start values repeat the defaults of --baud and --turnaround, which are read
    // only when given.
    std::uint32_t baudRate = 0;
    std::uint32_t turnaroundMs = 1;

    if (p.isSet(config)) {
        // Read as orva-cli reads a configuration: more than 1 MiB (/dev/zero) is refused.
        const QString name = p.value(config);
        QByteArray json;
        QString why;
        if (!Volby::ReadInput(name, stdin, &json, &why)) Fail(why);
        // The file is read into a separate copy that starts from the factory values. It reaches
        // the converter only when no problem was reported, and it replaces the configuration set
        // above.
        Dekl::TORVA r = Dekl::DefaultKX3916();
        const QString problem = KonfiguraceJson::FromJsonAsHeld(json, &r);
        if (!problem.isEmpty()) Fail(name + QStringLiteral(": ") + problem.trimmed());
        converter.SetConfiguration(r);
    }

    // Refers to the faults inside converter, so assignments take effect without a call to set
    // them. It must not be used after converter has been moved into a front end below.
    sim::Faults& f = converter.MutableFaults();
    // Comes after the configuration file, so that an address on the command line wins over the one
    // in the file.
    if (p.isSet(address))
        converter.SetAddress(static_cast<std::uint8_t>(Number(p, address, 0, 255)));
    if (p.isSet(envelope)) converter.SetEnvelope(true);
    if (p.isSet(lineRate)) converter.SetOwnRate(Number(p, lineRate, 1, 100000000));
    if (p.isSet(baud)) baudRate = Number(p, baud, 0, 100000000);
    if (p.isSet(turnaround)) turnaroundMs = Number(p, turnaround, 0, 60000);
    if (p.isSet(ident)) {
        const QString text = p.value(ident);
        // toLatin1 puts a substitute in place of a character it cannot express. Converting back
        // and comparing catches this: "€" comes back as something else and is refused, where it
        // would otherwise be sent as a wrong identification.
        const QByteArray bytes = text.toLatin1();
        if (QString::fromLatin1(bytes) != text ||
            !converter.SetIdentification(std::string_view(bytes.constData(), bytes.size()))) {
            Fail(QStringLiteral("--ident wants at most 12 Latin-1 characters, not \"%1\"")
                     .arg(text));
        }
    }
    if (p.isSet(silent)) f.silent = true;
    if (p.isSet(late)) f.lateMs = Number(p, late, 0, 600000);
    if (p.isSet(noise)) f.noise = HexBytes(p.value(noise));
    if (p.isSet(badCrc)) f.badCrc = true;
    if (p.isSet(readbackMismatch)) f.readbackMismatch = true;
    // The limit of 2^30 keeps the number within int, so the cast cannot turn it negative. The same
    // holds for --drop-first.
    if (p.isSet(silentAfter)) f.silentAfter = static_cast<int>(Number(p, silentAfter, 0, 1u << 30));
    if (p.isSet(dropFirst)) f.dropFirst = static_cast<int>(Number(p, dropFirst, 0, 1u << 30));
    if (p.isSet(silentRegister))
        f.silentRegister = static_cast<int>(Number(p, silentRegister, 0, 255));
    if (p.isSet(duplicate)) f.duplicateMs = static_cast<int>(Number(p, duplicate, 0, 600000));
    if (p.isSet(modbusException)) {
        // Depends on --envelope having been applied to the converter above; moved before that
        // line, this test would refuse each use of the option.
        if (!converter.Envelope()) Fail(QStringLiteral("--modbus-exception needs --envelope"));
        f.modbusException = true;
    }

    // Stands before the signal mask is set up because ServeUsb7730 blocks its own set, which also
    // includes SIGUSR1. As this branch returns, --usb7730 takes precedence when --udp is given
    // too.
    if (p.isSet(usb7730)) {
        if (converter.Envelope()) Fail(QStringLiteral("--usb7730 carries plain frames only"));
        sim::UsbModuleSim module(std::move(converter));
        // Like f above, a reference into an object that is moved later, so the faults are set
        // before the module is handed to ServeUsb7730.
        sim::UsbFaults& uf = module.MutableFaults();
        if (p.isSet(usbType) && !module.SetType(p.value(usbType).toStdString()))
            Fail(QStringLiteral("--usb-type wants at most 12 characters"));
        if (p.isSet(usbVersion) && !module.SetVersion(p.value(usbVersion).toStdString()))
            Fail(QStringLiteral("--usb-version wants at most 4 characters"));
        uf.silent = p.isSet(usbSilent);
        uf.wrongId = p.isSet(usbWrongId);
        uf.malformed = p.isSet(usbMalformed);
        if (p.isSet(usbLate)) uf.lateMs = Number(p, usbLate, 0, 600000);
        // The upper limit is what the single result byte in the reply can hold. 0 is accepted and
        // means that the real result is reported.
        if (p.isSet(usbResult)) uf.result = Number(p, usbResult, 0, 255);
        sim::UsbPtySim::Device device;
        // Read without isSet on purpose: value() returns the option's default when none was given,
        // and the two defaults match those of the device structure.
        device.serial = p.value(usbSerial).toStdString();
        device.product = p.value(usbProduct).toStdString();
        return sim::ServeUsb7730(std::move(module), p.value(sysroot).toStdString(), device,
                                 p.isSet(verbose));
    }

    // SIGINT and SIGTERM are taken by sigwait below; the serving thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // From here on an early SIGTERM stays pending until sigwait takes it, so the link and the
    // terminal are still cleaned up. Up to this point a signal ends the program at once, when
    // there is nothing to remove yet.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (p.isSet(lan.udp)) {
        if (p.isSet(link)) Fail(QStringLiteral("--link is for the pseudo-terminal"));
        return ServeUdp(p, lan, std::move(converter), stopSignals, p.isSet(verbose));
    }

    // A name that cannot be taken is refused before the terminal is made.
    if (p.isSet(link)) Link::Check(p.value(link).toStdString());
    // Takes over the converter, whose settings are complete by now. Rate, pause, precision and
    // trace are all set before Start, while no thread is running yet.
    sim::PtySim pty(std::move(converter));
    pty.SetBaud(baudRate);
    // From milliseconds to microseconds: the largest value allowed, 60000, gives 60000000 and fits
    // in 32 bits.
    pty.SetTurnaroundUs(turnaroundMs * 1000);
    pty.SetPrecise(p.isSet(precise));
    if (p.isSet(verbose)) {
        const auto start = std::chrono::steady_clock::now();
        // start is captured by value because the trace is called long after this block has ended.
        pty.SetTrace([start](sim::PtySim::Direction d, std::span<const std::uint8_t> bytes) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            std::fprintf(stderr, "%10lld ms %s%s\n", static_cast<long long>(ms),
                         d == sim::PtySim::Direction::Received ? "<-" : "->", Hex(bytes).c_str());
        });
    }
    std::string error;
    // The terminal's path is known only once it is open, so the link and the printed line have to
    // follow this call.
    if (!pty.Start(&error)) Fail(QString::fromStdString(error));

    // The stable name exists by the time a script has read the path.
    Link stableName;
    if (p.isSet(link)) stableName.Make(p.value(link).toStdString(), pty.SlavePath());
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    // Ends the serving before the return destroys the locals. stableName was declared after pty,
    // so it goes first and removes the link if it still points to this terminal.
    pty.Stop();
    return 0;
}
