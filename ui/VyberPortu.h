// The port picker: the serial devices present, to map a COM port number to one of them.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "platform/SerialDevices.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class TFormVyberPortu : public QDialog {
    Q_OBJECT
  public:
    // Lists the devices present, and follows them as they are plugged in and out; comPort is the
    // number the choice is for (shown in the caption).
    TFormVyberPortu(unsigned comPort, QWidget* parent = nullptr);
    // The chosen device's path (its by-id name where it has one); empty when none is chosen.
    QString Vybrane() const;

    QTreeWidget* Seznam;

  public slots:
    void Obnov();  // the list again, keeping the chosen device when it is still there

  private:
    std::vector<platform::TSerialDevice> zarizeni_;
    QLabel* prazdny_;
    QPushButton* ok_;
};

// Maps COM port comPort to device in [Ports] of the settings file, keeping the rest of the file as
// it is; false with the reason in the log when the file cannot be saved.
bool MapujPort(unsigned comPort, const QString& device);
