// Runs orva-cli in-process with its output, errors and input in temporary files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "cli/Cli.h"

namespace cli_run {

struct Outcome {
    int status;
    QString out, err;
};

// Everything written to f, which is closed.
inline QString ReadAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray data;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, static_cast<qsizetype>(n));
    std::fclose(f);
    return QString::fromUtf8(data);
}

inline Outcome RunCli(const QStringList& args, const QByteArray& input = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.constData(), 1, static_cast<std::size_t>(input.size()), in);
    std::rewind(in);
    const int status = ::Cli::Run(args, out, err, in);
    std::fclose(in);
    return {status, ReadAll(out), ReadAll(err)};
}

}  // namespace cli_run
