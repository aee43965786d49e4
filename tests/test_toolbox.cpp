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
#include <algorithm>
#include <set>
#include <string_view>

#include "cli/Cli.h"
#include "cli/Prikazy.h"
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

// The words of a set, sorted, as one line.
std::string Words(const std::set<QString>& words) {
    return QStringList(words.begin(), words.end()).join(' ').toStdString();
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

// ---- The table of commands ---------------------------------------------------------------------

// Every row is whole and fits the other tables: its options are the program's and named by its
// usage or help, its usage shows no option it does not take, each schema it names is compiled in
// and installed; every schema is some command's, every option of a command's own is some row's.
TEST(Commands, EachRowIsWholeAndFitsTheOtherTables) {
    QStringList schemata;
    for (const Cli::TPrikaz& p : Cli::Prikazy()) {
        SCOPED_TRACE(p.jmeno);
        EXPECT_EQ(Cli::ProblemyPrikazu(p).join('\n').toStdString(), "");
        for (const char* schema : {p.vstup, p.zprava}) {
            if (!schema) continue;
            schemata << QLatin1String(schema);
            EXPECT_TRUE(QFile::exists(
                QStringLiteral(ORVA_SOURCE_DIR "/schemas/orva-%1.schema.json").arg(schema)))
                << schema;
        }
        // A command whose report has a schema prints it with --json.
        if (p.zprava) {
            EXPECT_TRUE(p.Bere(QStringLiteral("--json")));
        }
    }
    for (const QString& name : Cli::SchemaNames())
        EXPECT_TRUE(schemata.contains(name)) << name.toStdString() << ": no command's schema";
    for (const Cli::TVolba& v : Cli::VolbyPrikazu()) {
        if (v.skupina != Cli::Skupina::Vlastni) continue;
        const auto prikazy = Cli::Prikazy();
        EXPECT_TRUE(
            std::any_of(prikazy.begin(), prikazy.end(),
                        [&](const Cli::TPrikaz& p) { return p.Bere(QLatin1String(v.jmeno)); }))
            << v.jmeno << ": no command takes it";
    }
}

// The checks name the piece that a row lacks or that does not fit; those that need no other table
// hold the table when it compiles.
int Obsluha(const QStringList&, std::FILE*, std::FILE*, std::FILE*) {
    return 0;
}
constexpr const char* kJson[] = {"--json"};
constexpr const char* kNeznama[] = {"--frob"};
constexpr const char* kJsonAForce[] = {"--json", "--force"};
constexpr Cli::Argument kSlovo[] = {Cli::Argument::Slovo};
constexpr Cli::TPrikaz kCely{.jmeno = "list",
                             .pouziti = "[--json]",
                             .napoveda = "list what there is",
                             .volby = kJson,
                             .argumenty = {},
                             .slova = {},
                             .prevodniky = Cli::Prevodniky::Zadne,
                             .porty = false,
                             .vstup = nullptr,
                             .zprava = "devices-report",
                             .obsluhaLinky = nullptr,
                             .obsluha = Obsluha};
constexpr Cli::TPrikaz Bez(Cli::TPrikaz p, int co) {
    switch (co) {
        case 0:
            p.napoveda = nullptr;
            break;
        case 1:
            p.pouziti = nullptr;
            break;
        case 2:
            p.obsluha = nullptr;
            break;
        case 3:
            p.obsluhaLinky = Cli::Obsluha::Identify;
            break;
        case 4:
            p.argumenty = kSlovo;
            break;
        case 5:
            p.jmeno = "";
            break;
    }
    return p;
}
#if ORVA_RADKY_PRI_PREKLADU
static_assert(Cli::ChybiVRadku(kCely) == nullptr);
static_assert(std::string_view(Cli::ChybiVRadku(Bez(kCely, 0))) == "a help entry");
static_assert(std::string_view(Cli::ChybiVRadku(Bez(kCely, 2))) == "one handler");
#endif

TEST(Commands, ChecksNameWhatARowLacks) {
    auto s = [](Cli::TPrikaz p, auto change) {
        change(p);
        return p;
    };
    const struct {
        Cli::TPrikaz row;
        const char* problem;  // empty: none
    } rows[] = {
        {kCely, ""},
        {Bez(kCely, 0), "list: the row lacks a help entry"},
        {Bez(kCely, 1), "list: the row lacks a usage"},
        {Bez(kCely, 2), "list: the row lacks one handler"},
        {Bez(kCely, 3), "list: the row lacks one handler"},
        {Bez(kCely, 4), "list: the row lacks the words of its word argument"},
        {Bez(kCely, 5), ": the row lacks a name"},
        {s(kCely, [](Cli::TPrikaz& p) { p.volby = kNeznama; }),
         "list: --frob is no option of the program"},
        {s(kCely, [](Cli::TPrikaz& p) { p.volby = kJsonAForce; }),
         "list: its usage and help do not name --force"},
        {s(kCely, [](Cli::TPrikaz& p) { p.pouziti = "[--json] [--count N]"; }),
         "list: its usage shows --count, which it does not take"},
        // The options of every command over a link are its own in the usage, and those of a
        // command that talks to converters.
        {s(kCely, [](Cli::TPrikaz& p) { p.pouziti = "[--json] [--log FILE]"; }),
         "list: its usage shows --log, which it does not take"},
        {s(kCely,
           [](Cli::TPrikaz& p) {
               p.pouziti = "[--json] [--log FILE]";
               p.prevodniky = Cli::Prevodniky::Mluvi;
           }),
         ""},
        {s(kCely, [](Cli::TPrikaz& p) { p.zprava = "list-report"; }),
         "list: the program has no schema \"list-report\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.problem);
        const QStringList problems = Cli::ProblemyPrikazu(row.row);
        if (*row.problem == 0)
            EXPECT_EQ(problems.join('\n').toStdString(), "");
        else
            EXPECT_TRUE(problems.contains(QLatin1String(row.problem)))
                << problems.join('\n').toStdString();
    }
}

// Completion offers exactly the table's commands and options, and after each command what its row
// says it takes; an option's value as the option's row says.
TEST(Commands, CompletionAsksTheTable) {
    const auto words = [](const QStringList& args) {
        const Outcome o = RunCli(QStringList{"__complete"} + args);
        EXPECT_EQ(o.status, 0) << args.join(' ').toStdString();
        return o.out.split(u'\n', Qt::SkipEmptyParts);
    };
    QStringList commands;
    for (const Cli::TPrikaz& p : Cli::Prikazy()) commands << QLatin1String(p.jmeno);
    EXPECT_EQ(words({"commands"}), commands);
    std::set<QString> options, flags;
    for (const Cli::TVolba& v : Cli::VolbyPrikazu()) {
        options.insert(QLatin1String(v.jmeno));
        if (!v.hodnota) flags.insert(QLatin1String(v.jmeno));
        EXPECT_EQ(words({"value", v.jmeno}),
                  QStringList{v.hodnota ? QLatin1String(v.doplneni) : QLatin1String("flag")}.filter(
                      QRegularExpression(".")))
            << v.jmeno;
    }
    for (const Volby::TVolbaLinky& v : Volby::VolbyLinky())
        options.insert(QStringLiteral("--") + QLatin1String(v.jmeno));
    const QStringList listed = words({"options"});
    EXPECT_EQ(Words({listed.begin(), listed.end()}), Words(options));
    EXPECT_EQ(listed.size(), static_cast<qsizetype>(options.size())) << "each once";
    const QStringList flagsListed = words({"flags"});
    EXPECT_EQ(Words({flagsListed.begin(), flagsListed.end()}), Words(flags));

    const struct {
        QStringList line;  // the command and its arguments so far
        const char* next;  // what comes next; empty: nothing offered
    } rows[] = {
        {{"identify"}, ""},
        {{"request"}, ""},
        {{"read"}, "models"},
        {{"read", "KX-3916"}, ""},
        {{"write"}, "models"},
        {{"write", "KX-3916"}, "file"},
        {{"write", "KX-3916", "a.json"}, ""},
        {{"--converter", "write"}, "file"},
        {{"--converter", "verify", "a.json"}, "file"},
        {{"--converter", "read"}, "models"},
        {{"fleet"}, "values"},
        {{"fleet", "plan"}, "file"},
        {{"fleet", "plan", "a.json"}, ""},
        {{"schema"}, "schemas"},
        {{"doctor"}, ""},
        {{"frobnicate"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.join(' ').toStdString());
        EXPECT_EQ(words(QStringList{"argument"} + row.line).join(' '), QLatin1String(row.next));
    }
    for (const Cli::TPrikaz& p : Cli::Prikazy()) {
        QStringList slova;
        for (const char* w : p.slova) slova << QLatin1String(w);
        EXPECT_EQ(words({"values", p.jmeno}), slova) << p.jmeno;
    }
}

// The manual's synopsis has a line for each command of the table, and for nothing else, and the
// manual tells every option.
TEST(Commands, ManualListsTheTablesCommandsAndOptions) {
    const QString manual =
        QString::fromUtf8(ReadFile(QStringLiteral(ORVA_SOURCE_DIR "/docs/man/orva-cli.1")));
    const qsizetype from = manual.indexOf(QLatin1String("\n.SH SYNOPSIS\n"));
    const qsizetype to = manual.indexOf(QLatin1String("\n.SH "), from + 1);
    ASSERT_GE(from, 0);
    const QString synopsis = manual.mid(from, to - from);
    // Each synopsis line (".B orva-cli" to ".br") is one command's: the word after ".B orva-cli",
    // else its first bold word that is no option ("\fB\-\-json\fR" is one).
    std::set<QString> lines;
    static const QRegularExpression word(
        QStringLiteral(R"(^\.B orva-cli ([a-z]+)|\\fB([a-z]+)\\fR)"));
    for (const QString& line :
         synopsis.split(QStringLiteral("\n.B orva-cli"), Qt::SkipEmptyParts).mid(1)) {
        const QRegularExpressionMatch m = word.match(QStringLiteral(".B orva-cli") + line);
        if (m.hasMatch()) lines.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    std::set<QString> commands;
    for (const Cli::TPrikaz& p : Cli::Prikazy()) commands.insert(QLatin1String(p.jmeno));
    EXPECT_EQ(Words(lines), Words(commands));
    for (const QString& option :
         RunCli({"__complete", "options"}).out.split(u'\n', Qt::SkipEmptyParts)) {
        QString roff = option;
        roff.replace(QLatin1Char('-'), QLatin1String("\\-"));
        EXPECT_TRUE(manual.contains(QStringLiteral("\\fB") + roff + QStringLiteral("\\fR")))
            << option.toStdString();
    }
}

// An option that the command does not take is refused, named with the options of the same
// commands; a command without a link is found after options too.
TEST(Commands, OptionsOfOtherCommandsAreRefused) {
    const struct {
        QStringList args;
        const char* err;
    } rows[] = {
        {{"--count", "3", "read", "KX-3916"}, "orva-cli: --count is for request only\n"},
        {{"--json", "write", "KX-3916", "a.json"}, "orva-cli: --json is for read only\n"},
        {{"--force", "read", "KX-3916"}, "orva-cli: --force is for write and verify only\n"},
        {{"--ports", "identify"}, "orva-cli: --addresses and --ports are for scan only\n"},
        {{"--addresses", "1-3", "verify", "KX-3916", "a.json"},
         "orva-cli: --addresses and --ports are for scan only\n"},
        {{"--json", "frobnicate"}, "orva-cli: --json is for read only\n"},
        {{"--log", "/nonexistent/x.jsonl", "fleet", "plan", "/nonexistent/plant.json"},
         "orva-cli: cannot read /nonexistent/plant.json"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.startsWith(QLatin1String(row.err))) << o.err.toStdString();
    }
}

}  // namespace
