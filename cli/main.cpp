// orva-cli: the command-line program.
#include <QString>
#include <QStringList>
#include <cstdio>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // The link layer's warnings repeat what the command prints as its detail line.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orva-cli: %s\n", qPrintable(msg));
    });
    // No application object: nothing here needs an event loop, and starting is faster without.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return Cli::Run(args, stdout, stderr);
}
