// Ends the desktop program on a termination signal through the main window's own close.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

// On SIGTERM, SIGHUP (the end of the session) or SIGINT the open dialogs are closed first (a
// converter dialog finishes a running read or write before it goes), then the main window, so
// that the settings are saved as at any other end. One instance at a time.
class TUkonceni : public QObject {
    Q_OBJECT
  public:
    explicit TUkonceni(QWidget* hlavni);
    ~TUkonceni() override;
    // A termination signal is closing the program: dialogs close without asking.
    static bool Konci();

  private:
    void Signal();
    void Krok();  // closes the topmost dialog, or the main window when none is left

    QPointer<QWidget> hlavni_;
    QSocketNotifier* notifier_ = nullptr;
    bool konci_ = false;
};
