// The line that link options reach: device nodes, resolved addresses, detected modules and cards.
#include "converters/Vedeni.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "link/Linka.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "link/Warning.h"
#include "platform/CardLibrary.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "platform/Texty.h"
#include "platform/UdpClient.h"

namespace Vedeni {

namespace {

// The modules or cards present now of the description's interface, as its driver lists them
// through the description as it would open (the USB-7730 backend, the libraries); none is opened.
std::vector<Uxxx730_dekl::TPritomny> Pritomne(const Linka::TRozhrani& r) {
    // A type without a row gives an empty list, which the callers treat as nothing present. The
    // other link values stay at their defaults, since only the interface part is used.
    const Rozhrani::TRadek* radek = Rozhrani::Podle(Linka::Typ(r));
    return radek ? radek->Pritomne(Vyres(Linka::TPopis{r}).popis.rozhrani)
                 : std::vector<Uxxx730_dekl::TPritomny>();
}

// Builds a key from the strongest identity available, so that different spellings of one line
// compare equal: device number, then file identity, then resolved path, and the bare COM number
// when no path is known. A symbolic link to /dev/ttyUSB0 and the node itself both give "char
// 188:0" if that is its device number.
std::vector<TKlic> SerialKeys(const Linka::TSeriovy& o) {
    const unsigned port = o.port;
    const std::string path = o.zarizeni.empty() ? platform::ComDevicePath(port) : o.zarizeni;
    // What the user entered, COM number or device path; needed only for the text of a path that
    // does not exist now.
    const QString spelled = o.zarizeni.empty()
                                ? QStringLiteral("COM%1").arg(port)
                                : QFile::decodeName(QByteArray::fromStdString(o.zarizeni));
    // Reached only when no device was given and the COM number maps to none.
    if (path.empty())
        return {{QStringLiteral("com %1").arg(port),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "serial port COM%1")).arg(port)}};
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    struct stat st {};
    // stat follows symbolic links, so it describes the target and not the link.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) {
            const QString number =
                QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
            return {{QStringLiteral("char ") + number,
                     QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1, node %2"))
                         .arg(shown, number)}};
        }
        // Anything but a character device is told apart by file system and inode, which links to
        // the same file share.
        return {{QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1")).arg(shown)}};
    }
    // Nothing there now: the path as far as it resolves names the line.
    const QString resolved = QDir::cleanPath(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(platform::RealPath(path))))
            .absoluteFilePath());
    // The key holds just the resolved path, while the text adds the entered spelling, such as
    // "COM3".
    return {
        {QStringLiteral("path ") + resolved,
         QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1 (%2)")).arg(resolved, spelled)}};
}

std::vector<TKlic> UsbKeys(const Linka::TUsb7730& o) {
    // An explicitly chosen module is named by its serial number without asking whether it is
    // present.
    if (o.vyber != Linka::TVyber::Prvni)
        return {{QStringLiteral("usb %1").arg(o.serial),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "USB-7730 module %1")).arg(o.serial)}};
    // "The first found" is the first module free now, through the backend the entry chooses.
    for (const Uxxx730_dekl::TPritomny& m : Pritomne(o))
        if (!m.otevreny) {
            // Same key form as for an explicit choice, so "the first found" matches an entry that
            // names this module. The result depends on which modules are free at the time of the
            // call.
            const QString sn = QString::fromStdString(m.serial);
            return {{QStringLiteral("usb ") + sn,
                     QString::fromUtf8(ORVA_TEXT("Vedeni", "USB-7730 module %1 (the first found)"))
                         .arg(sn)}};
        }
    // No free module is listed: entries for "the first" then share this one key.
    return {{QStringLiteral("usb first"),
             QString::fromUtf8(ORVA_TEXT("Vedeni", "the first USB-7730 module"))}};
}

// Gives one key for each distinct address the host resolves to, so a name with an IPv4 and an IPv6
// address yields two. Two entries may thus share a line when just one of their keys agrees.
std::vector<TKlic> LanKeys(const Linka::TKx7730& o) {
    const QString port = QString::number(o.portUdp);
    const QString ip = QString::fromStdString(o.adresa);
    std::vector<TKlic> keys;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Restricts the answer to datagram sockets; otherwise the same address could come back once
    // per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    // The port is already a number, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray host = ip.toUtf8();
    if (::getaddrinfo(host.constData(), port.toLatin1().constData(), &hints, &list) == 0) {
        for (const addrinfo* a = list; a; a = a->ai_next) {
            // The resolved address in its one spelling: ::ffff:127.0.0.1 is 127.0.0.1.
            const std::string text = platform::KanonickaAdresa(a->ai_addr, a->ai_addrlen);
            // An address without a canonical spelling cannot be compared and is passed over.
            if (text.empty()) continue;
            const QString address = QString::fromStdString(text);
            const QString key = QStringLiteral("udp %1 port %2").arg(address, port);
            bool seen = false;
            for (const TKlic& k : keys) seen = seen || k.klic == key;
            if (!seen)
                keys.push_back({key, QString::fromUtf8(
                                         ORVA_TEXT("Vedeni", "KX-7730 module %1 (%2) UDP port %3"))
                                         .arg(ip, address, port)});
        }
        ::freeaddrinfo(list);
    }
    // Resolving failed or gave nothing usable, so the name itself is the key, in lower case
    // because host names ignore case. The list returned is therefore never empty.
    if (keys.empty())
        keys.push_back({QStringLiteral("udp host %1 port %2").arg(ip.toLower(), port),
                        QString::fromUtf8(ORVA_TEXT("Vedeni", "KX-7730 module %1 UDP port %2"))
                            .arg(ip, port)});
    return keys;
}

// A card of either kind (its description, which names the interface), its name and its channel
// in words.
std::vector<TKlic> CardKeys(const Linka::TRozhrani& r, const Linka::TKarta& o, const QString& name,
                            const QString& channel) {
    std::uint32_t bus = o.bus, slot = o.slot;
    // With an explicit choice, the given bus and slot are used without looking for the card.
    bool known = o.vyber != Linka::TVyber::Prvni;
    QString how;
    if (!known) {
        // The first card that its driver lists, as the open chooses it when no place is given.
        const std::vector<Uxxx730_dekl::TPritomny> karty = Pritomne(r);
        if (!karty.empty()) {
            known = true;
            bus = karty.front().bus;
            slot = karty.front().slot;
        }
        how = QString::fromUtf8(ORVA_TEXT("Vedeni", " (the first found)"));
    }
    // No card was listed: the key says "first" and still carries the channel.
    if (!known)
        return {{name + QStringLiteral(" first") + channel,
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "the first %1 card%2")).arg(name, channel)}};
    // The channel is part of the key, so two channels of one card count as separate lines:
    // "PCI-7734U bus 2 slot 5 EUART1" and the same with EUART2. The note on how the card was found
    // goes into the text alone, which lets a found card match an explicitly placed one.
    return {{QStringLiteral("%1 bus %2 slot %3%4").arg(name).arg(bus).arg(slot).arg(channel),
             QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3%4%5"))
                 .arg(name)
                 .arg(bus)
                 .arg(slot)
                 .arg(channel, how)}};
}

}  // namespace

// Fills in what the description leaves open and changes nothing that it states, working on a copy.
// Nothing is opened. Pritomne and Otevri both go through here, so listing and opening use the same
// backend and libraries.
TVyreseno Vyres(const Linka::TPopis& popis) {
    TVyreseno v{popis, {}};
    std::visit(Linka::Kazdy{
                   [&](Linka::TSeriovy& s) {
                       // Handles both COM kinds through their TSeriovy part; a device given by
                       // path wins over the port number.
                       if (!s.zarizeni.empty()) return;
                       s.zarizeni = platform::ComDevicePath(s.port);
                       // The path stays empty and the reason is handed to the caller, which
                       // decides whether that is an error.
                       if (s.zarizeni.empty()) v.problem = platform::ComDeviceProblemText(s.port);
                   },
                   [](Linka::TUsb7730& u) {
                       if (!u.backend) u.backend = platform::ChosenD2xxBackend();
                       // Must follow the choice of the backend above, because only the Library
                       // backend takes a library path.
                       if (*u.backend == platform::D2xxBackend::Library && u.knihovna.empty())
                           u.knihovna = platform::D2xxLibraryPath();
                   },
                   [](Linka::TKx7730&) {},
                   [](Linka::TPci7730& k) {
                       if (k.knihovna.empty())
                           k.knihovna = platform::CardLibraryPath(platform::kOX9162Key,
                                                                  platform::kOX9162File);
                   },
                   [](Linka::TPci7734u& k) {
                       if (k.knihovna.empty())
                           k.knihovna =
                               platform::CardLibraryPath(platform::kOX952Key, platform::kOX952File);
                   },
               },
               v.popis.rozhrani);
    return v;
}

Linka::TLinka Otevri(const Linka::TPopis& popis, bool nastavit) {
    TVyreseno v = Vyres(popis);
    // Only the serial branch of Vyres sets a problem, so this path concerns the COM interfaces
    // alone.
    if (!v.problem.empty()) {
        // As the COM drivers refuse a port without a device: their access error, nothing opened.
        const Rozhrani::TRadek* r = Rozhrani::Podle(Linka::Typ(v.popis.rozhrani));
        Uxxx730_dekl::Warn(v.problem);
        return Linka::TLinka::Neotevrena(
            v.popis, {r->ovladac->block->Code(Uxxx730_dekl::kComAccess), v.problem, false});
    }
    // Without nastavit the link is opened but its set-up is left out.
    return nastavit ? Linka::TLinka(v.popis) : Linka::TLinka::BezNastaveni(v.popis);
}

// The link's short name as the log shows it, empty for a handle without a state. The function does
// not hide the namespace Linka, since a name before :: is looked up among namespaces and types
// only.
QString Linka(Uxxx730_dekl::THandle handle) {
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(handle);
    return s ? QFile::decodeName(QByteArray::fromStdString(s->Kratce)) : QString();
}

std::vector<TKlic> Klice(const Linka::TRozhrani& r) {
    // The card handlers also pass the whole description r, because CardKeys needs it to list the
    // cards of the right interface.
    return std::visit(Linka::Kazdy{
                          [](const Linka::TSeriovy& o) { return SerialKeys(o); },
                          [](const Linka::TUsb7730& o) { return UsbKeys(o); },
                          [](const Linka::TKx7730& o) { return LanKeys(o); },
                          [&r](const Linka::TPci7730& o) {
                              return CardKeys(r, o, QStringLiteral("PCI-7730"), QString());
                          },
                          [&r](const Linka::TPci7734u& o) {
                              // Channels count from 0 in the description and from 1 in the text:
                              // uart 0 is EUART1.
                              return CardKeys(r, o, QStringLiteral("PCI-7734U"),
                                              QStringLiteral(" EUART%1").arg(o.uart + 1));
                          },
                      },
                      r);
}

std::vector<TKlic> Klice(const Volby::Options& o) {
    return Klice(Volby::PopisLinky(o).rozhrani);
}

QString Dosazeno(Uxxx730_dekl::THandle h) {
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(h);
    const std::optional<Linka::TRozhrani> r = Linka::PopisLinky(h);
    // Needs both the link's state and its description; if either is absent the text is empty.
    if (!s || !r) return {};
    return QString::fromStdString(Linka::Dosazeno(*r, s->Dosah));
}

// With no backend given, Vyres puts in the chosen one. Open modules are listed too, with their
// flag, whereas UsbKeys skips them.
std::vector<TModulUsb> ModulyUsb(std::optional<platform::D2xxBackend> backend) {
    Linka::TUsb7730 usb;
    usb.backend = backend;
    std::vector<TModulUsb> out;
    for (const Uxxx730_dekl::TPritomny& m : Pritomne(usb)) out.push_back({m.serial, m.otevreny});
    return out;
}

}  // namespace Vedeni
