// orva-cli devices: the serial devices present, and with --watch as they come and go.
#pragma once

#include <QStringList>
#include <cstdio>

namespace Cli {

// Runs "devices [--json] [--watch]": 0, or 1 when the devices cannot be watched or the watch
// fails (the folder watched goes away), 2 bad usage.
int Zarizeni(const QStringList& args, std::FILE* out, std::FILE* err);

}  // namespace Cli
