// The link object: open and set up from a description, closed when it goes.
#include "link/Linka.h"

#include <utility>

#include "link/StavLinky.h"
#include "link/Txxx730.h"

namespace Linka {

// A failed open does not show in the construction itself: handle_ stays null and selhani_ holds
// the code and the reason.
TLinka::TLinka(const Linka::TPopis& popis) : popis_(popis) {
    Otevri(true);
}

// The link is opened but LinkSetup is not called, so the rate, timeout and repetitions in popis_
// are not applied until Nastav is called.
TLinka TLinka::BezNastaveni(const TPopis& popis) {
    TLinka linka;
    linka.popis_ = popis;
    linka.Otevri(false);
    return linka;
}

// Nothing is opened; the object only carries the given failure, which Duvod then reports.
TLinka TLinka::Neotevrena(const TPopis& popis, TSelhani selhani) {
    TLinka linka;
    linka.popis_ = popis;
    linka.selhani_ = std::move(selhani);
    return linka;
}

// The new handle stays in a local until every requested step has succeeded, so a link that failed
// its set-up never reaches handle_.
void TLinka::Otevri(bool nastavit) {
    Uxxx730_dekl::THandle h = nullptr;
    selhani_.kod = Txxx730::LinkOpen(&h, popis_.rozhrani, popis_.zastaveni, &selhani_.duvod);
    if (selhani_.kod != 0) return;
    if (!nastavit) {
        handle_ = h;
        return;
    }
    selhani_.kod = Txxx730::LinkSetup(h, popis_.rychlost, popis_.timeout, popis_.opakovani);
    if (selhani_.kod != 0) {
        // The reason is fetched through the handle, so this has to come before LinkClose. The
        // nastaveni flag tells a failed set-up from a failed open.
        selhani_.duvod = Txxx730::LinkDetail(h);
        selhani_.nastaveni = true;
        Txxx730::LinkClose(&h);
        return;
    }
    handle_ = h;
}

TLinka::~TLinka() {
    Zavri();
}

// The source's handle becomes null, so its destructor does not close the link that now belongs
// here.
TLinka::TLinka(TLinka&& jina) noexcept
    : popis_(std::move(jina.popis_)),
      handle_(std::exchange(jina.handle_, nullptr)),
      selhani_(std::move(jina.selhani_)) {}

TLinka& TLinka::operator=(TLinka&& jina) noexcept {
    // Without this check, assigning an object to itself would close its own link.
    if (this != &jina) {
        Zavri();
        popis_ = std::move(jina.popis_);
        handle_ = std::exchange(jina.handle_, nullptr);
        selhani_ = std::move(jina.selhani_);
    }
    return *this;
}

std::optional<platform::D2xxBackend> TLinka::Backend() const {
    if (const auto* u = std::get_if<Linka::TUsb7730>(&popis_.rozhrani)) return u->backend;
    return std::nullopt;
}

std::string TLinka::Duvod() const {
    return handle_ ? Txxx730::LinkDetail(handle_) : selhani_.duvod;
}

const Uxxx730_dekl::TLinkState* TLinka::Stav() const {
    return Txxx730::LinkState(handle_);
}

const Uxxx730_dekl::TDosah* TLinka::Dosah() const {
    const Uxxx730_dekl::TLinkState* s = Stav();
    return s ? &s->Dosah : nullptr;
}

std::string TLinka::Dosazeno() const {
    const Uxxx730_dekl::TDosah* d = Dosah();
    return d ? Linka::Dosazeno(popis_.rozhrani, *d) : std::string();
}

std::string TLinka::Kratce() const {
    const Uxxx730_dekl::TLinkState* s = Stav();
    return s ? s->Kratce : std::string();
}

// On failure popis_ keeps the previous settings and the handle is not closed; on success the new
// settings replace them and an earlier failure is forgotten.
std::uint32_t TLinka::Nastav(std::uint32_t rychlost, std::uint32_t timeout,
                             std::uint32_t opakovani) {
    const std::uint32_t kod = Txxx730::LinkSetup(handle_, rychlost, timeout, opakovani);
    if (kod != 0) {
        selhani_ = {kod, Txxx730::LinkDetail(handle_), true};
        return kod;
    }
    popis_.rychlost = rychlost;
    popis_.timeout = timeout;
    popis_.opakovani = opakovani;
    selhani_ = {};
    return 0;
}

// Closing passes to the caller: the destructor no longer sees the handle.
Uxxx730_dekl::THandle TLinka::Uvolni() {
    return std::exchange(handle_, nullptr);
}

void TLinka::Zavri() {
    if (handle_) Txxx730::LinkClose(&handle_);
    // Nulled whatever LinkClose returned, so a later call does not try the same handle again.
    handle_ = nullptr;
}

std::optional<Linka::TRozhrani> PopisLinky(Uxxx730_dekl::THandle handle) {
    const Uxxx730_dekl::TLinkState* s = Txxx730::LinkState(handle);
    if (!s) return std::nullopt;
    return s->Popis;
}

}  // namespace Linka
