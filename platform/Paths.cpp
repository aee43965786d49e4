// Paths of the executable's folder and of the settings file, beside it or in the user's folder.
#include "platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {
// An empty string means that no override is set; IniPath and IniSeed both test for that.
QString& IniOverride() {
    static QString path;
    return path;
}

// $XDG_CONFIG_HOME, or ~/.config when it is unset or relative (as the base directory rules say).
QString ConfigHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}
}  // namespace

QString ExecutableDir() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // The kernel's link names the binary itself, whatever directory the program was started from.
    // If the link cannot be read, the current directory stands in.
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    return QDir::currentPath();
}

bool IsInstalledFolder(const QString& exeDir) {
    const QString dir = QDir::cleanPath(exeDir);
    // The slash in the prefix matters: "/usr/bin" matches but "/usrlocal/bin" does not. cleanPath
    // has already folded forms such as "/opt/../usr/bin".
    return dir == QLatin1String("/usr") || dir.startsWith(QLatin1String("/usr/"));
}

QString IniPathFor(const QString& exeDir) {
    const QString inUserFolder = ConfigHome() + QStringLiteral("/orva/ORVA.ini");
    if (IsInstalledFolder(exeDir)) return inUserFolder;
    const QString beside = exeDir + QStringLiteral("/ORVA.ini");
    // An existing file is kept even in a folder that cannot be written. AT_EACCESS tests the
    // effective user, whose rights decide whether a later save succeeds.
    if (QFileInfo::exists(beside) ||
        ::faccessat(AT_FDCWD, QFile::encodeName(exeDir).constData(), W_OK, AT_EACCESS) == 0)
        return beside;
    return inUserFolder;
}

QString IniSeedFor(const QString& exeDir) {
    if (!IsInstalledFolder(exeDir)) return {};
    return QDir::cleanPath(exeDir) + QStringLiteral("/ORVA.ini");
}

QString IniPath() {
    if (!IniOverride().isEmpty()) return IniOverride();
    return IniPathFor(ExecutableDir());
}

QString IniSeed(const QString& path) {
    // With an override in force there is no seed, so settings from an installed copy do not leak
    // into a test's file.
    if (!IniOverride().isEmpty()) return {};
    const QString exeDir = ExecutableDir();
    // Compared as text, so path must be spelled exactly as IniPathFor builds it.
    if (path != IniPathFor(exeDir)) return {};
    return IniSeedFor(exeDir);
}

void SetIniPath(const QString& path) {
    IniOverride() = path;
}

}  // namespace platform
