// The program's watcher of serial devices: inotify through a socket notifier, with a short calm.
#include "ui/HlidacZarizeni.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include "platform/Hlidac.h"

THlidacZarizeni* THlidacZarizeni::Instance() {
    static QPointer<THlidacZarizeni> jediny;
    if (!jediny) jediny = new THlidacZarizeni(QCoreApplication::instance());
    if (qgetenv("ORVA_SYSROOT") != jediny->root_) jediny->Sleduj();
    return jediny;
}

THlidacZarizeni::THlidacZarizeni(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("HlidacZarizeni"));
    klid_.setSingleShot(true);
    klid_.setInterval(kKlidMs);
    connect(&klid_, &QTimer::timeout, this, &THlidacZarizeni::zmena);
    Sleduj();
}

THlidacZarizeni::~THlidacZarizeni() = default;

void THlidacZarizeni::Sleduj() {
    delete oznamovac_;
    oznamovac_ = nullptr;
    root_ = qgetenv("ORVA_SYSROOT");
    hlidac_ = std::make_unique<platform::THlidac>();
    if (!hlidac_->Ok()) {
        qWarning("Serial devices are not followed: inotify is not available");
        return;
    }
    oznamovac_ = new QSocketNotifier(hlidac_->Fd(), QSocketNotifier::Read, this);
    connect(oznamovac_, &QSocketNotifier::activated, this, &THlidacZarizeni::Probuzeni);
}

void THlidacZarizeni::Probuzeni() {
    // Reads the waiting events without waiting; only a serial device's name counts.
    if (hlidac_->Cekej(0) && !klid_.isActive()) klid_.start();
}
