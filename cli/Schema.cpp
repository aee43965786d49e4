// orva-cli schema: the JSON Schemas of the configuration, the inventory and the JSON reports.
#include <QFile>
#include <QString>

#include "cli/Cli.h"

// The schemas are compiled in from the files that the package installs (cli/schemas.qrc). The
// resource lives in a static library, so it is brought in by name, outside any namespace.
static void NactiSchemata() {
    Q_INIT_RESOURCE(schemas);
}

namespace Cli {

namespace {

struct TSchema {
    const char* jmeno;  // as orva-cli schema takes it
    const char* popis;
};
constexpr TSchema kSchemata[] = {
    {"config", "a converter's configuration: read --json prints it, write and verify take it"},
    {"inventory", "the inventory of orva-cli fleet and of the Fleet window"},
    {"fleet-report", "the report of fleet plan, backup and apply with --json"},
    {"doctor-report", "the report of doctor --json"},
    {"devices-report", "the list of devices --json"},
};

QString Soubor(const char* jmeno) {
    return QStringLiteral("orva-%1.schema.json").arg(QLatin1String(jmeno));
}

// The short name of a name given as "config", "orva-config" or "orva-config.schema.json".
QString Kratke(QString name) {
    if (name.endsWith(QLatin1String(".schema.json"))) name.chop(12);
    if (name.startsWith(QLatin1String("orva-"))) name.remove(0, 5);
    return name;
}

}  // namespace

QStringList SchemaNames() {
    QStringList names;
    for (const TSchema& s : kSchemata) names << QLatin1String(s.jmeno);
    return names;
}

QByteArray SchemaText(const QString& name) {
    const QString kratke = Kratke(name);
    if (!SchemaNames().contains(kratke)) return {};
    NactiSchemata();
    QFile f(QStringLiteral(":/schemas/") + Soubor(qPrintable(kratke)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Schema(const QStringList& args, std::FILE* out, std::FILE* err) {
    if (args.isEmpty()) {
        for (const TSchema& s : kSchemata)
            Print(out, QStringLiteral("%1 %2\n")
                           .arg(QLatin1String(s.jmeno), -15)
                           .arg(QLatin1String(s.popis)));
        return 0;
    }
    const QByteArray text = args.size() == 1 ? SchemaText(args[0]) : QByteArray();
    if (text.isEmpty()) {
        Print(err,
              QStringLiteral("orva-cli: %1 (schema takes one of: %2)\n")
                  .arg(args.size() == 1 ? QStringLiteral("no schema is called \"%1\"").arg(args[0])
                                        : QStringLiteral("schema takes one name"),
                       SchemaNames().join(QStringLiteral(", "))));
        return 2;
    }
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out);
    return 0;
}

}  // namespace Cli
