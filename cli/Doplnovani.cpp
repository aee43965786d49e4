// orva-cli __complete: the word lists of the shell's completion, from the program's own tables.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <optional>

#include "cli/Cli.h"
#include "converters/CteniJson.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"

namespace Cli {

namespace {

QString Text() {
    return Usage() + Help();
}

// The options that the usage and help texts name, in their order, each once; with hodnota only
// those followed by a value (an upper-case word, "N", or a list "a|b|c"), without it only those
// that are not.
QStringList Moznosti(std::optional<bool> hodnota) {
    static const QRegularExpression option(QStringLiteral(
        R"((?<![\w-])(--[a-z][a-z0-9-]*)(?: ([A-Z][A-Z-]*|[a-z0-9]+(?:\|[a-z0-9]+)+)(?![\w|]))?)"));
    QStringList all, withValue;
    for (auto it = option.globalMatch(Text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!all.contains(m.captured(1))) all << m.captured(1);
        if (m.hasCaptured(2) && !withValue.contains(m.captured(1))) withValue << m.captured(1);
    }
    if (!hodnota) return all;
    QStringList out;
    for (const QString& o : all)
        if (withValue.contains(o) == *hodnota) out << o;
    return out;
}

// The words of a list that follows a word in the usage text: "--parity even|odd|none",
// "fleet plan|backup|apply", "MODEL: KX-3916 | KX-4916 | KX-4958".
QStringList Hodnoty(const QString& word) {
    const QRegularExpression list(QRegularExpression::escape(word) +
                                  QStringLiteral(R"( ((?:[\w-]+ ?\| ?)+[\w-]+))"));
    const QRegularExpressionMatch m = list.match(Usage());
    if (!m.hasMatch()) return {};
    QStringList words = m.captured(1).split(QLatin1Char('|'));
    for (QString& w : words) w = w.trimmed();
    return words;
}

// The commands: the first word of each usage line after the program's name and [OPTIONS].
QStringList Prikazy() {
    QStringList out;
    static const QRegularExpression line(QStringLiteral(R"(^  orva-cli (?:\[OPTIONS\] )?([a-z]+))"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(Usage()); it.hasNext();) {
        const QString c = it.next().captured(1);
        if (!out.contains(c)) out << c;
    }
    return out;
}

// The names of an inventory's converters, in its order (nothing when it cannot be read).
QStringList Prevodniky(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    QJsonDocument doc;
    if (!CteniJson::Precti(f.read(CteniJson::kNejvic + 1), &doc).isEmpty()) return {};
    const QJsonArray list = doc.object().value(QLatin1String("converters")).toArray();
    for (const QJsonValue& e : list) {
        const QString name = e.toObject().value(QLatin1String("name")).toString();
        if (!name.isEmpty()) out << name;
    }
    return out;
}

}  // namespace

int Doplnovani(const QStringList& args, std::FILE* out) {
    const QString what = args.value(0);
    const QString arg = args.value(1);
    QStringList words;
    if (what == QLatin1String("commands")) {
        words = Prikazy();
    } else if (what == QLatin1String("options")) {
        words = Moznosti(std::nullopt);
    } else if (what == QLatin1String("flags")) {
        words = Moznosti(false);
    } else if (what == QLatin1String("values")) {
        words = Hodnoty(arg);
    } else if (what == QLatin1String("interfaces")) {
        for (const Rozhrani::TRadek& r : Rozhrani::Vsechna())
            if (Txxx730::Served(r.typ)) words << QString::fromStdString(r.Jmeno());
    } else if (what == QLatin1String("rates")) {
        // The rates of the interface named, or of the default one.
        const Rozhrani::TRadek* r =
            Rozhrani::PodleJmena(arg.isEmpty() ? std::string("com") : arg.toStdString());
        if (r)
            for (const std::uint32_t rate : r->Rychlosti()) words << QString::number(rate);
    } else if (what == QLatin1String("models")) {
        words = Hodnoty(QStringLiteral("MODEL:"));
    } else if (what == QLatin1String("ports")) {
        for (const auto& [port, device] : platform::MappedComDevices())
            words << QString::number(port);
    } else if (what == QLatin1String("devices")) {
        // The stable by-id names first, then the nodes.
        const std::vector<platform::TSerialDevice> devices = platform::ListSerialDevices();
        for (const platform::TSerialDevice& d : devices)
            if (!d.byId.empty()) words << QString::fromStdString(d.byId);
        for (const platform::TSerialDevice& d : devices) {
            const QString path = QString::fromStdString(d.path);
            if (!words.contains(path)) words << path;
        }
    } else if (what == QLatin1String("converters")) {
        words = Prevodniky(arg);
    } else if (what == QLatin1String("schemas")) {
        words = SchemaNames();
    } else {
        return 2;
    }
    for (const QString& w : words) Print(out, w + QLatin1Char('\n'));
    return 0;
}

}  // namespace Cli
