// orva-cli __complete: the word lists of the shell's completion, from the table of commands and
// the program's other tables.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/Prikazy.h"
#include "converters/CteniJson.h"
#include "converters/Modely.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"

namespace Cli {

namespace {

// Every option of the command line, each once: the commands' own options in the usage's order,
// those before any command, the link options, then the rest of the table of options.
QStringList Moznosti() {
    QStringList out;
    auto add = [&](const QString& o) {
        if (!out.contains(o)) out << o;
    };
    for (const TPrikaz& p : Prikazy())
        for (const char* v : p.volby) add(QLatin1String(v));
    for (const TVolba& v : VolbyPrikazu())
        if (v.skupina == Skupina::Pred) add(QLatin1String(v.jmeno));
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky())
        add(QStringLiteral("--") + QLatin1String(v.jmeno));
    for (const TVolba& v : VolbyPrikazu()) add(QLatin1String(v.jmeno));
    return out;
}

// The words that an option's value or a command's word argument is one of: "--parity" even, odd,
// none; "fleet" plan, backup, apply.
QStringList Hodnoty(const QString& word) {
    QStringList out;
    if (const TPrikaz* p = NajdiPrikaz(word)) {
        for (const char* w : p->slova) out << QLatin1String(w);
    } else if (const Volby::TVolbaLinky* v =
                   word.startsWith(QLatin1String("--")) ? Volby::VolbaLinky(word.mid(2)) : nullptr;
               v && v->druh == Volby::Druh::Vyber) {
        for (const char* w : v->vyber) out << QLatin1String(w);
    }
    return out;
}

// What an option's value is, as completion offers it: the name of a word list ("interfaces",
// "rates", "values", "ports", "devices", "converters"), "dir", "file" or "json" (a JSON file);
// "flag" for an option without a value, nothing for a value that nothing lists or an unknown
// option.
QString Hodnota(const QString& volba) {
    if (const TVolba* v = VolbaPrikazu(volba))
        return v->hodnota ? QLatin1String(v->doplneni) : QStringLiteral("flag");
    const Volby::TVolbaLinky* v =
        volba.startsWith(QLatin1String("--")) ? Volby::VolbaLinky(volba.mid(2)) : nullptr;
    if (!v) return {};
    const std::string_view jmeno(v->jmeno);
    if (jmeno == "interface") return QStringLiteral("interfaces");
    if (jmeno == "baud") return QStringLiteral("rates");
    if (jmeno == "port") return QStringLiteral("ports");
    if (jmeno == "device") return QStringLiteral("devices");
    return v->druh == Volby::Druh::Vyber ? QStringLiteral("values") : QString();
}

// What the next argument of a command is, after its words so far (the command word first):
// "models", "schemas", "values" (the command's words), "file" (a JSON file), nothing. With a
// converter of an inventory the model may be left out: the argument after it is offered where
// there is one.
QString Dalsi(const QStringList& slova, bool prevodnik) {
    const TPrikaz* p = NajdiPrikaz(slova.value(0));
    if (!p) return {};
    const qsizetype n = slova.size() - 1;
    std::vector<Argument> argumenty(p->argumenty.begin(), p->argumenty.end());
    if (prevodnik && p->PresLinku()) {
        std::vector<Argument> bezModelu = argumenty;
        std::erase(bezModelu, Argument::Model);
        if (n < static_cast<qsizetype>(bezModelu.size())) argumenty = bezModelu;
    }
    if (n >= static_cast<qsizetype>(argumenty.size())) return {};
    switch (argumenty[static_cast<std::size_t>(n)]) {
        case Argument::Model:
            return QStringLiteral("models");
        case Argument::Soubor:
            return QStringLiteral("file");
        case Argument::Slovo:
            return QStringLiteral("values");
        case Argument::Schema:
            return QStringLiteral("schemas");
        case Argument::Cislo:
            break;
    }
    return {};
}

// The names of an inventory's converters, in its order (nothing when it cannot be read).
QStringList JmenaPrevodniku(const QString& file) {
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
        for (const TPrikaz& p : Prikazy()) words << QLatin1String(p.jmeno);
    } else if (what == QLatin1String("options")) {
        words = Moznosti();
    } else if (what == QLatin1String("flags")) {
        for (const QString& o : Moznosti())
            if (!SHodnotou(o)) words << o;
    } else if (what == QLatin1String("values")) {
        words = Hodnoty(arg);
    } else if (what == QLatin1String("value")) {
        words << Hodnota(arg);
    } else if (what == QLatin1String("argument")) {
        const bool prevodnik = arg == QLatin1String("--converter");
        words << Dalsi(args.mid(prevodnik ? 2 : 1), prevodnik);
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
        for (const Modely::TModel& m : Modely::Vsechny()) words << m.Nazev();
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
        words = JmenaPrevodniku(arg);
    } else if (what == QLatin1String("schemas")) {
        words = SchemaNames();
    } else {
        return 2;
    }
    for (const QString& w : words)
        if (!w.isEmpty()) Print(out, w + QLatin1Char('\n'));
    return 0;
}

}  // namespace Cli
