// orva-cli doctor: options, the report in text or JSON, and the exit status.
#include "cli/Doktor.h"

#include <QFile>
#include <QString>

#include "cli/Prikazy.h"
#include "platform/Doktor.h"
#include "platform/PortMap.h"

namespace Cli {

namespace {

// Parses the doctor command's options, has the platform layer examine one numbered port, one
// device path or, with neither, whatever its general check covers, and prints the verdict. Parsing
// ends before any examination starts, so a usage error leaves out untouched and goes to err with
// status 2. The verdict alone then decides between 0 and 1, whichever output format was chosen.
void Print(std::FILE* f, const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), f);
}

int Usage(std::FILE* err, const QString& message) {
    // The usage line comes from the table of commands, which must keep its "doctor" entry because
    // the lookup's result is dereferenced here.
    Print(err, ("orva-cli: " + message +
                "\nUsage: " + Pouziti(*NajdiPrikaz(QStringLiteral("doctor"))) + "\n")
                   .toUtf8());
    return 2;
}

}  // namespace

int Doktor(const QStringList& args, std::FILE* out, std::FILE* err) {
    bool json = false;
    unsigned port = 0;
    QString device;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("doctor")) continue;
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--port") || a == QLatin1String("--device")) {
            if (i + 1 >= args.size()) return Usage(err, a + " wants a value");
            // Port 0 and an empty device mean "not given yet"; the checks below reject both as
            // values, so "--port 3 --port 4" stops here.
            if ((a == QLatin1String("--device") ? !device.isEmpty() : port != 0))
                return Usage(err, a + " given twice");
            const QString value = args[++i];
            if (a == QLatin1String("--device")) {
                if (value.isEmpty()) return Usage(err, "--device wants a device path");
                device = value;
                continue;
            }
            bool ok = false;
            port = value.toUInt(&ok);
            // Text such as "3x" or "-1" fails the conversion, while "0" and "256" convert but fall
            // outside the range.
            if (!ok || port < 1 || port > 255)
                return Usage(err, "--port wants a number from 1 to 255, not \"" + value + "\"");
        } else {
            return Usage(err, "doctor takes --port N or --device PATH and --json, not " + a);
        }
    }
    if (port != 0 && !device.isEmpty())
        return Usage(err, QStringLiteral("give either --port or --device, not both"));

    const platform::TIdentita who = platform::TIdentita::Current();
    platform::TPosudek z;
    if (port != 0) {
        const QString problem = platform::ComDeviceProblem(port);
        if (!problem.isEmpty()) {
            Print(err, ("orva-cli: " + problem + "\n").toUtf8());
            return 2;
        }
        z = platform::VysetriZarizeni(platform::ComDevicePath(port), port, who);
    } else if (!device.isEmpty()) {
        // The path goes down as bytes in the file system's encoding, with 0 standing for no port
        // number.
        z = platform::VysetriZarizeni(QFile::encodeName(device).toStdString(), 0, who);
    } else {
        z = platform::Vysetri(who);
    }
    Print(out, json ? platform::Json(z) : QByteArray::fromStdString(platform::Text(z)));
    return z.Zdrave() ? 0 : 1;
}

}  // namespace Cli
