// The connect procedure: close the old link, open, set up and identify, store the outcome.
#include "converters/Spojeni.h"

#include <chrono>

#include "converters/Denik.h"
#include "converters/Vedeni.h"
#include "link/Engine.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/Texty.h"

namespace Spojeni {

void Odpoj(Dekl::TData* dat) {
    if (!dat) return;
    if (dat->Init && dat->HNDL) {
        Txxx730::LinkClose(&dat->HNDL);
        dat->HNDL = nullptr;
        dat->Init = false;
    }
    dat->TypVerze.clear();
}

void NastavCOM(Dekl::TData* dat, std::uint8_t typ, std::uint32_t port, std::uint32_t parita) {
    dat->Rozhrani = typ;
    dat->Par = {};
    dat->Par[0] = port;
    if (typ == Txxx730::MCOM) {
        dat->MCOM_Port = static_cast<Dekl::Byte>(port & 0xFF);
        dat->MCOM_Parita = static_cast<Dekl::Byte>(parita & 0xFF);
        dat->Par[1] = parita;
    } else {
        dat->COM_Port = static_cast<Dekl::Byte>(port & 0xFF);
    }
}

void NastavKX7730(Dekl::TData* dat, const QString& adresaIP, std::uint32_t portUDP,
                  std::uint32_t timeoutLAN) {
    dat->Rozhrani = Txxx730::KX7730;
    dat->Par = {};
    dat->KX7730_AdresaIP = adresaIP;
    dat->KX7730_PortUDP = portUDP;
    dat->KX7730_TimeoutLAN = timeoutLAN;
    dat->Par.Text = adresaIP;
    dat->Par[1] = portUDP;
    dat->Par[2] = timeoutLAN;
}

void NastavUSB7730(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t vyrobniCislo,
                   std::uint32_t timeoutUSB) {
    dat->Rozhrani = Txxx730::USB7730;
    dat->USB7730_Detekce = detekce;
    dat->USB7730_VyrobniCislo = vyrobniCislo;
    dat->USB7730_TimeoutUSB = timeoutUSB;
    dat->Par = {};
    dat->Par[0] = detekce;
    dat->Par[1] = vyrobniCislo;
    dat->Par[2] = timeoutUSB;
}

namespace {

// What the link reached, as the log names it. Worked out once per link and thread: the same link
// is known by its handle and by its count of transactions going on one at a time (a link opened
// anew at the same address starts again from 0).
QString LinkaProDenik(Uxxx730_dekl::THandle h, std::uint32_t celkem) {
    thread_local Uxxx730_dekl::THandle handle = nullptr;
    thread_local std::uint32_t pocet = 0;
    thread_local QString text;
    if (h != handle || celkem != pocet + 1) text = Vedeni::Linka(h);
    handle = h;
    pocet = celkem;
    return text;
}

}  // namespace

void Pozadavek(Uxxx730_dekl::THandle h, std::uint8_t adresa, std::uint8_t fc, std::uint8_t b2,
               std::uint8_t& b3, std::uint8_t& b4, std::uint8_t& b5, std::uint8_t& b6,
               std::uint8_t& b7, std::int32_t& result, std::uint8_t* reply) {
    const std::shared_ptr<Denik::TSoubor> denik = Denik::Aktualni();
    const Uxxx730_dekl::TLinkState* s = denik ? Txxx730::LinkState(h) : nullptr;
    if (!s) {
        Txxx730::LinkRequest(h, adresa, fc, b2, b3, b4, b5, b6, b7, result, reply);
        return;
    }
    const std::uint32_t pred = s->Diag_CelkemSend;
    const auto zacatek = std::chrono::system_clock::now();
    Txxx730::LinkRequest(h, adresa, fc, b2, b3, b4, b5, b6, b7, result, reply);
    if (s->Diag_CelkemSend == pred) return;  // nothing went to the link
    Denik::TTransakce t;
    t.utcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(zacatek.time_since_epoch()).count();
    const std::uint8_t typ = Txxx730::LinkType(h);
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    t.rozhrani = r ? r->Jmeno() : QString::number(typ);
    t.linka = LinkaProDenik(h, s->Diag_CelkemSend);
    t.adresa = adresa;
    t.zprava = s->Diag_AktualniZ;
    t.text = CodeText(typ, t.zprava.StatusP);
    denik->Zapis(Denik::Radek(t));
}

std::uint32_t Identifikuj(Uxxx730_dekl::THandle h, std::uint8_t adresa, QString* typVerze) {
    QString parts[3];
    std::uint8_t b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
    for (std::uint8_t n = 0; n < 3; ++n) {
        b4 = b5 = b6 = b7 = 0;  // byte 3 carries the previous reply's status byte on
        std::uint8_t reply[Uxxx730_dekl::kFrameSize];
        std::int32_t result = 0;
        Pozadavek(h, adresa, 200, n, b3, b4, b5, b6, b7, result, reply);
        if (result != 0) return static_cast<std::uint32_t>(result);
        for (std::uint8_t b : {b4, b5, b6, b7}) parts[n].append(QChar(b));
    }
    *typVerze = parts[0] + parts[1] + QStringLiteral(" v.") + parts[2];
    return 0;
}

void NastavPCI7730(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t bus, std::uint32_t slot) {
    dat->Rozhrani = Txxx730::PCI7730;
    dat->Par = {};
    dat->PCI7730_Detekce = detekce;
    dat->PCI7730_BUS = bus;
    dat->PCI7730_SLOT = slot;
    dat->Par[0] = detekce;
    dat->Par[1] = bus;
    dat->Par[2] = slot;
}

void NastavPCI7734U(Dekl::TData* dat, std::uint32_t detekce, std::uint32_t bus, std::uint32_t slot,
                    std::uint32_t euart) {
    dat->Rozhrani = Txxx730::PCI7734U;
    dat->Par = {};
    dat->PCI7734U_Detekce = detekce;
    dat->PCI7734U_BUS = bus;
    dat->PCI7734U_SLOT = slot;
    dat->PCI7734U_EUART = euart;
    dat->Par[0] = detekce;
    dat->Par[1] = bus;
    dat->Par[2] = slot;
    dat->Par[3] = euart;
}

TVysledek Pripoj(Dekl::TData* dat, std::uint32_t adresa, std::uint32_t rate, std::uint32_t timeout,
                 std::uint32_t repetitions) {
    TVysledek v;
    const std::uint8_t typ = dat->Rozhrani;
    const QString portFailure = QString::fromUtf8(ORVA_TEXT("Spojeni", "COM port failure"));
    Uxxx730_dekl::THandle h = nullptr;
    std::string detail;
    std::uint32_t code = Txxx730::LinkOpen(typ, &h, &dat->Par, &detail);
    if (code != 0) {
        dat->Init = false;
        v.code = code;
        v.detail = QString::fromStdString(detail);
        v.text = portFailure;
        return v;
    }
    dat->Init = true;
    code = Txxx730::LinkSetup(h, rate, timeout, repetitions);
    if (code != 0) {
        v.detail = QString::fromStdString(Txxx730::LinkDetail(h));
        Txxx730::LinkClose(&h);
        dat->HNDL = h;
        dat->Init = false;
        v.code = code;
        v.text = portFailure;
        return v;
    }

    const auto adr = static_cast<std::uint8_t>(adresa & 0xFF);
    code = Identifikuj(h, adr, &dat->TypVerze);
    if (code != 0) {
        v.code = code;
        v.text = QString::fromLatin1(Txxx730::LinkErrorMessage(typ, v.code));
        v.detail = QString::fromStdString(Txxx730::LinkDetail(h));
        Txxx730::LinkClose(&h);
        dat->HNDL = h;
        dat->Init = false;
        return v;
    }
    dat->Adresa = adr;
    dat->Rychlost = rate;
    dat->Timeout = timeout;
    dat->Opakovani = repetitions;
    dat->SPripojeni = QStringLiteral("OK");
    dat->HNDL = h;
    v.ok = true;
    v.text = QString::fromUtf8(ORVA_TEXT("Spojeni", "Connected to device %1")).arg(dat->TypVerze);
    return v;
}

QString Hex(const Uxxx730_dekl::TPole16& bytes, int count) {
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count && i < static_cast<int>(bytes.size()); ++i) {
        if (i) text += QLatin1Char(' ');
        text +=
            QStringLiteral("%1").arg(bytes[static_cast<std::size_t>(i)], 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}

QString Ms(std::uint32_t tenths) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString CodeText(std::uint8_t typ, std::uint32_t code) {
    return QString::fromLatin1(Txxx730::LinkErrorMessage(typ, code));
}

QString InterfaceName(std::uint8_t typ) {
    const Rozhrani::TRadek* r = Rozhrani::Podle(typ);
    return r ? r->Sekce() : QStringLiteral("?");
}

}  // namespace Spojeni
