// The line that link options reach: device nodes, resolved addresses, detected modules and cards.
#include "converters/Vedeni.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "drivers/Upci7730.h"
#include "drivers/Upci7734u.h"
#include "drivers/Uusb7730.h"
#include "link/StavLinky.h"
#include "platform/CardLibrary.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "platform/Texty.h"

namespace Vedeni {

namespace {

std::vector<TKlic> SerialKeys(const Volby::Options& o) {
    const unsigned port = o.port ? o.port : 1;
    const std::string path = o.device.isEmpty() ? platform::ComDevicePath(port)
                                                : QFile::encodeName(o.device).toStdString();
    const QString spelled = o.device.isEmpty() ? QStringLiteral("COM%1").arg(port) : o.device;
    if (path.empty())
        return {{QStringLiteral("com %1").arg(port),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "serial port COM%1")).arg(port)}};
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) {
            const QString number =
                QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
            return {{QStringLiteral("char ") + number,
                     QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1, node %2"))
                         .arg(shown, number)}};
        }
        return {{QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1")).arg(shown)}};
    }
    // Nothing there now: the path as far as it resolves names the line.
    const QString resolved = QDir::cleanPath(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(platform::RealPath(path))))
            .absoluteFilePath());
    return {
        {QStringLiteral("path ") + resolved,
         QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1 (%2)")).arg(resolved, spelled)}};
}

std::vector<TKlic> UsbKeys(const Volby::Options& o) {
    if (o.serial)
        return {{QStringLiteral("usb %1").arg(*o.serial),
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "USB-7730 module %1")).arg(*o.serial)}};
    // "The first found" is the first module free now, through the backend the entry chooses.
    const std::vector<Uusb7730::TModul> moduly = Uusb7730::Moduly(o.usbBackend);
    for (const Uusb7730::TModul& m : moduly)
        if (!m.otevreny) {
            const QString sn = QString::fromStdString(m.serial);
            return {{QStringLiteral("usb ") + sn,
                     QString::fromUtf8(ORVA_TEXT("Vedeni", "USB-7730 module %1 (the first found)"))
                         .arg(sn)}};
        }
    return {{QStringLiteral("usb first"),
             QString::fromUtf8(ORVA_TEXT("Vedeni", "the first USB-7730 module"))}};
}

std::vector<TKlic> LanKeys(const Volby::Options& o) {
    const QString port = QString::number(o.udpPort);
    std::vector<TKlic> keys;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray host = o.ip.toUtf8();
    if (::getaddrinfo(host.constData(), port.toLatin1().constData(), &hints, &list) == 0) {
        for (const addrinfo* a = list; a; a = a->ai_next) {
            char text[NI_MAXHOST] = {};
            if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0,
                              NI_NUMERICHOST) != 0)
                continue;
            const QString address = QString::fromLatin1(text);
            const QString key = QStringLiteral("udp %1 port %2").arg(address, port);
            bool seen = false;
            for (const TKlic& k : keys) seen = seen || k.klic == key;
            if (!seen)
                keys.push_back({key, QString::fromUtf8(
                                         ORVA_TEXT("Vedeni", "KX-7730 module %1 (%2) UDP port %3"))
                                         .arg(o.ip, address, port)});
        }
        ::freeaddrinfo(list);
    }
    if (keys.empty())
        keys.push_back({QStringLiteral("udp host %1 port %2").arg(o.ip.toLower(), port),
                        QString::fromUtf8(ORVA_TEXT("Vedeni", "KX-7730 module %1 UDP port %2"))
                            .arg(o.ip, port)});
    return keys;
}

// The bus and slot of the first card of the device id that the library lists, as the driver
// chooses it when no location is given.
template <class Lib>
bool FirstCard(platform::LibLoad (*load)(Lib*, std::string*), void (*release)(Lib*),
               std::uint32_t deviceId, std::uint32_t* bus, std::uint32_t* slot) {
    Lib lib;
    if (load(&lib, nullptr) != platform::LibLoad::Ok) return false;
    bool found = false;
    std::uint32_t count = 0;
    if (lib.CardsInSystem(&count) == 0)
        for (std::uint32_t i = 0; i < count && !found; ++i) {
            std::uint32_t did = 0;
            if (lib.Card_DID(i, &did) != 0 || did != deviceId) continue;
            found = lib.Card_BUS(i, bus) == 0 && lib.Card_SLOT(i, slot) == 0;
        }
    release(&lib);
    return found;
}

std::vector<TKlic> CardKeys(const Volby::Options& o) {
    const bool pci7730 = o.typ == Txxx730::PCI7730;
    const QString name = pci7730 ? QStringLiteral("PCI-7730") : QStringLiteral("PCI-7734U");
    const QString channel = pci7730 ? QString() : QStringLiteral(" EUART%1").arg(o.uart + 1);
    std::uint32_t bus = o.bus, slot = o.slot;
    bool known = o.busGiven;
    QString how;
    if (!known) {
        known = pci7730 ? FirstCard(&platform::LoadOX9162, &platform::ReleaseOX9162,
                                    Upci7730::kDeviceId, &bus, &slot)
                        : FirstCard(&platform::LoadOX952, &platform::ReleaseOX952,
                                    Upci7734u::kDeviceId, &bus, &slot);
        how = QString::fromUtf8(ORVA_TEXT("Vedeni", " (the first found)"));
    }
    if (!known)
        return {{name + QStringLiteral(" first") + channel,
                 QString::fromUtf8(ORVA_TEXT("Vedeni", "the first %1 card%2")).arg(name, channel)}};
    return {{QStringLiteral("%1 bus %2 slot %3%4").arg(name).arg(bus).arg(slot).arg(channel),
             QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3%4%5"))
                 .arg(name)
                 .arg(bus)
                 .arg(slot)
                 .arg(channel, how)}};
}

}  // namespace

QString Linka(Uxxx730_dekl::THandle handle) {
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(handle);
    if (!s) return {};
    const Uxxx730_dekl::TDosah& d = s->Dosah;
    switch (Txxx730::LinkType(handle)) {
        case Txxx730::KX7730: {
            const QString adresa = QString::fromStdString(d.adresa);
            return (adresa.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2")
                                                      : QStringLiteral("%1:%2"))
                .arg(adresa)
                .arg(d.portUdp);
        }
        case Txxx730::USB7730:
            return QString::fromStdString(d.serial);
        case Txxx730::PCI7730:
            return QStringLiteral("%1.%2").arg(d.bus).arg(d.slot);
        case Txxx730::PCI7734U:
            return QStringLiteral("%1.%2/EUART%3").arg(d.bus).arg(d.slot).arg(s->Par.Slovo[3] + 1);
        default:
            return QFile::decodeName(QByteArray::fromStdString(d.zarizeni));
    }
}

std::vector<TKlic> Klice(const Volby::Options& o) {
    switch (o.typ) {
        case Txxx730::USB7730:
            return UsbKeys(o);
        case Txxx730::KX7730:
            return LanKeys(o);
        case Txxx730::PCI7730:
        case Txxx730::PCI7734U:
            return CardKeys(o);
        default:
            return SerialKeys(o);
    }
}

QString Dosazeno(Uxxx730_dekl::THandle h) {
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(h);
    if (!s) return {};
    const Uxxx730_dekl::TDosah& d = s->Dosah;
    auto text = [](const std::string& t) { return QString::fromStdString(t); };
    switch (Txxx730::LinkType(h)) {
        case Txxx730::COM:
        case Txxx730::MCOM: {
            QStringList about;
            if (!d.uzel.empty() && d.uzel != d.zarizeni) about << text(d.uzel);
            if (d.major || d.minor) about << QStringLiteral("%1:%2").arg(d.major).arg(d.minor);
            if (!d.byId.empty() && d.byId != d.zarizeni)
                about << QString::fromUtf8(ORVA_TEXT("Vedeni", "by-id %1"))
                             .arg(text(d.byId).section(QLatin1Char('/'), -1));
            if (!d.serial.empty())
                about << QString::fromUtf8(ORVA_TEXT("Vedeni", "serial %1")).arg(text(d.serial));
            QString t =
                QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1")).arg(text(d.zarizeni));
            if (!about.isEmpty())
                t += QStringLiteral(" (%1)").arg(about.join(QStringLiteral(", ")));
            return t;
        }
        case Txxx730::USB7730:
            return QString::fromUtf8(ORVA_TEXT("Vedeni", "USB-7730 module %1")).arg(text(d.serial));
        case Txxx730::KX7730:
            return QString::fromUtf8(ORVA_TEXT("Vedeni", "KX-7730 module %1 UDP port %2"))
                .arg(text(d.adresa), QString::number(d.portUdp));
        case Txxx730::PCI7730:
        case Txxx730::PCI7734U: {
            QString t =
                QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3"))
                    .arg(Txxx730::LinkType(h) == Txxx730::PCI7730 ? QStringLiteral("PCI-7730")
                                                                  : QStringLiteral("PCI-7734U"))
                    .arg(d.bus)
                    .arg(d.slot);
            if (Txxx730::LinkType(h) == Txxx730::PCI7734U)
                t += QStringLiteral(" EUART%1").arg(s->Par[3] + 1);
            return t;
        }
    }
    return {};
}

std::vector<TModulUsb> ModulyUsb(std::optional<platform::D2xxBackend> backend) {
    std::vector<TModulUsb> out;
    for (const Uusb7730::TModul& m : Uusb7730::Moduly(backend))
        out.push_back({m.serial, m.otevreny});
    return out;
}

}  // namespace Vedeni
