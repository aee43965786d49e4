// The fleet inventory and its checks, the lines its entries reach, the configuration each converter
// should hold and how it differs from what the converter holds.
#include "converters/Flotila.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "converters/CteniJson.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "converters/Vedeni.h"
#include "converters/Volby.h"
#include "link/Popis.h"
#include "link/Rozhrani.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"

namespace Flotila {

namespace {

// An unknown model falls back to the DefaultKX3916 configuration, so NactiInventar can still check
// the config keys of an entry whose model it has just reported.
Dekl::TORVA DefaultOf(const QString& model) {
    const Modely::TModel* m = Modely::Podle(model);
    return m ? m->vychozi() : Dekl::DefaultKX3916();
}

// Serves both the messages and the values handed on as command-line options, so a whole number
// must come out as plain digits.
QString ValueText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound of 1e18 keeps the cast within qint64, whose limit is about 9.2e18. Without
        // this branch 1000000 would be written by QString::number(double) with six significant
        // digits, as "1e+06".
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e18)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    // A JSON document holds only an array or an object at its top, so the value is wrapped in an
    // array and the brackets are cut off again: true becomes "[true]" and then "true".
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// The line of an entry's link options, in the words of their description; the interface's name
// when the options do not describe a link.
QString LineOf(const QStringList& args, const QJsonObject& link) {
    try {
        const Volby::Options o = Volby::Parse(args);
        return QString::fromStdString(Linka::Vedeni(Volby::PopisLinky(o).rozhrani));
    } catch (const Volby::UsageError&) {
        // A missing interface, or one that is not a text, gives "com".
        return link.value(QLatin1String("interface")).toString(QStringLiteral("com"));
    }
}

// Object members of a checked object that are not among the allowed keys, as messages.
void UnknownKeys(const QJsonObject& o, std::initializer_list<const char*> allowed,
                 const QString& where, QStringList* problems) {
    // The prefix `where` brings its own separator: with "defaults." a key foo is reported as
    // "defaults.foo: unknown key".
    for (const QString& key : o.keys()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == QLatin1String(a);
        if (!known)
            *problems << where + platform::Tisknutelne(key) + QStringLiteral(": ") +
                             QString::fromUtf8(ORVA_TEXT("Flotila", "unknown key"));
    }
}

// The link of one entry: the defaults' link with the entry's over it, as options.
void LinkOptions(const QJsonObject& link, const QString& where, QStringList* args,
                 QStringList* problems) {
    // Appends pairs of "--key" and value, the shape that LinkaSPrednosti later walks two by two. A
    // bad key is reported and left out while the rest are still checked, so args is complete only
    // when no problem was added.
    for (const QString& key : link.keys()) {
        const Volby::TVolbaLinky* found = Volby::VolbaLinky(key);
        const QString name = QStringLiteral("%1link.%2").arg(where, platform::Tisknutelne(key));
        if (!found) {
            *problems << name + QStringLiteral(": ") +
                             QString::fromUtf8(ORVA_TEXT("Flotila", "unknown key"));
            continue;
        }
        const QJsonValue v = link.value(key);
        if (found->druh == Volby::Druh::Cislo) {
            // The -1 is only a filler for a value that is no number; isDouble refuses such a value
            // whatever range the option has. Both ends of the range are allowed, and a fraction
            // such as 5.5 fails the trunc comparison.
            const double d = v.toDouble(-1);
            if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || d < found->od ||
                d > found->po) {
                *problems << name + QStringLiteral(": ") +
                                 QString::fromUtf8(
                                     ORVA_TEXT("Flotila",
                                               "wants a whole number from %1 to %2, not %3"))
                                     .arg(found->od)
                                     .arg(found->po)
                                     .arg(platform::Tisknutelne(ValueText(v)));
                continue;
            }
        } else if (!v.isString()) {
            *problems << name + QStringLiteral(": ") +
                             QString::fromUtf8(ORVA_TEXT("Flotila", "wants a text, not %1"))
                                 .arg(platform::Tisknutelne(ValueText(v)));
            continue;
        }
        *args << QStringLiteral("--") + key << ValueText(v);
    }
}

}  // namespace

// An unknown key gives false, just as a text key does, so false does not prove that the key
// exists.
bool KlicLinkyCiselny(const QString& key) {
    const Volby::TVolbaLinky* v = Volby::VolbaLinky(key);
    return v && v->druh == Volby::Druh::Cislo;
}
// Gathers problems instead of stopping at the first; it returns early only when the JSON cannot be
// read, is no object or has no list of converters. Each entry gets the defaults merged in, then
// its link and its fields are checked. The caller's list is touched only when there is no problem
// at all.
QStringList NactiInventar(const QByteArray& json, bool zapis, const KontrolaLinky& kontrola,
                          std::vector<TPolozka>* polozky) {
    QStringList problems;
    QJsonDocument doc;
    if (const QString problem = CteniJson::Precti(json, &doc); !problem.isEmpty()) return {problem};
    if (!doc.isObject())
        return {QString::fromUtf8(ORVA_TEXT("Flotila", "the inventory must be one JSON object"))};
    const QJsonObject top = doc.object();
    UnknownKeys(top, {"defaults", "converters"}, QString(), &problems);
    // An absent member is allowed, one of the wrong type is a problem. Either way toObject gives
    // an empty object, so the checks below go on without a special case.
    const QJsonValue defaultsValue = top.value(QLatin1String("defaults"));
    if (!defaultsValue.isUndefined() && !defaultsValue.isObject())
        problems << QStringLiteral("defaults: ") +
                        QString::fromUtf8(ORVA_TEXT("Flotila", "wants an object"));
    const QJsonObject defaults = defaultsValue.toObject();
    UnknownKeys(defaults, {"link", "config"}, QStringLiteral("defaults."), &problems);
    for (const char* key : {"link", "config"}) {
        const QJsonValue v = defaults.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isObject())
            problems << QStringLiteral("defaults.%1: ").arg(QLatin1String(key)) +
                            QString::fromUtf8(ORVA_TEXT("Flotila", "wants an object"));
    }
    const QJsonObject defaultLink = defaults.value(QLatin1String("link")).toObject();
    const QJsonObject defaultConfig = defaults.value(QLatin1String("config")).toObject();
    const QJsonValue list = top.value(QLatin1String("converters"));
    // There is nothing to check entry by entry, so the problems found so far are returned together
    // with this one.
    if (!list.isArray() || list.toArray().isEmpty()) {
        problems << QStringLiteral("converters: ") +
                        QString::fromUtf8(
                            ORVA_TEXT("Flotila", "wants a list of one or more converters"));
        return problems;
    }

    static const QRegularExpression goodName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    QMap<QString, QString> names;  // name -> where it was first given
    QMap<QString, QString> lines;  // line -> the entry that first uses it
    std::vector<TPolozka> out;
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject e = entries[i].toObject();
        const QString name = e.value(QLatin1String("name")).toString();
        // The last placeholder is filled with an empty text, which leaves a prefix such as
        // `converters[1] "gate-2": ` for the messages to follow. The arguments go in by one call,
        // so a %1 inside a name is not taken for a placeholder.
        const QString where =
            name.isEmpty() ? QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1]: %2"))
                                 .arg(QString::number(i), QString())
                           : QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1] \"%2\": %3"))
                                 .arg(QString::number(i), platform::Tisknutelne(name), QString());
        // Tested only after the prefix is built: toObject gave an empty object here, so the prefix
        // carries the index alone.
        if (!entries[i].isObject()) {
            problems << where + QString::fromUtf8(ORVA_TEXT("Flotila", "wants an object"));
            continue;
        }
        // The count of problems before this entry; an unchanged count further down means that the
        // entry has none of its own.
        const int before = static_cast<int>(problems.size());
        UnknownKeys(e, {"name", "model", "link", "config", "force"}, where, &problems);
        const QJsonValue forceValue = e.value(QLatin1String("force"));
        if (!forceValue.isUndefined() && !forceValue.isBool())
            problems << where + QStringLiteral("force: ") +
                            QString::fromUtf8(ORVA_TEXT("Flotila", "wants true or false"));
        // A "force" of the wrong type counts as false, so the entry's fields are still checked
        // against the narrower ranges.
        const bool sila = forceValue.toBool(false);

        // The first rule that fails is the only one reported for a name. The characters are
        // checked before the length, and only a name that passes every rule is stored, so `names`
        // keeps pointing at the first entry to use it.
        if (!e.value(QLatin1String("name")).isString() || name.isEmpty())
            problems << where + QString::fromUtf8(ORVA_TEXT(
                                    "Flotila", "name: missing (a text naming the converter)"));
        else if (!goodName.match(name).hasMatch() || name == QLatin1String(".") ||
                 name == QLatin1String(".."))
            problems << where + QString::fromUtf8(ORVA_TEXT(
                                    "Flotila",
                                    "name: may hold only letters, digits, \".\", \"_\" and \"-\""));
        else if (name.size() > kNejdelsiNazev)
            problems << where + QString::fromUtf8(
                                    ORVA_TEXT("Flotila",
                                              "name: has %1 characters, more than the %2 that "
                                              "fit in the name of its backup file"))
                                    .arg(name.size())
                                    .arg(kNejdelsiNazev);
        else if (names.contains(name))
            problems << where + QString::fromUtf8(ORVA_TEXT("Flotila", "name: also the name of %1"))
                                    .arg(names[name]);
        else
            names.insert(name, QStringLiteral("converters[%1]").arg(i));

        // A model that is no text gives an empty name here. The message below therefore prints the
        // JSON value itself: a number 3916 is shown as 3916, not as an empty text.
        const QJsonValue modelValue = e.value(QLatin1String("model"));
        const QString model = modelValue.toString();
        if (modelValue.isUndefined())
            problems << where + QString::fromUtf8(ORVA_TEXT("Flotila", "model: missing (%1)"))
                                    .arg(Modely::Nazvy());
        else if (!Modely::Podle(model))
            problems << where + QString::fromUtf8(ORVA_TEXT("Flotila", "model: %1 is none of %2"))
                                    .arg(platform::Tisknutelne(ValueText(modelValue)),
                                         Modely::Nazvy(QStringLiteral(", ")));

        // The link: the defaults with the entry's keys over them.
        for (const char* key : {"link", "config"}) {
            const QJsonValue v = e.value(QLatin1String(key));
            if (!v.isUndefined() && !v.isObject())
                problems << where + QLatin1String(key) + QStringLiteral(": ") +
                                QString::fromUtf8(ORVA_TEXT("Flotila", "wants an object"));
        }
        // The merge is key by key: defaults of interface "com" and baud 9600 under an entry with
        // only baud 19200 give "com" and 19200. An entry's link that is not an object was reported
        // above and adds nothing.
        QJsonObject link = defaultLink;
        const QJsonObject ownLink = e.value(QLatin1String("link")).toObject();
        for (auto it = ownLink.begin(); it != ownLink.end(); ++it)
            link.insert(it.key(), it.value());
        QStringList args;
        // Marks the count before the link is turned into options. The caller's check is run only
        // on a complete set of options, since one left out for a bad value could cause a second,
        // misleading message.
        const int linkProblems = static_cast<int>(problems.size());
        // The merged link is checked, so a bad key in the defaults is reported under each entry
        // that inherits it, with that entry's prefix.
        LinkOptions(link, where, &args, &problems);
        if (problems.size() == linkProblems && kontrola) {
            const QString problem = kontrola(args);
            if (!problem.isEmpty())
                problems << where + QStringLiteral("link: ") + platform::Tisknutelne(problem);
        }

        // The wanted fields: each checked on its own, so that a message names its key, then
        // together.
        QJsonObject config = defaultConfig;
        // Merged in the same way as the link: the entry's value replaces the default of the same
        // key, other defaults stay.
        const QJsonObject ownConfig = e.value(QLatin1String("config")).toObject();
        for (auto it = ownConfig.begin(); it != ownConfig.end(); ++it)
            config.insert(it.key(), it.value());
        bool configGood = true;
        for (auto it = config.begin(); it != config.end(); ++it) {
            if (!KonfiguraceJson::PoleKlice(it.key())) {
                problems << where + QStringLiteral("config.") + platform::Tisknutelne(it.key()) +
                                QStringLiteral(": ") +
                                QString::fromUtf8(ORVA_TEXT("Flotila", "unknown key"));
                configGood = false;
                continue;
            }
            // The fleet sets fields; the bits that no field covers stay as each converter holds
            // them.
            if (it.key() == QLatin1String(KonfiguraceJson::kKlicNevyuzitych)) {
                // Refused here by name although PoleKlice knows the key, so the unknown-key test
                // above does not catch it.
                problems << where + QStringLiteral("config.") + it.key() + QStringLiteral(": ") +
                                QString::fromUtf8(
                                    ORVA_TEXT("Flotila",
                                              "not a field: the bits that no field covers stay "
                                              "as the converter holds them (write --force puts "
                                              "a backup's back)"));
                configGood = false;
                continue;
            }
            Dekl::TORVA r;
            // Puts this one field over the model's default configuration, which ties a refusal to
            // its key. The result in r is thrown away; only the message counts.
            const QString problem =
                Pozadovana(DefaultOf(model), QJsonObject{{it.key(), it.value()}}, model, &r, sila);
            if (!problem.isEmpty()) {
                problems << where + QStringLiteral("config.%1: %2")
                                        .arg(it.key(), platform::Tisknutelne(problem));
                configGood = false;
            }
        }
        // The fields are tried together only when each passed alone; otherwise the same fault
        // would be told twice. This second pass finds combinations that are refused, such as a
        // character time or hold time out of range.
        if (configGood) {
            Dekl::TORVA r;
            // This check uses the model's defaults because no converter has been read yet. Planuj
            // repeats it over the values really held, so a good inventory can still be refused
            // there.
            const QString problem = Pozadovana(DefaultOf(model), config, model, &r, sila);
            if (!problem.isEmpty())
                problems << where + QStringLiteral("config: ") + platform::Tisknutelne(problem);
        }

        const QString line = LineOf(args, link);
        // Only a write needs one converter to a line. An entry with problems of its own neither
        // claims a line nor is blamed for sharing one. The comparison is by text here;
        // RozlisVedeni compares by what the link really reaches.
        if (zapis && problems.size() == before) {
            if (lines.contains(line))
                problems << where +
                                QString::fromUtf8(
                                    ORVA_TEXT("Flotila",
                                              "link: the same line as %1 (%2); a write goes to "
                                              "address 0, which every converter on a line answers"))
                                    .arg(lines[line], platform::Tisknutelne(line));
            else
                lines.insert(line, name.isEmpty() ? QStringLiteral("converters[%1]").arg(i)
                                                  : QStringLiteral("\"%1\"").arg(name));
        }
        // Entries with problems are added too, but the list is then not handed out. An entry that
        // is no object adds nothing and leaves a problem, so in a list that is handed out each
        // position equals the index in the inventory, which RozlisVedeni uses in its messages.
        out.push_back({name, model, args, line, config, sila});
    }
    // All or nothing: on any problem the caller's list stays as it was. A null polozky asks for
    // the check alone.
    if (problems.isEmpty() && polozky) *polozky = std::move(out);
    return problems;
}

// The pointer leads into the caller's vector and holds only until that vector is changed or
// destroyed. The comparison is case sensitive.
const TPolozka* Najdi(const std::vector<TPolozka>& polozky, const QString& nazev) {
    for (const TPolozka& p : polozky)
        if (p.Nazev == nazev) return &p;
    return nullptr;
}

// Expects `polozka` as strict pairs of option and value, as LinkOptions builds them. For example,
// an entry's "--interface com --port 3" under a command's "--device X" gives "--interface com
// --device X": --port falls because --device is of its group.
QStringList LinkaSPrednosti(const QStringList& polozka, const QStringList& prikaz) {
    // The link options that the command line gives, with the interface it names.
    QStringList dane;
    QString rozhrani;
    // A word counts as a link option only when another word follows as its value, so an option at
    // the very end is not recorded; it still reaches the result with the rest of the command.
    for (qsizetype i = 0; i + 1 < prikaz.size(); ++i) {
        const QString& a = prikaz[i];
        if (!a.startsWith(QLatin1String("--")) || !Volby::VolbaLinky(a.mid(2))) continue;
        dane << a.mid(2);
        // When the command names the interface more than once, the last one counts.
        if (a == QLatin1String("--interface")) rozhrani = prikaz[i + 1];
        // Steps over the value, so that a value that looks like an option is not read as one.
        ++i;
    }
    // The options that another interface of the command line takes; an interface of no name
    // takes none, and the parsing says so.
    const Rozhrani::TRadek* jine =
        rozhrani.isEmpty() ? nullptr : Rozhrani::PodleJmena(rozhrani.toStdString());
    // A mask of the option groups that the named interface takes. Zero also stands for "no
    // interface given", which is why the test below asks for rozhrani as well.
    const unsigned bere = jine ? jine->volby : 0;
    // An option of the command line replaces the entry's options of its group (--port and
    // --device, --bus and --slot), as it does the entry's own spelling of it.
    const auto skupinaDana = [&](unsigned skupina) {
        // The lookup cannot be null here: only keys that VolbaLinky knew were put into dane.
        for (const QString& key : dane)
            if (Volby::VolbaLinky(key)->rozhrani == skupina) return true;
        return false;
    };
    QStringList out;
    for (qsizetype i = 0; i + 1 < polozka.size(); i += 2) {
        const QString key = polozka[i].mid(2);
        const Volby::TVolbaLinky* v = Volby::VolbaLinky(key);
        // Group 0 means an option tied to no interface, or an unknown one. Such an option survives
        // a change of interface and falls only when the command gives the same key.
        const unsigned skupina = v ? v->rozhrani : 0;
        bool pryc =
            dane.contains(key) || (!rozhrani.isEmpty() && skupina != 0 && !(bere & skupina));
        // Only these two groups are replaced as a whole. In other groups an option given by the
        // command replaces just its own key, and the entry's remaining options stay beside it.
        if ((skupina == Rozhrani::kZarizeni || skupina == Rozhrani::kKarta) && skupinaDana(skupina))
            pryc = true;
        if (!pryc) out << polozka[i] << polozka[i + 1];
    }
    return out + prikaz;
}

// Walks the entries in order and links each to the earliest entry with which it shares a key.
// Changes only Vedeni, and only for entries after the first on a line; the entries must have their
// defaults merged already.
QStringList RozlisVedeni(std::vector<TPolozka>* polozky, bool zapis) {
    QStringList problems;
    std::map<QString, std::size_t> prvni;  // a line's key -> the first entry that reaches it
    for (std::size_t i = 0; i < polozky->size(); ++i) {
        TPolozka& p = (*polozky)[i];
        Volby::Options o;
        try {
            // An entry whose options cannot be parsed is reported and registers no keys, so later
            // entries are not compared with it.
            o = Volby::Parse(p.Linka);
        } catch (const Volby::UsageError& e) {
            problems << QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1] \"%2\": %3"))
                            .arg(QString::number(i), p.Nazev,
                                 QStringLiteral("link: ") + platform::Tisknutelne(e.message));
            continue;
        }
        // One link may be known by more than one key; a single key in common is enough to put two
        // entries on one line.
        const std::vector<Vedeni::TKlic> klice = Vedeni::Klice(o);
        const Vedeni::TKlic* spolecny = nullptr;
        std::size_t j = 0;
        for (const Vedeni::TKlic& k : klice) {
            const auto it = prvni.find(k.klic);
            if (it != prvni.end()) {
                spolecny = &k;
                j = it->second;
                break;
            }
        }
        // With zapis a shared line is a problem and the entry's keys are not registered, so later
        // clashes are told against the entry that was there first.
        if (spolecny && zapis) {
            const QString text =
                QString::fromUtf8(ORVA_TEXT("Flotila",
                                            "link: the same line as %1 (%2); a write goes to "
                                            "address 0, which every converter on a line answers"))
                    .arg(QStringLiteral("\"%1\"").arg((*polozky)[j].Nazev),
                         platform::Tisknutelne(spolecny->text));
            problems << QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1] \"%2\": %3"))
                            .arg(QString::number(i), p.Nazev, text);
            continue;
        }
        // One line is shown and run as its first entry spells it.
        if (spolecny) p.Vedeni = (*polozky)[j].Vedeni;
        // Emplace leaves keys already known as they are, and new ones point at the line's first
        // entry, not at this one. With keys {A}, {A, B} and {B}, the second entry stores B as
        // belonging to entry 0, so the third takes the Vedeni of entry 0 too.
        for (const Vedeni::TKlic& k : klice) prvni.emplace(k.klic, spolecny ? j : i);
    }
    return problems;
}

// Sets *wanted only on success; on a refusal the caller's value stays as it was. The value of
// `device` itself is not changed.
QString Pozadovana(const Dekl::TORVA& device, const QJsonObject& chtene, const QString& model,
                   Dekl::TORVA* wanted, bool sila, QStringList* mimo) {
    // Turns the held configuration into its JSON form, lays the wanted fields over it and reads
    // the whole back, so the rules for a configuration file apply here without a second copy of
    // them.
    QJsonObject o = QJsonDocument::fromJson(KonfiguraceJson::ToJson(device)).object();
    for (auto it = chtene.begin(); it != chtene.end(); ++it) o.insert(it.key(), it.value());
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    Dekl::TORVA r = device;
    // By force the values are taken as the registers can hold them, and the check of the character
    // and hold times below is skipped.
    if (sila) {
        const QString problem = KonfiguraceJson::FromJsonAsHeld(json, &r, model);
        if (!problem.isEmpty()) return problem.trimmed();
        // Looks at the whole result, so the list can also name values that the converter held
        // before and the inventory does not mention.
        if (mimo)
            *mimo = KonfiguraceJson::OutsideRanges(r, model, KonfiguraceJson::kDrziKonfigurace);
        *wanted = r;
        return {};
    }
    QString problem = KonfiguraceJson::FromJson(json, &r, model);
    if (problem.isEmpty()) {
        // The two times are computed only to learn whether they can be; their values are not used.
        // Both must succeed before the configuration is accepted.
        std::uint16_t cas = 0, pridrzeni = 0;
        if (Prevodnik::CasZnaku(r, &cas) && Prevodnik::DobaPridrzeni(r, &pridrzeni)) {
            *wanted = r;
            return {};
        }
        problem = QStringLiteral(
            "Incorrect parameter. (the character time or the hold time it gives is out of range)");
    }
    // Values that only the dialogs refuse are named each, with the way to write them anyway.
    Dekl::TORVA held = device;
    // A second, looser reading tells two kinds of refusal apart. If it succeeds and some values
    // lie outside the ranges, those are named with the hint about "force"; otherwise the first
    // problem is returned.
    if (KonfiguraceJson::FromJsonAsHeld(json, &held, model).isEmpty()) {
        const QStringList outside =
            KonfiguraceJson::OutsideRanges(held, model, KonfiguraceJson::kDrziKonfigurace);
        if (!outside.isEmpty())
            return outside.join(QStringLiteral("; ")) +
                   QStringLiteral(" (\"force\": true writes them as given)");
    }
    return problem.trimmed();
}

// Compares the raw registers as read, not decoded fields. Planuj decides by this list, and not by
// Zmeny, whether anything is to be written.
std::vector<std::uint8_t> RozdilneRegistry(const Prevodnik::TRegistry& held,
                                           const Dekl::TORVA& wanted) {
    return Prevodnik::RozdilneRegistry(held, Prevodnik::EncodeRegisters(wanted));
}

// Both sides go through JakDrzi first. Otherwise a short note from the inventory would count as a
// change against the same note padded with spaces in the converter.
std::vector<TZmena> Zmeny(const Dekl::TORVA& device, const Dekl::TORVA& wanted) {
    return KonfiguraceJson::Zmeny(Prevodnik::JakDrzi(device), Prevodnik::JakDrzi(wanted));
}

QString ZmenaText(const TZmena& z) {
    // A text is written as a JSON string, so its quotes show where it ends, trailing spaces
    // included; other values go through ValueText.
    auto text = [](const QJsonValue& v) {
        return v.isString()
                   ? QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1)
                   : ValueText(v);
    };
    return QStringLiteral("%1: %2 -> %3").arg(z.Pole, text(z.Pred), text(z.Po));
}

QString ZmenaPopis(const TZmena& z, const QLocale& locale) {
    const KonfiguraceJson::TPole* pole = KonfiguraceJson::PoleKlice(z.Pole);
    // A field without a description has no label, unit or list of items, so the plain form is
    // used.
    if (!pole) return ZmenaText(z);
    // These bits are shown as two hexadecimal digits, so that single bits can be compared: 26 is
    // shown as 0x1A.
    if (z.Pole == QLatin1String(KonfiguraceJson::kKlicNevyuzitych))
        return QString::asprintf("%s: 0x%02X \u2192 0x%02X", pole->popis,
                                 static_cast<unsigned>(z.Pred.toInteger()),
                                 static_cast<unsigned>(z.Po.toInteger()));
    const QString jednotka = QLatin1String(pole->jednotka);
    // The value as the dialog shows it, with its unit.
    auto text = [&](const QJsonValue& v) -> QString {
        if (v.isString()) {
            // The padding is cut before the text is quoted, as afterwards the closing quote would
            // stand behind it. A note of spaces alone is shown as "".
            QString t = v.toString();
            while (t.endsWith(u' ')) t.chop(1);
            return QString::fromUtf8(QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        }
        // A value that is no whole number becomes -1, which the list branch below shows as "code
        // -1" instead of reading outside the list.
        const qint64 n = v.toInteger(-1);
        if (pole->polozky) {
            // Must stay a reference: the test for rates below compares its address with that of
            // BaudItems(), and a copy would never match.
            const QStringList& polozky = pole->polozky();
            if (n < 0 || n >= polozky.size()) return QStringLiteral("code %1").arg(n);
            // In the list of rates the last item gets no unit. With 8 items, codes 0 to 6 would
            // end in " Bd" and code 7 would be shown as its bare text.
            const QString item = polozky.at(n);
            // The fixed rates are rates; the item "custom" names the other field.
            const bool rychlost =
                &polozky == &KonfiguraceJson::BaudItems() && n + 1 < polozky.size();
            return rychlost ? item + QStringLiteral(" Bd") : item;
        }
        if (z.Pole == QLatin1String("Presah"))
            return Prevodnik::FormatPresah(static_cast<std::uint32_t>(n), locale) + u' ' + jednotka;
        return QString::number(n) + u' ' + jednotka;
    };
    // Not const, because its unit is dropped below when both values end in the same one. In "9600
    // Bd → custom" only one side has a unit, so it stays.
    QString pred = text(z.Pred);
    const QString po = text(z.Po);
    // "0.200 → 1.500 ms" rather than "0.200 ms → 1.500 ms".
    for (const QLatin1String konec : {QLatin1String(" Bd"), QLatin1String(" ms")})
        if (pred.endsWith(konec) && po.endsWith(konec)) pred.chop(konec.size());
    return QStringLiteral("%1: %2 \u2192 %3").arg(QLatin1String(pole->popis), pred, po);
}

// Only 1 takes the singular; zero gives "0 registers".
QString PocetRegistru(std::size_t n) {
    return n == 1 ? QString::fromUtf8(ORVA_TEXT("Flotila", "1 register"))
                  : QString::fromUtf8(ORVA_TEXT("Flotila", "%1 registers")).arg(n);
}

// Keeps the order it is given, and an empty list gives an empty text. QString::number makes digits
// of each byte, where appending it directly could be taken as a character.
QString RegistryText(const std::vector<std::uint8_t>& regs) {
    QStringList l;
    for (const std::uint8_t r : regs) l << QString::number(r);
    return l.join(u' ');
}

}  // namespace Flotila
