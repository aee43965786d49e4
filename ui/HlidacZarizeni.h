// One watcher of the serial devices for the whole desktop program, as a Qt signal.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace platform {
class THlidac;
}

// Wakes the windows that show serial devices when a device node or a by-id name comes or goes.
// The kernel's inotify events on /dev (platform::THlidac) arrive through a socket notifier, so the
// GUI thread never waits and no device is opened; a burst of them (a USB adapter makes a node, a
// by-id name and changes their permissions) gives one zmena() after kKlidMs.
class THlidacZarizeni : public QObject {
    Q_OBJECT

  public:
    static constexpr int kKlidMs = 100;

    // The program's watcher, made at the first call. It watches the folders under the
    // $ORVA_SYSROOT of that moment, and starts over when a later call finds another root.
    static THlidacZarizeni* Instance();
    ~THlidacZarizeni() override;

  signals:
    void zmena();  // the serial devices present may have changed

  private:
    explicit THlidacZarizeni(QObject* parent);
    void Sleduj();  // (re)starts watching under the current root
    void Probuzeni();

    std::unique_ptr<platform::THlidac> hlidac_;
    QSocketNotifier* oznamovac_ = nullptr;
    QTimer klid_;
    QByteArray root_;
};
