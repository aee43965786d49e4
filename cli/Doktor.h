// orva-cli doctor: the serial-port doctor's report on the command line.
#pragma once

#include <QStringList>
#include <cstdio>

namespace Cli {

// The command word of a command line: the first word that is neither an option nor an
// option's value ("doctor", "identify" ...), empty when there is none.
QString Prikaz(const QStringList& args);

// Runs "doctor [--port N | --device PATH] [--json]": 0 when nothing wrong was found for what
// was asked, 1 otherwise, 2 bad usage.
int Doktor(const QStringList& args, std::FILE* out, std::FILE* err);

}  // namespace Cli
