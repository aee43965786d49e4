// Where the program's files are: its own folder and the settings file beside it.
#pragma once

#include <QString>

namespace platform {

// The folder that holds the running executable.
QString ExecutableDir();
// "ORVA.ini" in the executable's folder, unless a test or tool has pointed it elsewhere.
QString IniPath();
void SetIniPath(const QString& path);  // empty restores the default

}  // namespace platform
