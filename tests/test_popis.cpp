// Tests of the link description (its block, the record, the settings file, the options) and the
// link object.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "converters/Volby.h"
#include "data/Dekl.h"
#include "link/Linka.h"
#include "link/Popis.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "link/Uxxx730_dekl.h"
#include "platform/PortMap.h"
#include "sim/PtySim.h"

namespace {

using Linka::TCom;
using Linka::TKx7730;
using Linka::TMcom;
using Linka::TPci7730;
using Linka::TPci7734u;
using Linka::TRozhrani;
using Linka::TUsb7730;
using Linka::TVyber;

std::string Text(const TRozhrani& r) {
    const Uxxx730_dekl::TPar p = Linka::Blok(r);
    std::string t = "type " + std::to_string(Linka::Typ(r)) + " words";
    for (std::uint32_t w : p.Slovo) t += ' ' + std::to_string(w);
    t += " text \"" + p.Text + "\" device \"" + p.Zarizeni + "\" backend " +
         (p.UsbBackend ? std::to_string(static_cast<int>(*p.UsbBackend)) : "none");
    return t;
}

TCom Com(std::uint32_t port, std::string zarizeni = {}, std::uint32_t parita = 0,
         std::uint32_t prodleva = 0) {
    TCom c;
    c.port = port;
    c.zarizeni = std::move(zarizeni);
    c.parita = parita;
    c.prodleva = prodleva;
    return c;
}

TMcom Mcom(std::uint32_t port, std::uint32_t parita, std::string zarizeni = {}) {
    TMcom c;
    c.port = port;
    c.parita = parita;
    c.zarizeni = std::move(zarizeni);
    return c;
}

// Every interface, with values that tell the words apart; the words the drivers read by position.
struct BlockCase {
    const char* what;
    TRozhrani popis;
    std::array<std::uint32_t, 4> slova;
    const char* text;
};

const BlockCase kBloky[] = {
    {"COM by number", Com(3), {3, 0, 0, 0}, ""},
    {"COM by device, parity code and pause",
     Com(1, "/dev/serial/by-id/usb-x", 2, 40),
     {1, 2, 40, 0},
     ""},
    {"Modbus COM, odd parity", Mcom(255, 1), {255, 1, 0, 0}, ""},
    {"Modbus COM by device", Mcom(4, 2, "/dev/ttyUSB1"), {4, 2, 0, 0}, ""},
    {"USB-7730, the first found",
     TUsb7730{TVyber::Prvni, 18000043, 2000, {}},
     {0, 18000043, 2000, 0},
     ""},
    {"USB-7730 by a serial number beyond 31 bits, tty backend",
     TUsb7730{TVyber::Podle, 0xFFFFFFFFu, 0, platform::D2xxBackend::Tty},
     {1, 0xFFFFFFFFu, 0, 0},
     ""},
    {"USB-7730, a selection the file made up, the library backend",
     TUsb7730{static_cast<TVyber>(7), 5, 700, platform::D2xxBackend::Library},
     {7, 5, 700, 0},
     ""},
    {"KX-7730 by address", TKx7730{"10.0.0.9", 5000, 1000}, {0, 5000, 1000, 0}, "10.0.0.9"},
    {"KX-7730 by a name that is not ASCII",
     TKx7730{"počítač.local", 65535, 65535},
     {0, 65535, 65535, 0},
     "počítač.local"},
    {"PCI-7730, the first found", TPci7730{{TVyber::Prvni, 0, 0}}, {0, 0, 0, 0}, ""},
    {"PCI-7730 at bus and slot", TPci7730{{TVyber::Podle, 1, 4}}, {1, 1, 4, 0}, ""},
    {"PCI-7734U channel 4", TPci7734u{{TVyber::Podle, 2, 5}, 3}, {1, 2, 5, 3}, ""},
    {"PCI-7734U, the first found", TPci7734u{{TVyber::Prvni, 9, 8}, 1}, {0, 9, 8, 1}, ""},
};

TEST(Popis, EveryInterfaceRoundTripsThroughTheBlock) {
    for (const BlockCase& c : kBloky) {
        SCOPED_TRACE(c.what);
        const Uxxx730_dekl::TPar par = Linka::Blok(c.popis);
        for (std::size_t i = 0; i < par.Slovo.size(); ++i)
            EXPECT_EQ(par[i], i < c.slova.size() ? c.slova[i] : 0u) << "word " << i;
        EXPECT_EQ(par.Text, c.text);

        const std::optional<TRozhrani> zpet = Linka::ZBloku(Linka::Typ(c.popis), par);
        ASSERT_TRUE(zpet);
        EXPECT_EQ(*zpet, c.popis) << Text(*zpet) << "\nnot\n" << Text(c.popis);
        EXPECT_TRUE(Linka::Blok(*zpet) == par);
    }
    EXPECT_FALSE(Linka::ZBloku(6, Uxxx730_dekl::TPar{}));
    EXPECT_FALSE(Linka::Vychozi(6));
}

// The record's fields and block, and the settings file, keep the description: what the file
// holds after a save, a load and a save again is the same file, byte for byte.
TEST(Popis, EveryInterfaceRoundTripsThroughTheRecordAndTheSettingsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ORVA.ini"));
    Dekl::SetSettingsPath(path);
    auto obsah = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    for (const BlockCase& c : kBloky) {
        SCOPED_TRACE(c.what);
        // No field keeps a serial device, a pause, the standard port's parity code or a USB
        // backend: the file's side of the description has none.
        TRozhrani popis = c.popis;
        std::visit(
            [](auto& l) {
                using T = std::decay_t<decltype(l)>;
                if constexpr (std::is_base_of_v<Linka::TSeriovy, T>) {
                    l.zarizeni.clear();
                    l.prodleva = 0;
                    if constexpr (std::is_same_v<T, TCom>) l.parita = 0;
                }
                if constexpr (std::is_same_v<T, TUsb7730>) l.backend.reset();
            },
            popis);
        const std::uint8_t typ = Linka::Typ(popis);

        Dekl::TData dat;
        Dekl::SetDefaults(&dat);
        Spojeni::Nastav(&dat, c.popis);
        EXPECT_EQ(dat.Rozhrani, typ);
        EXPECT_EQ(dat.Popis, c.popis) << "the description goes to the record whole";
        EXPECT_EQ(Spojeni::PopisZaznamu(dat, typ), popis);

        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[COMx]\nPort=1\n");
        }
        ASSERT_TRUE(Dekl::SaveSettings(&dat));
        const QByteArray ulozeno = obsah();

        Dekl::TData nacteno;
        Dekl::SetDefaults(&nacteno);
        ASSERT_TRUE(Dekl::LoadSettings(&nacteno));
        EXPECT_EQ(Spojeni::PopisZaznamu(nacteno, typ), popis) << ulozeno.toStdString();

        nacteno.Rozhrani = typ;  // a load starts every run on the standard COM port
        ASSERT_TRUE(Dekl::SaveSettings(&nacteno));
        EXPECT_EQ(obsah(), ulozeno);
    }
    Dekl::SetSettingsPath(QString());
}

// A description that nothing set is the record's own defaults: a fresh record, the options with
// nothing given and the dialog's first showing describe the same link.
// Every kind of link that a description can hold has its row in the interface table, of its own
// type, with a driver that opens it: a kind added without them is named here, not found when a
// user opens one.
TEST(Popis, EveryKindHasItsRowAndDriver) {
    for (std::uint8_t typ = 0; typ < std::variant_size_v<TRozhrani>; ++typ) {
        SCOPED_TRACE(int(typ));
        const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->typ, typ);
        ASSERT_NE(r->ovladac, nullptr);
        EXPECT_NE(r->ovladac->LinkOpen, nullptr);
        ASSERT_TRUE(Linka::Vychozi(typ));
        EXPECT_EQ(Linka::Typ(*Linka::Vychozi(typ)), typ);
    }
    EXPECT_EQ(Rozhrani::Vsechna().size(), std::variant_size_v<TRozhrani>);
    EXPECT_FALSE(Linka::Vychozi(std::variant_size_v<TRozhrani>));
}

TEST(Popis, DefaultsAreTheRecordsDefaults) {
    Dekl::TData dat;
    Dekl::SetDefaults(&dat);
    for (std::uint8_t typ = 0; typ < 6; ++typ) {
        SCOPED_TRACE(int(typ));
        const std::optional<TRozhrani> vychozi = Linka::Vychozi(typ);
        ASSERT_TRUE(vychozi);
        EXPECT_EQ(Linka::Typ(*vychozi), typ);
        EXPECT_EQ(Spojeni::PopisZaznamu(dat, typ), vychozi);
    }
}

// The options describe the link through their interface's row: an option the interface does not
// take cannot reach the link, and what is not given is the record's default.
TEST(Popis, OptionsDescribeTheLink) {
    const struct {
        QStringList args;
        Linka::TPopis popis;
    } rows[] = {
        {{}, {Com(1)}},
        {{"--port", "3", "--baud", "19200", "--timeout", "50", "--repetitions", "0"},
         {Com(3), 19200, 50, 0}},
        {{"--device", "/dev/ttyUSB4"}, {Com(1, "/dev/ttyUSB4")}},
        {{"--interface", "mcom", "--port", "2", "--parity", "odd"}, {Mcom(2, 1)}},
        {{"--interface", "mcom", "--device", "/dev/ttyS3", "--parity", "none"},
         {Mcom(1, 2, "/dev/ttyS3")}},
        {{"--interface", "usb7730"}, {TUsb7730{}}},
        {{"--interface", "usb7730", "--serial", "5", "--usb-timeout", "700", "--usb-backend",
          "tty"},
         {TUsb7730{TVyber::Podle, 5, 700, platform::D2xxBackend::Tty}}},
        {{"--interface", "kx7730", "--ip", "host.example", "--udp-port", "6000", "--lan-timeout",
          "3000"},
         {TKx7730{"host.example", 6000, 3000}}},
        {{"--interface", "pci7730"}, {TPci7730{}}},
        {{"--interface", "pci7730", "--bus", "1", "--slot", "4"},
         {TPci7730{{TVyber::Podle, 1, 4}}}},
        {{"--interface", "pci7734u", "--uart", "2"}, {TPci7734u{{TVyber::Prvni, 0, 0}, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Volby::Options o = Volby::Parse(row.args);
        const Linka::TPopis p = Volby::PopisLinky(o);
        EXPECT_EQ(p.rozhrani, row.popis.rozhrani) << Text(p.rozhrani);
        EXPECT_EQ(p.rychlost, row.popis.rychlost);
        EXPECT_EQ(p.timeout, row.popis.timeout);
        EXPECT_EQ(p.opakovani, row.popis.opakovani);

        // The record takes the options' link as connecting by them puts it there (Volby::Pripoj):
        // its description whole, its fields all but the serial device and the USB backend.
        Dekl::TData dat;
        Dekl::SetDefaults(&dat);
        Spojeni::Nastav(&dat, p.rozhrani);
        EXPECT_EQ(dat.Rozhrani, Linka::Typ(row.popis.rozhrani));
        EXPECT_EQ(dat.Popis, row.popis.rozhrani);
        TRozhrani vePolich = row.popis.rozhrani;
        std::visit(Linka::Kazdy{
                       [](Linka::TSeriovy& s) { s.zarizeni.clear(); },
                       [](TUsb7730& u) { u.backend.reset(); },
                       [](TKx7730&) {},
                       [](Linka::TKarta&) {},
                   },
                   vePolich);
        EXPECT_EQ(Spojeni::PopisZaznamu(dat, Linka::Typ(p.rozhrani)), vePolich);
    }
}

// What an open link reached, in words and in the transaction log's few words: the identity the
// driver found, with what the description adds (the PCI-7734U's channel).
TEST(Popis, WhatALinkReachedInWords) {
    Uxxx730_dekl::TDosah com;
    com.zarizeni = "/dev/serial/by-id/usb-FTDI_A1-if00-port0";
    com.uzel = "/dev/ttyUSB0";
    com.major = 188;
    com.byId = com.zarizeni;
    com.serial = "A1";
    Uxxx730_dekl::TDosah holy;
    holy.zarizeni = "/dev/ttyS0";
    holy.uzel = "/dev/ttyS0";
    Uxxx730_dekl::TDosah pres;
    pres.zarizeni = "/tmp/kx";
    pres.uzel = "/dev/pts/3";
    pres.major = 136;
    pres.minor = 3;
    pres.byId = "/dev/serial/by-id/usb-x";
    Uxxx730_dekl::TDosah usb;
    usb.serial = "18000043";
    Uxxx730_dekl::TDosah lan;
    lan.adresa = "127.0.0.1";
    lan.portUdp = 5000;
    Uxxx730_dekl::TDosah lan6 = lan;
    lan6.adresa = "::1";
    Uxxx730_dekl::TDosah karta;
    karta.karta = true;
    karta.bus = 2;
    karta.slot = 5;

    const struct {
        TRozhrani popis;
        const Uxxx730_dekl::TDosah& dosah;
        const char* slovy;
        const char* kratce;
    } rows[] = {
        {Com(1, com.zarizeni), com,
         "serial device /dev/serial/by-id/usb-FTDI_A1-if00-port0 "
         "(/dev/ttyUSB0, 188:0, serial A1)",
         "/dev/serial/by-id/usb-FTDI_A1-if00-port0"},
        {Com(1), holy, "serial device /dev/ttyS0", "/dev/ttyS0"},
        {Mcom(1, 0, "/tmp/kx"), pres, "serial device /tmp/kx (/dev/pts/3, 136:3, by-id usb-x)",
         "/tmp/kx"},
        {TUsb7730{}, usb, "USB-7730 module 18000043", "18000043"},
        {TKx7730{"localhost", 5000, 2000}, lan, "KX-7730 module 127.0.0.1 UDP port 5000",
         "127.0.0.1:5000"},
        {TKx7730{"localhost", 5000, 2000}, lan6, "KX-7730 module ::1 UDP port 5000", "[::1]:5000"},
        {TPci7730{}, karta, "PCI-7730 card at bus 2 slot 5", "2.5"},
        {TPci7734u{{TVyber::Prvni, 0, 0}, 1}, karta, "PCI-7734U card at bus 2 slot 5 EUART2",
         "2.5/EUART2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slovy);
        EXPECT_EQ(Linka::Dosazeno(row.popis, row.dosah), row.slovy);
        EXPECT_EQ(Linka::Kratce(row.popis, row.dosah), row.kratce);
    }
}

// The link as it is set, before it opens, and what failed when it does not open: a module chosen
// by any number but 0 is named by its serial number, and a value that holds a placeholder stays.
TEST(Popis, WhatALinkIsSetToAndWhatFailsToOpen) {
    TUsb7730 usbPodle;
    usbPodle.vyber = TVyber::Podle;
    TUsb7730 usbJinak = usbPodle;  // a settings file's other number
    usbJinak.vyber = static_cast<TVyber>(7);
    usbJinak.serial = 18000099;
    const struct {
        TRozhrani popis;
        const char* nastaveno;
        const char* selhani;
    } rows[] = {
        {Com(3, "/dev/ttyUSB0"), "COM3", "COM port failure"},
        {Mcom(12, 1), "COM12 (Modbus)", "COM port failure"},
        {TUsb7730{}, "the first USB-7730 module found", "USB-7730 module failure"},
        {usbPodle, "USB-7730 module 18000043", "USB-7730 module failure"},
        {usbJinak, "USB-7730 module 18000099", "USB-7730 module failure"},
        {TKx7730{}, "KX-7730 module 192.168.0.99, UDP port 5000", "KX-7730 module failure"},
        {TKx7730{"%2", 17, 2000}, "KX-7730 module %2, UDP port 17", "KX-7730 module failure"},
        {TPci7730{{TVyber::Podle, 2, 5}}, "PCI-7730 card", "PCI-7730 card failure"},
        {TPci7734u{{TVyber::Prvni, 0, 0}, 3}, "PCI-7734U card", "PCI-7734U card failure"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nastaveno);
        EXPECT_EQ(Linka::Nastaveno(row.popis), row.nastaveno);
        EXPECT_EQ(Linka::Selhani(row.popis), row.selhani);
    }
}

// ---- The link object ----------------------------------------------------------------------------

Linka::TPopis NaZarizeni(const std::string& cesta, std::uint32_t rychlost = 115200) {
    return {Com(1, cesta), rychlost, 100, 0};
}

TEST(LinkaObjekt, FailedOpenCarriesTheSystemsReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string nikde = dir.filePath(QStringLiteral("ttyNikde")).toStdString();
    const std::string soubor = dir.filePath(QStringLiteral("soubor")).toStdString();
    {
        QFile f(QString::fromStdString(soubor));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        std::string cesta;
        const char* duvod;
    } rows[] = {
        {nikde, "No such file or directory"},
        {soubor, "not a serial device"},
    };
    for (const auto& row : rows)
        for (const bool nastavit : {true, false}) {
            SCOPED_TRACE(row.cesta + (nastavit ? ", set up" : ", not set up"));
            Linka::TLinka linka = nastavit ? Linka::TLinka(NaZarizeni(row.cesta))
                                           : Linka::TLinka::BezNastaveni(NaZarizeni(row.cesta));
            EXPECT_FALSE(linka);
            EXPECT_EQ(linka.Handle(), nullptr);
            EXPECT_NE(linka.Selhani().kod, 0u);
            EXPECT_FALSE(linka.Selhani().nastaveni);
            EXPECT_NE(linka.Selhani().duvod.find(row.cesta), std::string::npos)
                << linka.Selhani().duvod;
            EXPECT_NE(linka.Selhani().duvod.find(row.duvod), std::string::npos)
                << linka.Selhani().duvod;
            EXPECT_EQ(linka.Duvod(), linka.Selhani().duvod);
            EXPECT_EQ(linka.Stav(), nullptr);
            EXPECT_EQ(linka.Dosazeno(), "");
        }
}

// Two links failing at once in two threads: each keeps the reason of its own device.
TEST(LinkaObjekt, EachLinkKeepsItsOwnFailureAcrossThreads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string cesty[2] = {dir.filePath(QStringLiteral("ttyPrvni")).toStdString(),
                                  dir.filePath(QStringLiteral("ttyDruhy")).toStdString()};
    std::string chyby[2];
    // The drivers' warnings of every attempt say nothing the reasons do not.
    const QtMessageHandler predtim =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto beh = [&](int i) {
        for (int n = 0; n < 300 && chyby[i].empty(); ++n) {
            Linka::TLinka linka(NaZarizeni(cesty[i]));
            const std::string duvod = linka.Selhani().duvod;
            if (linka || duvod.find(cesty[i]) == std::string::npos ||
                duvod.find(cesty[1 - i]) != std::string::npos)
                chyby[i] = "attempt " + std::to_string(n) + ": " + duvod;
        }
    };
    std::thread a(beh, 0), b(beh, 1);
    a.join();
    b.join();
    qInstallMessageHandler(predtim);
    EXPECT_EQ(chyby[0], "");
    EXPECT_EQ(chyby[1], "");
}

TEST(LinkaObjekt, OpensWhatItDescribesAndClosesWhenItGoes) {
    sim::PtySim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const std::string cesta = sim.SlavePath();

    {
        Linka::TLinka linka(NaZarizeni(cesta));
        ASSERT_TRUE(linka) << linka.Selhani().duvod;
        EXPECT_EQ(linka.Selhani().kod, 0u);
        EXPECT_EQ(linka.Typ(), Txxx730::COM);
        ASSERT_NE(linka.Stav(), nullptr);
        EXPECT_EQ(linka.Stav()->Baud, 115200u) << "set up with the description's rate";
        EXPECT_EQ(linka.Stav()->Timeout, 100u);
        EXPECT_EQ(linka.Stav()->Opakovani, 0u);
        ASSERT_NE(linka.Dosah(), nullptr);
        EXPECT_EQ(linka.Dosah()->zarizeni, cesta);
        EXPECT_EQ(linka.Kratce(), cesta);
        EXPECT_EQ(linka.Dosazeno().rfind("serial device " + cesta, 0), 0u) << linka.Dosazeno();
        EXPECT_EQ(Linka::PopisLinky(linka.Handle()), linka.Popis().rozhrani);

        // The device is the open link's own: a second link to it is refused, with its reason.
        Linka::TLinka druha(NaZarizeni(cesta));
        EXPECT_FALSE(druha);
        EXPECT_NE(druha.Selhani().duvod.find("in use"), std::string::npos) << druha.Selhani().duvod;

        // Moved, the link is the new object's; the old one closes nothing.
        Linka::TLinka presunuta = std::move(linka);
        EXPECT_FALSE(linka);
        ASSERT_TRUE(presunuta);
        std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        Txxx730::LinkRequest(presunuta.Handle(), 0, 200, 0, b3, b4, b5, b6, b7, result, reply);
        EXPECT_EQ(result, 0);
    }
    // Gone, it closed its device.
    Linka::TLinka znovu(NaZarizeni(cesta));
    EXPECT_TRUE(znovu) << znovu.Selhani().duvod;

    // Handed over, the link stays open after the object; its new owner closes it.
    Uxxx730_dekl::THandle h = znovu.Uvolni();
    EXPECT_FALSE(znovu);
    { Linka::TLinka jina(std::move(znovu)); }
    EXPECT_NE(Txxx730::LinkState(h), nullptr);
    EXPECT_FALSE(Linka::TLinka(NaZarizeni(cesta)));
    Txxx730::LinkClose(&h);
    EXPECT_TRUE(Linka::TLinka(NaZarizeni(cesta)));
}

// Opened without its set-up, a link takes the set-ups its caller gives it one after another: a
// refused one is its failure and leaves it open, a taken one clears the failure.
TEST(LinkaObjekt, OpenedWithoutSetUpTakesItsCallersSetUps) {
    sim::PtySim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const std::string cesta = sim.SlavePath();

    // The description's rate is one the driver refuses: it is not used at the open.
    Linka::TLinka linka = Linka::TLinka::BezNastaveni(NaZarizeni(cesta, 1234));
    ASSERT_TRUE(linka) << linka.Selhani().duvod;
    EXPECT_EQ(linka.Selhani().kod, 0u);

    const struct {
        std::uint32_t rychlost, timeout, opakovani;
        bool prijata;
    } rows[] = {
        {1234, 100, 0, false},
        {115200, 100, 0, true},
        {1234, 50, 1, false},
        {19200, 50, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rychlost);
        const std::uint32_t kod = linka.Nastav(row.rychlost, row.timeout, row.opakovani);
        ASSERT_TRUE(linka) << "a refused set-up leaves the link open";
        EXPECT_EQ(kod == 0, row.prijata) << kod;
        EXPECT_EQ(linka.Selhani().kod, kod);
        EXPECT_EQ(linka.Selhani().nastaveni, !row.prijata);
        if (!row.prijata) continue;
        EXPECT_EQ(linka.Stav()->Baud, row.rychlost);
        EXPECT_EQ(linka.Stav()->Timeout, row.timeout);
        EXPECT_EQ(linka.Stav()->Opakovani, row.opakovani);
        EXPECT_EQ(linka.Popis().rychlost, row.rychlost);
        std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
        std::int32_t result = -1;
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        Txxx730::LinkRequest(linka.Handle(), 0, 200, 0, b3, b4, b5, b6, b7, result, reply);
        EXPECT_EQ(result, 0);
    }

    linka.Zavri();
    EXPECT_NE(linka.Nastav(9600, 100, 0), 0u) << "a closed link takes no set-up";
    EXPECT_TRUE(Linka::TLinka(NaZarizeni(cesta))) << "the link let go of its device";
}

TEST(LinkaObjekt, RefusedSetUpClosesTheLinkAgain) {
    sim::PtySim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const std::string cesta = sim.SlavePath();

    Linka::TLinka linka(NaZarizeni(cesta, 1234));
    EXPECT_FALSE(linka);
    EXPECT_TRUE(linka.Selhani().nastaveni);
    EXPECT_NE(linka.Selhani().kod, 0u);
    EXPECT_TRUE(Linka::TLinka(NaZarizeni(cesta))) << "the refused link let go of its device";
}

}  // namespace

// What a description leaves to the settings file is worked out before its link opens, from the
// file as it is then; what the description gives stays. A COM number that reaches no device opens
// nothing and says why, as the COM drivers refuse a port.
TEST(Popis, WhatTheSettingsFileChoosesIsHandedToTheLink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ORVA.ini"));
    Dekl::SetSettingsPath(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[Ports]\nCOM3=/dev/ttyUSB7\n[USB-7730]\nBackend=d2xx\n"
            "[Libraries]\nFTD2XX=/opt/ftdi/libftd2xx.so\nOX9162=/opt/lib/ox9162.so\n");
    }
    TUsb7730 usbTty;
    usbTty.backend = platform::D2xxBackend::Tty;
    TUsb7730 usbDany;
    usbDany.backend = platform::D2xxBackend::Library;
    usbDany.knihovna = "/given/libftd2xx.so";
    TUsb7730 usbZeSouboru;
    usbZeSouboru.backend = platform::D2xxBackend::Library;
    usbZeSouboru.knihovna = "/opt/ftdi/libftd2xx.so";
    TPci7730 kartaZeSouboru;
    kartaZeSouboru.knihovna = "/opt/lib/ox9162.so";
    TPci7734u kartaBezKlice;
    kartaBezKlice.knihovna = "libvextu_ox952.so";
    const struct {
        const char* what;
        TRozhrani popis, vyreseno;
    } rows[] = {
        {"a COM number mapped in [Ports]", TCom{{3, "", 0, 0}}, TCom{{3, "/dev/ttyUSB7", 0, 0}}},
        {"a COM number the file leaves to Linux", TMcom{{2, "", 1, 0}},
         TMcom{{2, "/dev/ttyS1", 1, 0}}},
        {"a device given", TCom{{3, "/dev/pts/4", 0, 0}}, TCom{{3, "/dev/pts/4", 0, 0}}},
        {"the file's backend and library", TUsb7730{}, usbZeSouboru},
        {"a backend given", usbTty, usbTty},
        {"a library given", usbDany, usbDany},
        {"the file's card library", TPci7730{}, kartaZeSouboru},
        {"a card library by its plain name", TPci7734u{}, kartaBezKlice},
        {"the LAN module", TKx7730{"::1", 5001, 300}, TKx7730{"::1", 5001, 300}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Vedeni::TVyreseno v = Vedeni::Vyres(Linka::TPopis{row.popis, 19200, 150, 3});
        EXPECT_EQ(v.popis.rozhrani, row.vyreseno);
        EXPECT_EQ(v.popis.rychlost, 19200u);
        EXPECT_EQ(v.popis.opakovani, 3u);
        EXPECT_EQ(v.problem, "");
    }

    // A settings file that cannot be read maps no number: nothing is opened in its place.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    const Vedeni::TVyreseno v = Vedeni::Vyres(Linka::TPopis{TCom{{3, "", 0, 0}}});
    EXPECT_EQ(std::get<TCom>(v.popis.rozhrani).zarizeni, "");
    EXPECT_NE(v.problem.find("ORVA.ini"), std::string::npos) << v.problem;
    Linka::TLinka linka = Vedeni::Otevri(Linka::TPopis{TCom{{3, "", 0, 0}}});
    EXPECT_FALSE(linka);
    EXPECT_EQ(linka.Selhani().kod, 113u);
    EXPECT_EQ(linka.Selhani().duvod, v.problem);
    Dekl::SetSettingsPath(QString());
}
