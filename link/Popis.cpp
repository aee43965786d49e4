// The description of a link: its open-parameter block both ways, and what it reached in words.
#include "link/Popis.h"

#include <array>
#include <initializer_list>
#include <type_traits>

#include "link/StavLinky.h"
#include "link/Uxxx730_dekl.h"
#include "platform/Texty.h"

namespace Linka {

using platform::Vypln;

namespace {

// The alternatives in the order of their types, each with its defaults.
template <std::size_t... I>
std::optional<TRozhrani> Alternativa(std::uint8_t typ, std::index_sequence<I...>) {
    static const std::array<TRozhrani, sizeof...(I)> vychozi = {
        TRozhrani(std::in_place_index<I>)...};
    // typ is unsigned, so the upper bound is the only check needed; a type past the last
    // alternative gives no description.
    if (typ >= vychozi.size()) return std::nullopt;
    // The caller receives a copy and may overwrite it, as ZBloku does, without changing the shared
    // defaults.
    return vychozi[typ];
}

// Vypln and the string joins below take text, so numbers pass through here first; the digits come
// out plain, without grouping.
std::string Cislo(std::uint32_t n) {
    return std::to_string(n);
}

// The last part of a path: "usb-FTDI_A1B2-if00-port0" of /dev/serial/by-id/usb-FTDI_...
std::string Jmeno(const std::string& cesta) {
    // A name without a slash is returned whole. For "/dev/ttyUSB0" the last slash is at 4, so the
    // text from 5 on, "ttyUSB0", remains.
    const std::size_t lomitko = cesta.rfind('/');
    return lomitko == std::string::npos ? cesta : cesta.substr(lomitko + 1);
}

// Names a card by the bus and slot reached at the open, not by those asked for, which mean nothing
// when the first card found was taken.
std::string Karta(const Uxxx730_dekl::TDosah& d, const char* nazev) {
    return Vypln(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3"),
                 {nazev, Cislo(d.bus), Cislo(d.slot)});
}

}  // namespace

// The index list comes from the variant's own size, so a new alternative gets its defaults here
// without an edit. The order of the alternatives is the type numbering and must not change.
std::optional<TRozhrani> Vychozi(std::uint8_t typ) {
    return Alternativa(typ, std::make_index_sequence<std::variant_size_v<TRozhrani>>());
}

// What a word means depends on the alternative, and ZBloku reads the words back in the same
// places, so the two must be changed together. The block does not say which alternative filled it:
// the type has to travel beside it. Words that an alternative does not use keep the values TPar
// starts with.
Uxxx730_dekl::TPar Blok(const TRozhrani& r) {
    Uxxx730_dekl::TPar par;
    // The TSeriovy handler serves both TCom and TMcom, which therefore give identical blocks for
    // identical settings.
    std::visit(Kazdy{
                   [&](const TSeriovy& s) {
                       par[0] = s.port;
                       par[1] = s.parita;
                       par[2] = s.prodleva;
                       par.Zarizeni = s.zarizeni;
                   },
                   [&](const TUsb7730& u) {
                       par[0] = static_cast<std::uint32_t>(u.vyber);
                       par[1] = u.serial;
                       par[2] = u.timeoutUsb;
                       par.UsbBackend = u.backend;
                   },
                   [&](const TKx7730& k) {
                       // The address is text and goes beside the numbered words, so word 0 is left
                       // alone and the numbers start at word 1.
                       par.Text = k.adresa;
                       par[1] = k.portUdp;
                       par[2] = k.timeoutLan;
                   },
                   [&](const TPci7730& k) {
                       par[0] = static_cast<std::uint32_t>(k.vyber);
                       par[1] = k.bus;
                       par[2] = k.slot;
                   },
                   [&](const TPci7734u& k) {
                       par[0] = static_cast<std::uint32_t>(k.vyber);
                       par[1] = k.bus;
                       par[2] = k.slot;
                       // The channel is stored counting from 0; only the texts below show it
                       // counting from 1.
                       par[3] = k.uart;
                   },
               },
               r);
    return par;
}

// The reverse of Blok. The type chooses the alternative, and the block's words then replace its
// defaults exactly as they stand, with no range check here.
std::optional<TRozhrani> ZBloku(std::uint8_t typ, const Uxxx730_dekl::TPar& par) {
    std::optional<TRozhrani> r = Vychozi(typ);
    // An unknown type leaves nothing to fill, and the visit below dereferences r.
    if (!r) return r;
    // The handlers take references that are not const, so they write into the alternative held in
    // r and never switch it to another.
    std::visit(Kazdy{
                   [&](TSeriovy& s) {
                       s.port = par[0];
                       s.parita = par[1];
                       s.prodleva = par[2];
                       s.zarizeni = par.Zarizeni;
                   },
                   [&](TUsb7730& u) {
                       u.vyber = static_cast<TVyber>(par[0]);
                       u.serial = par[1];
                       u.timeoutUsb = par[2];
                       u.backend = par.UsbBackend;
                   },
                   [&](TKx7730& k) {
                       k.adresa = par.Text;
                       k.portUdp = par[1];
                       k.timeoutLan = par[2];
                   },
                   [&](TPci7730& k) {
                       k.vyber = static_cast<TVyber>(par[0]);
                       k.bus = par[1];
                       k.slot = par[2];
                   },
                   [&](TPci7734u& k) {
                       k.vyber = static_cast<TVyber>(par[0]);
                       k.bus = par[1];
                       k.slot = par[2];
                       k.uart = par[3];
                   },
               },
               *r);
    return r;
}

// The description only selects the wording, and supplies the PCI-7734U channel; everything else
// comes from what the open reached.
std::string Dosazeno(const TRozhrani& r, const Uxxx730_dekl::TDosah& d) {
    return std::visit(Kazdy{
                          [&](const TSeriovy&) {
                              std::string about;
                              // Puts ", " before each detail but the first, so details that are
                              // left out leave no stray separators.
                              auto pridej = [&](const std::string& t) {
                                  about += (about.empty() ? "" : ", ") + t;
                              };
                              // The node and the by-id path are mentioned only where they differ
                              // from the device name that the text already starts with.
                              if (!d.uzel.empty() && d.uzel != d.zarizeni) pridej(d.uzel);
                              // One non-zero number is enough, since a minor number of 0 is valid:
                              // 188 and 0 give "188:0". Both zero count as not known.
                              if (d.major || d.minor) pridej(Cislo(d.major) + ":" + Cislo(d.minor));
                              if (!d.byId.empty() && d.byId != d.zarizeni)
                                  pridej(Vypln(ORVA_TEXT("Vedeni", "by-id %1"), {Jmeno(d.byId)}));
                              if (!d.serial.empty())
                                  pridej(Vypln(ORVA_TEXT("Vedeni", "serial %1"), {d.serial}));
                              std::string t =
                                  Vypln(ORVA_TEXT("Vedeni", "serial device %1"), {d.zarizeni});
                              // With device /dev/ttyUSB0, the same node, numbers 188 and 0 and
                              // serial A1B2, the untranslated text is "serial device /dev/ttyUSB0
                              // (188:0, serial A1B2)".
                              if (!about.empty()) t += " (" + about + ")";
                              return t;
                          },
                          [&](const TUsb7730&) {
                              return Vypln(ORVA_TEXT("Vedeni", "USB-7730 module %1"), {d.serial});
                          },
                          [&](const TKx7730&) {
                              return Vypln(ORVA_TEXT("Vedeni", "KX-7730 module %1 UDP port %2"),
                                           {d.adresa, Cislo(d.portUdp)});
                          },
                          [&](const TPci7730&) { return Karta(d, "PCI-7730"); },
                          [&](const TPci7734u& k) {
                              return Karta(d, "PCI-7734U") + " EUART" + Cislo(k.uart + 1);
                          },
                      },
                      r);
}

// Short labels built without translated text, so they read the same in every language.
std::string Kratce(const TRozhrani& r, const Uxxx730_dekl::TDosah& d) {
    return std::visit(
        Kazdy{
            [&](const TSeriovy&) { return d.zarizeni; },
            [&](const TUsb7730&) { return d.serial; },
            [&](const TKx7730&) {
                // A colon in the address marks IPv6, which needs brackets to keep its own colons
                // apart from the port's: "::1" with port 5000 gives "[::1]:5000".
                const bool v6 = d.adresa.find(':') != std::string::npos;
                return (v6 ? "[" + d.adresa + "]" : d.adresa) + ":" + Cislo(d.portUdp);
            },
            [&](const TPci7730&) { return Cislo(d.bus) + "." + Cislo(d.slot); },
            [&](const TPci7734u& k) {
                // Bus 2, slot 4 and uart 0 give "2.4/EUART1".
                return Cislo(d.bus) + "." + Cislo(d.slot) + "/EUART" + Cislo(k.uart + 1);
            },
        },
        r);
}

// Works from the description alone, so it needs no open link. Unlike the other visits it handles
// TCom and TMcom separately, to mark the Modbus port; a device path and a card's selection are not
// mentioned.
std::string Nastaveno(const TRozhrani& r) {
    return std::visit(
        Kazdy{
            [](const TCom& c) { return "COM" + Cislo(c.port); },
            [](const TMcom& c) {
                return Vypln(ORVA_TEXT("Vedeni", "COM%1 (Modbus)"), {Cislo(c.port)});
            },
            [](const TUsb7730& u) {
                return u.vyber == TVyber::Prvni
                           ? std::string(ORVA_TEXT("Vedeni", "the first USB-7730 module found"))
                           : Vypln(ORVA_TEXT("Vedeni", "USB-7730 module %1"), {Cislo(u.serial)});
            },
            [](const TKx7730& k) {
                return Vypln(ORVA_TEXT("Vedeni", "KX-7730 module %1, UDP port %2"),
                             {k.adresa, Cislo(k.portUdp)});
            },
            [](const TPci7730&) { return std::string(ORVA_TEXT("Vedeni", "PCI-7730 card")); },
            [](const TPci7734u&) { return std::string(ORVA_TEXT("Vedeni", "PCI-7734U card")); },
        },
        r);
}

// Also needs no open link, but tells the selection in more detail than Nastaveno: the device path,
// a card's place and its channel.
std::string Vedeni(const TRozhrani& r) {
    // Both card types pass as TKarta. Bus and slot count only when the selection is not Prvni, so
    // they are left out for the first card.
    auto karta = [](const TKarta& k, const char* nazev) {
        return k.vyber == TVyber::Prvni ? Vypln(ORVA_TEXT("Vedeni", "the first %1 card"), {nazev})
                                        : Vypln(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3"),
                                                {nazev, Cislo(k.bus), Cislo(k.slot)});
    };
    return std::visit(
        Kazdy{
            [](const TSeriovy& s) {
                // A device path takes precedence over the COM number, which is named only when the
                // path is empty.
                return s.zarizeni.empty()
                           ? Vypln(ORVA_TEXT("Vedeni", "serial port COM%1"), {Cislo(s.port)})
                           : Vypln(ORVA_TEXT("Vedeni", "serial device %1"), {s.zarizeni});
            },
            [](const TUsb7730& u) {
                return u.vyber == TVyber::Prvni
                           ? Vypln(ORVA_TEXT("Vedeni", "the first %1 module"), {"USB-7730"})
                           : Vypln(ORVA_TEXT("Vedeni", "%1 module %2"),
                                   {"USB-7730", Cislo(u.serial)});
            },
            [](const TKx7730& k) {
                return Vypln(ORVA_TEXT("Vedeni", "%1 module %2 UDP port %3"),
                             {"KX-7730", k.adresa, Cislo(k.portUdp)});
            },
            [&](const TPci7730& k) { return karta(k, "PCI-7730"); },
            [&](const TPci7734u& k) {
                // The channel is added for either selection, because a first-found card still
                // needs one: uart 0 gives "the first PCI-7734U card EUART1".
                return karta(k, "PCI-7734U") + " EUART" + Cislo(k.uart + 1);
            },
        },
        r);
}

// Depends on the kind of interface alone, not on a result code or the settings, so both serial
// types share one text.
std::string Selhani(const TRozhrani& r) {
    return std::visit(
        Kazdy{
            [](const TSeriovy&) { return ORVA_TEXT("Spojeni", "COM port failure"); },
            [](const TUsb7730&) { return ORVA_TEXT("Spojeni", "USB-7730 module failure"); },
            [](const TKx7730&) { return ORVA_TEXT("Spojeni", "KX-7730 module failure"); },
            [](const TPci7730&) { return ORVA_TEXT("Spojeni", "PCI-7730 card failure"); },
            [](const TPci7734u&) { return ORVA_TEXT("Spojeni", "PCI-7734U card failure"); },
        },
        r);
}

}  // namespace Linka
