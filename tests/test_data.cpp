// Tests of the shared data record's defaults.
#include <gtest/gtest.h>

#include "data/Dekl.h"

// Gives a few fields of a record values of their own, runs SetDefaults over it, then checks which
// fields kept them and which were reset. A field that already held its default would pass even if
// SetDefaults skipped it. All checks share one record, so the edits to a converter record must
// follow the equality checks.
TEST(DataRecord, DefaultsOfAFreshRecord) {
    Dekl::TData d;
    d.NazevCFM = QStringLiteral("module.cfm");
    d.TypVerze = QStringLiteral("ABCDEFGH v.1.00");
    d.Rychlost = 1;
    d.Popis = Linka::TKx7730{};
    // Any non-null pointer serves here; it lets the nullptr check below detect a missed reset.
    d.HNDL = &d;
    d.Init = true;
    Dekl::SetDefaults(&d);

    // Left as they were.
    EXPECT_EQ(d.NazevCFM, QStringLiteral("module.cfm"));
    EXPECT_EQ(d.TypVerze, QStringLiteral("ABCDEFGH v.1.00"));
    // The link settings.
    EXPECT_EQ(d.Rozhrani, 0);
    EXPECT_EQ(d.Adresa, 0);
    EXPECT_EQ(d.Rychlost, 9600u);
    EXPECT_EQ(d.Timeout, 200u);
    EXPECT_EQ(d.Opakovani, 2u);
    EXPECT_EQ(d.COM_Port, 1);
    EXPECT_EQ(d.MCOM_Port, 1);
    EXPECT_EQ(d.MCOM_Parita, 0);
    EXPECT_EQ(d.USB7730_VyrobniCislo, 18000043u);
    EXPECT_EQ(d.USB7730_TimeoutUSB, 2000u);
    EXPECT_EQ(d.KX7730_AdresaIP, QStringLiteral("192.168.0.99"));
    EXPECT_EQ(d.KX7730_PortUDP, 5000u);
    EXPECT_EQ(d.KX7730_TimeoutLAN, 2000u);
    EXPECT_EQ(d.SPripojeni, QStringLiteral("Disconnected"));
    EXPECT_EQ(d.HNDL, nullptr);
    EXPECT_FALSE(d.Init);
    EXPECT_EQ(d.Popis, std::nullopt);
    // The module pair is not the link's address and rate.
    EXPECT_EQ(d.CFGKX.Adresa, 1);
    EXPECT_EQ(d.CFGKX.Rychlost, 4);

    // Three equal, independent converter records.
    EXPECT_EQ(d.CFGKX3916, d.CFGKX4916);
    EXPECT_EQ(d.CFGKX4916, d.CFGKX4958);
    // The three records were just compared equal, so checking this one's values covers the others.
    const Dekl::TORVA& r = d.CFGKX3916;
    EXPECT_EQ(std::make_tuple(r.TX_Mode, r.RX_Mode, r.Baud, r.Parita, r.Delka, r.StopBity),
              std::make_tuple(0, 0, 4, 1, 3, 0));
    EXPECT_EQ(r.Volitelna, 9600u);
    EXPECT_EQ(r.Presah, 200u);
    EXPECT_FALSE(r.Poznamka.isEmpty());
    // QString::size counts UTF-16 code units, not bytes.
    EXPECT_LE(r.Poznamka.size(), 45);
    // Changes only the middle record; if storage were shared, a neighbour would no longer match
    // its defaults.
    d.CFGKX4916.Poznamka = QStringLiteral("changed");
    d.CFGKX4916.Baud = 9;
    EXPECT_EQ(d.CFGKX3916, Dekl::DefaultKX3916());
    EXPECT_EQ(d.CFGKX4958, Dekl::DefaultKX4958());

    EXPECT_EQ(QString::fromLatin1(Dekl::StatusText[1]), QStringLiteral("Program failure"));
    Dekl::SetDefaults(nullptr);  // does nothing
}
