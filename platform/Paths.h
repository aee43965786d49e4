// Where the program's files are: its own folder and the settings file.
#pragma once

#include <QString>

namespace platform {

// The folder that holds the running executable.
QString ExecutableDir();

// The settings file "ORVA.ini": beside the executable when a file of that name is there or the
// folder may be written (a portable copy keeps its settings with it); otherwise in the user's
// configuration folder, $XDG_CONFIG_HOME/orva/ORVA.ini (~/.config/orva/ORVA.ini when the variable
// is unset or not an absolute path), whose folder the first save creates. A path set with
// SetIniPath (tests, tools) wins over both.
QString IniPath();
void SetIniPath(const QString& path);  // empty restores the default

// The same choice for an executable in exeDir.
QString IniPathFor(const QString& exeDir);

}  // namespace platform
