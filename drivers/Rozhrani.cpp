// The interface table's rows, each joining an interface to its driver (declared in link/).
#include "link/Rozhrani.h"

#include <iterator>
#include <string_view>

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
//   type      name        dialog item         settings section driver               rates    options
    {COM,      "com",      "Standardní COMx",  "COMx",          &Ucom730::kDriver,   {0, 9},  kZarizeni},
    {MCOM,     "mcom",     "Modbus COMx",      "Modbus COMx",   &Umcom730::kDriver,  {0, 9},  kZarizeni | kParita},
    {USB7730,  "usb7730",  "USB-7730",         "USB-7730",      &Uusb7730::kDriver,  {0, 8},  kUsb},
    {KX7730,   "kx7730",   "KX-7730",          "KX-7730",       &Ukx7730u::kDriver,  {1, 8},  kLan},
    {PCI7730,  "pci7730",  "PCI-7730",         "PCI-7730",      &Upci7730::kDriver,  {0, 8},  kKarta},
    {PCI7734U, "pci7734u", "PCI-7734U",        "PCI-7734U",     &Upci7734u::kDriver, {3, 13}, kKarta | kEuart},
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

// PodleSekce folds the letter case of ASCII letters only.
constexpr bool SekceAscii() {
    for (const TRadek& r : kRadky)
        for (const char* c = r.sekce; *c; ++c)
            if (static_cast<unsigned char>(*c) >= 0x80) return false;
    return true;
}
static_assert(SekceAscii(), "settings sections are ASCII");

constexpr char Mala(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a UTF-8 name is an ASCII section with the letter case ignored, as Unicode's case
// folding ignores it: besides the ASCII letters, the Kelvin sign folds to k and the long s to s.
bool StejnaSekce(std::string_view jmeno, std::string_view sekce) {
    std::size_t i = 0;
    for (const char c : sekce) {
        if (i == jmeno.size()) return false;
        char znak = jmeno[i];
        std::size_t delka = 1;
        if (jmeno.substr(i, 3) == "\xE2\x84\xAA") {
            znak = 'k';
            delka = 3;
        } else if (jmeno.substr(i, 2) == "\xC5\xBF") {
            znak = 's';
            delka = 2;
        }
        if (Mala(znak) != Mala(c)) return false;
        i += delka;
    }
    return i == jmeno.size();
}

}  // namespace

std::vector<std::uint32_t> TRadek::Rychlosti() const {
    std::vector<std::uint32_t> rates;
    for (std::uint32_t rate : Uxxx730_dekl::kRychlosti)
        if (ovladac->BaudSupported(rate)) rates.push_back(rate);
    return rates;
}

std::vector<Uxxx730_dekl::TPritomny> TRadek::Pritomne(const Linka::TRozhrani& popis) const {
    return ovladac->Pritomne && Linka::Typ(popis) == typ ? ovladac->Pritomne(popis)
                                                         : std::vector<Uxxx730_dekl::TPritomny>();
}

std::span<const TRadek> Vsechna() {
    return kRadky;
}

const TRadek* Podle(std::uint8_t typ) {
    return typ < std::size(kRadky) ? &kRadky[typ] : nullptr;
}

const TRadek* PodleJmena(std::string_view jmeno) {
    for (const TRadek& r : kRadky)
        if (jmeno == r.volba) return &r;
    return nullptr;
}

const TRadek* PodleSekce(std::string_view sekce) {
    for (const TRadek& r : kRadky)
        if (StejnaSekce(sekce, r.sekce)) return &r;
    return nullptr;
}

std::vector<std::string> JmenaS(unsigned volby) {
    std::vector<std::string> names;
    for (const TRadek& r : kRadky)
        if (r.volby & volby) names.push_back(r.Jmeno());
    return names;
}

}  // namespace Rozhrani
