// Paths of the executable's folder and of the settings file.
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString& IniOverride() {
    static QString path;
    return path;
}
}  // namespace

QString ExecutableDir() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    return QDir::currentPath();
}

QString IniPath() {
    if (!IniOverride().isEmpty()) return IniOverride();
    return ExecutableDir() + QStringLiteral("/ORVA.ini");
}

void SetIniPath(const QString& path) {
    IniOverride() = path;
}

}  // namespace platform
