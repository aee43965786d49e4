// The connection dialog TFormPripojeni: the link settings, the connect procedure and its outcome.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Popis.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace Flotila {
struct TPolozka;
}

class TFormPripojeni : public QDialog {
    Q_OBJECT

  public:
    explicit TFormPripojeni(QWidget* parent = nullptr);

    Dekl::TData* Dat = nullptr;  // set by the opener before the dialog is shown

    // Fills the fields from an inventory entry's link, as far as the dialog shows such a link;
    // what it could not take, in words (empty when it took all).
    QString ZPolozky(const Flotila::TPolozka& p);

    // The inventory file to take a link from, and which of its entries (the index into the texts
    // given, -1 for none); tests answer in their place.
    static std::function<QString(QWidget*)> VyberInventar;
    static std::function<int(QWidget*, const QStringList&)> VyberPolozku;

  public slots:
    void VypisOkna();  // record to controls
    void ComboBox2Change();
    void Button1Click();  // "Connect"
    void Button2Click();  // "OK"

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void FormShow();
    void UkazStav(const QString& text);      // the status text, painted at once, and its tooltip
    void ButtonDoktorClick();                // "Check serial ports"
    void ButtonInventarClick();              // "From inventory..."
    void UkazZarizeni();                     // the device that the typed COM port reaches
    void UkazModuly();                       // the USB-7730 modules present
    void ButtonPortyClick(QLineEdit* pole);  // the port picker for the port typed in pole
    // The LAN module's fields into the record and the description; empty or the failure.
    QString NactiKX7730(Linka::TKx7730* kx);
    QString Selhani(std::uint8_t typ, const Spojeni::TVysledek& v) const;
    // A COM port number in 1..255; otherwise false with the message, the field focused.
    static bool PortPlatny(int port, QLineEdit* pole, QString* chyba);

    // Interfaces by type: COM, MCOM, USB7730, KX7730, PCI7730, PCI7734U.
    std::array<QWidget*, 6> panely_{};

    QComboBox* ComboBox2;  // interface type (one item, hidden)
    QLineEdit* Edit1;      // converter address (hidden)
    QLineEdit* Edit3;      // reply timeout (hidden)
    QLineEdit* Edit12;     // repetitions (hidden)

    QLineEdit* Edit2;           // COM: port
    QComboBox* ComboBox1;       // COM: rate (hidden)
    QLabel* LabelZarizeni;      // COM: the device of the port
    QPushButton* ButtonPorty;   // COM: the port picker
    QLineEdit* Edit4;           // MCOM: port
    QLabel* LabelZarizeni2;     // MCOM: the device of the port
    QPushButton* ButtonPorty2;  // MCOM: the port picker
    QComboBox* ComboBox3;       // MCOM: parity
    QComboBox* ComboBox4;       // MCOM: rate
    QComboBox* ComboBox5;       // USB7730: detection
    QLineEdit* Edit6;           // USB7730: serial number
    QComboBox* ComboModuly;     // USB7730: the modules present, to take a serial number from
    QLineEdit* Edit7;           // USB7730: USB timeout
    QComboBox* ComboBox6;       // USB7730: rate
    QLineEdit* Edit9;           // KX7730: IP address
    QLineEdit* Edit10;          // KX7730: UDP port
    QLineEdit* Edit11;          // KX7730: LAN timeout
    QComboBox* ComboBox7;       // KX7730: rate from 1200 Bd
    QComboBox* ComboBox8;       // PCI7730: detection
    QLineEdit* Edit13;          // PCI7730: bus
    QLineEdit* Edit14;          // PCI7730: slot
    QComboBox* ComboBox9;       // PCI7730: rate
    QComboBox* ComboBox10;      // PCI7734U: detection
    QLineEdit* Edit5;           // PCI7734U: bus
    QLineEdit* Edit8;           // PCI7734U: slot
    QComboBox* ComboBox11;      // PCI7734U: EUART
    QComboBox* ComboBox12;      // PCI7734U: rate from 4800 Bd

    QWidget* oblast_;             // the interface panels
    QLabel* Panel1;               // connection status
    QScrollArea* stavOblast_;     // scrolls Panel1 when its text is longer than the room
    QPushButton* ButtonDoktor;    // "Check serial ports"
    QPushButton* ButtonInventar;  // "From inventory..."
    QPushButton* Button1;
    QPushButton* Button2;

    bool busy_ = false;       // the connect procedure runs
    int odlozenyKonec_ = -1;  // a close asked for while busy, done when the procedure ends
};
