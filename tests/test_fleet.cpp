// Tests of the fleet inventory, the register difference and orva-cli fleet against simulated
// converters.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "cli/Cli.h"
#include "converters/Flotila.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"
#include "converters/Vedeni.h"
#include "data/Dekl.h"
#include "platform/D2xx.h"
#include "platform/Paths.h"
#include "platform/PortMap.h"
#include "sim/LanModuleSim.h"
#include "sim/PtySim.h"
#include "sim/UdpSim.h"
#include "sim/UsbPtySim.h"
#include "sim/VextuSim.h"
#include "tests/CliRun.h"
#include "tests/SmallDisk.h"
#include "tests/Terminal.h"

namespace {

using cli_run::Outcome;
using cli_run::RunCli;

// The lines of a transaction log, each parsed; a line that is no JSON object fails the test.
std::vector<QJsonObject> LogLines(const QString& path) {
    std::vector<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray data = f.readAll();
    EXPECT_TRUE(data.isEmpty() || data.endsWith('\n'));
    for (const QByteArray& line : data.split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonDocument d = QJsonDocument::fromJson(line);
        EXPECT_TRUE(d.isObject()) << line.toStdString();
        out.push_back(d.object());
    }
    return out;
}

sim::Faults Silent(int after = -1) {
    sim::Faults f;
    f.silent = after < 0;
    f.silentAfter = after;
    return f;
}

// ---- The register difference -------------------------------------------------------------------

// A converter holding the defaults (9600 Bd, 8 data bits, parity, one stop bit, hold 200 µs:
// character time 1094 µs = 0x0446, hold time 252 µs = 0x00FC) is asked for one field; the
// registers to write are known by hand, in the order of the write.
TEST(FleetDiff, WhichRegistersAChangeOfEachFieldWrites) {
    struct Row {
        const char* change;
        std::vector<std::uint8_t> registers;
    } rows[] = {
        {R"({"TX_Mode": 1})", {59}},
        {R"({"RX_Mode": 1})", {59}},
        // 19200 Bd: character time 547 = 0x0223, hold time 226 = 0x00E2.
        {R"({"Baud": 5})", {4, 0, 1, 2}},
        // 7 data bits or no parity: character time 990 = 0x03DE.
        {R"({"Delka": 2})", {5, 0, 1}},
        {R"({"Parita": 0})", {6, 0, 1}},
        // Two stop bits: 1198 = 0x04AE, the high byte stays.
        {R"({"StopBity": 1})", {7, 0}},
        // The custom rate counts only for the custom rate code: 19200 = 0x004B00.
        {R"({"Volitelna": 19200})", {8, 9}},
        // The custom code at the same rate keeps the timing.
        {R"({"Baud": 9})", {4}},
        // 1500 = 0x05DC; hold time 1552 = 0x0610.
        {R"({"Presah": 1500})", {11, 12, 2, 3}},
        {R"({"Presah": 201})", {11, 2}},
        {R"({"Poznamka": "Www.kx-converters.example"})", {13}},
        // "www" keeps its first three characters; the other 22 of the old note become spaces.
        {R"({"Poznamka": "www"})",
         [] {
             std::vector<std::uint8_t> r;
             for (int i = 16; i <= 37; ++i) r.push_back(static_cast<std::uint8_t>(i));
             return r;
         }()},
        {R"({"Presah": 200, "TX_Mode": 0})", {}},
    };
    const Dekl::TORVA device = Dekl::DefaultKX3916();
    const Prevodnik::TRegistry held = Prevodnik::EncodeRegisters(device);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        Dekl::TORVA wanted;
        const QJsonObject change = QJsonDocument::fromJson(row.change).object();
        ASSERT_EQ(Flotila::Pozadovana(device, change, "KX-3916", &wanted), QString());
        EXPECT_EQ(Flotila::RozdilneRegistry(held, wanted), row.registers);
    }

    // Derived registers that the converter holds wrong are written although no field changes.
    Prevodnik::TRegistry stale = held;
    stale[1] = 0;
    Dekl::TORVA same;
    ASSERT_EQ(Flotila::Pozadovana(device, {}, "KX-3916", &same), QString());
    EXPECT_EQ(Flotila::RozdilneRegistry(stale, same), std::vector<std::uint8_t>{1});
    EXPECT_TRUE(Flotila::Zmeny(device, same).empty());

    // A wanted field that would put the derived values out of range is refused.
    Dekl::TORVA slow;
    EXPECT_TRUE(Flotila::Pozadovana(device, {{"Baud", 9}, {"Volitelna", 300}}, "KX-3916", &slow)
                    .startsWith("Incorrect parameter."));
}

// Each field's change as the dialogs name and show it, against the inventory's key and JSON value:
// the list items, the units once at the end, the hold time with the locale's separator, the
// note without its padding and with its control characters escaped, codes no list holds.
TEST(FleetDiff, ChangesReadInTheDialogsWords) {
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    struct Row {
        const char* key;
        QJsonValue pred, po;
        QLocale locale;
        const char* text;
    } rows[] = {
        {"TX_Mode", 0, 2, QLocale::c(), "TX Mode: ORVA → DTR"},
        {"TX_Mode", 1, 7, QLocale::c(), "TX Mode: ON → code 7"},
        {"RX_Mode", 1, 0, QLocale::c(), "RX Mode: RS-422 → RS-485"},
        {"Baud", 4, 5, QLocale::c(), "Baud rate: 9600 → 19200 Bd"},
        {"Baud", 4, 9, QLocale::c(), "Baud rate: 9600 Bd → custom"},
        {"Baud", 9, 0, QLocale::c(), "Baud rate: custom → 600 Bd"},
        {"Baud", 251, 4, QLocale::c(), "Baud rate: code 251 → 9600 Bd"},
        {"Parita", 1, 0, QLocale::c(), "Parity bit: yes → no"},
        {"Delka", 3, 2, QLocale::c(), "Data bits: 8 → 7"},
        {"StopBity", 0, 1, QLocale::c(), "Stop bits: 1 → 2"},
        {"Volitelna", 9600, 500000, QLocale::c(), "Custom baud rate: 9600 → 500000 Bd"},
        {"Presah", 200, 1500, QLocale::c(), "Hold time: 0.200 → 1.500 ms"},
        {"Presah", 65535, 0, czech, "Hold time: 65,535 → 0,000 ms"},
        {"Poznamka", "www.kx-converters.example                    ", "Boiler \"A\"", QLocale::c(),
         R"(Note: "www.kx-converters.example" → "Boiler \"A\"")"},
        {"Poznamka", "a\x1b[2Jb   ", "", QLocale::c(), R"(Note: "a\u001b[2Jb" → "")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Flotila::ZmenaPopis({row.key, row.pred, row.po}, row.locale),
                  QString::fromUtf8(row.text));
    }
}

// ---- The inventory -----------------------------------------------------------------------------

// Two simulated converters, each on a pseudo-terminal of its own.
class Fleet : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto& s : sims) {
            s = std::make_unique<sim::PtySim>();
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                return c.SetIdentification("KX-3916 1.00");
            });
            std::string error;
            ASSERT_TRUE(s->Start(&error)) << error;
        }
    }
    QString Device(int i) const { return QString::fromStdString(sims[i]->SlavePath()); }
    // An inventory of both converters wanting the config given (as JSON members).
    QByteArray Inventory(const QString& config0, const QString& config1,
                         const QString& defaults = {}) const {
        return QStringLiteral(R"({"defaults": {"link": {"timeout": 100, "repetitions": 1}%1},
              "converters": [
                {"name": "boiler-a", "model": "KX-3916", "link": {"device": "%2"}, "config": {%3}},
                {"name": "boiler-b", "model": "KX-3916", "link": {"device": "%4"}, "config": {%5}}
              ]})")
            .arg(defaults, Device(0), config0, Device(1), config1)
            .toUtf8();
    }
    long Writes(int i) const {
        return sims[i]->With([](sim::ConverterSim& c) {
            return std::count_if(c.Log().begin(), c.Log().end(),
                                 [](const sim::LogEntry& e) { return e.fc == 103; });
        });
    }
    std::vector<std::uint8_t> WrittenRegisters(int i) const {
        return sims[i]->With([](sim::ConverterSim& c) {
            std::vector<std::uint8_t> regs;
            for (const sim::LogEntry& e : c.Log())
                if (e.fc == 103) regs.push_back(e.reg);
            return regs;
        });
    }
    // The registers whose write the converter answered.
    std::vector<std::uint8_t> AnsweredWrites(int i) const {
        return sims[i]->With([](sim::ConverterSim& c) {
            std::vector<std::uint8_t> regs;
            for (const sim::LogEntry& e : c.Log())
                if (e.fc == 103 && e.answered) regs.push_back(e.reg);
            return regs;
        });
    }
    void ClearLogs() {
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.ClearLog();
                return 0;
            });
    }
    long Requests(int i) const {
        return sims[i]->With(
            [](sim::ConverterSim& c) { return static_cast<long>(c.Log().size()); });
    }
    static QJsonObject Report(const Outcome& o) {
        return QJsonDocument::fromJson(o.out.toUtf8()).object();
    }
    static QJsonObject Entry(const QJsonObject& report, int i) {
        return report["converters"].toArray()[i].toObject();
    }
    static std::vector<std::uint8_t> Registers(const QJsonValue& v) {
        std::vector<std::uint8_t> regs;
        for (const QJsonValue& r : v.toArray())
            regs.push_back(static_cast<std::uint8_t>(r.toInt()));
        return regs;
    }
    std::unique_ptr<sim::PtySim> sims[2];
};

TEST_F(Fleet, BadInventoriesAreRefusedBeforeAnyLinkOpens) {
    // Each bad inventory has the good first entry (the first simulated converter) beside its
    // fault, so that "nothing sent" shows.
    const QString good =
        QStringLiteral(R"({"name": "a", "model": "KX-3916", "link": {"device": "%1"}})")
            .arg(Device(0));
    struct Row {
        const char* command;
        QString inventory;
        const char* message;
    } rows[] = {
        {"plan", "{\"converters\": [" + good + "], \"hosts\": 1}", "hosts: unknown key"},
        {"plan",
         "{\"converters\": [" + good + R"(, {"name": "b", "model": "KX-3916", "adress": 3}]})",
         R"(converters[1] "b": adress: unknown key)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "link": {"speed": 9600}}]})",
         R"(converters[1] "b": link.speed: unknown key)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "link": {"baud": "9600"}}]})",
         R"(converters[1] "b": link.baud: wants a whole number)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "gate-2", "model": "KX-4958", "link": {"interface": "kx7730", "ip": "192.0.2.17", "udp-port": 70000}}]})",
         R"(converters[1] "gate-2": link.udp-port: wants a whole number from 1 to 65535, not 70000)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "link": {"timeout": 0}}]})",
         R"(converters[1] "b": link.timeout: wants a whole number from 1 to 10000, not 0)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "link": {"interface": "kx7730"}}]})",
         R"(converters[1] "b": link: the kx7730 interface wants --ip)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "config": {"Presah": 70000}}]})",
         R"(converters[1] "b": config.Presah: The Hold time must be in the range 0-65 ms)"},
        {"plan", "{\"defaults\": {\"config\": {\"Speed\": 1}}, \"converters\": [" + good + "]}",
         R"(converters[0] "a": config.Speed: unknown key)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-4916", "config": {"TX_Mode": 2}}]})",
         R"(converters[1] "b": config.TX_Mode: "TX_Mode" must be a whole number from 0 to 1)"},
        {"plan",
         "{\"converters\": [" + good +
             R"(, {"name": "b", "model": "KX-3916", "config": {"Poznamka": "a → b"}}]})",
         R"(converters[1] "b": config.Poznamka: The Note cannot hold the character)"},
        {"plan",
         "{\"converters\": [" + good + R"(, {"name": "b", "model": "KX-3916", "force": "yes"}]})",
         R"(converters[1] "b": force: wants true or false)"},
        {"plan", "{\"converters\": [" + good + "," + good + "]}",
         R"(converters[1] "a": name: also the name of converters[0])"},
        {"plan", "{\"converters\": [" + good + R"(, {"name": "../etc", "model": "KX-3916"}]})",
         R"(converters[1] "../etc": name: may hold only letters, digits)"},
        {"plan", "{\"converters\": [" + good + R"(, {"model": "KX-3916"}]})",
         R"(converters[1]: name: missing)"},
        {"plan", "{\"converters\": [" + good + R"(, {"name": "b"}]})",
         R"(converters[1] "b": model: missing)"},
        {"plan", "{\"converters\": [" + good + R"(, {"name": "b", "model": "KX-9999"}]})",
         R"(converters[1] "b": model: KX-9999 is none of)"},
        // Writes go to address 0: two converters on one line cannot be told apart.
        {"apply",
         "{\"converters\": [" + good +
             QStringLiteral(
                 R"(, {"name": "b", "model": "KX-3916", "link": {"device": "%1", "address": 7}}]})")
                 .arg(Device(0)),
         R"(converters[1] "b": link: the same line as "a")"},
        {"apply",
         "{\"defaults\": {\"link\": {\"interface\": \"kx7730\", \"ip\": \"192.0.2.17\"}}, "
         R"("converters": [{"name": "g1", "model": "KX-4958", "link": {"address": 1}},
                           {"name": "g2", "model": "KX-4958", "link": {"address": 2, "udp-port": 5000}}]})",
         R"(converters[1] "g2": link: the same line as "g1" (KX-7730 module 192.0.2.17 UDP port 5000))"},
        {"plan", "{\"converters\": []}", "converters: wants a list of one or more converters"},
        {"plan", "{\"converters\": [", "not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inventory.toStdString());
        ClearLogs();
        const Outcome o = RunCli({"fleet", row.command, "-"}, row.inventory.toUtf8());
        EXPECT_EQ(o.status, 2) << o.err.toStdString();
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("orva-cli: standard input: ") + row.message))
            << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_EQ(Requests(0), 0);
    }

    // Several faults: every one is told.
    const Outcome many = RunCli({"fleet", "plan", "-"},
                                R"({"converters": [{"name": "x y"}, {"name": "z", "model": 1}]})");
    EXPECT_EQ(many.status, 2);
    EXPECT_EQ(many.err.count("\n"), 3) << many.err.toStdString();

    // Converters on one line may be read one after another.
    const Outcome shared =
        RunCli({"fleet", "plan", "-"},
               QStringLiteral(R"({"converters": [%1, {"name": "b", "model": "KX-3916",
                                               "link": {"device": "%2", "timeout": 20}}]})")
                   .arg(good, Device(0))
                   .toUtf8());
    EXPECT_EQ(shared.status, 0) << shared.err.toStdString() << shared.out.toStdString();
}

// Configurations and inventories are read by one reader: each faulty file is refused the same
// way by every command that takes it, before a link opens. A device path cut short by a NUL
// character would open the first converter's line.
TEST_F(Fleet, EveryJsonInputIsRefusedAlikeBeforeAnythingIsSent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto put = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        return f.fileName();
    };
    const QByteArray config = KonfiguraceJson::ToJson(Dekl::DefaultKX3916(), "KX-3916");
    const QByteArray inventory =
        QStringLiteral(
            "{\"defaults\": {\"link\": {\"timeout\": 100, \"repetitions\": 1}},\n"
            " \"converters\": [\n"
            "  {\"name\": \"a\", \"model\": \"KX-3916\", \"link\": {\"device\": \"%1\"},\n"
            "   \"config\": {\"Poznamka\": \"x\"}}]}")
            .arg(Device(0))
            .toUtf8();
    const QString goodInventory = put("good.json", inventory);
    const QString deep = QString(40, u'[') + QString(40, u']');
    struct File {
        QString name;
        QByteArray data;
        QString message;
    };
    const File configs[] = {
        {"twice.json", QByteArray(config).replace("{", "{\"Presah\": 100, "),
         R"(key "Presah" given twice (line 1))"},
        {"nul.json", QByteArray(config).replace("KX-3916", "KX-3916\\u0000"),
         R"(NUL character (\u0000) in Model (line 1))"},
        {"deep.json",
         QByteArray(config).replace("\"Poznamka\": ",
                                    "\"Poznamka\": " + deep.toUtf8() + ", \"x\": "),
         "nested deeper than 32 levels (line 1)"},
        {"large.json", config + QByteArray(1 << 20, ' '),
         "large.json is larger than 1 MiB: not a configuration"},
    };
    const File inventories[] = {
        {"converters-twice.json",
         QByteArray(inventory).replace("]}", "],\n \"converters\": [{\"name\": \"b\"}]}"),
         R"(key "converters" given twice (line 5))"},
        {"config-twice.json",
         QByteArray(inventory).replace("\"config\"", "\"config\": {}, \"config\""),
         R"(key "config" given twice in converters[0] (line 4))"},
        {"device-nul.json",
         QByteArray(inventory).replace(Device(0).toUtf8() + "\"",
                                       Device(0).toUtf8() + "\\u0000/etc/passwd\""),
         R"(NUL character (\u0000) in converters[0].link.device (line 3))"},
        {"name-nul.json", QByteArray(inventory).replace("\"a\"", "\"a\\u0000\""),
         R"(NUL character (\u0000) in converters[0].name (line 3))"},
        {"note-nul.json", QByteArray(inventory).replace("\"x\"", "\"x\\u0000y\""),
         R"(NUL character (\u0000) in converters[0].config.Poznamka (line 4))"},
        {"deep.json", QByteArray(inventory).replace("\"x\"", deep.toUtf8()),
         "nested deeper than 32 levels (line 4)"},
        {"large.json", inventory + QByteArray(1 << 20, '\n'),
         "large.json is larger than 1 MiB: not a configuration"},
    };
    const auto refused = [&](const QStringList& args, const QString& message) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ClearLogs();
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.status, 2) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(message)) << o.err.toStdString();
        EXPECT_EQ(Requests(0) + Requests(1), 0);
    };
    for (const File& c : configs) {
        const QString file = put("config-" + c.name, c.data);
        for (const QStringList& args :
             {QStringList{"--device", Device(0), "write", "KX-3916", file},
              QStringList{"--device", Device(0), "write", "KX-3916", file, "--force"},
              QStringList{"--device", Device(0), "verify", "KX-3916", file},
              QStringList{"--inventory", goodInventory, "--converter", "a", "write", file}})
            refused(args, QString(c.message).replace("large.json", "config-large.json"));
    }
    for (const File& i : inventories) {
        const QString file = put(i.name, i.data);
        for (const QStringList& args :
             {QStringList{"fleet", "plan", file}, QStringList{"fleet", "apply", file},
              QStringList{"fleet", "backup", file, "--out", dir.filePath("backups")},
              QStringList{"--inventory", file, "--converter", "a", "identify"},
              QStringList{"--inventory", file, "--converter", "a", "write", put("c.json", config)}})
            refused(args, i.message);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("backups")));
}

// An inventory check tells the names, keys and values of the file with their control characters
// escaped: a name cannot set the terminal's title or clear its screen.
TEST_F(Fleet, CheckErrorsShowTheFilesControlCharactersEscaped) {
    const QString title = "\x1B]0;owned\x07";
    const QString clear = "\x1B[2J";
    const QJsonObject bad{
        {"converters",
         QJsonArray{
             QJsonObject{{"name", title}, {"model", "KX-3916"}, {clear, 1}},
             QJsonObject{{"name", "b"}, {"model", clear}},
             QJsonObject{{"name", "c"},
                         {"model", "KX-3916"},
                         {"link", QJsonObject{{clear, 1}, {"baud", title}, {"device", clear}}},
                         {"config", QJsonObject{{title, 1}}}},
             QJsonObject{
                 {"name", "d"}, {"model", "KX-3916"}, {"link", QJsonObject{{"interface", clear}}}},
         }},
        {title, 1}};
    const Outcome o =
        RunCli({"fleet", "plan", "-"}, QJsonDocument(bad).toJson(QJsonDocument::Compact));
    EXPECT_EQ(o.status, 2);
    EXPECT_FALSE(o.err.contains(QChar(0x1B)) || o.err.contains(QChar(0x07))) << o.err.toStdString();
    for (
        const char* escaped : {
            R"(orva-cli: standard input: \x1B]0;owned\x07: unknown key)",
            R"(converters[0] "\x1B]0;owned\x07": name: may hold only)",
            R"(converters[0] "\x1B]0;owned\x07": \x1B[2J: unknown key)",
            R"(converters[1] "b": model: \x1B[2J is none of)",
            R"(converters[2] "c": link.\x1B[2J: unknown key)",
            R"(converters[2] "c": link.baud: wants a whole number from 600 to 1382400, not \x1B]0;owned\x07)",
            R"(converters[2] "c": config.\x1B]0;owned\x07: unknown key)",
            R"(converters[3] "d": link: unknown interface "\x1B[2J")",
        })
        EXPECT_TRUE(o.err.contains(QLatin1String(escaped))) << escaped << "\n"
                                                            << o.err.toStdString();
}

// ---- plan and apply ------------------------------------------------------------------------

// A note that a converter holds reaches the text report escaped (as a JSON string), never as a
// terminal's command; the JSON report keeps it as it is.
TEST_F(Fleet, ANoteFromTheConverterIsPrintedEscaped) {
    Dekl::TORVA held = Dekl::DefaultKX3916();
    held.Poznamka = QStringLiteral("a\x1B[2Jb").leftJustified(45, ' ');
    sims[0]->With([&](sim::ConverterSim& c) {
        c.SetConfiguration(held);
        return 0;
    });
    const QByteArray inventory = Inventory(R"("Poznamka": "x")", "");
    const Outcome text = RunCli({"fleet", "plan", "-"}, inventory);
    EXPECT_EQ(text.status, 3) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QLatin1String(R"("a\u001b[2Jb" )"))) << text.out.toStdString();
    EXPECT_FALSE(text.out.contains(QChar(0x1B)));
    const Outcome json = RunCli({"fleet", "plan", "-", "--json"}, inventory);
    const QJsonObject changes = Entry(Report(json), 0)["changes"].toObject();
    EXPECT_TRUE(
        changes["Poznamka"].toObject()["from"].toString().startsWith(QStringLiteral("a\x1B[2Jb")));
}

TEST_F(Fleet, PlanShowsApplyWritesOnlyWhatDiffersAndASecondApplyWritesNothing) {
    sims[0]->With([](sim::ConverterSim& c) {
        Dekl::TORVA r = Dekl::DefaultKX3916();
        r.Presah = 4660;
        c.SetConfiguration(r);
        return 0;
    });
    const QByteArray inventory = Inventory(R"("Baud": 5)", R"("Poznamka": "Boiler house, line B")",
                                           R"(, "config": {"Presah": 200})");

    const Outcome plan = RunCli({"fleet", "plan", "-"}, inventory);
    EXPECT_EQ(plan.status, 3) << plan.err.toStdString();
    EXPECT_TRUE(
        plan.out.contains(QString::fromUtf8("boiler-a: would-change (7 registers to write)\n"
                                            "  Baud rate: 9600 → 19200 Bd\n"
                                            "  Hold time: 4.660 → 0.200 ms\n")))
        << plan.out.toStdString();
    EXPECT_TRUE(plan.out.contains(
        QString::fromUtf8("  Note: \"www.kx-converters.example\" → \"Boiler house, line B\"\n")))
        << plan.out.toStdString();
    EXPECT_TRUE(plan.out.endsWith("2 converters: 2 would-change\n")) << plan.out.toStdString();
    EXPECT_EQ(Writes(0) + Writes(1), 0);

    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        sims[0]->With([](sim::ConverterSim& c) {
            Dekl::TORVA r = Dekl::DefaultKX3916();
            r.Presah = 4660;
            c.SetConfiguration(r);
            return 0;
        });
        sims[1]->With([](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            return 0;
        });
        ClearLogs();
        const Outcome apply = RunCli({"fleet", "apply", "-", "--json", "--jobs", jobs}, inventory);
        EXPECT_EQ(apply.status, 0) << apply.err.toStdString() << apply.out.toStdString();
        const QJsonObject report = Report(apply);
        const QJsonObject a = Entry(report, 0), b = Entry(report, 1);
        EXPECT_EQ(a["status"].toString(), "changed");
        EXPECT_EQ(a["changes"].toObject()["Presah"].toObject(),
                  (QJsonObject{{"from", 4660}, {"to", 200}}));
        // What the report says was written is what reached the converter, each register once.
        EXPECT_EQ(Registers(a["registers_written"]),
                  (std::vector<std::uint8_t>{4, 11, 12, 0, 1, 2, 3}));
        EXPECT_EQ(WrittenRegisters(0), Registers(a["registers_written"]));
        EXPECT_EQ(b["status"].toString(), "changed");
        EXPECT_EQ(WrittenRegisters(1), Registers(b["registers_written"]));
        EXPECT_TRUE(b["error"].isNull());
        EXPECT_EQ(report["summary"].toObject(), (QJsonObject{{"changed", 2}, {"total", 2}}));

        Dekl::TORVA wantedA = Dekl::DefaultKX3916();
        wantedA.Baud = 5;
        wantedA.Poznamka = wantedA.Poznamka.leftJustified(45);
        EXPECT_EQ(sims[0]->With([](sim::ConverterSim& c) { return c.Configuration(); }), wantedA);
        EXPECT_EQ(sims[1]->With([](sim::ConverterSim& c) { return c.Configuration(); }).Poznamka,
                  QStringLiteral("Boiler house, line B").leftJustified(45));

        ClearLogs();
        const Outcome again = RunCli({"fleet", "apply", "-", "--jobs", jobs}, inventory);
        EXPECT_EQ(again.status, 0);
        // Lines on a pipe come as each converter ends, so in any order.
        EXPECT_TRUE(again.out.contains("boiler-a: unchanged\n") &&
                    again.out.contains("boiler-b: unchanged\n") &&
                    again.out.endsWith("\n2 converters: 2 unchanged\n"))
            << again.out.toStdString();
        EXPECT_EQ(Writes(0) + Writes(1), 0);
    }
    EXPECT_EQ(RunCli({"fleet", "plan", "-"}, inventory).status, 0);
}

// A device path and a USB-7730 backend travel with the entry's own link, never through the
// process: with every COM port number mapped a device path is still reached, no number changes,
// and the backend that an entry chooses is not the process's (the desktop program's own link may
// use either meanwhile).
TEST_F(Fleet, DevicePathsAndBackendsTravelWithTheirLinkNotThroughTheProcess) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetIniPath(dir.filePath(QStringLiteral("ORVA.ini")));
    {
        QFile ini(platform::IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QByteArray text = "[COMx]\nPort=1\n[Ports]\n";
        for (int port = 1; port <= 255; ++port)
            text += "COM" + QByteArray::number(port) + "=/dev/mapped-" + QByteArray::number(port) +
                    "\n";
        ini.write(text);
    }
    platform::SetComDevice(254, "/dev/set-in-this-process");
    // The process's choice is the D2XX library, which is not there; the entry's is the kernel's
    // driver, which finds no module in an empty tree.
    platform::SetD2xxBackendOverride(platform::D2xxBackend::Library);
    setenv("ORVA_SYSROOT", dir.path().toLocal8Bit().constData(), 1);
    QByteArray inventory = Inventory("", "");
    inventory.replace("]}", R"(, {"name": "usb", "model": "KX-3916",
        "link": {"interface": "usb7730", "usb-backend": "tty"}}]})");
    const Outcome plan = RunCli({"fleet", "plan", "-", "--jobs", "3"}, inventory);
    unsetenv("ORVA_SYSROOT");
    EXPECT_EQ(plan.status, 1) << plan.err.toStdString();
    EXPECT_TRUE(plan.out.contains("boiler-a: unchanged")) << plan.out.toStdString();
    EXPECT_TRUE(plan.out.contains("boiler-b: unchanged")) << plan.out.toStdString();
    EXPECT_TRUE(plan.out.contains("usb: failed")) << plan.out.toStdString();
    EXPECT_FALSE(plan.out.contains("library")) << plan.out.toStdString();
    EXPECT_EQ(platform::D2xxBackendOverride(), platform::D2xxBackend::Library);
    platform::SetD2xxBackendOverride(std::nullopt);
    EXPECT_EQ(platform::ComDevicePath(255), "/dev/mapped-255");
    EXPECT_EQ(platform::ComDevicePath(254), "/dev/set-in-this-process");
    EXPECT_EQ(platform::ComDevicePath(1), "/dev/mapped-1");
    platform::ForgetComDevice(254);
    platform::SetIniPath(QString());
}

TEST_F(Fleet, AnotherModelIsLeftUntouchedAndOneFailureDoesNotStopTheOthers) {
    const QByteArray inventory = Inventory(R"("Presah": 300)", R"("Presah": 300)");
    struct Row {
        const char* what;
        std::function<void(sim::ConverterSim&)> fault;
        const char* error;
        bool cutOff;
    } rows[] = {
        {"another model", [](sim::ConverterSim& c) { c.SetIdentification("KX-4916 1.00"); },
         "the converter identifies as a KX-4916, not a KX-3916: nothing was read or written",
         false},
        {"silent", [](sim::ConverterSim& c) { c.SetFaults(Silent()); }, "Timeout - no reply",
         false},
        // The converter falls silent during the write (three identification requests, 59 reads,
        // then two registers of the four that differ).
        {"cut off midway", [](sim::ConverterSim& c) { c.SetFaults(Silent(3 + 59 + 2 * 2)); },
         "write of register", true},
        // The third register's write is answered, the read that checks it is not.
        {"cut off after a write",
         [](sim::ConverterSim& c) { c.SetFaults(Silent(3 + 59 + 2 * 2 + 1)); },
         "register 2 may already hold the new value, and the converter holds a mix of old and new "
         "values",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.SetFaults({});
                c.ClearLog();
                return c.SetIdentification("KX-3916 1.00");
            });
        sims[0]->With([&](sim::ConverterSim& c) {
            row.fault(c);
            return 0;
        });
        const Outcome o = RunCli({"fleet", "apply", "-", "--json"}, inventory);
        EXPECT_EQ(o.status, 1);
        const QJsonObject report = Report(o);
        const QJsonObject a = Entry(report, 0);
        EXPECT_EQ(a["status"].toString(), "failed");
        EXPECT_TRUE(a["error"].toString().contains(row.error))
            << a["error"].toString().toStdString();
        // What was written is told truly, and what was not: together the four registers that
        // differ (hold time 300 = 0x012C, derived 352 = 0x0160).
        // A register whose write was answered but not read back is neither: it is uncertain.
        const std::vector<std::uint8_t> written = Registers(a["registers_written"]);
        const std::vector<std::uint8_t> uncertain = Registers(a["registers_uncertain"]);
        std::vector<std::uint8_t> answered = written;
        answered.insert(answered.end(), uncertain.begin(), uncertain.end());
        EXPECT_EQ(answered, AnsweredWrites(0));
        EXPECT_EQ(uncertain.size(), QByteArray(row.what) == "cut off after a write" ? 1u : 0u);
        if (row.cutOff) {
            EXPECT_FALSE(written.empty());
            std::vector<std::uint8_t> all = answered;
            for (const std::uint8_t r : Registers(a["registers_not_written"])) all.push_back(r);
            EXPECT_EQ(all, (std::vector<std::uint8_t>{11, 12, 2, 3}));
        } else {
            EXPECT_EQ(Writes(0), 0);
        }
        EXPECT_EQ(Entry(report, 1)["status"].toString(), "changed");
        EXPECT_EQ(sims[1]->With([](sim::ConverterSim& c) { return c.Configuration(); }).Presah,
                  300u);
    }
    // plan refuses another model too.
    sims[0]->With([](sim::ConverterSim& c) {
        c.SetFaults({});
        return c.SetIdentification("KX-4958 1.00");
    });
    const Outcome plan = RunCli({"fleet", "plan", "-"}, inventory);
    EXPECT_EQ(plan.status, 1);
    EXPECT_TRUE(plan.out.contains("boiler-a: failed: the converter identifies as a KX-4958"));
}

// An entry's "force": true takes a converter of another model as write --force does: plan shows
// and apply writes the changes, each with the warning; backup reads it as a single read does,
// with the warning, force or not. The report says the model that the identification names, in
// whatever letters the converter gives it.
TEST_F(Fleet, AnEntrysForceTakesAnotherModelAsWriteForceDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jiny = QStringLiteral(
        "the converter identifies as a KX-4916, not a KX-3916; the models read the same registers "
        "differently");
    struct Row {
        const char* ident;  // the first converter's
        const char* command;
        bool force;
        const char* status;
        const char* identified;  // null: none
        QString warning;         // the first of the converter's warnings; empty: none
        bool written;
    } const rows[] = {
        {"KX-4916 1.00", "backup", false, "saved", "KX-4916", jiny, false},
        {"KX-4916 1.00", "plan", true, "would-change", "KX-4916", jiny, false},
        {"KX-4916 1.00", "apply", false, "failed", "KX-4916", {}, false},
        {"KX-4916 1.00", "apply", true, "changed", "KX-4916", jiny, true},
        {"kx-3916 1.00", "apply", false, "changed", "KX-3916", {}, true},
        {"ABCDEFGH1.00", "apply", false, "changed", nullptr,
         "the device identifies as \"ABCDEFGH v.1.00\", which names no known model; taken as a "
         "KX-3916",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ident) + " " + row.command + (row.force ? " force" : ""));
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
                return c.SetIdentification("KX-3916 1.00");
            });
        sims[0]->With([&](sim::ConverterSim& c) { return c.SetIdentification(row.ident); });
        QByteArray inventory = Inventory(R"("Presah": 300)", R"("Presah": 300)");
        if (row.force)
            inventory.replace(R"("name": "boiler-a",)", R"("name": "boiler-a", "force": true,)");
        QStringList args{"fleet", row.command, "-", "--json"};
        if (QByteArray(row.command) == "backup") args << "--out" << dir.path();
        const Outcome o = RunCli(args, inventory);
        const QJsonObject a = Entry(Report(o), 0);
        EXPECT_EQ(a["status"].toString(), row.status) << o.out.toStdString();
        EXPECT_EQ(a["identified_model"],
                  row.identified ? QJsonValue(QLatin1String(row.identified)) : QJsonValue());
        const QJsonArray warnings = a["warnings"].toArray();
        EXPECT_EQ(warnings.isEmpty() ? QString() : warnings[0].toString(), row.warning);
        if (QByteArray(row.status) == "failed") {
            EXPECT_EQ(a["error"].toString(),
                      "the converter identifies as a KX-4916, not a KX-3916: nothing was read or "
                      "written (an entry's \"force\": true writes anyway)");
            EXPECT_TRUE(a["before"].isNull());
        } else {
            EXPECT_TRUE(a["before"].isObject());
        }
        EXPECT_EQ(Writes(0) > 0, row.written);
        EXPECT_EQ(sims[0]->With([](sim::ConverterSim& c) { return c.Configuration(); }).Presah,
                  row.written ? 300u : 200u);
        EXPECT_EQ(Entry(Report(o), 1)["identified_model"], QJsonValue("KX-3916"));
    }
}

// Every command reports, from the one read it makes, what each converter held before anything
// was written: the configuration as read --json gives it and the identification; none of it for a
// converter that was not read. Plan and apply given --out save that read as backup does, and a
// converter whose backup cannot be saved is not written.
TEST_F(Fleet, TheReportHoldsWhatEachConverterHeldBeforeTheWrite) {
    Dekl::TORVA held = Dekl::DefaultKX3916();
    held.Presah = 1234;
    held.Poznamka = QString::fromUtf8("kotelna \"A\" č. 1").leftJustified(45);
    const QByteArray inventory = Inventory(R"("Presah": 300)", R"("Presah": 300)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char* what;
        QStringList args;
        std::function<void(sim::ConverterSim&)> second;  // what becomes of the second converter
        const char* identification;                      // the second's; null: none
        int status;
    } rows[] = {
        {"plan, the second silent",
         {"fleet", "plan", "-", "--json"},
         [](sim::ConverterSim& c) { c.SetFaults(Silent()); },
         nullptr,
         1},
        {"apply, the second another model",
         {"fleet", "apply", "-", "--json"},
         [](sim::ConverterSim& c) { c.SetIdentification("KX-4916 1.00"); },
         "KX-4916  v.1.00",
         1},
        {"apply saving, the second silent",
         {"fleet", "apply", "-", "--json", "--out", dir.filePath("apply")},
         [](sim::ConverterSim& c) { c.SetFaults(Silent()); },
         nullptr,
         1},
        {"backup, the second silent",
         {"fleet", "backup", "-", "--json", "--out", dir.filePath("b")},
         [](sim::ConverterSim& c) { c.SetFaults(Silent()); },
         nullptr,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto& s : sims)
            s->With([&](sim::ConverterSim& c) {
                c.SetConfiguration(held);
                c.SetFaults({});
                return c.SetIdentification("KX-3916 1.00");
            });
        const Outcome read = RunCli({"--device", Device(0), "read", "KX-3916", "--json"});
        ASSERT_EQ(read.status, 0) << read.err.toStdString();
        sims[1]->With([&](sim::ConverterSim& c) {
            row.second(c);
            return 0;
        });
        const Outcome o = RunCli(row.args, inventory);
        EXPECT_EQ(o.status, row.status) << o.err.toStdString();
        const QJsonObject report = Report(o);
        const QJsonObject a = Entry(report, 0), b = Entry(report, 1);
        EXPECT_EQ(a["before"].toObject(), QJsonDocument::fromJson(read.out.toUtf8()).object());
        EXPECT_EQ(a["identification"].toString(), "KX-3916  v.1.00");
        EXPECT_TRUE(a["link_identity"].isNull());  // a COM link has no module of its own
        EXPECT_EQ(b["status"].toString(), "failed");
        EXPECT_TRUE(b.contains("before") && b["before"].isNull());
        if (row.identification)
            EXPECT_EQ(b["identification"].toString(), row.identification);
        else
            EXPECT_TRUE(b.contains("identification") && b["identification"].isNull());
        const qsizetype out = row.args.indexOf("--out");
        if (out < 0) continue;
        // The file is the read's, the first converter's as it was before the write.
        const QString path = row.args[out + 1] + "/boiler-a.json";
        EXPECT_EQ(a["file"].toString(), path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), read.out);
        EXPECT_FALSE(QFileInfo::exists(row.args[out + 1] + "/boiler-b.json"));
    }

    // A backup that cannot be saved (a folder holds its name) keeps the converter unwritten.
    for (auto& s : sims)
        s->With([&](sim::ConverterSim& c) {
            c.SetConfiguration(held);
            c.SetFaults({});
            c.ClearLog();
            return c.SetIdentification("KX-3916 1.00");
        });
    const QString out = dir.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(out + "/boiler-a.json"));
    const Outcome o = RunCli({"fleet", "apply", "-", "--out", out}, inventory);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.contains(
                    QStringLiteral("boiler-a: failed: cannot save %1/boiler-a.json: ").arg(out)) &&
                o.out.contains("; nothing was written\n"))
        << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("boiler-b: changed (4 registers written)\n  saved "
                                              "as read to %1/boiler-b.json\n")
                                   .arg(out)))
        << o.out.toStdString();
    EXPECT_EQ(Writes(0), 0);
}

TEST_F(Fleet, BackupSavesEachConverterAndAFailureKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("backups");
    Dekl::TORVA held = Dekl::DefaultKX3916();
    held.Presah = 1234;
    held.Poznamka = QStringLiteral("kotelna").leftJustified(45);
    sims[0]->With([&](sim::ConverterSim& c) {
        c.SetConfiguration(held);
        return 0;
    });
    const QByteArray inventory = Inventory({}, {});
    const Outcome o = RunCli({"fleet", "backup", "-", "--out", out}, inventory);
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("boiler-a: saved %1/boiler-a.json\n").arg(out)) &&
                o.out.contains(QStringLiteral("boiler-b: saved %1/boiler-b.json\n").arg(out)) &&
                o.out.endsWith("\n2 converters: 2 saved\n"))
        << o.out.toStdString();
    QFile a(out + "/boiler-a.json");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray saved = a.readAll();
    EXPECT_EQ(saved, KonfiguraceJson::ToJson(held, "KX-3916") + "\n");
    a.close();
    // The file is what write takes: back onto a converter that holds something else.
    sims[1]->With([&](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return 0;
    });
    const Outcome w = RunCli({"--device", Device(1), "write", "KX-3916", out + "/boiler-a.json"});
    EXPECT_EQ(w.status, 0) << w.err.toStdString();
    EXPECT_EQ(sims[1]->With([](sim::ConverterSim& c) { return c.Configuration(); }), held);

    // The first converter falls silent: its old file stays as it was, the other is saved again.
    sims[0]->With([](sim::ConverterSim& c) {
        c.SetFaults(Silent());
        return 0;
    });
    const Outcome f = RunCli({"fleet", "backup", "-", "--out", out, "--json"}, inventory);
    EXPECT_EQ(f.status, 1);
    const QJsonObject report = Report(f);
    EXPECT_EQ(Entry(report, 0)["status"].toString(), "failed");
    EXPECT_EQ(Entry(report, 1)["status"].toString(), "saved");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), saved);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"boiler-a.json", "boiler-b.json"}));
}

// A backup folder on a disk that is full: nothing can be saved, every converter says why, the
// run fails, and the backups of the run before stay as they were.
TEST_F(Fleet, BackupOnAFullDiskFailsAndKeepsTheOldBackups) {
    const SmallDisk disk;
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString out = disk.Path() + QStringLiteral("/backups");
    const QByteArray inventory = Inventory({}, {});
    const Outcome first = RunCli({"fleet", "backup", "-", "--out", out}, inventory);
    ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
    QByteArray before[2];
    for (int i = 0; i < 2; ++i) {
        QFile f(out + QStringLiteral("/boiler-%1.json").arg(QChar(u'a' + i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[i] = f.readAll();
        ASSERT_FALSE(before[i].isEmpty());
    }
    // What the converters hold now differs from the backups.
    for (auto& s : sims)
        s->With([](sim::ConverterSim& c) {
            Dekl::TORVA changed = Dekl::DefaultKX3916();
            changed.Presah = 777;
            c.SetConfiguration(changed);
            return 0;
        });
    ASSERT_TRUE(disk.Fill());

    const Outcome o = RunCli({"fleet", "backup", "-", "--out", out}, inventory);
    EXPECT_EQ(o.status, 1);
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (int i = 0; i < 2; ++i) {
        const QString file = out + QStringLiteral("/boiler-%1.json").arg(QChar(u'a' + i));
        EXPECT_TRUE(o.out.contains(QStringLiteral("boiler-%1: failed: cannot save %2: ")
                                       .arg(QChar(u'a' + i))
                                       .arg(file)) &&
                    o.out.contains(full))
            << o.out.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before[i]);
    }
    EXPECT_TRUE(o.out.endsWith("\n2 converters: 2 failed\n")) << o.out.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"boiler-a.json", "boiler-b.json"}))
        << "no temporary file is left behind";
}

// A link in the backup folder (in a shared folder, made by another user) is replaced by the
// backup: the file it leads to keeps its contents, and a link to nothing makes no file there.
TEST_F(Fleet, BackupReplacesLinksInTheFolderAndNeverWritesThroughThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("backups"), elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(elsewhere));
    const QString precious = elsewhere + "/shadow", missing = elsewhere + "/created-by-backup";
    {
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root:$6$secret:19000::::::\n");
    }
    ASSERT_TRUE(QFile::link(precious, out + "/boiler-a.json"));
    ASSERT_TRUE(QFile::link(missing, out + "/boiler-b.json"));

    const Outcome o = RunCli({"fleet", "backup", "-", "--out", out}, Inventory({}, {}));
    EXPECT_EQ(o.status, 0) << o.out.toStdString() << o.err.toStdString();
    QFile f(precious);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("root:$6$secret:19000::::::\n"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::System), QStringList{"shadow"});
    for (const char* name : {"/boiler-a.json", "/boiler-b.json"}) {
        SCOPED_TRACE(name);
        const QFileInfo backup(out + name);
        EXPECT_TRUE(backup.isFile() && !backup.isSymLink());
        QFile b(out + name);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(b.readAll().startsWith("{\"Model\": \"KX-3916\", "));
    }
}

TEST_F(Fleet, CtrlCStopsEachLineAfterItsRegisterInFlight) {
    // At 9600 Bd a register takes a few ms each way: a new note on both converters is long
    // enough to stop midway.
    for (auto& s : sims) s->SetBaud(9600);
    const QByteArray inventory =
        Inventory(R"("Poznamka": "Boiler house, line A, cabinet 4, new note!")",
                  R"("Poznamka": "Boiler house, line B, cabinet 5, new note!")");
    // Lines side by side: each stops at its register in flight. One line at a time: the
    // converter being written stops, the one not begun is skipped and never contacted. SIGHUP
    // (the terminal closed, the ssh session dropped) stops as SIGTERM does.
    struct Row {
        int signal;
        const char* jobs;
    } rows[] = {{SIGINT, "2"}, {SIGTERM, "2"}, {SIGINT, "1"}, {SIGHUP, "2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.signal) + " --jobs " + row.jobs);
        const bool sideBySide = QByteArray(row.jobs) == "2";
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
                return 0;
            });
        Outcome o{};
        std::thread apply([&] {
            o = RunCli({"fleet", "apply", "-", "--json", "--jobs", row.jobs}, inventory);
        });
        for (int i = 0; i < 3000 && (Writes(0) < 3 || (sideBySide && Writes(1) < 3)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(::getpid(), row.signal);
        apply.join();
        EXPECT_EQ(o.status, 128 + row.signal);
        const QJsonObject report = Report(o);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject e = Entry(report, i);
            if (i == 1 && !sideBySide) {
                EXPECT_EQ(e["status"].toString(), "skipped");
                EXPECT_EQ(Requests(1), 0);
                continue;
            }
            EXPECT_EQ(e["status"].toString(), "stopped");
            // Truly what was written: the register in flight was finished and counted.
            EXPECT_TRUE(Registers(e["registers_uncertain"]).empty());
            EXPECT_EQ(Registers(e["registers_written"]), WrittenRegisters(i));
            EXPECT_FALSE(e["registers_not_written"].toArray().isEmpty());
            const char* by = row.signal == SIGINT    ? "stopped by Ctrl-C after"
                             : row.signal == SIGTERM ? "stopped by SIGTERM after"
                                                     : "stopped by SIGHUP after";
            EXPECT_TRUE(e["error"].toString().startsWith(by))
                << e["error"].toString().toStdString();
        }
        struct sigaction now {};
        ::sigaction(row.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST_F(Fleet, ALostOutputEndsWithStatusOneAndTheReportOnStandardError) {
    const QByteArray inventory =
        Inventory(R"("Presah": 300)", R"("Poznamka": "Boiler house, line B")");
    // A full disk: plan found changes (3) and apply succeeded (0), but the report is lost: a
    // script testing for 3 must not go on without it. The converters are written all the same.
    struct Row {
        const char* command;
        bool json;
    } rows[] = {{"plan", false}, {"plan", true}, {"apply", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.command) + (row.json ? " --json" : ""));
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
                return 0;
            });
        QStringList args{"fleet", row.command, "-"};
        if (row.json) args << "--json";
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        std::FILE* in = std::tmpfile();
        std::fwrite(inventory.constData(), 1, static_cast<std::size_t>(inventory.size()), in);
        std::rewind(in);
        const int status = ::Cli::Run(args, full, err, in);
        std::fclose(full);
        std::fclose(in);
        const QString errors = cli_run::ReadAll(err);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(errors.contains("cannot write the output: No space left on device"))
            << errors.toStdString();
        const bool apply = QByteArray(row.command) == "apply";
        EXPECT_TRUE(errors.contains(apply ? "boiler-a: changed (4 registers written)\n"
                                          : "boiler-a: would-change (4 registers to write)\n"))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(apply ? "2 converters: 2 changed\n"
                                          : "2 converters: 2 would-change\n"));
        EXPECT_EQ(WrittenRegisters(0),
                  apply ? (std::vector<std::uint8_t>{11, 12, 2, 3}) : std::vector<std::uint8_t>{});
    }
}

TEST_F(Fleet, AClosedPipeDoesNotStopAnApply) {
    // "orva-cli fleet apply ... | head -1": the reader is gone when the first converter's line is
    // printed, while the other line (at 9600 Bd, slower) is still being written. Both are written
    // to the end, and what became of each is told on standard error; with "2>&1" it is lost too,
    // and still no write is cut off.
    sims[1]->SetBaud(9600);
    // Room for a busy machine (a sanitizer build beside other work): a converter left unwritten
    // must be a fault of the run, not a reply that came after a short time-out.
    const QByteArray inventory =
        Inventory(R"("Poznamka": "Boiler house, line A")", R"("Poznamka": "Boiler house, line B")")
            .replace(R"("timeout": 100, "repetitions": 1)", R"("timeout": 2000, "repetitions": 2)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("log.jsonl");
    for (const bool errorsToo : {false, true}) {
        SCOPED_TRACE(errorsToo ? "standard error too" : "standard output");
        for (auto& s : sims)
            s->With([](sim::ConverterSim& c) {
                c.SetConfiguration(Dekl::DefaultKX3916());
                c.ClearLog();
                return 0;
            });
        QFile::remove(log);
        const Outcome o = cli_run::RunWithClosedOutput(
            ORVA_CLI, {"fleet", "apply", "-", "--jobs", "2", "--log", log}, inventory, errorsToo);
        EXPECT_EQ(o.status, 1) << o.err.toStdString();
        if (!errorsToo) {
            EXPECT_TRUE(o.err.contains("orva-cli: cannot write the output: Broken pipe\n"))
                << o.err.toStdString();
        }
        // With both outputs lost, what a converter saw and the run's log tell whether its line
        // was never begun (a fault) or its link gave up (no reply in time).
        auto why = [&](int i) {
            const auto [asked, answered] = sims[i]->With([](sim::ConverterSim& c) {
                const auto n = static_cast<long>(c.Log().size());
                return std::pair{n, static_cast<long>(std::count_if(
                                        c.Log().begin(), c.Log().end(),
                                        [](const sim::LogEntry& e) { return e.answered; }))};
            });
            QFile f(log);
            QStringList failures;
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& line : f.readAll().split('\n'))
                    if (line.contains(Device(i).toUtf8()) && !line.contains("\"result\":0,"))
                        failures << QString::fromUtf8(line);
            return asked == 0 ? std::string("its line was never begun: no request reached it")
                              : QStringLiteral(
                                    "its link gave up: %1 requests, %2 answered; failed "
                                    "transactions:\n%3")
                                    .arg(asked)
                                    .arg(answered)
                                    .arg(failures.join('\n'))
                                    .toStdString();
        };
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::uint8_t> written = WrittenRegisters(i);
            EXPECT_EQ(written.size(), 23u) << "boiler-" << char('a' + i) << ": " << why(i);
            if (!errorsToo) {
                EXPECT_TRUE(
                    o.err.contains(QStringLiteral("boiler-%1: changed (23 registers written)\n")
                                       .arg(QChar(u'a' + i))))
                    << o.err.toStdString();
            }
            EXPECT_EQ(
                sims[i]->With([](sim::ConverterSim& c) { return c.Configuration(); }).Poznamka,
                QStringLiteral("Boiler house, line %1").arg(QChar(u'A' + i)).leftJustified(45));
        }
    }
}

TEST_F(Fleet, ABackupHoldingValuesOutsideTheDialogsRangesGoesBackByForce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Dekl::TORVA odd = Dekl::DefaultKX3916();
    odd.Baud = 251;
    odd.Parita = 254;
    odd.Presah = 65535;
    const Prevodnik::TRegistry oddRegisters = Prevodnik::EncodeRegisters(odd);
    sims[0]->With([&](sim::ConverterSim& c) {
        c.SetRegisters(oddRegisters);
        return 0;
    });
    const Outcome backup =
        RunCli({"fleet", "backup", "-", "--out", dir.path(), "--json"}, Inventory({}, {}));
    EXPECT_EQ(backup.status, 0) << backup.err.toStdString();
    const QJsonObject saved = Entry(Report(backup), 0);
    EXPECT_EQ(saved["status"].toString(), "saved");
    QStringList expected;
    for (const char* value :
         {"\"Baud\" must be a whole number from 0 to 9 (the converter holds 251)",
          "\"Parita\" must be a whole number from 0 to 1 (the converter holds 254)",
          "\"Presah\": The Hold time must be in the range 0-65 ms (the converter holds 65535)",
          // 65535 µs and half a bit time: beyond what the hold time's registers hold
          "Incorrect parameter. (the hold time it gives is out of range: a write sets registers 2 "
          "and 3 to 0)"})
        expected << QLatin1String(value) +
                        QStringLiteral(
                            "; a backup of it goes back with write --force or an "
                            "entry's \"force\": true");
    const QStringList warnings = saved["warnings"].toVariant().toStringList();
    EXPECT_EQ(warnings, expected) << warnings.join('\n').toStdString();
    EXPECT_FALSE(Entry(Report(backup), 1).contains("warnings"));

    // The backup as an inventory entry for the second converter: refused without force, each
    // value named; with it, every register as saved.
    QFile file(dir.filePath("boiler-a.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    config.remove("Model");
    auto inventory = [&](bool force) {
        return QJsonDocument(
                   QJsonObject{{"converters",
                                QJsonArray{QJsonObject{{"name", "b"},
                                                       {"model", "KX-3916"},
                                                       {"link", QJsonObject{{"device", Device(1)}}},
                                                       {"config", config},
                                                       {"force", force}}}}})
            .toJson();
    };
    ClearLogs();
    const Outcome refused = RunCli({"fleet", "apply", "-"}, inventory(false));
    EXPECT_EQ(refused.status, 2);
    for (const char* value :
         {"\"Baud\" must be a whole number from 0 to 9",
          "\"Parita\" must be a whole number from 0 to 1", "\"force\": true writes them as given"})
        EXPECT_TRUE(refused.err.contains(QLatin1String(value))) << refused.err.toStdString();
    EXPECT_EQ(Requests(1), 0);

    const Outcome forced = RunCli({"fleet", "apply", "-", "--json"}, inventory(true));
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString() << forced.out.toStdString();
    const QJsonObject b = Entry(Report(forced), 0);
    EXPECT_EQ(b["status"].toString(), "changed");
    EXPECT_TRUE(b["warnings"].toVariant().toStringList().join('\n').contains(
        "as given: \"Baud\" must be a whole number from 0 to 9 (the configuration holds 251)"));
    EXPECT_EQ(sims[1]->With([](sim::ConverterSim& c) { return c.Registers(); }), oddRegisters);
}

TEST_F(Fleet, LinesOfDifferentKindsRunSideBySide) {
    // A converter behind a simulated LAN module on loopback, beside one on a pseudo-terminal.
    sim::LanModuleSim module;
    module.Converter().SetIdentification("KX-4958 1.00");
    module.Converter().SetConfiguration(Dekl::DefaultKX4958());
    sim::UdpSim server{[&](std::span<const std::uint8_t> d) { return module.Answer(d); }};
    std::string error;
    if (!server.Start("127.0.0.1", 0, &error)) GTEST_SKIP() << error;
    const QByteArray inventory =
        QStringLiteral(R"({"defaults": {"config": {"Presah": 800}}, "converters": [
              {"name": "pty", "model": "KX-3916", "link": {"device": "%1"}},
              {"name": "lan", "model": "KX-4958",
               "link": {"interface": "kx7730", "ip": "127.0.0.1", "udp-port": %2, "lan-timeout": 500}}]})")
            .arg(Device(0))
            .arg(server.Port())
            .toUtf8();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("fleet.jsonl");
    const Outcome apply = RunCli({"fleet", "apply", "-", "--json", "--log", log}, inventory);
    EXPECT_EQ(apply.status, 0) << apply.err.toStdString() << apply.out.toStdString();
    // The log has both lines' transactions, each line whole, each naming its own link.
    std::map<QString, int> perLink;
    for (const QJsonObject& o : LogLines(log)) {
        EXPECT_EQ(o.size(), 10);
        ++perLink[o["interface"].toString() + " " + o["link"].toString()];
    }
    // Identify, read every register, write 4 each verified, read every register again.
    const int each = 3 + 59 + 4 * 2 + 59;
    EXPECT_EQ(perLink, (std::map<QString, int>{
                           {"com " + Device(0), each},
                           {QStringLiteral("kx7730 127.0.0.1:%1").arg(server.Port()), each}}));
    const QJsonObject report = Report(apply);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Entry(report, i)["status"].toString(), "changed");
        EXPECT_EQ(Registers(Entry(report, i)["registers_written"]),
                  (std::vector<std::uint8_t>{11, 12, 2, 3}));
    }
    EXPECT_EQ(server.Locked([&] { return module.Converter().Configuration().Presah; }), 800u);
    EXPECT_EQ(sims[0]->With([](sim::ConverterSim& c) { return c.Configuration().Presah; }), 800u);
    EXPECT_EQ(RunCli({"fleet", "apply", "-"}, inventory).status, 0);
    EXPECT_EQ(Writes(0), 4);  // the second apply wrote nothing
    server.Stop();
}

// Every other kind of link, one converter each: the Modbus envelope on a serial line, the USB-7730
// module through the tty and the D2XX library backends, and both PCI cards. Apply writes what plan
// said it would, the converter then holds the fields, and a second apply writes nothing.
TEST_F(Fleet, EveryLinkKindAppliesAPartialConfigurationOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    platform::SetIniPath(dir.filePath(QStringLiteral("ORVA.ini")));
    {
        QFile ini(platform::IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Libraries]\nFTD2XX=" ORVA_SIM_D2XX "\n");
    }
    setenv("ORVA_SYSROOT", root.toLocal8Bit().constData(), 1);
    auto kx3916 = [](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return c.SetIdentification("KX-3916 1.00");
    };
    std::string error;
    sim::PtySim modbus;
    modbus.With([&](sim::ConverterSim& c) {
        c.SetEnvelope(true);
        return kx3916(c);
    });
    ASSERT_TRUE(modbus.Start(&error)) << error;
    sim::UsbPtySim usb;
    usb.With([&](sim::UsbModuleSim& m) { return kx3916(m.Converter()); });
    usb.SetSysroot(root.toStdString());
    ASSERT_TRUE(usb.Start(&error)) << error;
    // The simulated D2XX library, held loaded so that its module keeps its state between runs.
    setenv("ORVA_D2XX_SIM", "serial=18000043;ident=KX-3916 1.00", 1);
    void* d2xx = dlopen(ORVA_SIM_D2XX, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(d2xx, nullptr) << dlerror();
    ASSERT_EQ(OX9162Sim_Configure("card=0x180@1:4"), 0);
    ASSERT_EQ(OX952Sim_Configure("card=0x401@2:5"), 0);

    // The converters on pseudo-terminals log the registers they were asked to write.
    auto written = [](auto& sim, auto converter) {
        return sim.With([&](auto& s) {
            std::vector<std::uint8_t> regs;
            for (const sim::LogEntry& e : converter(s).Log())
                if (e.fc == 103) regs.push_back(e.reg);
            converter(s).ClearLog();
            return regs;
        });
    };
    const auto self = [](sim::ConverterSim& c) -> sim::ConverterSim& { return c; };
    const auto behind = [](sim::UsbModuleSim& m) -> sim::ConverterSim& { return m.Converter(); };
    struct Row {
        const char* kind;
        QJsonObject link;
        std::function<std::vector<std::uint8_t>()> log;  // empty: the simulator keeps none
        QString reached;  // what the transaction log names as the link; empty: any serial number
    } rows[] = {
        {"mcom",
         {{"interface", "mcom"},
          {"device", QString::fromStdString(modbus.SlavePath())},
          {"timeout", 1000}},  // room for a busy machine: a timely reply costs nothing more
         [&] { return written(modbus, self); },
         QString::fromStdString(modbus.SlavePath())},
        {"usb7730 tty",
         {{"interface", "usb7730"}, {"usb-backend", "tty"}, {"usb-timeout", 1000}},
         [&] { return written(usb, behind); },
         {}},
        {"usb7730 d2xx",
         {{"interface", "usb7730"}, {"usb-backend", "d2xx"}, {"serial", 18000043}},
         {},
         "18000043"},
        {"pci7730", {{"interface", "pci7730"}, {"baud", 115200}}, {}, "1.4"},
        {"pci7734u", {{"interface", "pci7734u"}, {"uart", 2}}, {}, "2.5/EUART3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const QByteArray inventory =
            QJsonDocument(
                QJsonObject{
                    {"converters", QJsonArray{QJsonObject{
                                       {"name", "c"},
                                       {"model", "KX-3916"},
                                       {"link", row.link},
                                       {"config", QJsonObject{{"Presah", 800}, {"TX_Mode", 1}}}}}}})
                .toJson();
        const QString log = dir.filePath(QStringLiteral("%1.jsonl").arg(row.kind));
        const Outcome plan = RunCli({"fleet", "plan", "-", "--json", "--log", log}, inventory);
        ASSERT_EQ(plan.status, 3) << plan.err.toStdString() << plan.out.toStdString();
        // The log names the interface and what the link reached, "the first found" as found.
        const std::vector<QJsonObject> logged = LogLines(log);
        EXPECT_EQ(logged.size(), 3u + 59u);
        for (const QJsonObject& o : logged) {
            EXPECT_EQ(o["interface"].toString(), row.link["interface"].toString());
            if (row.reached.isEmpty())
                EXPECT_FALSE(o["link"].toString().isEmpty());
            else
                EXPECT_EQ(o["link"].toString(), row.reached);
            EXPECT_EQ(o["result"].toInt(-1), 0) << o["text"].toString().toStdString();
        }
        const QJsonObject planned = Entry(Report(plan), 0);
        EXPECT_EQ(planned["changes"].toObject()["Presah"].toObject()["to"].toInt(), 800);
        const std::vector<std::uint8_t> toWrite = Registers(planned["registers_to_write"]);
        EXPECT_EQ(std::count(toWrite.begin(), toWrite.end(), 59), 1);  // TX_Mode
        if (row.log) {
            EXPECT_TRUE(row.log().empty());
        }

        const Outcome apply = RunCli({"fleet", "apply", "-", "--json"}, inventory);
        EXPECT_EQ(apply.status, 0) << apply.err.toStdString() << apply.out.toStdString();
        const QJsonObject applied = Entry(Report(apply), 0);
        EXPECT_EQ(applied["status"].toString(), "changed");
        EXPECT_EQ(Registers(applied["registers_written"]), toWrite);
        if (row.log) {
            EXPECT_EQ(row.log(), toWrite);
        }

        // What the converter holds now, through a plain read on the same link.
        QStringList link;
        for (auto i = row.link.begin(); i != row.link.end(); ++i)
            link << "--" + i.key()
                 << (i.value().isString() ? i.value().toString()
                                          : QString::number(i.value().toInteger()));
        const Outcome read = RunCli(link + QStringList{"read", "KX-3916", "--json"});
        ASSERT_EQ(read.status, 0) << read.err.toStdString();
        const QJsonObject held = QJsonDocument::fromJson(read.out.toUtf8()).object();
        EXPECT_EQ(held["Presah"].toInt(), 800) << read.out.toStdString();
        EXPECT_EQ(held["TX_Mode"].toInt(), 1) << read.out.toStdString();

        const Outcome again = RunCli({"fleet", "apply", "-", "--json"}, inventory);
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        const QJsonObject second = Entry(Report(again), 0);
        EXPECT_EQ(second["status"].toString(), "unchanged");
        EXPECT_TRUE(second["registers_written"].toArray().isEmpty());
        if (row.log) {
            EXPECT_TRUE(row.log().empty());
        }
        platform::SetD2xxBackendOverride(std::nullopt);
    }

    usb.Stop();
    dlclose(d2xx);
    unsetenv("ORVA_D2XX_SIM");
    unsetenv("ORVA_SYSROOT");
    platform::SetIniPath(QString());
    EXPECT_EQ(OX9162Sim_Configure(""), 0);  // no card was left open
    EXPECT_EQ(OX952Sim_Configure(""), 0);
}

// Writes go to address 0, so two entries that reach one line must never both be applied, however
// each spells its link: a device and a link to it, a COM number mapped to it, the Modbus envelope
// on the same device, a host name and its address, a module or card by its number and "the first
// found". Each pair is refused before anything is sent; lines that differ only in part are not.
TEST_F(Fleet, EverySpellingOfOneLineIsRefusedBeforeAnythingIsSent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString alias = dir.filePath(QStringLiteral("by-id-alias"));
    ASSERT_TRUE(QFile::link(Device(0), alias));
    platform::SetIniPath(dir.filePath(QStringLiteral("ORVA.ini")));
    {
        QFile ini(platform::IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Libraries]\nFTD2XX=" ORVA_SIM_D2XX "\n[Ports]\nCOM7=" + alias.toLocal8Bit() +
                  "\n");
    }
    setenv("ORVA_SYSROOT", root.toLocal8Bit().constData(), 1);
    std::string error;
    sim::UsbPtySim usb;
    usb.SetSysroot(root.toStdString());
    ASSERT_TRUE(usb.Start(&error)) << error;
    setenv("ORVA_D2XX_SIM", "serial=18000077", 1);
    ASSERT_EQ(OX9162Sim_Configure("card=0x180@1:4"), 0);
    ASSERT_EQ(OX952Sim_Configure("card=0x401@2:5"), 0);
    auto usbRequests = [&] {
        return usb.With(
            [](sim::UsbModuleSim& m) { return static_cast<long>(m.Converter().Log().size()); });
    };
    const QString device = Device(0);
    const QJsonObject lan{{"interface", "kx7730"}, {"udp-port", 5999}};
    auto with = [](QJsonObject o, const char* key, const QJsonValue& v) {
        o.insert(QLatin1String(key), v);
        return o;
    };
    struct Row {
        const char* what;
        QJsonObject a, b;
        const char* line;  // what the message names
    } rows[] = {
        {"a device and a link to it", {{"device", device}}, {{"device", alias}}, "serial device"},
        {"a COM number mapped to the device", {{"device", device}}, {{"port", 7}}, "serial device"},
        {"the Modbus envelope on the same device",
         {{"device", alias}},
         {{"interface", "mcom"}, {"device", device}},
         "serial device"},
        {"a host name and its address", with(lan, "ip", "127.0.0.1"), with(lan, "ip", "localhost"),
         "KX-7730 module"},
        {"an IPv4 address and the same mapped into IPv6", with(lan, "ip", "127.0.0.1"),
         with(lan, "ip", "::ffff:127.0.0.1"), "KX-7730 module ::ffff:127.0.0.1 (127.0.0.1)"},
        {"a short IPv4 spelling and mapped IPv6 in hexadecimal capitals", with(lan, "ip", "127.1"),
         with(lan, "ip", "::FFFF:7F00:1"), "KX-7730 module ::FFFF:7F00:1 (127.0.0.1)"},
        {"IPv4 with a leading zero and mapped IPv6 written out", with(lan, "ip", "127.0.0.01"),
         with(lan, "ip", "0:0:0:0:0:ffff:7f00:0001"), "(127.0.0.1) UDP port 5999"},
        {"IPv6 loopback written out", with(lan, "ip", "::1"), with(lan, "ip", "0:0::0:1"),
         "KX-7730 module 0:0::0:1 (::1)"},
        {"a tty module by number and the first found",
         {{"interface", "usb7730"}, {"usb-backend", "tty"}, {"serial", 18000043}},
         {{"interface", "usb7730"}, {"usb-backend", "tty"}},
         "USB-7730 module 18000043"},
        {"a D2XX module by number and the first found",
         {{"interface", "usb7730"}, {"usb-backend", "d2xx"}},
         {{"interface", "usb7730"}, {"usb-backend", "d2xx"}, {"serial", 18000077}},
         "USB-7730 module 18000077"},
        {"a PCI-7730 by bus and slot and the first card",
         {{"interface", "pci7730"}},
         {{"interface", "pci7730"}, {"bus", 1}, {"slot", 4}},
         "PCI-7730 card at bus 1 slot 4"},
        {"a PCI-7734U channel by bus and slot and on the first card",
         {{"interface", "pci7734u"}, {"bus", 2}, {"slot", 5}, {"uart", 1}},
         {{"interface", "pci7734u"}, {"uart", 1}},
         "PCI-7734U card at bus 2 slot 5 EUART2"},
    };
    auto inventory = [](const QJsonObject& a, const QJsonObject& b) {
        QJsonArray list;
        for (const auto& [name, link] : {std::pair{"a", a}, std::pair{"b", b}})
            list.append(QJsonObject{{"name", name}, {"model", "KX-3916"}, {"link", link}});
        return QJsonDocument(QJsonObject{{"converters", list}}).toJson();
    };
    // An apply refuses them, and so does a plan that stands for one.
    const QStringList commands[] = {{"fleet", "apply", "-"}, {"fleet", "plan", "-", "--for-apply"}};
    for (const Row& row : rows) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE(std::string(row.what) + ", " + command.join(' ').toStdString());
            ClearLogs();
            const Outcome o = RunCli(command, inventory(row.a, row.b));
            EXPECT_EQ(o.status, 2) << o.err.toStdString() << o.out.toStdString();
            EXPECT_TRUE(o.err.startsWith(QStringLiteral(
                "orva-cli: standard input: converters[1] \"b\": link: the same line as \"a\" (")))
                << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(QLatin1String(row.line))) << o.err.toStdString();
            EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
            EXPECT_EQ(Requests(0), 0);
            EXPECT_EQ(usbRequests(), 0);
            platform::SetD2xxBackendOverride(std::nullopt);
        }
    }

    // Lines that share a part of their spelling are still two lines; a plan takes converters on
    // one line one after another whatever the spelling.
    struct Apart {
        const char* what;
        QJsonObject a, b;
    } apart[] = {
        {"two devices", {{"device", device}}, {{"device", Device(1)}}},
        {"two channels of one card",
         {{"interface", "pci7734u"}, {"uart", 0}},
         {{"interface", "pci7734u"}, {"uart", 1}}},
        {"two UDP ports of one host", with(lan, "ip", "127.0.0.1"),
         with(with(lan, "ip", "localhost"), "udp-port", 5998)},
        {"a module by a number no module has",
         {{"interface", "usb7730"}, {"usb-backend", "tty"}},
         {{"interface", "usb7730"}, {"usb-backend", "tty"}, {"serial", 1}}},
    };
    for (const Apart& row : apart) {
        SCOPED_TRACE(row.what);
        std::vector<Flotila::TPolozka> polozky;
        ASSERT_TRUE(Flotila::NactiInventar(inventory(row.a, row.b), true, {}, &polozky).isEmpty());
        EXPECT_TRUE(Flotila::RozlisVedeni(&polozky, true).isEmpty());
        EXPECT_NE(polozky[0].Vedeni, polozky[1].Vedeni);
    }
    std::vector<Flotila::TPolozka> polozky;
    ASSERT_TRUE(
        Flotila::NactiInventar(inventory(rows[0].a, rows[0].b), false, {}, &polozky).isEmpty());
    EXPECT_TRUE(Flotila::RozlisVedeni(&polozky, false).isEmpty());
    EXPECT_EQ(polozky[0].Vedeni, polozky[1].Vedeni);

    // An open link says what it reached, as the resolution before the run named it: "the first
    // found" is the one found, a link or a COM number the device node behind it.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
    const QString node = QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    const struct {
        QStringList args;
        QString reached;
    } opened[] = {
        {{"--device", alias}, "serial device " + alias + " (" + device + ", " + node},
        {{"--port", "7"}, "serial device " + alias + " (" + device + ", " + node},
        {{"--interface", "usb7730", "--usb-backend", "tty"}, "USB-7730 module 18000043"},
        {{"--interface", "usb7730", "--usb-backend", "d2xx"}, "USB-7730 module 18000077"},
        {{"--interface", "pci7730"}, "PCI-7730 card at bus 1 slot 4"},
        {{"--interface", "pci7734u", "--uart", "1"}, "PCI-7734U card at bus 2 slot 5 EUART2"},
    };
    for (const auto& row : opened) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        Dekl::TData dat;
        QString why;
        ASSERT_TRUE(Volby::ConnectLink(row.args, &dat, &why)) << why.toStdString();
        EXPECT_TRUE(Vedeni::Dosazeno(dat.HNDL).startsWith(row.reached))
            << Vedeni::Dosazeno(dat.HNDL).toStdString();
        // One link at a time on a line, a module or card as a serial device: a second is
        // refused while the first is open, and opens once it is closed.
        Dekl::TData second;
        QString busy;
        EXPECT_FALSE(Volby::ConnectLink(row.args, &second, &busy));
        // The USB backends list a module this process has open as opened: "the first found"
        // passes it over before its lock is tried.
        EXPECT_TRUE(busy.contains("already in use by another") ||
                    (row.args.contains("usb7730") && busy.contains("module not found")))
            << busy.toStdString();
        Volby::DisconnectLink(&dat);
        EXPECT_TRUE(Volby::ConnectLink(row.args, &second, &busy)) << busy.toStdString();
        Volby::DisconnectLink(&second);
    }

    usb.Stop();
    unsetenv("ORVA_D2XX_SIM");
    unsetenv("ORVA_SYSROOT");
    platform::SetIniPath(QString());
    EXPECT_EQ(OX9162Sim_Configure(""), 0);
    EXPECT_EQ(OX952Sim_Configure(""), 0);
}

TEST_F(Fleet, UsageErrors) {
    struct Row {
        QStringList args;
        const char* message;
    } rows[] = {
        {{"fleet"}, "orva-cli: fleet wants a command and INVENTORY"},
        {{"fleet", "deploy", "-"}, "orva-cli: unknown fleet command \"deploy\""},
        {{"fleet", "backup", "-"}, "orva-cli: fleet backup wants --out DIR"},
        {{"fleet", "apply", "-", "--for-apply"}, "orva-cli: --for-apply is for fleet plan only"},
        {{"fleet", "backup", "-", "--out", "/tmp", "--for-apply"},
         "orva-cli: --for-apply is for fleet plan only"},
        {{"fleet", "plan", "-", "--jobs", "9"}, "orva-cli: --jobs wants a number from 1 to 8"},
        {{"fleet", "plan", "-", "--baud", "9600"}, "orva-cli: fleet: unknown option --baud"},
        {{"fleet", "plan", "/nonexistent/inventory.json"}, "orva-cli: cannot read /nonexistent"},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 2) << row.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.startsWith(row.message)) << o.err.toStdString();
    }
}

// On a narrow terminal the live line of each converter is cut to the width (a wrapped line would
// not be redrawn in place: going up one line per converter would land inside the last one), and
// the report that replaces them is whole.
TEST_F(Fleet, LiveLinesCutToANarrowTerminal) {
    const QString name = QStringLiteral("boiler-house-line-a-cabinet-4-the-long-name");
    const QByteArray inventory = Inventory({}, {}).replace("boiler-a", name.toUtf8());
    terminal::UzkyTerminal out(24);
    ASSERT_TRUE(out.file);
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(inventory.constData(), 1, static_cast<std::size_t>(inventory.size()), in);
    std::rewind(in);
    const int status = ::Cli::Run({"fleet", "plan", "-"}, out.file, err, in);
    std::fclose(in);
    const QByteArray shown = out.Drain();
    const QString errors = cli_run::ReadAll(err);
    EXPECT_EQ(status, 0) << errors.toStdString();
    const std::vector<int> live = terminal::LiveLineColumns(shown);
    ASSERT_FALSE(live.empty()) << shown.toStdString();
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 24) << shown.toStdString();
    EXPECT_TRUE(shown.contains((name + QStringLiteral(": unchanged")).toUtf8()))
        << shown.toStdString();
}

}  // namespace

// The bits of register 59 that no field covers stay as the converter holds them: a register whose
// fields all agree is neither counted nor written, one whose field changes is written with them,
// a backup keeps them, and an inventory cannot set them. A derived register that the converter
// holds otherwise is written, and the plan says why.
TEST_F(Fleet, BitsThatNoFieldCoversAreKeptAndNeverCounted) {
    struct Row {
        const char* config;
        const char* plan;  // the first lines of the plan
        std::vector<std::uint8_t> written;
        std::uint8_t mode;   // register 59 after the apply
        bool stale = false;  // register 1 holds 0 (the character time's high byte is 4)
    } rows[] = {
        {"", "boiler-a: unchanged\n", {}, 0xF4},
        {"",
         "boiler-a: would-change (1 register to write)\n  register 1: the character time and "
         "hold time that the fields give, which the converter holds otherwise\n",
         {1},
         0xF4,
         true},
        {R"("TX_Mode": 3)",
         "boiler-a: would-change (1 register to write)\n  TX Mode: ORVA → RTS\n",
         {59},
         0xF7},
        {R"("RX_Mode": 0)",
         "boiler-a: would-change (1 register to write)\n  RX Mode: RS-422 → RS-485\n",
         {59},
         0xF0},
        {R"("Presah": 1500)",
         "boiler-a: would-change (4 registers to write)\n  Hold time: 0.200 → 1.500 ms\n",
         {11, 12, 2, 3},
         0xF4},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config);
        sims[0]->With([&](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            c.SetRegister(59, 0xF4);  // RS-422, ORVA, and bits 3 to 7 set
            if (row.stale) c.SetRegister(1, 0);
            c.ClearLog();
            return 0;
        });
        const Prevodnik::TRegistry before =
            sims[0]->With([](sim::ConverterSim& c) { return c.Registers(); });
        const QByteArray inventory = Inventory(QString::fromUtf8(row.config), {});
        const Outcome plan = RunCli({"fleet", "plan", "-"}, inventory);
        EXPECT_EQ(plan.status, row.written.empty() ? 0 : 3) << plan.err.toStdString();
        EXPECT_TRUE(plan.out.contains(QString::fromUtf8(row.plan))) << plan.out.toStdString();

        const Outcome apply =
            RunCli({"fleet", "apply", "-", "--json", "--out", dir.path()}, inventory);
        EXPECT_EQ(apply.status, 0) << apply.err.toStdString() << apply.out.toStdString();
        const QJsonObject a = Entry(Report(apply), 0);
        EXPECT_EQ(a["status"].toString(), row.written.empty() ? "unchanged" : "changed");
        EXPECT_EQ(WrittenRegisters(0), row.written);
        EXPECT_EQ(a["before"].toObject()["NevyuziteBity"].toInt(), 240);
        Prevodnik::TRegistry after = before;
        after[59] = row.mode;
        after[1] = 0x04;
        if (row.written.size() == 4) {  // the hold time and the derived hold time
            after[11] = 1500 & 0xFF;
            after[12] = 1500 >> 8;
            after[2] = 1552 & 0xFF;
            after[3] = 1552 >> 8;
        }
        EXPECT_EQ(sims[0]->With([](sim::ConverterSim& c) { return c.Registers(); }), after);
        // The file saved before the write keeps the bits.
        QFile saved(dir.filePath("boiler-a.json"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().endsWith(", \"NevyuziteBity\": 240}\n"));
    }

    // An inventory sets fields only.
    const Outcome refused = RunCli({"fleet", "plan", "-"}, Inventory(R"("NevyuziteBity": 0)", {}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(
        "config.NevyuziteBity: not a field: the bits that no field covers stay as the converter "
        "holds them"))
        << refused.err.toStdString();
}
