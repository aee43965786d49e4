// The main window TForm1: owns the data record, opens the dialogs, shows the connected device.
#pragma once

#include <QMainWindow>

#include "data/Dekl.h"

class QLabel;
class TMonitor;
class TStrazLinky;

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The data record: null until the first show, and again after the window has closed.
    Dekl::TData* Dat = nullptr;

    QLabel* Panel(int i) const { return panely_[i]; }  // the status bar's panels 0 and 1
    TMonitor* Monitor() const { return monitor_; }

  public slots:
    void Pipojen1Click();   // "&Connect"
    void Flotila1Click();   // "&Fleet..."
    void TypKX3916Click();  // "&Device" / "KX-3916"
    void TypKX4916Click();
    void TypKX4958Click();
    void About1Click();  // "&About"
    void Konec2Click();  // "&Exit"

    void KontrolaPortuClick();  // "&Help" / "Check serial ports..."

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormShow();
    void FormClose();
    template <class Form>
    void Nastaveni();  // runs the converter dialog Form on the record

    void UlozRozhrani();
    // The status bar and the monitor show the link as it is: the connected device, or lost and
    // why.
    void UkazStav();
    void VratFokus();  // the keyboard back to this window after a dialog
    void PustMenu();  // the menu bar lets go of its item before a dialog opens  // the interface in
                      // use, for the next start with the full list

    QLabel* panely_[2];
    bool ztracenaVPanelu_ = false;  // panel 1 shows the lost link's state
    TMonitor* monitor_;
    TStrazLinky* straz_;
    bool ukazano_ = false;  // the first show has happened
};
