// Choosing and loading the backend of the USB-7730 driver's D2XX calls.
#include "platform/D2xx.h"

#include <QDebug>
#include <mutex>
#include <thread>

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace platform {

void D2xx::WaitForBytes(Handle, std::uint32_t queued, std::uint32_t, std::uint32_t) {
    if (queued == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {
// Set and read from the fleet's worker threads too.
std::mutex g_overrideLock;
std::optional<D2xxBackend>& Override() {
    static std::optional<D2xxBackend> backend;
    return backend;
}
}  // namespace

std::optional<D2xxBackend> D2xxBackendOverride() {
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    return Override();
}

void SetD2xxBackendOverride(std::optional<D2xxBackend> backend) {
    const std::lock_guard<std::mutex> guard(g_overrideLock);
    Override() = backend;
}

D2xxBackend ChosenD2xxBackend() {
    if (const std::optional<D2xxBackend> chosen = D2xxBackendOverride()) return *chosen;
    const IniFile ini(IniPath());
    const QString name = ini.ReadString(QStringLiteral("USB-7730"), QStringLiteral("Backend"),
                                        QStringLiteral("tty"));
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

D2xxLoad LoadChosenD2xx() {
    return LoadD2xx(std::nullopt);
}

D2xxLoad LoadD2xx(std::optional<D2xxBackend> backend) {
    if (backend.value_or(ChosenD2xxBackend()) == D2xxBackend::Library)
        return LoadD2xxLibrary(D2xxLibraryPath());
    D2xxLoad load;
    load.outcome = D2xxLoad::Outcome::Ok;
    load.api = MakeD2xxTty();
    return load;
}

}  // namespace platform
