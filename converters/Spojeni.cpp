// The connect procedure: close the old link, open, set up and identify, store the outcome.
#include "converters/Spojeni.h"

#include <chrono>

#include "converters/Denik.h"
#include "converters/Vedeni.h"
#include "link/Linka.h"
#include "link/Rozhrani.h"
#include "link/StavLinky.h"
#include "link/Txxx730.h"
#include "platform/Texty.h"

namespace Spojeni {

// Opens, identifies and closes the link of one Dekl::TData record and keeps the record's interface
// fields in step with a Linka description. Pripoj writes the description into the record with
// Nastav, opens the line through Vedeni::Otevri and asks the device for its type with Identifikuj;
// only then does it move the handle into HNDL and set Init. It does not close a link the record
// already holds, so Odpoj has to run first or the old handle is overwritten. Pozadavek carries the
// single requests and logs them when a transaction log is set; the remaining functions format
// values as text.
void Odpoj(Dekl::TData* dat) {
    if (!dat) return;
    // Both are needed: a failed Pripoj clears Init but may leave HNDL as it was, and such a handle
    // is not closed here.
    if (dat->Init && dat->HNDL) {
        Txxx730::LinkClose(&dat->HNDL);
        dat->HNDL = nullptr;
        dat->Init = false;
    }
    // Outside the condition, so the old identification goes even when no link was open.
    dat->TypVerze.clear();
}

namespace {

// Keeps the low 8 bits for the record's byte fields: 300 becomes 44. The description in dat->Popis
// still holds the full number.
Dekl::Byte Bajt(std::uint32_t n) {
    return static_cast<Dekl::Byte>(n & 0xFF);
}

}  // namespace

// The inverse of PopisZaznamu for the fields the record has. Only the fields of the given
// interface change; those of the others keep their last values, so switching back finds them. A
// new interface type needs a handler in both visits, or they do not compile.
void Nastav(Dekl::TData* dat, const Linka::TRozhrani& rozhrani) {
    dat->Rozhrani = Linka::Typ(rozhrani);
    dat->Popis = rozhrani;
    std::visit(Linka::Kazdy{
                   [&](const Linka::TCom& c) { dat->COM_Port = Bajt(c.port); },
                   [&](const Linka::TMcom& c) {
                       dat->MCOM_Port = Bajt(c.port);
                       dat->MCOM_Parita = Bajt(c.parita);
                   },
                   [&](const Linka::TUsb7730& u) {
                       dat->USB7730_Detekce = static_cast<std::uint32_t>(u.vyber);
                       dat->USB7730_VyrobniCislo = u.serial;
                       dat->USB7730_TimeoutUSB = u.timeoutUsb;
                   },
                   [&](const Linka::TKx7730& k) {
                       dat->KX7730_AdresaIP = QString::fromStdString(k.adresa);
                       dat->KX7730_PortUDP = k.portUdp;
                       dat->KX7730_TimeoutLAN = k.timeoutLan;
                   },
                   [&](const Linka::TPci7730& k) {
                       dat->PCI7730_Detekce = static_cast<std::uint32_t>(k.vyber);
                       dat->PCI7730_BUS = k.bus;
                       dat->PCI7730_SLOT = k.slot;
                   },
                   [&](const Linka::TPci7734u& k) {
                       dat->PCI7734U_Detekce = static_cast<std::uint32_t>(k.vyber);
                       dat->PCI7734U_BUS = k.bus;
                       dat->PCI7734U_SLOT = k.slot;
                       dat->PCI7734U_EUART = k.uart;
                   },
               },
               rozhrani);
}

// Starts from the defaults of the type and overwrites just what the record stores, so anything
// without a field keeps its default. The fields are copied unchecked, the detection number cast
// straight to TVyber.
std::optional<Linka::TRozhrani> PopisZaznamu(const Dekl::TData& dat, std::uint8_t typ) {
    std::optional<Linka::TRozhrani> r = Linka::Vychozi(typ);
    if (!r) return r;
    std::visit(Linka::Kazdy{
                   [&](Linka::TCom& c) { c.port = dat.COM_Port; },
                   [&](Linka::TMcom& c) {
                       c.port = dat.MCOM_Port;
                       c.parita = dat.MCOM_Parita;
                   },
                   [&](Linka::TUsb7730& u) {
                       u.vyber = static_cast<Linka::TVyber>(dat.USB7730_Detekce);
                       u.serial = dat.USB7730_VyrobniCislo;
                       u.timeoutUsb = dat.USB7730_TimeoutUSB;
                   },
                   [&](Linka::TKx7730& k) {
                       k.adresa = dat.KX7730_AdresaIP.toStdString();
                       k.portUdp = dat.KX7730_PortUDP;
                       k.timeoutLan = dat.KX7730_TimeoutLAN;
                   },
                   [&](Linka::TPci7730& k) {
                       k.vyber = static_cast<Linka::TVyber>(dat.PCI7730_Detekce);
                       k.bus = dat.PCI7730_BUS;
                       k.slot = dat.PCI7730_SLOT;
                   },
                   [&](Linka::TPci7734u& k) {
                       k.vyber = static_cast<Linka::TVyber>(dat.PCI7734U_Detekce);
                       k.bus = dat.PCI7734U_BUS;
                       k.slot = dat.PCI7734U_SLOT;
                       k.uart = dat.PCI7734U_EUART;
                   },
               },
               *r);
    return r;
}

void Pozadavek(Uxxx730_dekl::THandle h, std::uint8_t adresa, std::uint8_t fc, std::uint8_t b2,
               std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5, std::uint8_t& b6,
               std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply) {
    // The shared pointer is held to the end, so the log outlives the request even if the process
    // switches to another meanwhile.
    const std::shared_ptr<Denik::TSoubor> denik = Denik::Aktualni();
    const Uxxx730_dekl::TLinkState* s = denik ? Txxx730::LinkState(h) : nullptr;
    // Without a log, or without a state to read the entry from, the request is made plainly.
    if (!s) {
        Txxx730::LinkRequest(h, adresa, fc, b2, b3, b4, b5, b6, b7, result, reply);
        return;
    }
    // The send counter before the request; unchanged afterwards, it shows that nothing was sent
    // and no entry is due.
    const std::uint32_t pred = s->Diag_CelkemSend;
    // Taken before the request, so the entry bears the time it began and not the time of the
    // reply.
    const auto zacatek = std::chrono::system_clock::now();
    Txxx730::LinkRequest(h, adresa, fc, b2, b3, b4, b5, b6, b7, result, reply);
    if (s->Diag_CelkemSend == pred) return;  // nothing went to the link
    Denik::TTransakce t;
    t.utcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(zacatek.time_since_epoch()).count();
    const std::uint8_t typ = Txxx730::LinkType(h);
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    t.rozhrani = r ? QString::fromStdString(r->Jmeno()) : QString::number(typ);
    t.linka = Vedeni::Linka(h);
    t.adresa = adresa;
    t.zprava = s->Diag_AktualniZ;
    // Uses the status in t.zprava, so it has to follow the assignment above.
    t.text = CodeText(typ, t.zprava.StatusP);
    denik->Zapis(Denik::Radek(t));
}

// Byte 2 selects part 0, 1 or 2, and each reply brings four characters in bytes 4 to 7. Replies
// "ABCD", "EFGH" and "1.20" give "ABCDEFGH v.1.20".
std::uint32_t Identifikuj(Uxxx730_dekl::THandle h, std::uint8_t adresa, QString* typVerze) {
    QString parts[3];
    std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
    for (std::uint8_t n = 0; n < 3; ++n) {
        b4 = b5 = b6 = b7 = 0;  // byte 3 carries the previous reply's status byte on
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        std::int32_t result = 0;
        Pozadavek(h, adresa, 200, n, b3, b4, b5, b6, b7, result, reply);
        // The first failure ends the identification, and typVerze keeps what it held, since it is
        // assigned only after all three parts.
        if (result != 0) return static_cast<std::uint32_t>(result);
        for (std::uint8_t b : {b4, b5, b6, b7}) parts[n].append(QChar(b));
    }
    *typVerze = parts[0] + parts[1] + QStringLiteral(" v.") + parts[2];
    return 0;
}

TVysledek Pripoj(Dekl::TData* dat, const Linka::TPopis& popis, std::uint32_t adresa) {
    TVysledek v;
    // Done before opening, so the record describes the attempted interface even when the
    // connection fails.
    Nastav(dat, popis.rozhrani);
    const std::uint8_t typ = dat->Rozhrani;
    const QString portFailure = QString::fromUtf8(ORVA_TEXT("Spojeni", "COM port failure"));
    Linka::TLinka linka = Vedeni::Otevri(popis);
    if (!linka) {
        const Linka::TSelhani& s = linka.Selhani();
        if (s.nastaveni) dat->HNDL = nullptr;  // the handle the close gave back
        dat->Init = false;
        v.code = s.kod;
        v.detail = QString::fromStdString(s.duvod);
        v.text = portFailure;
        v.otevreni = true;
        return v;
    }
    // Only the low byte is used: 256 addresses device 0.
    const auto adr = static_cast<std::uint8_t>(adresa & 0xFF);
    const std::uint32_t code = Identifikuj(linka.Handle(), adr, &dat->TypVerze);
    if (code != 0) {
        v.code = code;
        // Message and reason are collected before Zavri, while the link is still held.
        v.text = QString::fromLatin1(Txxx730::LinkErrorMessage(typ, v.code));
        v.detail = QString::fromStdString(linka.Duvod());
        linka.Zavri();
        dat->HNDL = nullptr;
        dat->Init = false;
        return v;
    }
    dat->Adresa = adr;
    dat->Rychlost = popis.rychlost;
    dat->Timeout = popis.timeout;
    dat->Opakovani = popis.opakovani;
    dat->SPripojeni = QStringLiteral("OK");
    // The handle passes from the local linka to the record here; from now on Odpoj is what closes
    // it.
    dat->HNDL = linka.Uvolni();
    dat->Init = true;
    v.ok = true;
    v.text = QString::fromUtf8(ORVA_TEXT("Spojeni", "Connected to device %1")).arg(dat->TypVerze);
    return v;
}

TVysledek Pripoj(Dekl::TData* dat, std::uint32_t adresa, std::uint32_t rate, std::uint32_t timeout,
                 std::uint32_t repetitions) {
    // The record's description when it is of the record's interface, else that interface's fields.
    const std::optional<Linka::TRozhrani> r = dat->Popis && Linka::Typ(*dat->Popis) == dat->Rozhrani
                                                  ? dat->Popis
                                                  : PopisZaznamu(*dat, dat->Rozhrani);
    if (!r) {  // no such interface: refused as the dispatcher refuses it
        dat->Init = false;
        TVysledek v;
        v.code = Uxxx730_dekl::kMemoryError;
        v.text = QStringLiteral("COM port failure");
        v.otevreni = true;
        return v;
    }
    // r is a copy, so Nastav can replace dat->Popis without changing the description being
    // connected.
    return Pripoj(dat, Linka::TPopis{*r, rate, timeout, repetitions}, adresa);
}

QString Hex(const Uxxx730_dekl::TPole16& bytes, int count) {
    QString text;
    text.reserve(count * 3);
    // Stops at the array's end when count is larger; a count of 0 gives an empty text.
    for (int i = 0; i < count && i < static_cast<int>(bytes.size()); ++i) {
        if (i) text += QLatin1Char(' ');
        text +=
            QStringLiteral("%1").arg(bytes[static_cast<std::size_t>(i)], 2, 16, QLatin1Char('0'));
    }
    // The digits are produced in lower case: 0x0A is "0a" until this line makes it "0A".
    return text.toUpper();
}

// Integer division and remainder, with no rounding: 7 gives "0.7", 125 gives "12.5".
QString Ms(std::uint32_t tenths) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString CodeText(std::uint8_t typ, std::uint32_t code) {
    return QString::fromLatin1(Txxx730::LinkErrorMessage(typ, code));
}

QString InterfaceName(std::uint8_t typ) {
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    // A type without a row in the interface table is shown as "?".
    return r ? QString::fromStdString(r->Sekce()) : QStringLiteral("?");
}

}  // namespace Spojeni
