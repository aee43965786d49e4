// Tests of what fits orva-cli into the Linux toolbox: --version, the JSON Schemas and the words
// of the shell's completion, each held to the program's own tables and checks.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <set>

#include "cli/Cli.h"
#include "cli/Doktor.h"
#include "converters/Flotila.h"
#include "converters/FlotilaBeh.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Volby.h"
#include "data/Cp1250.h"
#include "link/Rozhrani.h"
#include "platform/Doktor.h"
#include "tests/CliRun.h"

namespace {

using cli_run::Outcome;
using cli_run::RunCli;

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QJsonObject Schema(const char* name) {
    return QJsonDocument::fromJson(Cli::SchemaText(QLatin1String(name))).object();
}

QStringList Strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& x : v.toArray()) out << x.toString();
    return out;
}

std::vector<std::uint32_t> Numbers(const QJsonValue& v) {
    std::vector<std::uint32_t> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(static_cast<std::uint32_t>(x.toInteger()));
    return out;
}

// ---- --version ---------------------------------------------------------------------------------

TEST(Version, EachProgramPrintsItsNameAndTheProjectVersion) {
    const Outcome o = RunCli({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, QStringLiteral("orva-cli " ORVA_PROJECT_VERSION "\n"));
    EXPECT_TRUE(o.err.isEmpty());

    // The programs themselves; the desktop program with no display at all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    const struct {
        const char* program;
        const char* name;
    } rows[] = {
        {ORVA_CLI, "orva-cli"},
        {ORVA_SIM, "orva-sim"},
#ifdef ORVA_GUI_PROGRAM
        {ORVA_GUI_PROGRAM, "orva"},
#endif
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromLocal8Bit(row.program), {QStringLiteral("--version")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
                  QStringLiteral("%1 " ORVA_PROJECT_VERSION "\n").arg(QLatin1String(row.name)));
    }
}

// ---- orva-cli schema ---------------------------------------------------------------------------

TEST(Schema, PrintsTheInstalledFilesByNameAndListsThem) {
    const Outcome list = RunCli({"schema"});
    EXPECT_EQ(list.status, 0);
    QStringList listed;
    for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts))
        listed << line.section(u' ', 0, 0);
    EXPECT_EQ(listed, Cli::SchemaNames());
    for (const QString& name : Cli::SchemaNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString file = QStringLiteral("orva-%1.schema.json").arg(name);
        const QByteArray installed = ReadFile(QStringLiteral(ORVA_SOURCE_DIR "/schemas/") + file);
        const Outcome o = RunCli({"schema", name});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.toUtf8(), installed);
        // The file's own name is taken too, with or without its ending.
        EXPECT_EQ(RunCli({"schema", file}).out, o.out);
        EXPECT_EQ(RunCli({"schema", "orva-" + name}).out, o.out);
        const QJsonObject schema = QJsonDocument::fromJson(installed).object();
        EXPECT_EQ(schema.value("$schema").toString(),
                  QStringLiteral("https://json-schema.org/draft/2020-12/schema"));
    }
    EXPECT_TRUE(Cli::SchemaNames().contains(QStringLiteral("config")));
    // --help names each of them.
    for (const QString& name : Cli::SchemaNames())
        EXPECT_TRUE(Cli::Help().contains(name)) << name.toStdString();
    for (const QStringList& bad :
         {QStringList{"schema", "settings"}, QStringList{"schema", "config", "inventory"}}) {
        const Outcome o = RunCli(bad);
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_TRUE(o.err.contains(QStringLiteral("config, inventory"))) << o.err.toStdString();
    }
}

// The configuration's schema takes every value that the registers hold (what read --json prints
// and write --force takes), says in $defs/offered what the converter dialogs' lists offer, and
// takes for a note exactly the characters of the converter's code page.
TEST(Schema, ConfigurationFollowsTheRegistersTheDialogsListsAndTheCodePage) {
    const QJsonObject schema = Schema("config");
    const QJsonObject p = schema.value("properties").toObject();
    const QJsonObject offered = schema.value("$defs").toObject().value("offered").toObject();
    // Each maximum is taken as a converter holds it, and the next value is refused.
    const QJsonObject plain =
        QJsonDocument::fromJson(KonfiguraceJson::ToJson(Dekl::TORVA{})).object();
    for (const char* key : {"TX_Mode", "RX_Mode", "Baud", "Parita", "Delka", "StopBity",
                            "Volitelna", "Presah", "NevyuziteBity"}) {
        SCOPED_TRACE(key);
        const QJsonObject field = p.value(key).toObject();
        EXPECT_EQ(field.value("type").toString(), QStringLiteral("integer"));
        EXPECT_EQ(field.value("minimum").toInt(-1), 0);
        EXPECT_FALSE(field.value("description").toString().isEmpty());
        const qint64 highest = field.value("maximum").toInteger(-1);
        const qint64 step = field.value("multipleOf").toInteger(1);
        QJsonObject o = plain;
        Dekl::TORVA r;
        o.insert(key, highest);
        EXPECT_EQ(KonfiguraceJson::FromJsonAsHeld(QJsonDocument(o).toJson(), &r), QString());
        for (const qint64 beyond : {highest + 1, highest + step}) {
            o.insert(key, beyond);
            EXPECT_FALSE(KonfiguraceJson::FromJsonAsHeld(QJsonDocument(o).toJson(), &r).isEmpty())
                << beyond;
        }
    }
    const struct {
        const char* key;
        const QStringList& items;
    } lists[] = {
        {"TX_Mode", KonfiguraceJson::TxModes()},    {"RX_Mode", KonfiguraceJson::RxModes()},
        {"Baud", KonfiguraceJson::BaudItems()},     {"Parita", KonfiguraceJson::ParityItems()},
        {"Delka", KonfiguraceJson::DataBitItems()}, {"StopBity", KonfiguraceJson::StopBitItems()},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.key);
        const QJsonObject field = offered.value("properties").toObject().value(l.key).toObject();
        EXPECT_EQ(field.value("type").toString(), QStringLiteral("integer"));
        EXPECT_EQ(field.value("minimum").toInt(-1), 0);
        EXPECT_EQ(field.value("maximum").toInt(-1), l.items.size() - 1);
        EXPECT_FALSE(field.value("description").toString().isEmpty());
    }
    EXPECT_EQ(offered.value("then")
                  .toObject()
                  .value("properties")
                  .toObject()
                  .value("TX_Mode")
                  .toObject()
                  .value("maximum")
                  .toInt(),
              KonfiguraceJson::TxModesOf(QStringLiteral("KX-4916")).size() - 1);
    EXPECT_EQ(Strings(p.value("Model").toObject().value("enum")),
              (QStringList{"KX-3916", "KX-4916", "KX-4958"}));
    // Every key that write takes is described, and they are all required but Model and the bits
    // that no field covers (left out when they are 0).
    const QStringList required = Strings(schema.value("required"));
    const QJsonObject written =
        QJsonDocument::fromJson(KonfiguraceJson::ToJson(Dekl::TORVA{})).object();
    const QStringList keys = written.keys();
    EXPECT_EQ(QSet<QString>(required.begin(), required.end()),
              QSet<QString>(keys.begin(), keys.end()));
    for (const QString& key : p.keys())
        EXPECT_FALSE(p.value(key).toObject().value("description").toString().isEmpty())
            << key.toStdString();

    // The note: one character at a time, the pattern's class against the code page.
    const QString pattern = p.value("Poznamka").toObject().value("pattern").toString();
    const QRegularExpression cls(QStringLiteral("^\\^(\\[.*\\])\\{0,45\\} \\*\\$$"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = cls.match(pattern);
    ASSERT_TRUE(m.hasMatch()) << pattern.toStdString();
    const QRegularExpression one(QStringLiteral("^") + m.captured(1) + QStringLiteral("$"));
    ASSERT_TRUE(one.isValid()) << one.errorString().toStdString();
    int taken = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const bool matches = one.match(QString::fromUcs4(&c, 1)).hasMatch();
        ASSERT_EQ(matches, Cp1250::Byte(c).has_value())
            << "U+" << std::hex << static_cast<unsigned>(c);
        taken += matches;
    }
    EXPECT_EQ(taken, 256);
}

// The link keys of the inventory's schema are the core's link options, each with its type, range
// or words; each interface has the rates of its driver and none of the other interfaces' options.
TEST(Schema, InventoryLinksFollowTheLinkOptionsTable) {
    const QJsonObject defs = Schema("inventory").value("$defs").toObject();
    const QJsonObject link = defs.value("link").toObject().value("properties").toObject();
    QStringList names;
    std::set<std::uint32_t> everyRate;
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        names << QString::fromStdString(r.Jmeno());
        for (const std::uint32_t rate : r.Rychlosti()) everyRate.insert(rate);
    }
    QStringList options;
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
        const QString option = QLatin1String(v.jmeno);
        SCOPED_TRACE(option.toStdString());
        options << option;
        const QJsonObject p = link.value(option).toObject();
        EXPECT_FALSE(p.value("description").toString().isEmpty());
        switch (v.druh) {
            case Volby::Druh::Cislo:
                EXPECT_EQ(p.value("type").toString(), QStringLiteral("integer"));
                if (v.vycet.empty()) {
                    EXPECT_EQ(p.value("minimum").toInteger(-1), v.od);
                    EXPECT_EQ(p.value("maximum").toInteger(-1), v.po);
                } else {
                    EXPECT_EQ(Numbers(p.value("enum")),
                              std::vector<std::uint32_t>(v.vycet.begin(), v.vycet.end()));
                }
                break;
            case Volby::Druh::Text:
                EXPECT_EQ(p.value("type").toString(), QStringLiteral("string"));
                EXPECT_EQ(p.value("minLength").toInt(), 1);
                break;
            case Volby::Druh::Vyber: {
                QStringList words;
                for (const char* w : v.vyber) words << QLatin1String(w);
                EXPECT_EQ(Strings(p.value("enum")), words);
                break;
            }
        }
    }
    EXPECT_EQ(QStringList(link.keys()), [&] {
        QStringList sorted = options;
        sorted.sort();
        return sorted;
    }());
    EXPECT_EQ(Strings(link.value("interface").toObject().value("enum")), names);
    // The models the inventory takes are the models' table, which also tells them by their
    // identification.
    QStringList models;
    for (const Modely::TModel& m : Modely::Vsechny()) {
        models << m.Nazev();
        EXPECT_EQ(Modely::Identifikovany(m.Nazev().toLower() + QStringLiteral(" v.1.00")), &m);
    }
    EXPECT_EQ(Modely::Identifikovany(QStringLiteral("KX-7730  v. 1.00")), nullptr);
    EXPECT_EQ(Strings(defs.value("converter")
                          .toObject()
                          .value("properties")
                          .toObject()
                          .value("model")
                          .toObject()
                          .value("enum")),
              models);
    const std::vector<std::uint32_t> baud = Numbers(link.value("baud").toObject().value("enum"));
    EXPECT_EQ(std::set<std::uint32_t>(baud.begin(), baud.end()), everyRate);

    const QJsonArray rules = defs.value("entryLink").toObject().value("allOf").toArray();
    QStringList ruled;
    for (const QJsonValue& rv : rules) {
        const QJsonObject rule = rv.toObject();
        const QString name = rule.value("if")
                                 .toObject()
                                 .value("properties")
                                 .toObject()
                                 .value("interface")
                                 .toObject()
                                 .value("const")
                                 .toString();
        SCOPED_TRACE(name.toStdString());
        ruled << name;
        const Rozhrani::TRadek* r = Rozhrani::PodleJmena(name.toStdString());
        ASSERT_NE(r, nullptr);
        // Each interface's options are one definition, which an entry that names no interface
        // takes too (as the defaults' interface, or com).
        const QString ref = rule.value("then").toObject().value("$ref").toString();
        EXPECT_EQ(ref, "#/$defs/" + name + "Link");
        const QJsonObject then =
            defs.value(name + "Link").toObject().value("properties").toObject();
        EXPECT_EQ(Numbers(then.value("baud").toObject().value("enum")), r->Rychlosti());
        for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
            const QString option = QLatin1String(v.jmeno);
            SCOPED_TRACE(option.toStdString());
            const QJsonValue refused = then.value(option);
            if (!v.rozhrani || (r->volby & v.rozhrani)) {
                EXPECT_TRUE(refused.isUndefined() || option == QLatin1String("baud"));
            } else if (option == QLatin1String("parity")) {  // "even", the default, passes
                EXPECT_EQ(refused.toObject().value("const").toString(), QStringLiteral("even"));
            } else {
                EXPECT_EQ(refused, QJsonValue(false));
            }
        }
    }
    EXPECT_EQ(ruled, names);
}

// The fleet's statuses and the doctor's kinds of problem are named in their reports as the
// reports' schemas list them, in their order, and the fleet report's models as the models' table.
TEST(Schema, StatusesAndKindsAreTheReportsNames) {
    QStringList kinds;
    for (const platform::TDruh d : platform::kDruhy)
        kinds << QString::fromStdString(platform::DruhTextem(d));
    EXPECT_EQ(Strings(Schema("doctor-report")
                          .value("$defs")
                          .toObject()
                          .value("problem")
                          .toObject()
                          .value("properties")
                          .toObject()
                          .value("kind")
                          .toObject()
                          .value("enum")),
              kinds);
    QStringList names;
    for (const Flotila::TStav s : Flotila::kStavy) names << Flotila::StavTextem(s);
    EXPECT_EQ(Strings(Schema("fleet-report")
                          .value("$defs")
                          .toObject()
                          .value("converter")
                          .toObject()
                          .value("properties")
                          .toObject()
                          .value("status")
                          .toObject()
                          .value("enum")),
              names);
    // The identified model is one of the models' table, or none.
    QJsonArray models;
    for (const Modely::TModel& m : Modely::Vsechny()) models << m.Nazev();
    models << QJsonValue();
    EXPECT_EQ(Schema("fleet-report")
                  .value("$defs")
                  .toObject()
                  .value("converter")
                  .toObject()
                  .value("properties")
                  .toObject()
                  .value("identified_model")
                  .toObject()
                  .value("enum"),
              QJsonValue(models));
}

// The help lists every link option with its range, and an option of one interface given for
// another is refused, named with the options that go with it.
TEST(LinkOptions, HelpAndChecksComeFromTheTable) {
    const QString help = Cli::Help();
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky()) {
        SCOPED_TRACE(v.jmeno);
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + Volby::SVolbou(v)));
        EXPECT_TRUE(Cli::Usage().contains(QStringLiteral("--") + QLatin1String(v.jmeno)));
        if (v.druh == Volby::Druh::Cislo && v.vycet.empty()) {
            EXPECT_TRUE(help.contains(QStringLiteral("%1..%2").arg(v.od).arg(v.po)));
        }
    }
    const struct {
        QStringList args;
        const char* message;  // empty: accepted
    } rows[] = {
        {{"--interface", "kx7730", "--ip", "h", "--udp-port", "0x10"}, ""},
        {{"--udp-port", "7"}, "--ip, --udp-port and --lan-timeout are for kx7730 only"},
        {{"--interface", "pci7730", "--uart", "1"}, "--uart is for pci7734u only"},
        {{"--interface", "usb7730", "--parity", "even"}, ""},
        {{"--interface", "usb7730", "--parity", "odd"}, "--parity is for mcom only"},
        {{"--interface", "mcom", "--parity", "mark"},
         "unknown parity \"mark\" (even, odd or none)"},
        {{"--interface", "usb7730", "--usb-backend", "ftdi"},
         "unknown USB backend \"ftdi\" (tty or d2xx)"},
        {{"--interface", "serial"}, "unknown interface \"serial\""},
        {{"--baud", "300"}, "--baud wants a number from 600 to 1382400, not \"300\""},
        {{"--baud", "230400"}, "--baud 230400 is not a rate of the com link"},
        {{"--interface", "kx7730", "--ip", ""}, "--ip wants a host"},
        {{"--uart", "4", "--interface", "pci7734u"}, "--uart wants a number from 0 to 3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const QString problem = Cli::LinkProblem(row.args);
        if (*row.message == 0)
            EXPECT_EQ(problem.toStdString(), "");
        else
            EXPECT_TRUE(problem.startsWith(QLatin1String(row.message))) << problem.toStdString();
    }
}

// The inventory's checks judge each inventory of the table that the inventory's schema is held to
// as well (tests/schemas/check_schemas.py), so that the two cannot drift apart.
TEST(Schema, InventoryChecksJudgeTheSharedTableAsItSays) {
    const QJsonArray cases =
        QJsonDocument::fromJson(
            ReadFile(QStringLiteral(ORVA_SOURCE_DIR "/tests/schemas/inventories.json")))
            .object()
            .value("cases")
            .toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& v : cases) {
        const QJsonObject c = v.toObject();
        SCOPED_TRACE(c.value("what").toString().toStdString());
        const QJsonValue inventory = c.value("inventory");
        const QByteArray json = inventory.isArray() ? QJsonDocument(inventory.toArray()).toJson()
                                                    : QJsonDocument(inventory.toObject()).toJson();
        std::vector<Flotila::TPolozka> polozky;
        const QStringList problems =
            Flotila::NactiInventar(json, false, &Volby::LinkProblem, &polozky);
        if (c.value("valid").toBool()) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            EXPECT_FALSE(polozky.empty());
        } else {
            ASSERT_FALSE(problems.isEmpty());
            const QString message = c.value("message").toString();
            EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const QString& p) {
                return p.contains(message);
            })) << problems.join('\n').toStdString();
        }
    }
}

// ---- The words of the shell's completion -------------------------------------------------------

TEST(Completion, WordListsComeFromTheProgramsTables) {
    const auto words = [](const QStringList& args) {
        const Outcome o = RunCli(QStringList{"__complete"} + args);
        EXPECT_EQ(o.status, 0) << args.join(' ').toStdString();
        return o.out.split(u'\n', Qt::SkipEmptyParts);
    };
    for (const Rozhrani::TRadek& r : Rozhrani::Vsechna()) {
        QStringList rates;
        for (const std::uint32_t rate : r.Rychlosti()) rates << QString::number(rate);
        EXPECT_EQ(words({"rates", QString::fromStdString(r.Jmeno())}), rates) << r.volba;
    }
    EXPECT_EQ(words({"rates"}), words({"rates", "com"}));
    EXPECT_EQ(words({"models"}), (QStringList{"KX-3916", "KX-4916", "KX-4958"}));
    EXPECT_EQ(words({"values", "--parity"}), (QStringList{"even", "odd", "none"}));
    EXPECT_EQ(words({"values", "fleet"}), (QStringList{"plan", "backup", "apply"}));
    EXPECT_EQ(words({"schemas"}), Cli::SchemaNames());

    // The options without a value are the ones the command line skips as such when it looks for
    // the command; every other option takes one.
    const QStringList flags = words({"flags"});
    const QStringList options = words({"options"});
    for (const char* flag :
         {"--json", "--force", "--trace", "--ports", "--watch", "--help", "--version"})
        EXPECT_TRUE(flags.contains(QLatin1String(flag))) << flag;
    for (const QString& option : options) {
        SCOPED_TRACE(option.toStdString());
        // These two answer before any command is looked for.
        if (option == QLatin1String("--help") || option == QLatin1String("--version")) continue;
        const QString command =
            Cli::Prikaz({option, QStringLiteral("x"), QStringLiteral("identify")});
        EXPECT_EQ(command,
                  flags.contains(option) ? QStringLiteral("x") : QStringLiteral("identify"));
    }
    for (const char* option : {"--interface", "--port", "--device", "--baud", "--parity", "--ip",
                               "--usb-backend", "--uart", "--addresses", "--out", "--jobs", "--log",
                               "--log-max", "--inventory", "--converter"})
        EXPECT_TRUE(options.contains(QLatin1String(option)) &&
                    !flags.contains(QLatin1String(option)))
            << option;
    EXPECT_EQ(RunCli({"__complete", "nothing"}).status, 2);
}

}  // namespace
