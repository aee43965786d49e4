// The link and command-line options: parsing, checks, usage texts, and connecting by them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "data/Dekl.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"

namespace Volby {

// The usage lines (shown after a usage error) and the rest of --help, with the interfaces and
// their rates as the interface table gives them.
QString Usage();
QString Help();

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

// A file that cannot be taken: exit status 2, without the usage text.
UsageError FileError(const QString& message);

// A number in decimal, or in hex with an explicit 0x (a leading zero is no octal mark); a text
// that is no such number, or one outside min..max, is a usage error naming the option.
std::uint32_t Number(const QString& option, const QString& text, std::uint32_t min,
                     std::uint32_t max);

// The options and the positional words of a command line, checked alone and together.
Options Parse(const QStringList& args);

// ---- Connecting by options: the command line, the fleet and its window ------------------------

// Fills the record's interface fields and open-parameter block from the options, as the
// connection dialog does from its panel.
void NastavRozhrani(const Options& o, Dekl::TData* dat);
// Connects the record as the connection dialog does. False with the reason in *why and the
// system's own words, when it gave any, in *detail.
bool Pripoj(const Options& o, Dekl::TData* dat, QString* why, QString* detail);
// Why link options (as on the command line, e.g. "--interface", "com", "--port", "3") cannot be
// used, or an empty text when they can.
QString LinkProblem(const QStringList& linkArgs);
// Connects the record with the link options as the command line does. False with the reason in
// *why.
bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why);
// Closes the record's link.
void DisconnectLink(Dekl::TData* dat);

// A configuration or inventory in a file, or on standard input (in) for "-"; more than 1 MiB is
// refused before it fills the memory. A file that cannot be read is a FileError.
QByteArray ReadConfiguration(const QString& file, std::FILE* in);
// The same, false with the reason.
bool ReadInput(const QString& file, std::FILE* in, QByteArray* data, QString* why);

}  // namespace Volby
