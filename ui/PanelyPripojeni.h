// The connection dialog's panels, one per interface: fields filled from and read as a description.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "link/Popis.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPalette;
class QPushButton;
class QWidget;

namespace platform {
struct TSerialDevice;
}

namespace Panely {

// An inventory entry's link as a panel takes it: the entry's name, the port typed before it (kept
// where the entry gives none that the panel can take), and what the panel could not take, in
// words.
struct TZPolozky {
    QString nazev;
    QString napsany;
    QStringList chybi;
};

// What every panel has: its widget with a grid of labelled rows, and its rate list, the last row.
// The fields are made as children of the dialog (okno), in the order the keyboard takes them.
class TPanel {
  public:
    QWidget* Widget() const { return panel_; }
    // The rate code that the rate list selects.
    std::uint8_t KodRychlosti() const;
    // A rate that the list does not offer because it is below the list's first: raised to it. The
    // lists that start at the slowest rate keep every rate as it is.
    std::uint32_t Nabizena(std::uint32_t rychlost) const;

  protected:
    TPanel(std::uint8_t typ, const QString& objectName, QWidget* okno);
    // One labelled row of the grid; returns the label.
    QLabel* Radek(const QString& caption, QWidget* field);
    // The rate row: items from the first code the interface's list offers.
    void RadekRychlosti(const QString& objectName, const QStringList& items, int preset,
                        const QString& caption);
    // The rates of the interface's list, as "9600 Bd".
    QStringList Rychlosti() const;
    void VyberRychlost(std::uint32_t rychlost);

    std::uint8_t typ_;
    QWidget* okno_;
    QWidget* panel_;
    QGridLayout* grid_;
    QComboBox* rychlost_ = nullptr;
};

// A serial port's panel (the standard and the Modbus COM port): the port number, the device that
// it reaches beside it, and the port picker.
class TSeriovyPanel : public TPanel {
  public:
    QLineEdit* Port() const { return port_; }
    QPushButton* Porty() const { return porty_; }
    // The device that the typed port reaches and what is there now, in the palette given (a
    // missing device in red).
    void UkazZarizeni(const std::map<unsigned, std::string>& mapovane,
                      const std::vector<platform::TSerialDevice>& pritomna, QPalette barvy);

  protected:
    TSeriovyPanel(std::uint8_t typ, const QString& objectName, QWidget* okno);
    // The port row with the device and the picker beside it.
    void RadekPortu(const QString& objectName, const QString& caption, const QString& labelName,
                    const QString& buttonName);
    // The typed port number, written back as a number; outside 1..255 none, with the message in
    // *chyba and the field focused.
    std::optional<std::uint32_t> NactiPort(QString* chyba);
    // An inventory entry's port: its device taken as the COM port mapped to it, or its number.
    // A device that no port is mapped to leaves the port typed and says so.
    void PortPolozky(const Linka::TSeriovy& s, TZPolozky* z);

    QLineEdit* port_ = nullptr;
    QLabel* zarizeni_ = nullptr;
    QPushButton* porty_ = nullptr;
};

// The panel of an interface, by its alternative of Linka::TRozhrani. Only the interfaces below
// have one: an alternative without a panel does not compile. Each fills its fields from a
// description with the rate given (Vypis), takes an inventory entry's link into them (ZPolozky:
// what it could not take is said in words), and gives back the description they hold or why
// they hold none (Popis).
template <class A>
class TPanelPro;

template <>
class TPanelPro<Linka::TCom> : public TSeriovyPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TCom& c, std::uint32_t rychlost);
    void ZPolozky(const Linka::TCom& c, std::uint32_t rychlost, TZPolozky* z);
    std::optional<Linka::TCom> Popis(QString* chyba);
};

template <>
class TPanelPro<Linka::TMcom> : public TSeriovyPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TMcom& c, std::uint32_t rychlost);
    void ZPolozky(const Linka::TMcom& c, std::uint32_t rychlost, TZPolozky* z);
    std::optional<Linka::TMcom> Popis(QString* chyba);

  private:
    QComboBox* parita_;
};

template <>
class TPanelPro<Linka::TUsb7730> : public TPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TUsb7730& u, std::uint32_t rychlost);
    // The serial number only when the entry chooses the module by it; the USB backend stays the
    // settings file's.
    void ZPolozky(const Linka::TUsb7730& u, std::uint32_t rychlost, TZPolozky* z);
    std::optional<Linka::TUsb7730> Popis(QString* chyba);
    // The modules present now, to take a serial number from.
    void UkazModuly();

  private:
    QComboBox* detekce_;
    QLineEdit* serial_;
    QComboBox* moduly_;
    QLabel* backend_;  // which backend a link opened now goes through
    QLineEdit* timeout_;
};

template <>
class TPanelPro<Linka::TKx7730> : public TPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TKx7730& k, std::uint32_t rychlost);
    void ZPolozky(const Linka::TKx7730& k, std::uint32_t rychlost, TZPolozky*) {
        Vypis(k, rychlost);
    }
    // The address must be there, the UDP port and the LAN timeout decimal 16-bit numbers; a
    // timeout under a second is raised to one.
    std::optional<Linka::TKx7730> Popis(QString* chyba);

  private:
    QLineEdit* adresa_;
    QLineEdit* portUdp_;
    QLineEdit* timeoutLan_;
};

// Whether a panel is a serial port's.
template <class P>
inline constexpr bool kSeriovy = std::is_base_of_v<TSeriovyPanel, P>;

// A PCI card's panel: how the card is chosen, and its bus and slot.
class TKartaPanel : public TPanel {
  protected:
    TKartaPanel(std::uint8_t typ, const QString& objectName, QWidget* okno, const QString& detekce,
                const QString& bus, const QString& slot);
    void VypisKartu(const Linka::TKarta& k);
    Linka::TKarta Karta() const;

    QComboBox* detekce_;
    QLineEdit* bus_;
    QLineEdit* slot_;
};

template <>
class TPanelPro<Linka::TPci7730> : public TKartaPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TPci7730& k, std::uint32_t rychlost);
    void ZPolozky(const Linka::TPci7730& k, std::uint32_t rychlost, TZPolozky*) {
        Vypis(k, rychlost);
    }
    std::optional<Linka::TPci7730> Popis(QString* chyba);
};

template <>
class TPanelPro<Linka::TPci7734u> : public TKartaPanel {
  public:
    explicit TPanelPro(QWidget* okno);
    void Vypis(const Linka::TPci7734u& k, std::uint32_t rychlost);
    void ZPolozky(const Linka::TPci7734u& k, std::uint32_t rychlost, TZPolozky*) {
        Vypis(k, rychlost);
    }
    std::optional<Linka::TPci7734u> Popis(QString* chyba);

  private:
    QComboBox* uart_;
};

// One panel per alternative of a description's variant, built in the variant's order.
template <class V>
class TSada;

template <class... A>
class TSada<std::variant<A...>> {
  public:
    explicit TSada(QWidget* okno) {
        ((std::get<std::unique_ptr<TPanelPro<A>>>(panely_) = std::make_unique<TPanelPro<A>>(okno)),
         ...);
    }
    template <class R>
    TPanelPro<R>& Pro() {
        return *std::get<std::unique_ptr<TPanelPro<R>>>(panely_);
    }
    // f(panel, alternative) with the panel of the interface that the description holds.
    template <class F>
    decltype(auto) Podle(const Linka::TRozhrani& r, F&& f) {
        return std::visit(
            [&](const auto& alt) -> decltype(auto) {
                return f(Pro<std::decay_t<decltype(alt)>>(), alt);
            },
            r);
    }
    // f(panel) for every panel, in order.
    template <class F>
    void Kazdy(F&& f) {
        (f(Pro<A>()), ...);
    }

  private:
    std::tuple<std::unique_ptr<TPanelPro<A>>...> panely_;
};

using TPanely = TSada<Linka::TRozhrani>;

}  // namespace Panely
