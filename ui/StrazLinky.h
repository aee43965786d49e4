// The open link's device as it is unplugged and plugged in again: the link closes and comes back.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Popis.h"

// Watches the device of the record's open link (a COM or Modbus COM port's device, or a USB-7730
// module) through THlidacZarizeni. When it goes, the link is closed at once, so that no request
// waits on a device that is not there and none reports success; when the same device is back
// (the same by-id name, or the same USB serial number; a device without either by its path), the
// link is opened again with the same settings, beside the GUI thread. Another device that appears
// is not taken. Presence is looked up in /dev and /sys; no device is opened to find out.
class TStrazLinky : public QObject {
    Q_OBJECT

  public:
    explicit TStrazLinky(QObject* parent = nullptr);
    ~TStrazLinky() override;  // waits for a reconnect under way, and closes what it opened

    // The record whose link is watched (null: none); its open link's device is taken as it is.
    void Nastav(Dekl::TData* dat);
    // The user connects (true while the connection dialog is open): nothing reconnects meanwhile.
    // After it, the link the dialog left is watched; a link still waited for stays waited for
    // when its settings did not change.
    void Pripojovani(bool probiha);

    // A read or write uses the open link beside the GUI thread (+1 as it starts, -1 as it ends):
    // an unplugged device's link is closed only when none does.
    static void Pouziva(int zmena) { pouzivani_ += zmena; }

    bool Ceka() const { return stav_ == Stav::Ceka; }  // the link waits for its device
    QString Nazev() const { return nazev_; }           // the watched device in words

  signals:
    void hlaseni(const QString& text);  // what happened to the link, for the user
    void zmenaLinky();                  // the link was closed or opened again

  private:
    enum class Stav { Nic, Pripojeno, Ceka };

    struct TZarizeni {
        std::string cesta;   // the path the port reaches (COM), or empty (module)
        std::string byId;    // its by-id name, if it has one
        std::string serial;  // its USB serial number (the module's serial number), if known
    };

    void Zapamatuj();            // the open link's device
    void Zmena();                // the devices changed
    bool Pritomno() const;       // the watched device is there (the same one)
    std::string Navrat() const;  // the path it is back at; empty while it is not back
    void Pripoj();               // opens the link again, beside the GUI thread
    void Dokonceno();            // the reopen's outcome, on the GUI thread
    bool Usb() const;            // the watched device is a USB-7730 module

    Dekl::TData* dat_ = nullptr;
    Stav stav_ = Stav::Nic;
    TZarizeni zarizeni_;
    QString nazev_;
    QString kde_;  // the device's path, or the USB-7730 module's serial number
    std::optional<Linka::TRozhrani> popis_;  // the link as it was opened

    bool pripojovani_ = false;

    static inline int pouzivani_ = 0;  // sequences that use the link now (GUI thread only)

    std::thread beh_;  // a reopen under way
    std::unique_ptr<Dekl::TData> kopie_;
    Spojeni::TVysledek vysledek_;
    int pokusu_ = 0;  // failed reopens since the device came back
    QTimer znovu_;    // the next attempt after a failed one
};
