// The connection dialog TFormPripojeni: the link settings, the connect procedure and its outcome.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Popis.h"
#include "ui/PanelyPripojeni.h"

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
    // A failed attempt's text; d is the record the attempt connected (its LAN module's address).
    QString Selhani(std::uint8_t typ, const Spojeni::TVysledek& v, const Dekl::TData& d) const;

    // One panel per interface, each shown for its interface alone.
    std::unique_ptr<Panely::TPanely> panely_;

    QComboBox* ComboBox2;  // interface type (one item, hidden)
    QLineEdit* Edit1;      // converter address (hidden)
    QLineEdit* Edit3;      // reply timeout (hidden)
    QLineEdit* Edit12;     // repetitions (hidden)

    QWidget* oblast_;             // the interface panels
    QLabel* Panel1;               // connection status
    QScrollArea* stavOblast_;     // scrolls Panel1 when its text is longer than the room
    QPushButton* ButtonDoktor;    // "Check serial ports"
    QPushButton* ButtonInventar;  // "From inventory..."
    QPushButton* Button1;
    QPushButton* Button2;

    bool busy_ = false;  // the connect procedure runs
    // The running attempt's stop, which its link hears while it opens and identifies (Esc, the
    // close button); null between attempts.
    std::shared_ptr<Uxxx730_dekl::TZastaveni> zastaveni_;
    int odlozenyKonec_ = -1;  // a close asked for while busy, done when the procedure ends
};
