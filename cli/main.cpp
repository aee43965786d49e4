// orva-cli: the command-line program.
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Cli.h"
#include "link/Warning.h"
#include "platform/Standardni.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would be taken by a serial port.
    if (!platform::ObsadStandardni()) return 1;
    // The link layer's warnings repeat what the command prints as its detail line; they take
    // Qt's way, which prints only critical messages.
    Uxxx730_dekl::SetWarningSink([](const std::string& text) { qWarning("%s", text.c_str()); });
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orva-cli: %s\n", qPrintable(msg));
    });
    // No application object: nothing here needs an event loop, and starting is faster without.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const int status = Cli::Run(args, stdout, stderr);
    // Closing standard output is the last chance to learn that it was not written; a loss that
    // the run has told already is not told twice.
    const bool told = Cli::OutputError(stdout) != 0;
    if (std::fclose(stdout) != 0 && !told) {
        std::fprintf(stderr, "orva-cli: cannot write the output: %s\n", std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}
