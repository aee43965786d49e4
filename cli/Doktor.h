// orva-cli doctor: the serial-port doctor's report on the command line.
#pragma once

#include <QStringList>
#include <cstdio>

namespace Cli {

// Runs "doctor [--port N | --device PATH] [--json]": 0 when nothing wrong was found for what
// was asked, 1 otherwise, 2 bad usage.
int Doktor(const QStringList& args, std::FILE* out, std::FILE* err);

}  // namespace Cli
