// Paths of the executable's folder and of the settings file, beside it or in the user's folder.
#include "platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {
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
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    return QDir::currentPath();
}

QString IniPathFor(const QString& exeDir) {
    const QString beside = exeDir + QStringLiteral("/ORVA.ini");
    if (QFileInfo::exists(beside) ||
        ::faccessat(AT_FDCWD, QFile::encodeName(exeDir).constData(), W_OK, AT_EACCESS) == 0)
        return beside;
    return ConfigHome() + QStringLiteral("/orva/ORVA.ini");
}

QString IniPath() {
    if (!IniOverride().isEmpty()) return IniOverride();
    return IniPathFor(ExecutableDir());
}

void SetIniPath(const QString& path) {
    IniOverride() = path;
}

}  // namespace platform
