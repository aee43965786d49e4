// Defaults of the shared data record and the converter records.
#include "data/Dekl.h"

#include "platform/Texty.h"

namespace Dekl {

TKX DefaultKX() {
    return TKX{1, 4};
}

// Only the note is set here; the other fields keep the member initialisers of TORVA, such as Baud
// index 4.
static TORVA DefaultORVA() {
    TORVA r;
    r.Poznamka = kDefaultPoznamka;
    return r;
}

TORVA DefaultKX3916() {
    return DefaultORVA();
}
TORVA DefaultKX4916() {
    return DefaultORVA();
}
TORVA DefaultKX4958() {
    return DefaultORVA();
}

void SetDefaults(TData* d) {
    if (!d) return;
    // Copied first because the assignment below overwrites the whole record, these two names
    // included.
    const QString nazev = d->NazevCFM;
    const QString typ = d->TypVerze;
    *d = TData{};
    d->NazevCFM = nazev;
    d->TypVerze = typ;
    d->KX7730_AdresaIP = QStringLiteral("192.168.0.99");
    d->SPripojeni = QString::fromUtf8(ORVA_TEXT("Dekl", "Disconnected"));
    // The handle is only forgotten, not closed, so a link still in use has to be closed before
    // this call.
    d->HNDL = nullptr;
    d->Init = false;
    d->Popis.reset();
    d->CFGKX = DefaultKX();
    d->CFGKX3916 = DefaultKX3916();
    d->CFGKX4916 = DefaultKX4916();
    d->CFGKX4958 = DefaultKX4958();
}

}  // namespace Dekl
