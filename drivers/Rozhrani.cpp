// The interface table's rows, each joining an interface to its driver (declared in link/).
#include "link/Rozhrani.h"

#include <iterator>

#include "drivers/Ucom730.h"
#include "drivers/Ukx7730u.h"
#include "drivers/Umcom730.h"
#include "drivers/Upci7730.h"
#include "drivers/Upci7734u.h"
#include "drivers/Uusb7730.h"
#include "link/Engine.h"
#include "link/Txxx730.h"

namespace Rozhrani {

namespace {

using namespace Txxx730;

// By interface type. The dialog's lists: the COM ports' include 230400 Bd, which their drivers
// refuse, as they always have; the LAN module's starts at 1200 Bd, the PCI-7734U's at 4800 Bd.
// clang-format off
constexpr TRadek kRadky[] = {
//   type      name        dialog item          settings section driver               rates    options
    {COM,      "com",      u"Standardní COMx",  u"COMx",         &Ucom730::kDriver,   {0, 9},  kZarizeni},
    {MCOM,     "mcom",     u"Modbus COMx",      u"Modbus COMx",  &Umcom730::kDriver,  {0, 9},  kZarizeni | kParita},
    {USB7730,  "usb7730",  u"USB-7730",         u"USB-7730",     &Uusb7730::kDriver,  {0, 8},  kUsb},
    {KX7730,   "kx7730",   u"KX-7730",          u"KX-7730",      &Ukx7730u::kDriver,  {1, 8},  kLan},
    {PCI7730,  "pci7730",  u"PCI-7730",         u"PCI-7730",     &Upci7730::kDriver,  {0, 8},  kKarta},
    {PCI7734U, "pci7734u", u"PCI-7734U",        u"PCI-7734U",    &Upci7734u::kDriver, {3, 13}, kKarta | kEuart},
};
// clang-format on

constexpr bool PoradiTypu() {
    for (std::size_t i = 0; i < std::size(kRadky); ++i)
        if (kRadky[i].typ != i || kRadky[i].nabidka.od > kRadky[i].nabidka.po ||
            kRadky[i].nabidka.po >= std::size(Uxxx730_dekl::kRychlosti))
            return false;
    return true;
}
static_assert(std::size(kRadky) == PCI7734U + 1 && PoradiTypu(),
              "one row per interface type, in the order of the types, with valid rate codes");

}  // namespace

std::vector<std::uint32_t> TRadek::Rychlosti() const {
    std::vector<std::uint32_t> rates;
    for (std::uint32_t rate : Uxxx730_dekl::kRychlosti)
        if (ovladac->BaudSupported(rate)) rates.push_back(rate);
    return rates;
}

std::span<const TRadek> Vsechna() {
    return kRadky;
}

const TRadek* Podle(std::uint8_t typ) {
    return typ < std::size(kRadky) ? &kRadky[typ] : nullptr;
}

const TRadek* PodleJmena(const QString& jmeno) {
    for (const TRadek& r : kRadky)
        if (jmeno == QLatin1String(r.volba)) return &r;
    return nullptr;
}

const TRadek* PodleSekce(const QString& sekce) {
    for (const TRadek& r : kRadky)
        if (sekce.compare(r.Sekce(), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

QStringList JmenaS(unsigned volby) {
    QStringList names;
    for (const TRadek& r : kRadky)
        if (r.volby & volby) names << r.Jmeno();
    return names;
}

}  // namespace Rozhrani
