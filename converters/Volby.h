// The link and command-line options: their table, parsing, checks, and connecting by them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "data/Dekl.h"
#include "link/Popis.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"

namespace Volby {

struct Options;

// ---- The link options: one table for the command line, its help, the inventory and its schema --

// What an option's value is.
enum class Druh {
    Cislo,  // a whole number from od to po (decimal, or hex with 0x on the command line)
    Text,   // a text that is not empty
    Vyber,  // one of the words of vyber
};

struct TVolbaLinky {
    const char* jmeno;  // "udp-port": --udp-port on the command line, the inventory's key
    Druh druh;
    const char* hodnota;                   // its value in the help: "N", "MS", "PATH"
    std::uint32_t od, po;                  // Cislo: the range, both ends included
    std::span<const std::uint32_t> vycet;  // Cislo: the only numbers it takes, if not empty
    std::span<const char* const> vyber;    // Vyber: the words it takes, the first the default
    const char* vychozi;                   // the default as the help shows it; null: none
    unsigned rozhrani;  // Rozhrani::Volba bits of the interfaces that take it; 0: every one
    const char* popis;  // the help's description
    // Stores a checked value in the options; may refuse it with a UsageError.
    void (*uloz)(Options& o, const QString& text, std::uint32_t cislo);
};

// Every link option, in the help's order.
std::span<const TVolbaLinky> VolbyLinky();
// The row of a name ("udp-port", without dashes); null when there is none.
const TVolbaLinky* VolbaLinky(const QString& jmeno);
// The option's name with its dashes and value, as the usage and help show it: "--port N",
// "--parity even|odd|none".
QString SVolbou(const TVolbaLinky& v);
// The names of the interfaces that take an option, e.g. "kx7730" or "pci7730 and pci7734u";
// empty for an option of every interface.
QString ProRozhrani(const TVolbaLinky& v);
// "a", "a and b", "a, b and c".
QString Vycet(const QStringList& items);
// The interfaces' command-line names, in the table's order.
QStringList JmenaRozhrani();
// A rate list as text: "600, 1200, ... 115200".
QString Seznam(const std::vector<std::uint32_t>& rates);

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
    QStringList given;  // the link options given, by name, in their order
    // The stop that the links of these options carry (a program's signals); null: none.
    std::shared_ptr<const Uxxx730_dekl::TZastaveni> zastaveni;
};

// A command line that cannot be carried out: exit status 2, nothing sent. The usage text follows
// the message when the command line itself is at fault, not when a file it names is.
struct UsageError {
    QString message;
    bool showUsage = true;
};

// A file that cannot be taken: exit status 2, without the usage text.
UsageError FileError(const QString& message);

// Notes an option that takes one value in *videne (by its name `klic`); a second one is a
// UsageError naming it as given (`jakDano`): which of the two was meant is not known.
void Jednou(QStringList* videne, const QString& klic, const QString& jakDano);
inline void Jednou(QStringList* videne, const QString& volba) {
    Jednou(videne, volba, volba);
}

// A number in decimal, or in hex with an explicit 0x (a leading zero is no octal mark); a text
// that is no such number, or one outside min..max, is a usage error naming the option.
std::uint32_t Number(const QString& option, const QString& text, std::uint32_t min,
                     std::uint32_t max);

// The options and the positional words of a command line, checked alone and together.
Options Parse(const QStringList& args);

// ---- Connecting by options: the command line, the fleet and its window ------------------------

// The link that the options describe: the interface's own options, as its row of the interface
// table takes them, with the defaults of the record for those not given; the rate, time-out and
// repetitions.
Linka::TPopis PopisLinky(const Options& o);
// Connects the record as the connection dialog does. False with the reason in *why and the
// system's own words, when it gave any, in *detail; *otevreni (when given) says whether it was
// the link that did not open.
bool Pripoj(const Options& o, Dekl::TData* dat, QString* why, QString* detail,
            bool* otevreni = nullptr);
// Why link options (as on the command line, e.g. "--interface", "com", "--port", "3") cannot be
// used, or an empty text when they can.
QString LinkProblem(const QStringList& linkArgs);
// Connects the record with the link options as the command line does. False with the reason in
// *why.
// zastaveni: the stop that the link carries, as Options::zastaveni.
bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why,
                 std::shared_ptr<const Uxxx730_dekl::TZastaveni> zastaveni = nullptr);
// Closes the record's link.
void DisconnectLink(Dekl::TData* dat);

// A configuration or inventory in a file, or on standard input (in) for "-"; more than 1 MiB
// (CteniJson::kNejvic) is refused before it fills the memory. A file that cannot be read is a
// FileError.
QByteArray ReadConfiguration(const QString& file, std::FILE* in);
// The same, false with the reason.
bool ReadInput(const QString& file, std::FILE* in, QByteArray* data, QString* why);

}  // namespace Volby
