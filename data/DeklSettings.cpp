// Loading and saving the connection settings of the data record in the settings file ORVA.ini.
#include <QDebug>
#include <QFileInfo>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

#include "data/Dekl.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace Dekl {

namespace {

// Every number of the file is a 32-bit word, written signed or unsigned.
constexpr std::int64_t kOd32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kPo32 = std::numeric_limits<std::uint32_t>::max();

// One key of the settings file: the interface type whose section holds it and whose save writes
// it, its name, the field it holds and the numbers it takes (a 32-bit field takes any 32-bit
// word).
struct Klic {
    Byte rozhrani;
    const char16_t* nazev;
    std::variant<Byte TData::*, Cardinal TData::*, QString TData::*> pole;
    std::int64_t od = kOd32;
    std::int64_t po = kPo32;
};

// In the order in which the load reads them and the save writes them.
const Klic kKlice[] = {
    {Txxx730::COM, u"Port", &TData::COM_Port, 1, 255},
    {Txxx730::MCOM, u"Číslo portu", &TData::MCOM_Port, 1, 255},
    {Txxx730::MCOM, u"Parita", &TData::MCOM_Parita, 0, 2},
    {Txxx730::USB7730, u"Detekce", &TData::USB7730_Detekce},
    {Txxx730::USB7730, u"Výrobní číslo", &TData::USB7730_VyrobniCislo},
    {Txxx730::USB7730, u"USB timeout", &TData::USB7730_TimeoutUSB},
    {Txxx730::KX7730, u"IP adresa", &TData::KX7730_AdresaIP},
    {Txxx730::KX7730, u"UDP port", &TData::KX7730_PortUDP},
    {Txxx730::KX7730, u"LAN timeout", &TData::KX7730_TimeoutLAN},
    {Txxx730::PCI7730, u"Detekce", &TData::PCI7730_Detekce},
    {Txxx730::PCI7730, u"BUS", &TData::PCI7730_BUS},
    {Txxx730::PCI7730, u"SLOT", &TData::PCI7730_SLOT},
    {Txxx730::PCI7734U, u"Detekce", &TData::PCI7734U_Detekce},
    {Txxx730::PCI7734U, u"BUS", &TData::PCI7734U_BUS},
    {Txxx730::PCI7734U, u"SLOT", &TData::PCI7734U_SLOT},
    {Txxx730::PCI7734U, u"Řadič EUART", &TData::PCI7734U_EUART},
};

// The section of an interface type; also the value of "Interface" in "Connection".
QString Sekce(Byte rozhrani) {
    return QString::fromStdString(Rozhrani::Podle(rozhrani)->Sekce());
}

QString Text(const char16_t* s) {
    return QString::fromUtf16(s);
}

void Nacti(const platform::IniFile& ini, const Klic& k, TData* d) {
    const QString sekce = Sekce(k.rozhrani);
    const QString nazev = Text(k.nazev);
    std::visit(
        [&](auto pole) {
            auto& hodnota = d->*pole;
            using T = std::remove_reference_t<decltype(hodnota)>;
            if constexpr (std::is_same_v<T, QString>) {
                hodnota = ini.ReadString(sekce, nazev, hodnota);
            } else {
                // A number outside the key's range is refused rather than cut to fit (Port=256
                // would become port 0); a 32-bit field keeps the pattern of a negative number.
                constexpr std::int64_t kZadne = std::numeric_limits<std::int64_t>::min();
                const std::int64_t cislo = ini.ReadInteger(sekce, nazev, kZadne);
                if (cislo == kZadne) return;
                if (cislo < k.od || cislo > k.po) {
                    qWarning().noquote()
                        << QStringLiteral("Settings: [%1] %2=%3 is not from %4 to %5; %6 stays")
                               .arg(sekce, nazev)
                               .arg(cislo)
                               .arg(k.od)
                               .arg(k.po)
                               .arg(hodnota);
                    return;
                }
                hodnota = static_cast<T>(cislo);
            }
        },
        k.pole);
}

void Zapis(platform::IniFile& ini, const Klic& k, const TData* d) {
    const QString sekce = Sekce(k.rozhrani);
    const QString nazev = Text(k.nazev);
    std::visit(
        [&](auto pole) {
            const auto& hodnota = d->*pole;
            using T = std::remove_cvref_t<decltype(hodnota)>;
            if constexpr (std::is_same_v<T, QString>) {
                ini.WriteString(sekce, nazev, hodnota);
            } else {
                // Written as signed 32-bit: a cardinal of 2^31 or more comes out negative and
                // reads back to the same pattern.
                ini.WriteInteger(sekce, nazev, static_cast<std::int32_t>(hodnota));
            }
        },
        k.pole);
}

}  // namespace

QString SettingsPath() {
    return platform::IniPath();
}

void SetSettingsPath(const QString& path) {
    platform::SetIniPath(path);
}

QString SettingsDescription() {
    const QString path = SettingsPath();
    const QString seed = platform::IniSeed(path);
    if (seed.isEmpty() || QFileInfo::exists(path) || !QFileInfo(seed).isFile()) return path;
    return QStringLiteral("%1 (until the first save read from %2, left by an older version)")
        .arg(path, seed);
}

// True when the file holds "Port" in "COMx" and was loaded; otherwise the record is untouched.
// Keys that are missing or do not parse leave their fields as they were.
bool LoadSettings(TData* d) {
    if (!d) return false;
    const platform::IniFile ini(SettingsPath());
    if (ini.ReadString(Sekce(Txxx730::COM), QStringLiteral("Port"), QStringLiteral("jkl")) ==
        QStringLiteral("jkl"))
        return false;

    // Section "Connection" records the link of the last run but is not applied: every run
    // starts on the standard COM port with the fixed link parameters set below.
    for (const Klic& k : kKlice) Nacti(ini, k, d);

    d->Rozhrani = 0;
    d->Adresa = 0;
    d->Rychlost = 9600;
    d->Timeout = 500;
    d->Opakovani = 2;
    return true;
}

// Writes the keys of the interface in use only; every other line of the file stays as it was.
// False only for a null record. A file that cannot be written is reported in the log and the
// call still returns true: the program closes either way, and what was on disk stays as it was.
bool SaveSettings(TData* d) {
    if (!d) return false;
    platform::IniFile ini(SettingsPath());
    Byte rozhrani = d->Rozhrani;
    if (!Rozhrani::Podle(rozhrani)) rozhrani = Txxx730::COM;
    if (rozhrani != 0)
        ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Interface"), Sekce(rozhrani));
    for (const Klic& k : kKlice)
        if (k.rozhrani == rozhrani) Zapis(ini, k, d);
    if (!ini.Save()) qWarning("The settings of this run were not saved");
    return true;
}

}  // namespace Dekl
