// The open link's device watched: the link closed when it goes, reopened when it is back.
#include "ui/StrazLinky.h"

#include <unistd.h>

#include <type_traits>
#include <variant>
#include <vector>

#include "converters/Vedeni.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "ui/HlidacZarizeni.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"

namespace {

constexpr int kPokusu = 5;           // reopens tried after the device is back
constexpr int kMeziPokusyMs = 1000;  // between them

bool Existuje(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), F_OK) == 0;  // a by-id link to nothing: no
}

// A module's serial number as the link keeps it (its first 8 characters when the first module
// found was taken) matches the serial number the list gives.
bool TenModul(const std::string& listed, const std::string& kept) {
    return !kept.empty() && listed.compare(0, kept.size(), kept) == 0;
}

}  // namespace

TStrazLinky::TStrazLinky(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("StrazLinky"));
    znovu_.setSingleShot(true);
    znovu_.setInterval(kMeziPokusyMs);
    connect(&znovu_, &QTimer::timeout, this, &TStrazLinky::Zmena);
    connect(THlidacZarizeni::Instance(), &THlidacZarizeni::zmena, this, &TStrazLinky::Zmena);
}

TStrazLinky::~TStrazLinky() {
    if (beh_.joinable()) beh_.join();
    if (kopie_) Spojeni::Odpoj(kopie_.get());  // its outcome never arrived
}

void TStrazLinky::Nastav(Dekl::TData* dat) {
    dat_ = dat;
    Zapamatuj();
}

void TStrazLinky::Pripojovani(bool probiha) {
    pripojovani_ = probiha;
    if (probiha || !dat_) return;
    if (dat_->Init && dat_->HNDL) {
        Zapamatuj();
    } else if (stav_ == Stav::Ceka && dat_->Popis == popis_) {
        Zmena();  // still waited for; it may be back meanwhile
    } else {
        stav_ = Stav::Nic;
    }
}

void TStrazLinky::Zapamatuj() {
    stav_ = Stav::Nic;
    zarizeni_ = {};
    nazev_.clear();
    kde_.clear();
    pokusu_ = 0;
    znovu_.stop();
    if (!dat_ || !dat_->Init || !dat_->HNDL) return;
    popis_ = dat_->Popis;
    // The link's own record of what it reached at the open: the device, its by-id name and USB
    // serial number, the module found.
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(dat_->HNDL);
    if (!s || !popis_) return;
    const Uxxx730_dekl::TDosah& dosah = s->Dosah;
    if (std::holds_alternative<Linka::TCom>(*popis_) ||
        std::holds_alternative<Linka::TMcom>(*popis_)) {
        const std::string& cesta = dosah.zarizeni;
        if (cesta.empty()) return;
        zarizeni_.cesta = cesta;
        zarizeni_.byId = cesta.find("/serial/by-id/") != std::string::npos ? cesta : dosah.byId;
        zarizeni_.serial = dosah.serial;
        kde_ = QString::fromStdString(cesta);
        nazev_ = tr("the device %1").arg(kde_);
    } else if (Usb()) {
        const QString serial = QString::fromStdString(dosah.serial);
        if (serial.isEmpty()) return;
        zarizeni_.serial = serial.toStdString();
        kde_ = serial;
        nazev_ = tr("the USB-7730 module %1").arg(serial);
    } else {
        return;  // LAN modules and cards are not plugged in and out
    }
    stav_ = Stav::Pripojeno;
}

bool TStrazLinky::Usb() const {
    return popis_ && std::holds_alternative<Linka::TUsb7730>(*popis_);
}

bool TStrazLinky::Pritomno() const {
    if (Usb()) {
        for (const Vedeni::TModulUsb& m :
             Vedeni::ModulyUsb(std::get<Linka::TUsb7730>(*popis_).backend))
            if (TenModul(m.serial, zarizeni_.serial)) return true;
        return false;
    }
    if (!Existuje(zarizeni_.cesta)) return false;
    if (!zarizeni_.byId.empty() && !Existuje(zarizeni_.byId)) return false;
    if (zarizeni_.serial.empty()) return true;
    // The same name may lead to another adapter by now.
    const std::string uzel = platform::RealPath(zarizeni_.cesta);
    for (const platform::TSerialDevice& d : platform::ListSerialDevices())
        if (platform::RealPath(d.path) == uzel) return d.serial == zarizeni_.serial;
    return false;
}

std::string TStrazLinky::Navrat() const {
    if (Usb()) return Pritomno() ? zarizeni_.serial : std::string();
    if (!zarizeni_.byId.empty()) return Existuje(zarizeni_.byId) ? zarizeni_.byId : std::string();
    if (!zarizeni_.serial.empty()) {
        for (const platform::TSerialDevice& d : platform::ListSerialDevices())
            if (d.serial == zarizeni_.serial) return d.byId.empty() ? d.path : d.byId;
        return {};
    }
    return Existuje(zarizeni_.cesta) ? zarizeni_.cesta : std::string();
}

void TStrazLinky::Zmena() {
    if (!dat_) return;
    if (stav_ == Stav::Pripojeno) {
        if (!dat_->Init || !dat_->HNDL) {  // closed by the program meanwhile
            stav_ = Stav::Nic;
            return;
        }
        if (Pritomno()) return;
        if (pouzivani_ > 0) {
            // The sequence ends on its own (its requests fail on a device that is gone); the
            // link closes after it.
            QTimer::singleShot(20, this, &TStrazLinky::Zmena);
            return;
        }
        Spojeni::Odpoj(dat_);
        const QString text = Usb() ? tr("The USB-7730 module %1 was unplugged.").arg(kde_)
                                   : tr("The device %1 was unplugged.").arg(kde_);
        dat_->SPripojeni = text;
        stav_ = Stav::Ceka;
        pokusu_ = 0;
        emit hlaseni(text);
        emit zmenaLinky();
        return;
    }
    if (stav_ == Stav::Ceka && !pripojovani_ && !beh_.joinable() && !dat_->Init &&
        !Navrat().empty())
        Pripoj();
}

void TStrazLinky::Pripoj() {
    if (!popis_) return;
    Linka::TRozhrani popis = *popis_;
    std::visit(
        [&](auto& l) {
            using T = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<T, Linka::TUsb7730>) {
                // By its serial number: with "the first module found" another module could be
                // taken.
                bool cislo = false;
                const std::uint32_t sn = QString::fromStdString(zarizeni_.serial).toUInt(&cislo);
                if (cislo) {
                    l.vyber = Linka::TVyber::Podle;
                    l.serial = sn;
                }
            } else if constexpr (std::is_base_of_v<Linka::TSeriovy, T>) {
                // Back under another node (a port mapped to /dev/ttyUSB0 that came back as
                // ttyUSB1): the link opens it there.
                const std::string kde = Navrat();
                const std::string bylo =
                    l.zarizeni.empty() ? platform::ComDevicePath(l.port) : l.zarizeni;
                if (platform::RealPath(bylo) != platform::RealPath(kde)) l.zarizeni = kde;
            }
        },
        popis);
    kopie_ = std::make_unique<Dekl::TData>(*dat_);
    kopie_->HNDL = nullptr;
    kopie_->Init = false;
    const Linka::TPopis cela{popis, dat_->Rychlost, dat_->Timeout, dat_->Opakovani};
    const std::uint32_t adresa = dat_->Adresa;
    emit hlaseni(Usb() ? tr("The USB-7730 module %1 is back: reconnecting ...").arg(kde_)
                       : tr("The device %1 is back: reconnecting ...").arg(kde_));
    beh_ = std::thread([=, this] {
        vysledek_ = Spojeni::Pripoj(kopie_.get(), cela, adresa);
        QMetaObject::invokeMethod(this, &TStrazLinky::Dokonceno, Qt::QueuedConnection);
    });
}

void TStrazLinky::Dokonceno() {
    if (beh_.joinable()) beh_.join();
    const std::unique_ptr<Dekl::TData> kopie = std::move(kopie_);
    if (!kopie) return;
    if (!dat_ || stav_ != Stav::Ceka || pripojovani_ || dat_->Init) {
        Spojeni::Odpoj(kopie.get());  // the user connected meanwhile, or the window closes
        return;
    }
    if (!vysledek_.ok) {
        const bool znovu = ++pokusu_ < kPokusu;
        QString proc = Preklad::Jadro(vysledek_.text);
        if (!vysledek_.detail.isEmpty()) proc += QStringLiteral(" (%1)").arg(vysledek_.detail);
        const QString zpet =
            Usb() ? tr("The USB-7730 module %1 is back, but the link did not open: %2.")
                  : tr("The device %1 is back, but the link did not open: %2.");
        emit hlaseni(zpet.arg(kde_, proc) + QLatin1Char(' ') +
                     (znovu ? tr("Trying again.") : tr("Connect again when it is ready.")));
        if (znovu) znovu_.start();
        return;
    }
    dat_->HNDL = kopie->HNDL;
    dat_->Init = true;
    dat_->TypVerze = kopie->TypVerze;
    dat_->SPripojeni = Ovladace::Pripojeno(*dat_);
    dat_->Ztracena = false;
    kopie->HNDL = nullptr;
    kopie->Init = false;
    stav_ = Stav::Pripojeno;
    pokusu_ = 0;
    znovu_.stop();
    emit hlaseni(Usb() ? tr("Reconnected to USB-7730 module %1 (%2).").arg(kde_, dat_->TypVerze)
                       : tr("Reconnected to %1 (%2).").arg(kde_, dat_->TypVerze));
    emit zmenaLinky();
}
