// The fleet inventory and its checks, the register difference, register-list reads and writes, and
// plan, backup and apply over the converters of an inventory.
#include "converters/Flotila.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

#include "converters/CteniJson.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "converters/Volby.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"
#include "platform/WholeFile.h"

namespace Flotila {

namespace {

Dekl::TORVA DefaultOf(const QString& model) {
    const Modely::TModel* m = Modely::Podle(model);
    return m ? m->vychozi() : Dekl::DefaultKX3916();
}

QString ValueText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e18)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// The line a link reaches, as a text that two entries share when they share the line.
QString LineOf(const QJsonObject& link) {
    const QString iface = link.value(QLatin1String("interface")).toString(QStringLiteral("com"));
    auto number = [&](const char* key, qint64 fallback) {
        return QString::number(link.value(QLatin1String(key)).toInteger(fallback));
    };
    const Rozhrani::TRadek* r = Rozhrani::PodleJmena(iface.toStdString());
    if (!r) return iface;
    const QString name = QString::fromStdString(r->Nazev());
    if (r->volby & Rozhrani::kZarizeni) {
        const QString device = link.value(QLatin1String("device")).toString();
        return device.isEmpty()
                   ? QString::fromUtf8(ORVA_TEXT("Vedeni", "serial port COM%1"))
                         .arg(number("port", 1))
                   : QString::fromUtf8(ORVA_TEXT("Vedeni", "serial device %1")).arg(device);
    }
    if (r->volby & Rozhrani::kUsb)
        return link.contains(QLatin1String("serial"))
                   ? QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 module %2"))
                         .arg(name, number("serial", 0))
                   : QString::fromUtf8(ORVA_TEXT("Vedeni", "the first %1 module")).arg(name);
    if (r->volby & Rozhrani::kLan)
        return QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 module %2 UDP port %3"))
            .arg(name, link.value(QLatin1String("ip")).toString(), number("udp-port", 5000));
    QString where = link.contains(QLatin1String("bus"))
                        ? QString::fromUtf8(ORVA_TEXT("Vedeni", "%1 card at bus %2 slot %3"))
                              .arg(name, number("bus", 0), number("slot", 0))
                        : QString::fromUtf8(ORVA_TEXT("Vedeni", "the first %1 card")).arg(name);
    if (r->volby & Rozhrani::kEuart)
        where += QStringLiteral(" EUART%1").arg(number("uart", 0).toInt() + 1);
    return where;
}

// Object members of a checked object that are not among the allowed keys, as messages.
void UnknownKeys(const QJsonObject& o, std::initializer_list<const char*> allowed,
                 const QString& where, QStringList* problems) {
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

bool KlicLinkyCiselny(const QString& key) {
    const Volby::TVolbaLinky* v = Volby::VolbaLinky(key);
    return v && v->druh == Volby::Druh::Cislo;
}
QStringList NactiInventar(const QByteArray& json, bool zapis, const KontrolaLinky& kontrola,
                          std::vector<TPolozka>* polozky) {
    QStringList problems;
    QJsonDocument doc;
    if (const QString problem = CteniJson::Precti(json, &doc); !problem.isEmpty()) return {problem};
    if (!doc.isObject())
        return {QString::fromUtf8(ORVA_TEXT("Flotila", "the inventory must be one JSON object"))};
    const QJsonObject top = doc.object();
    UnknownKeys(top, {"defaults", "converters"}, QString(), &problems);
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
        const QString where =
            name.isEmpty() ? QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1]: %2"))
                                 .arg(QString::number(i), QString())
                           : QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1] \"%2\": %3"))
                                 .arg(QString::number(i), platform::Tisknutelne(name), QString());
        if (!entries[i].isObject()) {
            problems << where + QString::fromUtf8(ORVA_TEXT("Flotila", "wants an object"));
            continue;
        }
        const int before = static_cast<int>(problems.size());
        UnknownKeys(e, {"name", "model", "link", "config", "force"}, where, &problems);
        const QJsonValue forceValue = e.value(QLatin1String("force"));
        if (!forceValue.isUndefined() && !forceValue.isBool())
            problems << where + QStringLiteral("force: ") +
                            QString::fromUtf8(ORVA_TEXT("Flotila", "wants true or false"));
        const bool sila = forceValue.toBool(false);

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
        QJsonObject link = defaultLink;
        const QJsonObject ownLink = e.value(QLatin1String("link")).toObject();
        for (auto it = ownLink.begin(); it != ownLink.end(); ++it)
            link.insert(it.key(), it.value());
        QStringList args;
        const int linkProblems = static_cast<int>(problems.size());
        LinkOptions(link, where, &args, &problems);
        if (problems.size() == linkProblems && kontrola) {
            const QString problem = kontrola(args);
            if (!problem.isEmpty())
                problems << where + QStringLiteral("link: ") + platform::Tisknutelne(problem);
        }

        // The wanted fields: each checked on its own, so that a message names its key, then
        // together.
        QJsonObject config = defaultConfig;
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
            const QString problem =
                Pozadovana(DefaultOf(model), QJsonObject{{it.key(), it.value()}}, model, &r, sila);
            if (!problem.isEmpty()) {
                problems << where + QStringLiteral("config.%1: %2")
                                        .arg(it.key(), platform::Tisknutelne(problem));
                configGood = false;
            }
        }
        if (configGood) {
            Dekl::TORVA r;
            const QString problem = Pozadovana(DefaultOf(model), config, model, &r, sila);
            if (!problem.isEmpty())
                problems << where + QStringLiteral("config: ") + platform::Tisknutelne(problem);
        }

        const QString line = LineOf(link);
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
        out.push_back({name, model, args, line, config, sila});
    }
    if (problems.isEmpty() && polozky) *polozky = std::move(out);
    return problems;
}

const TPolozka* Najdi(const std::vector<TPolozka>& polozky, const QString& nazev) {
    for (const TPolozka& p : polozky)
        if (p.Nazev == nazev) return &p;
    return nullptr;
}

QStringList LinkaSPrednosti(const QStringList& polozka, const QStringList& prikaz) {
    // The link options that the command line gives, with the interface it names.
    QStringList dane;
    QString rozhrani;
    for (qsizetype i = 0; i + 1 < prikaz.size(); ++i) {
        const QString& a = prikaz[i];
        if (!a.startsWith(QLatin1String("--")) || !Volby::VolbaLinky(a.mid(2))) continue;
        dane << a.mid(2);
        if (a == QLatin1String("--interface")) rozhrani = prikaz[i + 1];
        ++i;
    }
    // The options that another interface of the command line takes; an interface of no name
    // takes none, and the parsing says so.
    const Rozhrani::TRadek* jine =
        rozhrani.isEmpty() ? nullptr : Rozhrani::PodleJmena(rozhrani.toStdString());
    const unsigned bere = jine ? jine->volby : 0;
    // An option of the command line replaces the entry's options of its group (--port and
    // --device, --bus and --slot), as it does the entry's own spelling of it.
    const auto skupinaDana = [&](unsigned skupina) {
        for (const QString& key : dane)
            if (Volby::VolbaLinky(key)->rozhrani == skupina) return true;
        return false;
    };
    QStringList out;
    for (qsizetype i = 0; i + 1 < polozka.size(); i += 2) {
        const QString key = polozka[i].mid(2);
        const Volby::TVolbaLinky* v = Volby::VolbaLinky(key);
        const unsigned skupina = v ? v->rozhrani : 0;
        bool pryc =
            dane.contains(key) || (!rozhrani.isEmpty() && skupina != 0 && !(bere & skupina));
        if ((skupina == Rozhrani::kZarizeni || skupina == Rozhrani::kKarta) && skupinaDana(skupina))
            pryc = true;
        if (!pryc) out << polozka[i] << polozka[i + 1];
    }
    return out + prikaz;
}

QStringList RozlisVedeni(std::vector<TPolozka>* polozky, bool zapis) {
    QStringList problems;
    std::map<QString, std::size_t> prvni;  // a line's key -> the first entry that reaches it
    for (std::size_t i = 0; i < polozky->size(); ++i) {
        TPolozka& p = (*polozky)[i];
        Volby::Options o;
        try {
            o = Volby::Parse(p.Linka);
        } catch (const Volby::UsageError& e) {
            problems << QString::fromUtf8(ORVA_TEXT("Flotila", "converters[%1] \"%2\": %3"))
                            .arg(QString::number(i), p.Nazev,
                                 QStringLiteral("link: ") + platform::Tisknutelne(e.message));
            continue;
        }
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
        for (const Vedeni::TKlic& k : klice) prvni.emplace(k.klic, spolecny ? j : i);
    }
    return problems;
}

QString Pozadovana(const Dekl::TORVA& device, const QJsonObject& chtene, const QString& model,
                   Dekl::TORVA* wanted, bool sila, QStringList* mimo) {
    QJsonObject o = QJsonDocument::fromJson(KonfiguraceJson::ToJson(device)).object();
    for (auto it = chtene.begin(); it != chtene.end(); ++it) o.insert(it.key(), it.value());
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    Dekl::TORVA r = device;
    if (sila) {
        const QString problem = KonfiguraceJson::FromJsonAsHeld(json, &r, model);
        if (!problem.isEmpty()) return problem.trimmed();
        if (mimo)
            *mimo = KonfiguraceJson::OutsideRanges(r, model, KonfiguraceJson::kDrziKonfigurace);
        *wanted = r;
        return {};
    }
    QString problem = KonfiguraceJson::FromJson(json, &r, model);
    if (problem.isEmpty()) {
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
    if (KonfiguraceJson::FromJsonAsHeld(json, &held, model).isEmpty()) {
        const QStringList outside =
            KonfiguraceJson::OutsideRanges(held, model, KonfiguraceJson::kDrziKonfigurace);
        if (!outside.isEmpty())
            return outside.join(QStringLiteral("; ")) +
                   QStringLiteral(" (\"force\": true writes them as given)");
    }
    return problem.trimmed();
}

std::vector<std::uint8_t> RozdilneRegistry(const Prevodnik::TRegistry& held,
                                           const Dekl::TORVA& wanted) {
    return Prevodnik::RozdilneRegistry(held, Prevodnik::EncodeRegisters(wanted));
}

std::vector<TZmena> Zmeny(const Dekl::TORVA& device, const Dekl::TORVA& wanted) {
    return KonfiguraceJson::Zmeny(Prevodnik::JakDrzi(device), Prevodnik::JakDrzi(wanted));
}

QString ZmenaText(const TZmena& z) {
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
    if (!pole) return ZmenaText(z);
    if (z.Pole == QLatin1String(KonfiguraceJson::kKlicNevyuzitych))
        return QString::asprintf("%s: 0x%02X \u2192 0x%02X", pole->popis,
                                 static_cast<unsigned>(z.Pred.toInteger()),
                                 static_cast<unsigned>(z.Po.toInteger()));
    const QString jednotka = QLatin1String(pole->jednotka);
    // The value as the dialog shows it, with its unit.
    auto text = [&](const QJsonValue& v) -> QString {
        if (v.isString()) {
            QString t = v.toString();
            while (t.endsWith(u' ')) t.chop(1);
            return QString::fromUtf8(QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        }
        const qint64 n = v.toInteger(-1);
        if (pole->polozky) {
            const QStringList& polozky = pole->polozky();
            if (n < 0 || n >= polozky.size()) return QStringLiteral("code %1").arg(n);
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
    QString pred = text(z.Pred);
    const QString po = text(z.Po);
    // "0.200 → 1.500 ms" rather than "0.200 ms → 1.500 ms".
    for (const QLatin1String konec : {QLatin1String(" Bd"), QLatin1String(" ms")})
        if (pred.endsWith(konec) && po.endsWith(konec)) pred.chop(konec.size());
    return QStringLiteral("%1: %2 \u2192 %3").arg(QLatin1String(pole->popis), pred, po);
}

QString PocetRegistru(std::size_t n) {
    return n == 1 ? QString::fromUtf8(ORVA_TEXT("Flotila", "1 register"))
                  : QString::fromUtf8(ORVA_TEXT("Flotila", "%1 registers")).arg(n);
}

QString RegistryText(const std::vector<std::uint8_t>& regs) {
    QStringList l;
    for (const std::uint8_t r : regs) l << QString::number(r);
    return l.join(u' ');
}

namespace {

QString LinkFailure(const Dekl::TData& dat, std::int32_t code) {
    QString text = Spojeni::CodeText(dat.Rozhrani, static_cast<std::uint32_t>(code));
    const std::string detail = Txxx730::LinkDetail(dat.HNDL);
    if (!detail.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(detail));
    return text;
}

// Everything the command does with one converter, on its own link.
TVysledek ProvedJeden(const TPolozka& p, const TBeh& beh,
                      const std::function<void(const QString&)>& krok) {
    TVysledek out;
    auto failed = [&](const QString& why) {
        out.Stav = TStav::Selhal;
        out.Chyba = why;
        return out;
    };
    // Stopped by the run's stop: `proc` says when, with who stopped it as %1.
    auto stopped = [&](const char* proc) {
        out.Stav = TStav::Zastaven;
        out.Chyba = QString::fromUtf8(proc).arg(beh.Zastavil());
        return out;
    };
    if (beh.Zastavit()) {
        out.Chyba = QString::fromUtf8(ORVA_TEXT("Flotila", "not started: stopped by %1"))
                        .arg(beh.Zastavil());
        return out;
    }
    Dekl::TData dat;
    QString why;
    krok(QString::fromUtf8(ORVA_TEXT("Flotila", "connecting")));
    if (!beh.Pripoj(p.Linka, &dat, &why)) {
        // A stop while connecting: the link gave up waiting, nothing was written.
        if (!beh.Zastavit()) return failed(why);
        return stopped(ORVA_TEXT("Flotila", "stopped by %1 while connecting: nothing was written"));
    }
    struct Odpojeni {
        const TBeh& beh;
        Dekl::TData* dat;
        ~Odpojeni() { beh.Odpoj(dat); }
    } odpojeni{beh, &dat};

    // Another model reads the same registers differently: it is left as it is.
    const QString typVerze = QString(dat.TypVerze).remove(QChar(0)).trimmed();
    out.Identifikace = typVerze.isNull() ? QStringLiteral("") : typVerze;
    out.IdentitaLinky = QString::fromStdString(Txxx730::LinkIdentity(dat.HNDL)).remove(QChar(0));
    const QString named = Prevodnik::IdentifikovanyModel(dat.TypVerze);
    if (!named.isEmpty() && named != p.Model)
        return failed(
            QString::fromUtf8(ORVA_TEXT("Flotila",
                                        "the converter identifies as a %1, not a %2: nothing was "
                                        "read or written"))
                .arg(named, p.Model));
    if (named.isEmpty())
        out.Varovani << QString::fromUtf8(
                            ORVA_TEXT("Flotila",
                                      "the device identifies as \"%1\", which names no known "
                                      "model; taken as a %2"))
                            .arg(typVerze, p.Model);

    using Prevodnik::Vysledek;
    Prevodnik::TRegistry held{};
    Prevodnik::TPrubeh prubeh;
    const int total = static_cast<int>(Prevodnik::Poradi().size());
    auto reading = [&](int n, std::uint8_t, std::uint8_t) {
        krok(QString::fromUtf8(ORVA_TEXT("Flotila", "reading %1/%2")).arg(n).arg(total));
    };
    const Vysledek cteni =
        Prevodnik::CtiRegistry(&dat, Prevodnik::Poradi(), &held, {beh.Zastavit, reading}, &prubeh);
    if (cteni != Vysledek::Uspech) {
        if (cteni == Vysledek::ChybaLinky)
            return failed(QString::fromUtf8(ORVA_TEXT("Flotila", "read: %1"))
                              .arg(LinkFailure(dat, prubeh.Kod)));
        return stopped(ORVA_TEXT("Flotila", "stopped by %1 during the read: nothing was written"));
    }
    const Dekl::TORVA device = Prevodnik::DecodeRegisters(held);
    // Values that the dialogs do not offer: a backup of them goes back only by force.
    for (const QString& value :
         KonfiguraceJson::OutsideRanges(device, p.Model, KonfiguraceJson::kDrziPrevodnik))
        out.Varovani << QString::fromUtf8(
                            ORVA_TEXT("Flotila",
                                      "%1; a backup of it goes back with write --force "
                                      "or an entry's \"force\": true"))
                            .arg(value);

    out.Pred = KonfiguraceJson::ToJson(device, p.Model);
    if (!beh.Adresar.isEmpty()) {
        const QString path = QDir(beh.Adresar).filePath(p.Nazev + QStringLiteral(".json"));
        // The name is replaced itself, never written through: a link there leads nowhere.
        const QString error = platform::WriteWholeFile(path, out.Pred + "\n");
        if (!error.isEmpty())
            return failed(QString::fromUtf8(ORVA_TEXT("Flotila", "cannot save %1: %2"))
                              .arg(path, beh.Co == Prikaz::Aplikace
                                             ? QString::fromUtf8(
                                                   ORVA_TEXT("Flotila", "%1; nothing was written"))
                                                   .arg(error)
                                             : error));
        out.Soubor = path;
    }
    if (beh.Co == Prikaz::Zaloha) {
        out.Stav = TStav::Ulozen;
        return out;
    }

    Dekl::TORVA wanted;
    QStringList mimo;
    const QString problem = Pozadovana(device, p.Konfigurace, p.Model, &wanted, p.Sila, &mimo);
    for (const QString& value : mimo)
        out.Varovani << QString::fromUtf8(ORVA_TEXT("Flotila", "as given: %1")).arg(value);
    if (!problem.isEmpty())
        return failed(QString::fromUtf8(
                          ORVA_TEXT("Flotila",
                                    "what the converter holds, with the inventory's fields over "
                                    "it, is refused (give the field in the inventory): %1"))
                          .arg(problem));
    out.Zmeny = Zmeny(device, wanted);
    out.KZapisu = RozdilneRegistry(held, wanted);
    if (out.KZapisu.empty()) {
        out.Stav = TStav::Beze;
        return out;
    }
    if (beh.Co == Prikaz::Plan) {
        out.Stav = TStav::Zmenil;
        return out;
    }

    // A stop asked for while the converter was being read: nothing is written to it.
    auto nezapsan = [&] {
        out.Nezapsane = out.KZapisu;
        return stopped(
            ORVA_TEXT("Flotila", "stopped by %1 before the write: the converter is unchanged"));
    };
    if (beh.Zastavit()) return nezapsan();
    const Prevodnik::TRegistry target = Prevodnik::EncodeRegisters(wanted);
    auto writing = [&](int n, std::uint8_t, std::uint8_t) {
        krok(QString::fromUtf8(ORVA_TEXT("Flotila", "writing %1/%2"))
                 .arg(n)
                 .arg(out.KZapisu.size()));
    };
    const Vysledek z =
        Prevodnik::ZapisRegistry(&dat, out.KZapisu, target, {beh.Zastavit, writing}, &prubeh);
    out.Zapsane = prubeh.Hotove;
    out.Nejiste = prubeh.Nejiste;
    out.Nezapsane = prubeh.Zbyle;
    if (z == Vysledek::Zastaveno) {
        if (out.Zapsane.empty() && out.Nejiste.empty()) return nezapsan();  // nothing went out
        out.Stav = TStav::Zastaven;
        out.Chyba =
            QString::fromUtf8(ORVA_TEXT("Flotila",
                                        "stopped by %1 after %2 of %3 registers: the converter now "
                                        "holds a mix of old and new values"))
                .arg(beh.Zastavil())
                .arg(out.Zapsane.size())
                .arg(out.KZapisu.size());
        return out;
    }
    if (z == Vysledek::ChybaLinky && !out.Nejiste.empty()) {
        // The converter took the write; only the read that checks it went unanswered.
        return failed((out.Zapsane.empty()
                           ? QString::fromUtf8(ORVA_TEXT(
                                 "Flotila",
                                 "write of register %1 answered, its read back: %2; register "
                                 "%1 may already hold the new value"))
                           : QString::fromUtf8(ORVA_TEXT(
                                 "Flotila",
                                 "write of register %1 answered, its read back: %2; register "
                                 "%1 may already hold the new value, and the converter holds a "
                                 "mix of old and new values")))
                          .arg(QString::number(out.Nejiste.front()), LinkFailure(dat, prubeh.Kod)));
    }
    if (z == Vysledek::ChybaLinky || z == Vysledek::Neprobehlo)
        return failed(
            QString::fromUtf8(ORVA_TEXT("Flotila", "write of register %1: %2"))
                .arg(QString::number(out.Nezapsane.front()),
                     out.Zapsane.empty()
                         ? LinkFailure(dat, prubeh.Kod)
                         : QString::fromUtf8(
                               ORVA_TEXT("Flotila",
                                         "%1; the converter now holds a mix of old and new values"))
                               .arg(LinkFailure(dat, prubeh.Kod))));
    if (z == Vysledek::ChybaZapisu)
        return failed(QString::fromUtf8(
                          ORVA_TEXT("Flotila",
                                    "write of register %1: Write error. (it reads back otherwise)"))
                          .arg(out.Nezapsane.front()));

    // Read back: the converter must now hold what was wanted, every register of it.
    Prevodnik::TRegistry after{};
    auto checking = [&](int n, std::uint8_t, std::uint8_t) {
        krok(QString::fromUtf8(ORVA_TEXT("Flotila", "reading back %1/%2")).arg(n).arg(total));
    };
    const Vysledek kontrola =
        Prevodnik::CtiRegistry(&dat, Prevodnik::Poradi(), &after, {{}, checking}, &prubeh);
    if (kontrola == Vysledek::Zastaveno)
        return stopped(ORVA_TEXT("Flotila",
                                 "stopped by %1 while reading back: every register was written, "
                                 "not every one checked"));
    if (kontrola != Vysledek::Uspech)
        return failed(QString::fromUtf8(ORVA_TEXT("Flotila", "read back: %1"))
                          .arg(LinkFailure(dat, prubeh.Kod)));
    const std::vector<std::uint8_t> differ = Prevodnik::RozdilneRegistry(after, target);
    if (!differ.empty())
        return failed(
            QString::fromUtf8(
                ORVA_TEXT("Flotila", "read back: registers %1 differ from what was written"))
                .arg(RegistryText(differ)));
    out.Stav = TStav::Zmenen;
    return out;
}

}  // namespace

std::vector<TVysledek> Proved(const std::vector<TPolozka>& polozky, const TBeh& beh) {
    std::vector<TVysledek> vysledky(polozky.size());
    if (polozky.empty()) return vysledky;
    // The lines, in the order the inventory first names them.
    QStringList vedeni;
    std::vector<std::vector<std::size_t>> naVedeni;
    for (std::size_t i = 0; i < polozky.size(); ++i) {
        qsizetype k = vedeni.indexOf(polozky[i].Vedeni);
        if (k < 0) {
            vedeni << polozky[i].Vedeni;
            naVedeni.emplace_back();
            k = vedeni.size() - 1;
        }
        naVedeni[static_cast<std::size_t>(k)].push_back(i);
    }
    const int jobs = std::min<int>(beh.Jobs > 0 ? beh.Jobs : 8, static_cast<int>(vedeni.size()));

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t line = next++; line < naVedeni.size(); line = next++) {
            for (const std::size_t i : naVedeni[line]) {
                vysledky[i] = ProvedJeden(polozky[i], beh, [&](const QString& krok) {
                    if (beh.Krok) beh.Krok(i, krok);
                });
                if (beh.Hotovo) beh.Hotovo(i, vysledky[i]);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    return vysledky;
}

QString StavTextem(TStav stav) {
    switch (stav) {
        case TStav::Ulozen:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "saved"));
        case TStav::Beze:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "unchanged"));
        case TStav::Zmenil:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "would-change"));
        case TStav::Zmenen:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "changed"));
        case TStav::Selhal:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "failed"));
        case TStav::Zastaven:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "stopped"));
        case TStav::Vynechan:
            break;
    }
    return QString::fromUtf8(ORVA_TEXT("Flotila", "skipped"));
}

QString Pocet(std::size_t n) {
    return n == 1 ? QString::fromUtf8(ORVA_TEXT("Flotila", "1 converter"))
                  : QString::fromUtf8(ORVA_TEXT("Flotila", "%1 converters")).arg(n);
}

QString Souhrn(const std::vector<TVysledek>& vysledky) {
    QStringList parts;
    for (const TStav s : kStavy) {
        const auto n = std::count_if(vysledky.begin(), vysledky.end(),
                                     [&](const TVysledek& r) { return r.Stav == s; });
        if (n > 0) parts << QStringLiteral("%1 %2").arg(n).arg(StavTextem(s));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace Flotila
