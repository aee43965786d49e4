// An open link as an object: opened from its description, closed when the object goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/Popis.h"
#include "platform/D2xx.h"

namespace Uxxx730_dekl {
struct TLinkState;
using THandle = void*;
}  // namespace Uxxx730_dekl

namespace Linka {

// Why a link failed: the result code, and the system's own reason when it gave one ("/dev/ttyUSB0:
// No such file or directory"). Both belong to the link that failed, never to the process.
struct TSelhani {
    std::uint32_t kod = 0;
    std::string duvod;
    bool nastaveni = false;  // the link opened, and its set-up failed (it is closed again)
};

// One link, from its open to its close. Opening takes the description to the driver of its
// interface (its alternative: the serial device, the USB backend and so on) and sets the link up
// with the description's rate, time-out and repetitions; a link that opens but refuses its set-up
// is closed again. The object closes its link when it goes, unless the handle was handed over.
class TLinka {
  public:
    TLinka() = default;
    explicit TLinka(const TPopis& popis);
    // Opens the link of the description without setting it up, for a caller that sets it up itself,
    // perhaps more than once (Nastav): the description's rate, time-out and repetitions wait unused
    // until then. A failed open is its failure as above.
    static TLinka BezNastaveni(const TPopis& popis);
    // A link of the description that is not opened at all, for the failure its caller found before
    // the open (a COM number that reaches no device): closed, with that failure.
    static TLinka Neotevrena(const TPopis& popis, TSelhani selhani);
    ~TLinka();
    TLinka(TLinka&& jina) noexcept;
    TLinka& operator=(TLinka&& jina) noexcept;
    TLinka(const TLinka&) = delete;
    TLinka& operator=(const TLinka&) = delete;

    bool Otevrena() const { return handle_ != nullptr; }
    explicit operator bool() const { return Otevrena(); }
    Uxxx730_dekl::THandle Handle() const { return handle_; }
    const TPopis& Popis() const { return popis_; }
    std::uint8_t Typ() const { return Linka::Typ(popis_.rozhrani); }
    // The USB-7730 backend the link asked for (none: the settings file's choice; other links).
    std::optional<platform::D2xxBackend> Backend() const;

    // Why the open or the set-up failed; code 0 and no reason after a success.
    const TSelhani& Selhani() const { return selhani_; }
    // The system's reason for the link's last failure: of the open link's last set-up or
    // transaction while it is open, else of the failed open.
    std::string Duvod() const;

    // The link's state (statistics, logs) and what it reached at the open; null when closed.
    const Uxxx730_dekl::TLinkState* Stav() const;
    const Uxxx730_dekl::TDosah* Dosah() const;
    // What it reached, in words (Linka::Dosazeno, Linka::Kratce of the description); empty when
    // closed.
    std::string Dosazeno() const;
    std::string Kratce() const;

    // Sets the open link up again with a rate, time-out and repetitions; 0 or the driver's code.
    // Taken, they are the description's and the failure is cleared; refused, the link stays open
    // and the refusal is its failure (a set-up failure, with the system's reason). A closed link
    // refuses every set-up.
    std::uint32_t Nastav(std::uint32_t rychlost, std::uint32_t timeout, std::uint32_t opakovani);

    // Hands the open link over to the caller (the record's handle), who closes it from then on.
    Uxxx730_dekl::THandle Uvolni();
    // Closes the link now; nothing when it is closed.
    void Zavri();

  private:
    // Opens the link, and sets it up with the description's values when asked to.
    void Otevri(bool nastavit);

    TPopis popis_;
    Uxxx730_dekl::THandle handle_ = nullptr;
    TSelhani selhani_;
};

// The description of an open link, as it was given at the open; none for a null handle.
std::optional<TRozhrani> PopisLinky(Uxxx730_dekl::THandle handle);

}  // namespace Linka
