// Which USB-7730 backend and which module and card libraries the settings file chooses.
#include <QDebug>
#include <QString>
#include <mutex>

#include "platform/CardLibrary.h"
#include "platform/D2xx.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace platform {

namespace {
// Set and read from the fleet's worker threads too.
std::mutex g_overrideLock;
// Hands out a reference to the shared value without locking, so hold g_overrideLock for as long as
// the result is used.
std::optional<D2xxBackend>& Override() {
    static std::optional<D2xxBackend> backend;
    return backend;
}
}  // namespace

// Returns a copy taken under the lock, so the caller can test and use it after the lock is
// released.
std::optional<D2xxBackend> D2xxBackendOverride() {
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    return Override();
}

void SetD2xxBackendOverride(std::optional<D2xxBackend> backend) {
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    Override() = backend;
}

D2xxBackend ChosenD2xxBackend() {
    // An override set in the process wins before the settings file is even opened.
    if (const std::optional<D2xxBackend> chosen = D2xxBackendOverride()) return *chosen;
    const IniFile ini(IniPath());
    const QString name = ini.ReadString(QStringLiteral("USB-7730"), QStringLiteral("Backend"),
                                        QStringLiteral("tty"));
    // Case does not matter, so "D2XX" also selects the library. An unrecognised word is only
    // logged, and the function goes on to return Tty.
    if (name.compare(QStringLiteral("d2xx"), Qt::CaseInsensitive) == 0) return D2xxBackend::Library;
    if (name.compare(QStringLiteral("tty"), Qt::CaseInsensitive) != 0)
        qWarning("ORVA.ini: [USB-7730] Backend=%s is neither tty nor d2xx; using tty",
                 qPrintable(name));
    return D2xxBackend::Tty;
}

std::string D2xxLibraryPath() {
    const IniFile ini(IniPath());
    const QString path = ini.ReadString(QStringLiteral("Libraries"), QStringLiteral("FTD2XX"),
                                        QString::fromLatin1(kD2xxLibraryName));
    return path.isEmpty() ? std::string(kD2xxLibraryName) : path.toStdString();
}

std::string CardLibraryPath(const char* iniKey, const char* fileName) {
    const IniFile ini(IniPath());
    // The default is a null string, so a missing key and an empty value both end in the bare
    // fileName below.
    const QString path = ini.ReadString(QStringLiteral("Libraries"), QLatin1String(iniKey), {});
    return path.isEmpty() ? std::string(fileName) : path.toStdString();
}

}  // namespace platform
