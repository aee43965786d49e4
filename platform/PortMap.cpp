// COM port numbers mapped to Linux serial devices: set in the process, from ORVA.ini, or ttyS.
#include "platform/PortMap.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/SerialDevices.h"
#include "platform/Texty.h"

namespace platform {

namespace {

constexpr unsigned kMaxPort = 255;

// The lock guards the map; every function that touches paths takes it first.
struct Overrides {
    std::mutex lock;
    std::map<unsigned, std::string> paths;
};

Overrides& TheOverrides() {
    static Overrides o;
    return o;
}

// Where a lookup ended. None is a number out of range, Unusable a settings file or entry that
// cannot be used; both leave the path empty.
enum class Source { None, Override, Settings, Unusable, Default };

// What makes a device path from the settings file unusable, or empty.
QString Problem(unsigned port, const QString& path) {
    const QString where = QStringLiteral("COM%1 in [Ports] of %2").arg(port).arg(IniPath());
    if (path.contains(QChar(0))) return where + QStringLiteral(" holds a NUL character");
    // The limit counts bytes in the file system's encoding, not QString characters, so an accented
    // letter may count as two.
    const qsizetype bytes = QFile::encodeName(path).size();
    // PATH_MAX includes the terminating NUL: with the Linux value of 4096, a path of 4095 bytes
    // passes and one of 4096 is refused.
    if (bytes >= PATH_MAX)
        return where + QStringLiteral(" is %1 bytes long; a path has at most %2")
                           .arg(bytes)
                           .arg(PATH_MAX - 1);
    return {};
}

// With ini, the settings file as already read: a caller that asks for many ports reads it once.
Source Lookup(unsigned port, std::string* path, QString* problem = nullptr,
              const IniFile* ini = nullptr) {
    // Cleared first, so the early returns for None and Unusable leave the caller an empty path.
    path->clear();
    if (port < 1 || port > kMaxPort) return Source::None;
    {
        Overrides& o = TheOverrides();
        // Held only for the map search; the inner block ends before the settings file is read, so
        // other threads do not wait on the disk.
        const std::lock_guard<std::mutex> guard(o.lock);
        // Searched before the file, so a port set in the process works even when the settings file
        // was skipped.
        const auto it = o.paths.find(port);
        if (it != o.paths.end()) {
            *path = it->second;
            return Source::Override;
        }
    }
    std::optional<IniFile> own;
    // own lives to the end of the function, which keeps the pointer valid. A caller that passes
    // its own IniFile avoids this read.
    if (!ini) ini = &own.emplace(IniPath());
    // The file that maps the numbers is there but could not be read: a number may be mapped in
    // it to another device than the default, so none is guessed.
    if (!ini->Skipped().isEmpty()) {
        if (problem)
            *problem = QString::fromUtf8(ORVA_TEXT("PortMap",
                                                   "COM%1 has no device: the settings file %2, "
                                                   "which maps the COM numbers, was skipped (%3)"))
                           .arg(port)
                           .arg(ini->Path(), ini->Skipped());
        return Source::Unusable;
    }
    const QString fromIni =
        ini->ReadString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port), QString());
    if (!fromIni.isEmpty()) {
        const QString why = Problem(port, fromIni);
        if (!why.isEmpty()) {
            if (problem) *problem = why;
            return Source::Unusable;
        }
        *path = QFile::encodeName(fromIni).toStdString();
        return Source::Settings;
    }
    *path = "/dev/ttyS" + std::to_string(port - 1);
    // COM numbers start at 1 and ttyS numbers at 0, so COM1 gives /dev/ttyS0 and COM255 gives
    // /dev/ttyS254. The device is not checked for existence.
    return Source::Default;
}

}  // namespace

std::string ComDevicePath(unsigned port) {
    std::string path;
    Lookup(port, &path);
    return path;
}

// Empty is no proof of a device: port 300 ends as Source::None, which sets no text.
QString ComDeviceProblem(unsigned port) {
    std::string path;
    QString problem;
    Lookup(port, &path, &problem);
    return problem;
}

QString ComMapSkipped() {
    // Read anew at each call, so the answer follows a file that changes while the program runs.
    const IniFile ini(IniPath());
    if (ini.Skipped().isEmpty()) return {};
    return QString::fromUtf8(ORVA_TEXT("PortMap",
                                       "the settings file %1 was skipped (%2): no COM number is "
                                       "mapped"))
        .arg(ini.Path(), ini.Skipped());
}

std::string ComDeviceProblemText(unsigned port) {
    return ComDeviceProblem(port).toStdString();
}

std::map<unsigned, std::string> MappedComDevices() {
    const IniFile ini(IniPath());
    std::map<unsigned, std::string> mapped;
    for (unsigned port = 1; port <= kMaxPort; ++port) {
        std::string path;
        // The one IniFile serves all 255 lookups; without it each port with no override would read
        // the file again.
        const Source source = Lookup(port, &path, nullptr, &ini);
        // Defaults are left out, or every number would appear as mapped. If the file was skipped,
        // only the ports set in the process remain.
        if (source == Source::Override || source == Source::Settings) mapped[port] = path;
    }
    return mapped;
}

QString ComDeviceDescription(unsigned port) {
    std::string path;
    QString problem;
    // One lookup supplies the source, the path and the reason, so the text cannot mix two states
    // of the map.
    const Source source = Lookup(port, &path, &problem);
    const QString device = QFile::decodeName(QByteArray::fromStdString(path));
    switch (source) {
        case Source::Override:
            return QString::fromUtf8(ORVA_TEXT("PortMap", "%1 (command line)")).arg(device);
        case Source::Settings:
            return QString::fromUtf8(ORVA_TEXT("PortMap", "%1 (from %2)"))
                .arg(device, QFileInfo(IniPath()).fileName());
        case Source::Default:
            return QString::fromUtf8(ORVA_TEXT("PortMap", "%1 (default)")).arg(device);
        case Source::Unusable:
            return QString::fromUtf8(ORVA_TEXT("PortMap", "no device (%1)")).arg(problem);
        case Source::None:
            // Leaves the switch for the out-of-range text below. There is no default label, so a
            // compiler can warn when a new Source has no case.
            break;
    }
    return QString::fromUtf8(ORVA_TEXT("PortMap", "no device (COM ports are 1 to %1)"))
        .arg(kMaxPort);
}

void SetComDevice(unsigned port, std::string path) {
    Overrides& o = TheOverrides();
    const std::lock_guard<std::mutex> guard(o.lock);
    // Replaces an earlier device for the port. The number is not checked here: one outside 1..255
    // is stored, but Lookup rejects it before searching the map.
    o.paths[port] = std::move(path);
}

void ForgetComDevice(unsigned port) {
    Overrides& o = TheOverrides();
    const std::lock_guard<std::mutex> guard(o.lock);
    // Erasing a port that was not set does nothing. The next lookup falls through to the settings
    // file.
    o.paths.erase(port);
}

void ClearComDevices() {
    Overrides& o = TheOverrides();
    const std::lock_guard<std::mutex> guard(o.lock);
    o.paths.clear();
}

std::vector<TSerialDevice> ListSerialDevices() {
    // Supplies the COM map here, so the listing function takes it as an argument and reads no
    // settings file itself.
    return ListSerialDevices(MappedComDevices());
}

}  // namespace platform
