// orva-cli: identify, raw requests, read and write of a converter from the command line.
#pragma once

#include <QStringList>
#include <cstdio>

namespace Cli {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 link or device failure, 2 bad usage.
int Run(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

}  // namespace Cli
