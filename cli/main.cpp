// orva-cli: the command-line program.
#include <QCoreApplication>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // The link layer's warnings repeat what the command prints as its detail line.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orva-cli: %s\n", qPrintable(msg));
    });
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return Cli::Run(args, stdout, stderr);
}
