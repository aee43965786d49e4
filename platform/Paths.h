// Where the program's files are: its own folder and the settings file.
#pragma once

#include <QString>

namespace platform {

// The folder that holds the running executable.
QString ExecutableDir();

// The settings file "ORVA.ini". An installed program (one in a folder under /usr, where the
// package puts it) keeps it in the user's configuration folder, $XDG_CONFIG_HOME/orva/ORVA.ini
// (~/.config/orva/ORVA.ini when the variable is unset or not an absolute path), for every user
// including root: nothing under /usr is ever written. Any other copy keeps it beside the
// executable when a file of that name is there or the folder may be written (a portable copy
// keeps its settings with it), otherwise in the user's configuration folder. The folder is made
// by the first save. A path set with SetIniPath (tests, tools) wins over both.
QString IniPath();
void SetIniPath(const QString& path);  // empty restores the default

// The same choice for an executable in exeDir.
QString IniPathFor(const QString& exeDir);

// Whether a program in exeDir is an installed one.
bool IsInstalledFolder(const QString& exeDir);

// The file that an installed program in exeDir reads while it has no settings file of its own:
// the ORVA.ini an older version kept beside it. Empty for any other copy.
QString IniSeedFor(const QString& exeDir);
// The seed for the settings file at path: IniSeedFor the running program when path is its
// settings file, else empty.
QString IniSeed(const QString& path);

}  // namespace platform
