// Tests of orva-cli's commands against the simulated converter, run in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"
#include "data/Dekl.h"
#include "link/Txxx730.h"
#include "link/Uxxx730_dekl.h"
#include "sim/PtySim.h"
#include "tests/CliRun.h"
#include "tests/LineTrace.h"
#include "tests/SmallDisk.h"
#include "tests/Terminal.h"

namespace {

using cli_run::Outcome;
using cli_run::ReadAll;

class Cli : public ::testing::Test {
  protected:
    // The simulated converter identified as a KX-3916 and a configuration file for it that a write
    // changes (a hold time of 300), within the dialogs' ranges; empty when it could not be read.
    QByteArray Kx3916File() {
        sim.With([](sim::ConverterSim& c) { return c.SetIdentification("KX-3916 1.00"); });
        QJsonObject config =
            QJsonDocument::fromJson(Run({"read", "KX-3916", "--json"}).out.toUtf8()).object();
        if (config.isEmpty()) return {};
        config["Presah"] = 300;
        config["Volitelna"] = 9600;  // within the dialogs' ranges: no warning
        return QJsonDocument(config).toJson();
    }

    void SetUp() override {
        sim.With([](sim::ConverterSim& c) { return c.SetIdentification("ABCDEFGH1.00"); });
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
    }
    Outcome Run(QStringList args, const QByteArray& input = {}) {
        args.prepend(QString::fromStdString(sim.SlavePath()));
        args.prepend(QStringLiteral("--device"));
        return RunRaw(args, input);
    }
    Outcome RunRaw(const QStringList& args, const QByteArray& input = {}) {
        return cli_run::RunCli(args, input);
    }
    void SetFaults(const sim::Faults& f) {
        sim.With([&](sim::ConverterSim& c) {
            c.SetFaults(f);
            return 0;
        });
    }
    sim::PtySim sim;
};

}  // namespace

TEST_F(Cli, Identify) {
    const Outcome o = Run({"identify"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, "ABCDEFGH v.1.00\n");

    sim::Faults silent;
    silent.silent = true;
    SetFaults(silent);
    const Outcome f = Run({"--timeout", "20", "--repetitions", "0", "identify"});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "Timeout - no reply\n");
}

TEST_F(Cli, NumbersAreDecimalOrExplicitHex) {
    sim.With([](sim::ConverterSim& c) {
        c.SetAddress(10);
        return 0;
    });
    for (const char* address : {"10", "010", "0x0A", "0XA"}) {
        const Outcome o = Run({"--address", address, "--timeout", "50", "identify"});
        EXPECT_EQ(o.status, 0) << address << ": " << o.err.toStdString();
    }
    const Outcome octal = Run({"--address", "012", "--timeout", "50", "identify"});
    EXPECT_EQ(octal.status, 1) << "012 is twelve, which nobody answers";
}

TEST_F(Cli, Request) {
    sim.With([](sim::ConverterSim& c) {
        c.SetRegister(59, 0x2A);
        return 0;
    });
    const Outcome one = Run({"request", "0x66", "0", "0", "59", "59"});
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, "status 0x00 data 0x3B 0x3B 0x2A 0x00\n");

    const Outcome many = Run({"request", "102", "0", "0", "59", "59", "--count", "50"});
    EXPECT_EQ(many.status, 0);
    const QString last = many.out.trimmed().split('\n').last();
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(
                R"(^50 transactions, 0 failed, min \d+\.\d{3} ms, avg \d+\.\d{3} ms, max \d+\.\d{3} ms$)"))
            .match(last)
            .hasMatch())
        << last.toStdString();
}

TEST_F(Cli, ReadWriteRoundTrip) {
    Dekl::TORVA device = Dekl::DefaultKX3916();
    device.Baud = 9;
    device.Volitelna = 250000;
    device.Presah = 1500;
    device.TX_Mode = 2;
    device.Poznamka = QStringLiteral("line 4, cabinet B").leftJustified(45, ' ');
    sim.With([&](sim::ConverterSim& c) {
        c.SetConfiguration(device);
        return 0;
    });
    const Outcome json = Run({"read", "KX-3916", "--json"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    EXPECT_TRUE(
        json.out.startsWith(R"({"Model": "KX-3916", "TX_Mode": 2, "RX_Mode": 0, "Baud": 9,)"))
        << json.out.toStdString();

    const Outcome words = Run({"read", "KX-4958"});
    EXPECT_TRUE(words.out.contains("Baud rate: custom (250000 Bd)")) << words.out.toStdString();
    EXPECT_TRUE(words.out.contains("Hold time: 1.500 ms"));

    // Another configuration is written, then the read one is written back from standard input.
    sim.With([](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return 0;
    });
    const Outcome w = Run({"write", "KX-3916", "-"}, json.out.toUtf8());
    EXPECT_EQ(w.status, 0) << w.err.toStdString();
    const Dekl::TORVA written = sim.With([](sim::ConverterSim& c) { return c.Configuration(); });
    EXPECT_EQ(written, device);
}

TEST_F(Cli, WriteFailuresAndBadFiles) {
    const QByteArray good =
        R"({"TX_Mode":0,"RX_Mode":0,"Baud":9,"Parita":1,"Delka":3,"StopBity":1,)"
        R"("Volitelna":300,"Presah":200,"Poznamka":"x"})";
    // Files that the write refuses: exit 2 with the reason, no usage text, nothing sent.
    struct Refused {
        const char* name;
        const char* model;
        QByteArray file;
        const char* err;
    } refused[] = {
        {"derived values out of range", "KX-3916", good, "Incorrect parameter."},
        {"hold time beyond the derived limit", "KX-3916",
         QByteArray(good).replace("300", "9600").replace("200", "40000"), "Incorrect parameter."},
        {"custom rate below the dialog's range", "KX-3916", QByteArray(good).replace("300", "299"),
         "The Baud rate must be in the range 300-500000 Bd"},
        {"transmitter mode the KX-4916 does not offer", "KX-4916",
         QByteArray(good).replace("300", "9600").replace("\"TX_Mode\":0", "\"TX_Mode\":3"),
         "\"TX_Mode\" must be a whole number from 0 to 1"},
        {"a key given twice", "KX-3916",
         QByteArray(good).replace("300", "9600").replace("{", "{\"Presah\":100,"),
         "key \"Presah\" given twice"},
        {"no JSON", "KX-3916", "", "not valid JSON"},
        {"another model's file", "KX-3916",
         QByteArray(good).replace("300", "9600").replace("{", "{\"Model\":\"KX-4916\","),
         "the file holds a configuration of the KX-4916, not of the KX-3916"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        sim.With([](sim::ConverterSim& c) {
            c.ClearLog();
            return 0;
        });
        const Outcome o = Run({"write", r.model, "-"}, r.file);
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.toStdString();
        EXPECT_FALSE(o.err.contains("Usage:"));
        EXPECT_TRUE(sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }));
    }
    // A file's name is shown with its control characters escaped, whether the file is missing
    // or refused: a name cannot set the terminal's title or clear its screen.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hostile = dir.filePath(QStringLiteral("a\x1b]0;owned\x07\x1b[2J.json"));
    const QString missing = Run({"write", "KX-3916", hostile}).err;
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    for (const QString& err : {missing, Run({"write", "KX-3916", hostile}).err,
                               Run({"verify", "KX-3916", hostile}).err}) {
        EXPECT_FALSE(err.contains(QChar(0x1b))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("a\\x1B]0;owned\\x07\\x1B[2J.json")))
            << err.toStdString();
    }
    // The KX-4958 has no mode lists: it writes back whatever modes it read.
    const Outcome repeater =
        Run({"write", "KX-4958", "-"},
            QByteArray(good).replace("300", "9600").replace("\"TX_Mode\":0", "\"TX_Mode\":3"));
    EXPECT_EQ(repeater.status, 0) << repeater.err.toStdString();

    sim::Faults mismatch;
    mismatch.readbackMismatch = true;
    SetFaults(mismatch);
    const Outcome w = Run({"write", "KX-3916", "-"}, QByteArray(good).replace("300", "9600"));
    EXPECT_EQ(w.status, 1);
    EXPECT_TRUE(
        w.err.contains("\nWrite error.\nWrite stopped before the first register was "
                       "confirmed"))
        << w.err.toStdString();
}

TEST_F(Cli, CzechNoteIsStoredInWindows1250AndReadBackWhole) {
    const QString note = QStringLiteral("Rozvaděč č. 3 – Žďár");
    const QByteArray file =
        QByteArray(R"({"TX_Mode":0,"RX_Mode":0,"Baud":4,"Parita":1,"Delka":3,"StopBity":0,)"
                   R"("Volitelna":9600,"Presah":200,"Poznamka":")") +
        note.toUtf8() + "\"}";
    const Outcome w = Run({"write", "KX-3916", "-"}, file);
    ASSERT_EQ(w.status, 0) << w.err.toStdString();
    const auto regs = sim.With([](sim::ConverterSim& c) { return c.Registers(); });
    EXPECT_EQ(regs[13 + 7], 0xE8);  // č in the code page, not the low byte of U+010D (a CR)
    const Outcome r = Run({"read", "KX-3916", "--json"});
    EXPECT_TRUE(r.out.contains(note.leftJustified(45, ' '))) << r.out.toStdString();
    const Outcome same = Run({"verify", "KX-3916", "-"}, file);
    EXPECT_EQ(same.status, 0) << same.out.toStdString() << same.err.toStdString();

    // A character the code page lacks, or a note longer than the converter holds, is refused
    // before anything is sent.
    struct Row {
        QString note;
        const char* err;
    } rows[] = {
        {QStringLiteral("Line → 7"), "The Note cannot hold the character \"→\" (U+2192)"},
        {QString(46, 'n'), "The Note has 46 characters; the converter holds at most 45"},
    };
    for (const Row& row : rows) {
        for (const char* command : {"write", "verify"}) {
            SCOPED_TRACE(command);
            sim.With([](sim::ConverterSim& c) {
                c.ClearLog();
                return 0;
            });
            QByteArray bad = file;
            bad.replace(note.toUtf8(), row.note.toUtf8());
            const Outcome o = Run({command, "KX-3916", "-"}, bad);
            EXPECT_EQ(o.status, 2);
            EXPECT_TRUE(o.err.contains(QString::fromUtf8(row.err))) << o.err.toStdString();
            EXPECT_TRUE(sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }));
        }
    }
}

TEST_F(Cli, InputThatIsNoConfiguration) {
    const Outcome zero = Run({"write", "KX-3916", "/dev/zero"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_TRUE(zero.err.contains("/dev/zero is larger than 1 MiB")) << zero.err.toStdString();

    // Standard input closed by the caller.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    const int fd = ::fileno(in);
    const int saved = ::dup(fd);
    ::close(fd);
    const int status =
        ::Cli::Run({"--device", QString::fromStdString(sim.SlavePath()), "write", "KX-3916", "-"},
                   out, err, in);
    ::dup2(saved, fd);
    ::close(saved);
    std::fclose(in);
    ReadAll(out);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(ReadAll(err), "orva-cli: cannot read standard input\n");
}

TEST_F(Cli, ListingShowsControlBytesEscaped) {
    Dekl::TORVA device = Dekl::DefaultKX3916();
    device.Poznamka = QStringLiteral("a\x1B[2Jb\\c\x7F").leftJustified(45, ' ');
    sim.With([&](sim::ConverterSim& c) {
        c.SetConfiguration(device);
        return 0;
    });
    const Outcome o = Run({"read", "KX-3916"});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QLatin1String(R"(Note: "a\x1B[2Jb\\c\x7F )")))
        << o.out.toStdString();
    EXPECT_FALSE(o.out.contains(QChar(0x1B)));
}

TEST_F(Cli, ScanFindsTheConverterAtItsOwnRateAndAddress) {
    sim.With([](sim::ConverterSim& c) {
        c.SetOwnRate(19200);
        c.SetAddress(17);
        return 0;
    });
    // Each converter once, at its own address; address 0 alone when nothing else answers.
    struct Row {
        const char* addresses;
        const char* out;
    } rows[] = {
        {"15-18", "19200 Bd, address 17: ABCDEFGH v.1.00 (also answers address 0)\n"},
        {"1-3", "19200 Bd, address 0: ABCDEFGH v.1.00\n"},
    };
    // 25 ms: a reply at 19200 Bd takes 4.6 ms on the line; a busy machine must not miss it.
    for (const Row& r : rows) {
        const Outcome o = Run({"scan", "--addresses", r.addresses, "--timeout", "25"});
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_EQ(o.out, r.out);
        EXPECT_TRUE(o.err.contains("scan: 1 found")) << o.err.toStdString();
    }
    sim::Faults silent;
    silent.silent = true;
    SetFaults(silent);
    const Outcome none = Run({"scan", "--baud", "19200", "--timeout", "5"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(none.err.contains("scan: 0 found")) << none.err.toStdString();
}

// At 1200 Bd the request and the reply take 200 ms on the line: each rate waits as long as they
// take there and a margin. A --timeout given is taken as it is, with a note where it is short.
TEST_F(Cli, ScanFindsAConverterAtASlowRate) {
    sim.SetBaud(1200);
    sim.With([](sim::ConverterSim& c) {
        c.SetOwnRate(1200);
        c.SetAddress(9);
        return 0;
    });
    const Outcome o = Run({"scan", "--baud", "1200", "--addresses", "8-10"});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, "1200 Bd, address 9: ABCDEFGH v.1.00 (also answers address 0)\n");
    EXPECT_FALSE(o.err.contains("note")) << o.err.toStdString();

    const Outcome given = Run({"scan", "--baud", "1200", "--addresses", "9-9", "--timeout", "50"});
    EXPECT_EQ(given.status, 1);
    EXPECT_TRUE(
        given.err.startsWith("scan: note: --timeout 50 is shorter than a request and its "
                             "reply take (330 ms at 1200 Bd)"))
        << given.err.toStdString();

    // Every rate's time-out covers both frames (14 bytes each in the Modbus envelope, 12 bits a
    // byte) and the margin; the help says what a scan of every rate costs.
    for (const std::uint32_t rate : {600u, 1200u, 2400u, 9600u, 115200u})
        EXPECT_EQ(Txxx730::IdentificationTimeoutMs(rate), (28 * 12 * 1000 + rate - 1) / rate + 50)
            << rate;
    const Outcome help = RunRaw({"--help"});
    EXPECT_TRUE(help.out.contains("address that does not answer costs 2.1 s over the 9 rates of"))
        << help.out.toStdString();
}

// Ctrl-C during a scan ends it at the request in progress, with the count so far and the status
// of a stopped run, and puts the previous handling of the signal back; without its handler the
// signal would end the process.
TEST_F(Cli, ScanStopsAtCtrlC) {
    sim::Faults silent;
    silent.silent = true;
    SetFaults(silent);
    Outcome o{};
    std::thread scan([&] { o = Run({"scan", "--addresses", "1-247", "--timeout", "50"}); });
    // Once the converter has been asked, the scan's handler is in place.
    for (int i = 0; i < 1000 && sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(::getpid(), SIGINT);
    scan.join();
    EXPECT_EQ(o.status, 128 + SIGINT);
    EXPECT_TRUE(o.err.contains("scan: 0 found")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("stopped by Ctrl-C")) << o.err.toStdString();
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(Cli, VerifyComparesTheConverterWithAFile) {
    Dekl::TORVA device = Dekl::DefaultKX3916();
    device.Presah = 1500;
    device.Poznamka = QStringLiteral("cabinet B").leftJustified(45, ' ');
    sim.With([&](sim::ConverterSim& c) {
        c.SetConfiguration(device);
        return 0;
    });
    // Each model's file, as read, matches its converter.
    for (const char* model : {"KX-4916", "KX-4958", "KX-3916"}) {
        const Outcome read = Run({"read", model, "--json"});
        ASSERT_EQ(read.status, 0);
        const Outcome same = Run({"verify", model, "-"}, read.out.toUtf8());
        EXPECT_EQ(same.status, 0) << model << ": " << same.err.toStdString();
    }
    const Outcome read = Run({"read", "KX-3916", "--json"});
    ASSERT_EQ(read.status, 0);

    // A file without the note's padding still matches: the converter keeps 45 characters.
    QByteArray other = read.out.toUtf8();
    other.replace("\"Presah\": 1500", "\"Presah\": 200").replace("\"Baud\": 4", "\"Baud\": 6");
    other.replace(QByteArray("cabinet B") + QByteArray(36, ' '), "cabinet C");
    const Outcome differ = Run({"verify", "KX-3916", "-"}, other);
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out,
              "Baud: file 6, converter 4\nPresah: file 200, converter 1500\n"
              "Poznamka: file \"cabinet C" +
                  QString(36, ' ') + "\", converter \"cabinet B" + QString(36, ' ') + "\"\n");
}

TEST_F(Cli, UsageErrors) {
    struct Row {
        QStringList args;
        int status;
        const char* err;
    } rows[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"read"}, 2, "read wants MODEL"},
        {{"read", "KX-9999"}, 2, "unknown model"},
        {{"--port", "0", "identify"}, 2, "--port wants a number from 1 to 255"},
        {{"--port", "1", "--device", "/dev/null", "identify"}, 2, "either --port or --device"},
        {{"--parity", "odd", "identify"}, 2, "mcom only"},
        {{"--baud", "12345", "identify"}, 2, "--baud 12345 is not a rate of the com link"},
        {{"--address", "0x100", "identify"}, 2, "--address wants a number from 0 to 255"},
        {{"--device", "/nonexistent/tty", "identify"},
         1,
         "COM port failure: Interface access error (113)"},
        {{"--device", "/nonexistent/tty", "identify"}, 1, "detail: /nonexistent/tty: cannot open"},
        // What did not open, in the link's words: the device, or the COM port's number.
        {{"--device", "/nonexistent/tty", "identify"},
         1,
         "COM port failure: Interface access error (113): /nonexistent/tty\n"},
        {{"--interface", "mcom", "--device", "/nonexistent/tty", "identify"},
         1,
         "COM port failure: Interface access error (213): /nonexistent/tty\n"},
        {{"--device", "/nonexistent/tty", "scan"},
         1,
         "scan: skipped: Interface access error (113): /nonexistent/tty: cannot open"},
        // A module that scan cannot open is named in the link's words.
        {{"--interface", "usb7730", "--usb-backend", "tty", "--serial", "1", "scan"},
         1,
         "scan: skipped: USB-7730 module not found (314): USB-7730 module failure (USB-7730 "
         "module 1)\n"},
        {{"write", "KX-3916", "/nonexistent.json"}, 2, "cannot read"},
        {{"--device", "", "identify"}, 2, "--device wants a device path"},
        {{"--device", "/dev/" + QString(1 << 20, u'x'), "identify"},
         2,
         "--device: a path of 1048581 bytes is longer than any (at most 4095)"},
    };
    for (const auto& r : rows) {
        const Outcome o = RunRaw(r.args);
        EXPECT_EQ(o.status, r.status) << r.args.join(' ').left(200).toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.left(500).toStdString();
        EXPECT_LT(o.err.size(), 2000) << "no argument is echoed whole";
    }
    const Outcome help = RunRaw({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("Examples:"));
}

// A second value of an option would silently replace the first, and help or the version after
// the command word stands where the command takes its arguments (write KX-3916 -h: -h as the
// FILE): each is refused, nothing is sent and the run does not end with 0.
TEST_F(Cli, RepeatedOptionsAndHelpAfterTheCommandAreRefused) {
    const QString dev = QString::fromStdString(sim.SlavePath());
    struct Row {
        QStringList args;
        const char* err;
    } rows[] = {
        {{"--device", dev, "--device", "/dev/null", "identify"}, "--device given twice"},
        {{"--device", dev, "identify", "--timeout", "100", "--timeout", "200"},
         "--timeout given twice"},
        {{"--device", dev, "--baud", "9600", "--baud", "9600", "identify"}, "--baud given twice"},
        {{"--port", "1", "--port", "2", "identify"}, "--port given twice"},
        {{"--device", dev, "--log", "/dev/null", "--log", "/dev/null", "identify"},
         "--log given twice"},
        {{"--device", dev, "--log", "/dev/null", "--log-max", "1", "--log-max", "2", "identify"},
         "--log-max given twice"},
        {{"--inventory", "-", "--converter", "a", "--converter", "b", "identify"},
         "--converter given twice"},
        {{"--inventory", "-", "--inventory", "-", "--converter", "a", "identify"},
         "--inventory given twice"},
        {{"--device", dev, "request", "102", "--count", "2", "--count", "3"},
         "--count given twice"},
        {{"--device", dev, "scan", "--addresses", "1-2", "--addresses", "3-4"},
         "--addresses given twice"},
        {{"doctor", "--device", dev, "--device", "/dev/null"}, "--device given twice"},
        {{"doctor", "--port", "1", "--port", "2"}, "--port given twice"},
        {{"fleet", "plan", "-", "--jobs", "2", "--jobs", "3"}, "--jobs given twice"},
        {{"fleet", "backup", "-", "--out", "/tmp", "--out", "/tmp"}, "--out given twice"},
        {{"--device", dev, "write", "KX-3916", "-h"},
         "-h after the command write looks like an option"},
        {{"--device", dev, "write", "KX-3916", "--help"}, "--help after the command write"},
        {{"--device", dev, "verify", "KX-3916", "--version"}, "--version after the command verify"},
        {{"--device", dev, "read", "-h"}, "-h after the command read"},
        {{"fleet", "apply", "-h"}, "-h after the command fleet"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const Outcome o = RunRaw(r.args, "{}");
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("orva-cli: ") + QLatin1String(r.err)))
            << o.err.toStdString();
        EXPECT_EQ(o.out, "");
    }
    EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Log().size(); }), 0u);

    // Before the command word they ask for what they say, even beside link options.
    for (const QStringList& args : {QStringList{"-h"}, QStringList{"--device", dev, "--help"},
                                    QStringList{"--timeout", "5", "-h", "identify"}}) {
        const Outcome o = RunRaw(args);
        EXPECT_EQ(o.status, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(o.out.contains("Examples:"));
    }
    const Outcome version = RunRaw({"--device", dev, "--version", "identify"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("orva-cli ")) << version.out.toStdString();
    // A value that looks like help is a value.
    const Outcome value = RunRaw({"--device", "-h", "identify"});
    EXPECT_EQ(value.status, 1) << value.err.toStdString();
    EXPECT_TRUE(value.err.contains("-h: cannot open")) << value.err.toStdString();
}

// A settings file that is there but cannot be read may map the COM numbers to other devices than
// the default: a COM number is then refused (named with the reason) and nothing is opened in its
// place; --device goes on working. A missing file is the defaults.
TEST_F(Cli, AComNumberIsRefusedWhileTheSettingsFileCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("ORVA.ini"));
    const QString dev = QString::fromStdString(sim.SlavePath());
    const QByteArray mapping = "[Ports]\nCOM7=" + dev.toUtf8() + "\n";
    struct Row {
        const char* what;
        std::function<bool()> make;
        const char* why;
    } rows[] = {
        {"a folder", [&] { return QDir().mkdir(ini); }, "it is a folder, not a regular file"},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; },
         "it is a FIFO, not a regular file"},
        {"a link that loops", [&] { return QFile::link(ini, ini); }, "Too many levels"},
        {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", ini); },
         "it is a character device, not a regular file"},
        {"larger than 1 MiB",
         [&] {
             QFile f(ini);
             return f.open(QIODevice::WriteOnly) &&
                    f.write(mapping + "; " + QByteArray(1 << 20, 'x') + "\n") > (1 << 20);
         },
         "it is larger than 1 MiB, no settings file"},
    };
    Dekl::SetSettingsPath(ini);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QDir(ini).removeRecursively();
        QFile::remove(ini);
        ASSERT_TRUE(r.make());
        for (const char* port : {"7", "1"}) {
            const Outcome o = RunRaw({"--port", port, "identify"});
            EXPECT_EQ(o.status, 2) << o.err.toStdString();
            EXPECT_TRUE(o.err.startsWith(QStringLiteral("orva-cli: COM%1 has no device: the "
                                                        "settings file %2, which maps the COM "
                                                        "numbers, was skipped (")
                                             .arg(QLatin1String(port), ini)))
                << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(QLatin1String(r.why))) << o.err.toStdString();
        }
        const Outcome none = RunRaw({"identify"});  // COM1 by default
        EXPECT_EQ(none.status, 2) << none.err.toStdString();
        EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Log().size(); }), 0u);
        const Outcome device = Run({"identify"});
        EXPECT_EQ(device.status, 0) << device.err.toStdString();
        EXPECT_TRUE(
            device.err.startsWith("orva-cli: note: the settings file " + ini + " was skipped ("))
            << device.err.toStdString();
        const Outcome devices = RunRaw({"devices"});
        EXPECT_TRUE(devices.err.contains("no COM number is mapped")) << devices.err.toStdString();
        sim.With([](sim::ConverterSim& c) {
            c.ClearLog();
            return 0;
        });
    }
    QFile::remove(ini);
    const Outcome missing = RunRaw({"--port", "200", "identify"});
    Dekl::SetSettingsPath(QString());
    EXPECT_NE(missing.status, 2) << missing.err.toStdString();
    EXPECT_FALSE(missing.err.contains("skipped")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("/dev/ttyS199")) << missing.err.toStdString();
}

// Two COM numbers mapped to one device (by its node and by a link to it) are one device with
// both numbers, shown by the name the lower number is mapped to.
TEST_F(Cli, DevicesShowsEveryNumberMappedToADevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + "/dev/serial/by-id"));
    ASSERT_TRUE(QDir().mkpath(root + "/sys/class/tty"));
    const QString node = root + "/dev/ttyUSB3";
    const QString byId = root + "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0";
    {
        QFile f(node);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(node, byId));
    const QString ini = dir.filePath(QStringLiteral("ORVA.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Ports]\nCOM5=" + byId.toUtf8() + "\nCOM3=" + node.toUtf8() + "\n");
    }
    Dekl::SetSettingsPath(ini);
    qputenv("ORVA_SYSROOT", root.toUtf8());
    const Outcome text = RunRaw({"devices"});
    const Outcome json = RunRaw({"devices", "--json"});
    qunsetenv("ORVA_SYSROOT");
    Dekl::SetSettingsPath(QString());
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, node + "  COM3  COM5  " + byId + "\n");
    const QJsonArray devices = QJsonDocument::fromJson(json.out.toUtf8())["devices"].toArray();
    ASSERT_EQ(devices.size(), 1) << json.out.toStdString();
    EXPECT_EQ(devices[0]["path"].toString(), node);
    EXPECT_EQ(devices[0]["com"].toInt(), 3);
    EXPECT_EQ(devices[0]["coms"].toArray(), (QJsonArray{3, 5}));
}

// A [Ports] entry that the system cannot open as written is refused before anything is opened:
// with its NUL the path would reach another device.
TEST_F(Cli, PortMappedToAnUnusablePathIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("ORVA.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray slave = QByteArray::fromStdString(sim.SlavePath());
    f.write("[Ports]\nCOM3=" + slave + QByteArray(1, '\0') + "x\nCOM4=" + slave + "\n");
    f.close();
    Dekl::SetSettingsPath(ini);
    const Outcome nul = RunRaw({"--port", "3", "identify"});
    const Outcome fine = RunRaw({"--port", "4", "identify"});
    Dekl::SetSettingsPath(QString());
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(nul.err, "orva-cli: COM3 in [Ports] of " + ini + " holds a NUL character\n");
    EXPECT_EQ(nul.out, "");
    EXPECT_EQ(fine.status, 0) << fine.err.toStdString();
}

// --trace: one line per transaction on standard error, the failed one with its code and message.
TEST_F(Cli, TraceShowsEachTransaction) {
    sim::Faults f;
    f.silentRegister = 5;  // the third register of a read
    SetFaults(f);
    const Outcome o =
        Run({"--trace", "--timeout", "20", "--repetitions", "1", "read", "KX-3916", "--json"});
    EXPECT_EQ(o.status, 1);
    QStringList lines;
    for (const QString& l : o.err.split('\n'))
        if (l.startsWith("trace ")) lines << l;
    ASSERT_EQ(lines.size(), 3 + 3) << o.err.toStdString();  // identification, then the read
    const QRegularExpression form(
        "^trace \\d\\d:\\d\\d:\\d\\d\\.\\d{3} #(\\d+) sent ((?:[0-9A-F]{2} ){7}[0-9A-F]{2}) "
        "received ((?:[0-9A-F]{2} ){15}[0-9A-F]{2}) result (\\d+) (.+) repetitions (\\d+) "
        "Doba485 \\d+\\.\\d ms DobaRoz \\d+\\.\\d ms$");
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = form.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), i);
    }
    EXPECT_TRUE(lines[0].contains("sent 00 C8 00 00 00 00 00 00 received 41 42 43 44"));
    EXPECT_TRUE(lines[3].contains("result 0 OK repetitions 0"));
    EXPECT_TRUE(lines[5].contains("sent 00 66 00 00 05 05 00 00"));
    EXPECT_TRUE(lines[5].contains("result 4 Timeout - no reply repetitions 1"))
        << lines[5].toStdString();

    // Without the option nothing of the kind is printed.
    SetFaults({});
    EXPECT_FALSE(Run({"identify"}).err.contains("trace "));
}

// --log: a JSON line per transaction, the same transactions as the trace shows, appended run
// after run.
TEST_F(Cli, LogHoldsEveryTransactionAsAJsonLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("orva.jsonl");
    sim::Faults f;
    f.silentRegister = 5;  // the third register of a read
    SetFaults(f);
    const Outcome failed = Run({"--log", log, "--trace", "--timeout", "20", "--repetitions", "1",
                                "read", "KX-3916", "--json"});
    EXPECT_EQ(failed.status, 1);
    SetFaults({});
    const Outcome good = Run({"--trace", "identify", "--log", log});
    EXPECT_EQ(good.status, 0) << good.err.toStdString();

    QStringList traced;
    for (const QString& err : {failed.err, good.err})
        for (const QString& l : err.split('\n'))
            if (l.startsWith("trace ")) traced << l;
    QFile f2(log);
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    const QByteArray data = f2.readAll();
    ASSERT_TRUE(data.endsWith('\n'));
    const QList<QByteArray> lines = data.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), traced.size()) << data.toStdString();
    ASSERT_EQ(lines.size(), 6 + 3);  // identification and the read's three; identification

    const QRegularExpression traceForm(
        "sent ([0-9A-F ]+) received ([0-9A-F ]+) result (\\d+) (.+) "
        "repetitions");
    const QRegularExpression timeForm("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$");
    const QString link = QString::fromStdString(sim.SlavePath());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonParseError e;
        const QJsonObject o = QJsonDocument::fromJson(lines[i], &e).object();
        ASSERT_EQ(e.error, QJsonParseError::NoError) << lines[i].toStdString();
        for (const char* key : {"time", "interface", "link", "address", "request", "reply",
                                "result", "text", "line_ms", "total_ms"})
            EXPECT_TRUE(o.contains(key)) << key << " in " << lines[i].toStdString();
        EXPECT_EQ(o.size(), 10);
        EXPECT_TRUE(timeForm.match(o.value("time").toString()).hasMatch());
        EXPECT_EQ(o.value("interface").toString(), "com");
        EXPECT_EQ(o.value("link").toString(), link);
        EXPECT_EQ(o.value("address").toInt(-1), 0);
        EXPECT_TRUE(o.value("line_ms").isDouble() && o.value("total_ms").isDouble());
        const QRegularExpressionMatch m = traceForm.match(traced[i]);
        ASSERT_TRUE(m.hasMatch()) << traced[i].toStdString();
        EXPECT_EQ(o.value("request").toString(), m.captured(1).remove(' ').toLower());
        EXPECT_EQ(o.value("reply").toString(), m.captured(2).remove(' ').toLower());
        EXPECT_EQ(o.value("result").toInt(-1), m.captured(3).toInt());
        EXPECT_EQ(o.value("text").toString(), m.captured(4));
    }
    const QJsonObject timedOut = QJsonDocument::fromJson(lines[5]).object();
    EXPECT_EQ(timedOut.value("request").toString(), "0066000005050000");
    EXPECT_EQ(timedOut.value("result").toInt(), 4);
    EXPECT_EQ(timedOut.value("text").toString(), "Timeout - no reply");
    EXPECT_EQ(timedOut.value("reply").toString(), QString(32, '0'));
}

// A log that cannot be written, or options of it that make no sense, stop the run before the
// link is opened.
TEST_F(Cli, ALogThatCannotBeOpenedStopsTheRunFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct {
        QStringList args;
        const char* err;
    } rows[] = {
        {{"--log", dir.filePath("no/such/folder.jsonl"), "identify"}, "cannot open the log"},
        {{"--log", dir.path(), "read", "KX-3916"}, "Is a directory"},
        {{"--log", dir.filePath("a.jsonl"), "--log-max", "0", "identify"},
         "--log-max wants a number from 1 to 1048576"},
        {{"--log-max", "5", "identify"}, "--log-max is for --log FILE"},
        {{"identify", "--log"}, "--log wants a value"},
    };
    const QRegularExpression traced("^trace ", QRegularExpression::MultilineOption);
    for (const auto& r : rows) {
        const Outcome o = Run(QStringList{"--trace"} + r.args);
        EXPECT_EQ(o.status, 2) << r.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << o.err.toStdString();
        EXPECT_FALSE(o.err.contains(traced)) << "nothing is sent: " << o.err.toStdString();
        EXPECT_EQ(o.out, "");
    }
    // Nor does the fleet begin.
    const QString inventory = dir.filePath("plant.json");
    QFile inv(inventory);
    ASSERT_TRUE(inv.open(QIODevice::WriteOnly));
    inv.write(
        "{\"converters\": [{\"name\": \"a\", \"model\": \"KX-3916\", \"link\": "
        "{\"device\": \"" +
        QByteArray::fromStdString(sim.SlavePath()) + "\"}}]}");
    inv.close();
    const Outcome fleet =
        RunRaw({"fleet", "plan", inventory, "--log", dir.filePath("no/such/folder.jsonl")});
    EXPECT_EQ(fleet.status, 2);
    EXPECT_TRUE(fleet.err.contains("cannot open the log")) << fleet.err.toStdString();
    EXPECT_EQ(fleet.out, "");
}

namespace {

// orva-cli run as a child process with its output and errors in files, ended by SIGALRM when it
// runs longer than anything here takes (then it hangs); a child killed by a signal ends with 128
// plus the signal.
constexpr unsigned kVisi = 20;
Outcome RunBounded(const QStringList& args) {
    cli_run::ChildSetup setup;
    setup.alarmSeconds = kVisi;
    return cli_run::Child(ORVA_CLI, args, setup).Wait();
}

std::string Konec(int status) {
    if (status == 128 + SIGALRM) return "hung: still running after " + std::to_string(kVisi) + " s";
    if (status > 128) return "killed by signal " + std::to_string(status - 128);
    return "exit status " + std::to_string(status);
}

// A child process that opens a FIFO to read, reads one line of it and leaves.
class CtenarFifa {
  public:
    explicit CtenarFifa(const QString& fifo) {
        const QByteArray name = QFile::encodeName(fifo);
        pid_ = ::fork();
        if (pid_ == 0) {
            // It never outlives the test, nor waits for a writer for ever.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::alarm(3 * kVisi);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            char c = 0;
            while (fd >= 0 && ::read(fd, &c, 1) == 1 && c != '\n') {
            }
            ::_exit(0);
        }
    }
    ~CtenarFifa() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CtenarFifa(const CtenarFifa&) = delete;
    CtenarFifa& operator=(const CtenarFifa&) = delete;

  private:
    pid_t pid_ = -1;
};

}  // namespace

// The log is a regular file or nothing: a symbolic link (to a file or to nothing), a FIFO with
// or without a reader, or a device is refused before anything is sent, as a log that cannot be
// opened is, with the file named; what a link leads to is left as it was, and nothing waits on a
// FIFO. Each run is a child process that a hang would not hold beyond a bound.
TEST_F(Cli, ALogIsARegularFileOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString passwd = dir.filePath("passwd"), missing = dir.filePath("missing");
    const QByteArray account = "root:x:0:0:root:/root:/bin/bash\n";
    {
        QFile f(passwd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(account);
    }
    const QString link = dir.filePath("link.jsonl"), dangling = dir.filePath("dangling.jsonl");
    const QString fifo = dir.filePath("fifo.jsonl"), read = dir.filePath("read.jsonl");
    ASSERT_TRUE(QFile::link(passwd, link) && QFile::link(missing, dangling));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(read).constData(), 0600), 0);
    const CtenarFifa ctenar(read);  // reads a line and leaves

    struct {
        QString log;
        const char* why;
    } rows[] = {
        {link, "a symbolic link, which is not followed"},
        {dangling, "a symbolic link, which is not followed"},
        {fifo, "a FIFO, not a regular file"},
        {read, "a FIFO, not a regular file"},
        {"/dev/full", "a device, not a regular file"},
    };
    const QRegularExpression traced("^trace ", QRegularExpression::MultilineOption);
    for (const auto& r : rows) {
        if (!QFileInfo::exists(r.log) && !QFileInfo(r.log).isSymLink()) continue;
        const Outcome o = RunBounded({"--device", QString::fromStdString(sim.SlavePath()),
                                      "--trace", "--log", r.log, "read", "KX-3916"});
        EXPECT_EQ(o.status, 2) << r.log.toStdString() << ": " << Konec(o.status);
        EXPECT_TRUE(o.err.contains(QStringLiteral("orva-cli: cannot open the log %1: %2\n")
                                       .arg(r.log, QLatin1String(r.why))))
            << o.err.toStdString();
        EXPECT_FALSE(o.err.contains(traced)) << "nothing is sent: " << o.err.toStdString();
        EXPECT_EQ(o.out, "");
    }
    QFile f(passwd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), account);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A log on a disk that fills up during a run: the run goes on, its end says that the log lacks
// transactions, and a success becomes a failure (the log a script relies on is not whole). The
// file holds whole lines only, and once there is room again the next run's lines follow them.
TEST_F(Cli, ALogOnAFullDiskKeepsWholeLines) {
    const SmallDisk disk;
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    const QString log = disk.Path() + QStringLiteral("/orva.jsonl");
    // Every line of the log a JSON object of a transaction, and the functions of their requests.
    const auto radky = [&] {
        QFile f(log);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.endsWith('\n')) << data.right(80).toStdString();
        QStringList funkce;
        for (const QByteArray& line : data.split('\n')) {
            if (line.isEmpty()) continue;
            QJsonParseError e;
            const QJsonObject o = QJsonDocument::fromJson(line, &e).object();
            EXPECT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_EQ(o.size(), 10) << line.toStdString();
            funkce << o.value("request").toString().mid(2, 2);
        }
        return funkce;
    };
    ASSERT_EQ(Run({"--log", log, "identify"}).status, 0);
    ASSERT_TRUE(disk.Fill());
    const Outcome full = Run({"--log", log, "read", "KX-3916"});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.out.contains("Note: ")) << "the read itself went through";
    EXPECT_TRUE(full.err.contains(QStringLiteral("orva-cli: the log %1 lacks transactions: %2\n")
                                      .arg(log, QString::fromLocal8Bit(std::strerror(ENOSPC)))))
        << full.err.toStdString();
    const QStringList kdyzPlny = radky();
    EXPECT_GT(kdyzPlny.size(), 3) << "the disk took some of the read's lines";
    EXPECT_LT(kdyzPlny.size(), 6 + 55);

    ASSERT_TRUE(QFile::remove(disk.Path() + QStringLiteral("/filler")));
    const Outcome next = Run({"--log", log, "identify"});
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(radky(), (kdyzPlny + QStringList{"c8", "c8", "c8"}));
}

// --inventory FILE --converter NAME: the link and the model of the entry, the fleet's defaults
// applied, the command line's link options over the entry's; a name, an inventory or a model that
// does not fit is refused before anything is sent.
TEST_F(Cli, AConverterByItsInventoryName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = QString::fromStdString(sim.SlavePath());
    const QString inventory = dir.filePath("plant.json");
    {
        QFile f(inventory);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"defaults": {"link": {"device": "%1", "timeout": 300}},
            "converters": [
              {"name": "line-a", "model": "KX-3916"},
              {"name": "line-b", "model": "KX-4958", "link": {"device": "/nonexistent/tty"}},
              {"name": "line-c", "model": "KX-3916",
               "link": {"interface": "mcom", "parity": "odd", "address": 0}}]})")
                    .arg(device)
                    .toUtf8());
    }
    const QString bad = dir.filePath("bad.json");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"converters": [{"name": "x", "model": "KX-3916", "link": {"speed": 1}}]})");
    }
    const QString config = dir.filePath("kx.json");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KonfiguraceJson::ToJson(Dekl::DefaultKX3916(), "KX-3916"));
    }
    const QStringList a{"--inventory", inventory, "--converter"};
    struct {
        QStringList args;
        int status;
        const char* out;  // in standard output (good runs)
        const char* err;  // in standard error (refusals)
    } rows[] = {
        // The entry's link from the defaults, its model as MODEL.
        {a + QStringList{"line-a", "read", "--json"}, 0, "\"Model\": \"KX-3916\"", ""},
        {a + QStringList{"line-a", "write", config}, 0, "", ""},
        {a + QStringList{"line-a", "verify", config}, 0, "is set as", ""},
        {a + QStringList{"line-a", "read", "KX-3916"}, 0, "TX mode", ""},
        // Options typed here win: the device over the entry's; another interface keeps the
        // entry's device and drops its Modbus parity.
        {a + QStringList{"line-b", "--device", device, "identify"}, 0, "ABCDEFGH v.1.00", ""},
        {a + QStringList{"line-c", "--interface", "com", "identify"}, 0, "ABCDEFGH v.1.00", ""},
        {a + QStringList{"line-a", "--device", "/nonexistent/tty", "identify"}, 1, "",
         "Interface access error"},
        // Refusals.
        {a + QStringList{"line-a", "read", "KX-4958"}, 2, "",
         "line-a is a KX-3916 in the inventory, not a KX-4958"},
        {a + QStringList{"line-z", "identify"}, 2, "",
         "no converter named \"line-z\" (known: line-a, line-b, line-c)"},
        {{"--converter", "line-a", "identify"}, 2, "", "--converter wants --inventory FILE"},
        {{"--inventory", inventory, "identify"}, 2, "", "--inventory wants --converter NAME"},
        {{"--inventory", bad, "--converter", "x", "identify"},
         2,
         "",
         "converters[0] \"x\": link.speed: unknown key"},
        {{"--inventory", dir.filePath("none.json"), "--converter", "x", "identify"},
         2,
         "",
         "cannot read"},
    };
    const QRegularExpression traced("^trace ", QRegularExpression::MultilineOption);
    for (const auto& r : rows) {
        const Outcome o = RunRaw(QStringList{"--trace"} + r.args);
        const std::string what = r.args.join(' ').toStdString();
        EXPECT_EQ(o.status, r.status) << what << "\n" << o.err.toStdString();
        EXPECT_TRUE(o.out.contains(QLatin1String(r.out))) << what << "\n" << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(r.err))) << what << "\n" << o.err.toStdString();
        if (r.status == 2) {
            EXPECT_FALSE(o.err.contains(traced)) << what << ": nothing is sent";
        }
    }
}

// ---- What is reported is so ----------------------------------------------------------------

TEST_F(Cli, WriteIsRefusedForAnotherModel) {
    sim.With([](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX4916());
        return 0;
    });
    const QByteArray file = Run({"read", "KX-4916", "--json"}).out.toUtf8();
    ASSERT_FALSE(file.isEmpty());
    struct Row {
        const char* ident;
        QStringList extra;
        int status;
        const char* err;
        bool written;
    } rows[] = {
        {"KX-3916 1.00", {}, 1, "the converter identifies as a KX-3916, not a KX-4916", false},
        {"KX-3916 1.00", {"--force"}, 0, "warning: the converter identifies as a KX-3916", true},
        {"KX-4916 1.00", {}, 0, "", true},
        {"ABCDEFGH1.00", {}, 0, "warning: the device identifies as \"ABCDEFGH v.1.00\"", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ident);
        sim.With([&](sim::ConverterSim& c) {
            c.SetIdentification(r.ident);
            c.ClearLog();
            return 0;
        });
        const Outcome o = Run(QStringList{"write", "KX-4916", "-"} + r.extra, file);
        EXPECT_EQ(o.status, r.status) << o.err.toStdString();
        if (*r.err == 0)
            EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        else
            EXPECT_TRUE(o.err.startsWith(QLatin1String(r.err))) << o.err.toStdString();
        const bool written = sim.With([](sim::ConverterSim& c) {
            return std::any_of(c.Log().begin(), c.Log().end(),
                               [](const sim::LogEntry& e) { return e.fc == 103; });
        });
        EXPECT_EQ(written, r.written);
    }
    // A read of another model goes on, with the warning.
    sim.With([](sim::ConverterSim& c) { return c.SetIdentification("KX-3916 1.00"); });
    const Outcome read = Run({"read", "KX-4958"});
    EXPECT_EQ(read.status, 0);
    EXPECT_TRUE(
        read.err.startsWith("warning: the converter identifies as a KX-3916, not a KX-4958"))
        << read.err.toStdString();
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAFailure) {
    // A full disk: every command that prints fails, with a message.
    for (const QStringList& args :
         {QStringList{"read", "KX-3916", "--json"}, QStringList{"identify"}}) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        std::FILE* in = std::tmpfile();
        const int status = ::Cli::Run(
            QStringList{"--device", QString::fromStdString(sim.SlavePath())} + args, full, err, in);
        std::fclose(full);
        std::fclose(in);
        EXPECT_EQ(status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(ReadAll(err).contains("cannot write the output: No space left on device"));
    }
    // Standard output closed by the caller.
    const QString command =
        QStringLiteral("'%1' --device '%2' identify >&-")
            .arg(QStringLiteral(ORVA_CLI), QString::fromStdString(sim.SlavePath()));
    std::FILE* p = ::popen((command.chopped(4) + " 2>&1 >&-").toLocal8Bit().constData(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    const int status = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1) << command.toStdString() << ": " << std::string(buf, n);
    EXPECT_NE(std::string(buf, n).find("cannot write the output"), std::string::npos)
        << std::string(buf, n);
}

TEST_F(Cli, AStoppedOrCutOffWriteSaysHowFarItGot) {
    // At 9600 Bd a register takes a few ms each way, long enough to stop the write midway.
    sim.SetBaud(9600);
    sim.With([](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return c.SetIdentification("KX-3916 1.00");
    });
    const QByteArray file = Run({"read", "KX-3916", "--json"}).out.toUtf8();
    ASSERT_FALSE(file.isEmpty());
    auto writes = [this] {
        return sim.With([](sim::ConverterSim& c) {
            return std::count_if(c.Log().begin(), c.Log().end(),
                                 [](const sim::LogEntry& e) { return e.fc == 103; });
        });
    };
    auto waitForWrites = [&](long n) {
        for (int i = 0; i < 2000 && writes() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // SIGHUP (the terminal closed, the ssh session dropped) stops it as SIGTERM does.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        sim.With([](sim::ConverterSim& c) {
            c.ClearLog();
            return 0;
        });
        Outcome o{};
        std::thread write([&] { o = Run({"write", "KX-3916", "-"}, file); });
        waitForWrites(5);
        ::kill(::getpid(), signal);
        write.join();
        EXPECT_EQ(o.status, 128 + signal);
        static const QRegularExpression stopped(
            "^Write stopped after register (\\d+) of 59: the converter now holds a mix of old and "
            "new values\\. \\(stopped by (Ctrl-C|SIGTERM|SIGHUP)\\)\\n$");
        const QRegularExpressionMatch m = stopped.match(o.err);
        ASSERT_TRUE(m.hasMatch()) << o.err.toStdString();
        EXPECT_EQ(m.captured(2), signal == SIGINT    ? "Ctrl-C"
                                 : signal == SIGTERM ? "SIGTERM"
                                                     : "SIGHUP");
        // The register in flight was finished: as many written as reported.
        EXPECT_EQ(m.captured(1).toLong(), writes());
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }

    // The converter goes away midway: the failure, how far the write got, and the reason.
    sim.With([](sim::ConverterSim& c) {
        c.ClearLog();
        return 0;
    });
    Outcome o{};
    std::thread write([&] { o = Run({"write", "KX-3916", "-"}, file); });
    waitForWrites(5);
    sim.Stop();
    write.join();
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains(QRegularExpression(
        "\\nWrite stopped after register \\d+ of 59: the converter now holds a mix")))
        << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("detail: ") && o.err.contains("device gone")) << o.err.toStdString();
}

// ---- The guard of every command that talks to a converter --------------------------------------

// Whether the bytes a converter received are whole requests only (eight bytes and their
// checksum each, at least as many as it logged as its own): no printed text reached its line.
::testing::AssertionResult OnlyRequests(const std::vector<std::uint8_t>& line, std::size_t logged) {
    constexpr std::size_t kFrame = 10;
    if (line.size() % kFrame != 0 || line.size() < logged * kFrame)
        return ::testing::AssertionFailure()
               << line.size() << " bytes on the line for " << logged << " requests: \""
               << std::string(line.begin(), line.end()) << "\"";
    for (std::size_t at = 0; at < line.size(); at += kFrame) {
        const std::uint16_t crc = Uxxx730_dekl::Crc16(line.data() + at, 8);
        if (line[at + 8] != (crc & 0xFF) || line[at + 9] != crc >> 8)
            return ::testing::AssertionFailure() << "no request at byte " << at;
    }
    return ::testing::AssertionSuccess();
}

// A program started with standard output, error or input closed must not open the serial port
// under that number: its text would go down the converter's line. The lost output is still told,
// once.
TEST(ClosedDescriptors, NeverReachTheLine) {
    sim::PtySim line;
    LineTrace trace;
    trace.Attach(line);
    line.With([](sim::ConverterSim& c) { return c.SetIdentification("KX-3916 1.00"); });
    std::string error;
    ASSERT_TRUE(line.Start(&error)) << error;
    const QString device = QString::fromStdString(line.SlavePath());
    const QByteArray inventory = QStringLiteral(R"({"converters": [{"name": "x", "model": "KX-3916",
                              "link": {"device": "%1"}, "config": {"Presah": 300}}]})")
                                     .arg(device)
                                     .toUtf8();
    struct Row {
        std::vector<int> closed;
        QStringList args;
        int status;
        bool lostOutputTold;  // standard error is open to tell it
    } rows[] = {
        // The model warning goes to standard error, the listing to standard output.
        {{1}, {"--device", device, "read", "KX-4916"}, 1, true},
        {{2}, {"--device", device, "read", "KX-4916"}, 0, false},
        {{1, 2}, {"--device", device, "identify"}, 1, false},
        {{0, 1, 2}, {"--device", device, "identify"}, 1, false},
        {{1}, {"--device", device, "scan", "--baud", "9600", "--addresses", "1-2"}, 1, true},
        {{1}, {"fleet", "plan", "-"}, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString() + " closed " +
                     std::to_string(row.closed.size()));
        line.With([](sim::ConverterSim& c) {
            c.ClearLog();
            return 0;
        });
        const std::size_t before = trace.Received().size();
        cli_run::ChildSetup setup;
        setup.closed = row.closed;
        setup.input = inventory;
        cli_run::Child child(ORVA_CLI, row.args, setup);
        const Outcome o = child.Wait();
        EXPECT_EQ(o.status, row.status) << o.err.toStdString();
        const std::vector<std::uint8_t> all = trace.Received();
        const std::size_t logged = line.With([](sim::ConverterSim& c) { return c.Log().size(); });
        EXPECT_GT(logged, 0u);
        EXPECT_TRUE(
            OnlyRequests({all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}, logged));
        if (row.lostOutputTold) {
            EXPECT_EQ(o.err.count("cannot write the output"), 1) << o.err.toStdString();
        }
    }
}

// SIGINT, SIGTERM and SIGHUP are heard in every phase of every command that talks to a converter:
// the link stops waiting, no further request is sent (not even a repetition), and the run says so
// and ends with 128 plus the signal. Each converter answers late (or never), so that the request in
// flight is still waited for when the signal comes.
TEST_F(Cli, ASignalStopsEveryPhaseBeforeTheNextRequest) {
    const QByteArray file = Kx3916File();
    ASSERT_FALSE(file.isEmpty());
    const QString device = QString::fromStdString(sim.SlavePath());
    const QByteArray inventory = QStringLiteral(R"({"converters": [{"name": "x", "model": "KX-3916",
                              "link": {"device": "%1", "timeout": 2000},
                              "config": {"Poznamka": "stopped"}}]})")
                                     .arg(device)
                                     .toUtf8();
    sim::Faults silent;
    silent.silent = true;
    sim::Faults late;
    late.lateMs = 300;
    const QStringList link{"--device", device, "--timeout", "2000"};
    struct Row {
        const char* phase;
        sim::Faults faults;
        QStringList args;
        QByteArray input;
        int signal;
        std::uint8_t fc;  // the signal comes while the after-th request of this code is in flight
        long after;
        const char* err;       // what standard error says (a pattern)
        std::size_t more = 0;  // requests that still belong to the one in flight
    } rows[] = {
        {"identification, a repetition",
         silent,
         link + QStringList{"--repetitions", "15", "identify"},
         {},
         SIGINT,
         200,
         2,
         "^Connecting stopped by Ctrl-C: nothing was written\\.\\n$"},
        {"identification before a write", late, link + QStringList{"write", "KX-3916", "-"}, file,
         SIGTERM, 200, 1, "^Connecting stopped by SIGTERM: nothing was written\\.\\n$"},
        {"read",
         late,
         link + QStringList{"read", "KX-3916"},
         {},
         SIGHUP,
         102,
         5,
         "^Read stopped after register 4 of 55\\. \\(stopped by SIGHUP\\)\\n$"},
        {"verify", late, link + QStringList{"verify", "KX-3916", "-"}, file, SIGTERM, 102, 3,
         "^Read stopped after register 2 of 55\\. \\(stopped by SIGTERM\\)\\n$"},
        // The register in flight goes out whole: its write and the read that checks it.
        {"write", late, link + QStringList{"write", "KX-3916", "-"}, file, SIGINT, 103, 3,
         "^Write stopped after register 3 of 59: the converter now holds a mix of old and new "
         "values\\. \\(stopped by Ctrl-C\\)\\n$",
         1},
        {"request",
         late,
         link + QStringList{"--count", "50", "request", "102", "0", "0", "5", "5"},
         {},
         SIGTERM,
         102,
         4,
         "^stopped by SIGTERM after 3 of 50 requests \\(0 failed\\)\\n$"},
        {"scan",
         silent,
         link + QStringList{"scan", "--baud", "9600", "--addresses", "1-247"},
         {},
         SIGINT,
         200,
         1,
         "^scan: 0 found in [0-9.]+ s, stopped by Ctrl-C\\n$"},
        {"fleet, identification", late, {"fleet", "apply", "-"}, inventory, SIGHUP, 200, 2, "^$"},
        {"fleet, read", late, {"fleet", "apply", "-"}, inventory, SIGTERM, 102, 3, "^$"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.phase);
        sim.With([&](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            c.SetFaults(row.faults);
            c.ClearLog();
            return 0;
        });
        auto count = [&] {
            return sim.With([&](sim::ConverterSim& c) {
                return std::count_if(c.Log().begin(), c.Log().end(),
                                     [&](const sim::LogEntry& e) { return e.fc == row.fc; });
            });
        };
        auto requests = [&] {
            return sim.With([](sim::ConverterSim& c) { return c.Log().size(); });
        };
        cli_run::ChildSetup setup;
        setup.input = row.input;
        cli_run::Child child(ORVA_CLI, row.args, setup);
        for (int i = 0; i < 20000 && count() < row.after; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(count(), row.after);
        const std::size_t sent = requests();
        child.Signal(row.signal);
        const Outcome o = child.Wait();
        EXPECT_EQ(o.status, 128 + row.signal) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QRegularExpression(QLatin1String(row.err))))
            << o.err.toStdString();
        // Nothing after the stop: the request in flight (with a register's check) was the last.
        EXPECT_EQ(requests(), sent + row.more);
        const long writes = sim.With([](sim::ConverterSim& c) {
            return std::count_if(c.Log().begin(), c.Log().end(),
                                 [](const sim::LogEntry& e) { return e.fc == 103; });
        });
        EXPECT_EQ(writes, row.fc == 103 ? row.after : 0);
        if (QByteArray(row.args.value(0).toUtf8()) == "fleet") {
            const char* how = row.fc == 102 ? "during the read: nothing was written"
                                            : "while connecting: nothing was written";
            const QString by = row.signal == SIGHUP ? "SIGHUP" : "SIGTERM";
            EXPECT_TRUE(o.out.contains(QRegularExpression(
                QStringLiteral("^x: stopped: stopped by %1 %2").arg(by, QLatin1String(how)))))
                << o.out.toStdString();
        }
    }
    SetFaults({});
}

// A file over the size limit (ulimit -f) fails the write that met it instead of ending the program
// with SIGXFSZ in the middle of a converter's write: the converter is written to its end, and the
// lost transactions of the log are told. A pipe whose reader is gone (SIGPIPE) ends no command
// either, a read included.
TEST_F(Cli, AFileOverItsSizeLimitOrAClosedPipeEndsNoRun) {
    const QByteArray file = Kx3916File();
    ASSERT_FALSE(file.isEmpty());
    const QString device = QString::fromStdString(sim.SlavePath());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("log.jsonl");
    const QByteArray inventory = QStringLiteral(R"({"converters": [{"name": "x", "model": "KX-3916",
                              "link": {"device": "%1"}, "config": {"Presah": 300}}]})")
                                     .arg(device)
                                     .toUtf8();
    struct Row {
        QStringList args;
        QByteArray input;
        long writes;      // -1: some
        const char* out;  // a pattern
    } rows[] = {
        {{"--device", device, "--log", log, "write", "KX-3916", "-"}, file, 59, "^$"},
        {{"fleet", "apply", "-", "--log", log},
         inventory,
         -1,
         "^x: changed \\(\\d+ registers? written\\)\\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        QFile::remove(log);
        sim.With([](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            c.ClearLog();
            return 0;
        });
        cli_run::ChildSetup setup;
        setup.input = row.input;
        setup.fileLimit = 2048;  // a few transactions' lines
        cli_run::Child child(ORVA_CLI, row.args, setup);
        const Outcome o = child.Wait();
        EXPECT_EQ(o.status, 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains("lacks transactions")) << o.err.toStdString();
        EXPECT_TRUE(o.out.contains(QRegularExpression(QLatin1String(row.out))))
            << o.out.toStdString();
        const long writes = sim.With([](sim::ConverterSim& c) {
            return std::count_if(c.Log().begin(), c.Log().end(),
                                 [](const sim::LogEntry& e) { return e.fc == 103; });
        });
        if (row.writes >= 0)
            EXPECT_EQ(writes, row.writes);
        else
            EXPECT_GT(writes, 0);
        EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Configuration(); }).Presah, 300u);
        EXPECT_LE(QFileInfo(log).size(), 2048);
    }
    for (const bool errorsToo : {false, true}) {
        const Outcome read = cli_run::RunWithClosedOutput(
            ORVA_CLI, {"--device", device, "read", "KX-3916"}, {}, errorsToo);
        EXPECT_EQ(read.status, 1) << read.err.toStdString();
        if (!errorsToo) {
            EXPECT_EQ(read.err, "orva-cli: cannot write the output: Broken pipe\n");
        }
    }
}

// ---- Text from the converter, live lines ------------------------------------------------------

// An identification with control characters is printed escaped, by identify and by scan.
TEST_F(Cli, IdentificationControlBytesEscaped) {
    sim.With([](sim::ConverterSim& c) { return c.SetIdentification("A\x1b[2JXYZ1.00"); });
    const Outcome identify = Run({"identify"});
    EXPECT_EQ(identify.status, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, "A\\x1B[2JXYZ v.1.00\n");
    const Outcome scan = Run({"scan", "--addresses", "1-1", "--baud", "9600", "--timeout", "5"});
    EXPECT_EQ(scan.out, "9600 Bd, address 0: A\\x1B[2JXYZ v.1.00\n") << scan.err.toStdString();
}

// The columns a text takes and the cut that keeps a live line within the terminal.
TEST(LiveLines, CutToColumns) {
    struct Row {
        QString line;
        int width;
        QString cut;
        int columns;  // of the whole line
    } rows[] = {
        {"reading 12/59", 80, "reading 12/59", 13},
        {"boiler-a: reading 12/59", 10, "boiler-a: ", 23},
        {"", 5, "", 0},
        {QStringLiteral("Žluťoučký kůň"), 4, QStringLiteral("Žluť"), 13},
        {QStringLiteral("日本語のテキスト"), 5, QStringLiteral("日本"),
         16},  // wide: never cut in half
        {QStringLiteral("e\u0301e\u0301e\u0301"), 2, QStringLiteral("e\u0301e\u0301"),
         3},                                                             // a combining accent stays
        {QStringLiteral("ab\U0001F600cd"), 3, QStringLiteral("ab"), 6},  // outside the BMP, wide
    };
    for (const Row& r : rows) {
        EXPECT_EQ(::Cli::Orizni(r.line, r.width), r.cut) << r.line.toStdString();
        EXPECT_EQ(::Cli::Sloupce(r.line), r.columns) << r.line.toStdString();
    }
}

// The terminal's width: its window size, else $COLUMNS, else 80.
TEST(LiveLines, TerminalWidth) {
    terminal::UzkyTerminal tty(40);
    ASSERT_TRUE(tty.file);
    std::FILE* file = std::tmpfile();
    const QByteArray columns = qgetenv("COLUMNS");
    qputenv("COLUMNS", "33");
    EXPECT_EQ(::Cli::SirkaTerminalu(tty.file), 40);
    EXPECT_EQ(::Cli::SirkaTerminalu(file), 33);
    qputenv("COLUMNS", "wide");
    EXPECT_EQ(::Cli::SirkaTerminalu(file), 80);
    qunsetenv("COLUMNS");
    EXPECT_EQ(::Cli::SirkaTerminalu(file), 80);
    if (!columns.isNull()) qputenv("COLUMNS", columns);
    std::fclose(file);
}

// scan --ports on a narrow terminal: the live line of a device with a long name is cut to the
// width, so each redraw overwrites the last instead of wrapping below it.
TEST_F(Cli, ScanLiveLineCutToTheTerminal) {
    QTemporaryDir root;
    const QString byId = root.filePath("dev/serial/by-id");
    ASSERT_TRUE(QDir().mkpath(byId));
    const QString name = byId + "/usb-A_very_long_USB_serial_adapter_name_0123456789-if00-port0";
    ASSERT_EQ(::symlink(sim.SlavePath().c_str(), QFile::encodeName(name).constData()), 0);
    qputenv("ORVA_SYSROOT", root.path().toUtf8());
    terminal::UzkyTerminal err(30);
    ASSERT_TRUE(err.file);
    std::FILE* out = std::tmpfile();
    const int status =
        ::Cli::Run({"scan", "--ports", "--addresses", "1-2", "--baud", "9600", "--timeout", "5"},
                   out, err.file);
    qunsetenv("ORVA_SYSROOT");
    const QByteArray shown = err.Drain();
    EXPECT_EQ(status, 0);
    // The found line on the output is whole.
    EXPECT_EQ(ReadAll(out), name + ": 9600 Bd, address 0: ABCDEFGH v.1.00\n");
    const std::vector<int> live = terminal::LiveLineColumns(shown);
    ASSERT_FALSE(live.empty()) << shown.toStdString();
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 30) << shown.toStdString();
}

TEST_F(Cli, AWriteAnsweredButNotReadBackIsToldAsUncertain) {
    // The identification (three requests), registers 59 and 4 written and read back, then the
    // write of register 5 is answered and the read that checks it is not.
    sim.With([](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return c.SetIdentification("KX-3916 1.00");
    });
    const QByteArray file = Run({"read", "KX-3916", "--json"}).out.toUtf8();
    ASSERT_FALSE(file.isEmpty());
    sim.With([](sim::ConverterSim& c) {
        c.ClearLog();
        sim::Faults f;
        f.silentAfter = 3 + 2 * 2 + 1;
        c.SetFaults(f);
        return 0;
    });
    const Outcome o = Run({"--timeout", "50", "--repetitions", "0", "write", "KX-3916", "-"}, file);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(
        o.err.contains("Write stopped after register 2 of 59: the converter now holds a "
                       "mix of old and new values.\n"
                       "Register 5 may already hold the new value: the converter "
                       "answered its write, but not the read that checks it.\n"))
        << o.err.toStdString();
    const auto log = sim.With([](sim::ConverterSim& c) { return c.Log(); });
    ASSERT_GE(log.size(), 8u);
    EXPECT_TRUE(log[7].fc == 103 && log[7].reg == 5 && log[7].answered);
}

TEST_F(Cli, ABackupHoldingValuesOutsideTheDialogsRangesGoesBackOnlyByForce) {
    // A converter set by other means: a rate code, a parity code and a transmitter mode that no
    // dialog offers (the last one only for the KX-4916), a custom rate below the dialog's.
    Dekl::TORVA odd = Dekl::DefaultKX3916();
    odd.Baud = 251;
    odd.Parita = 254;
    odd.TX_Mode = 3;
    odd.Volitelna = 200;
    odd.Poznamka = QStringLiteral("odd").leftJustified(45);
    const Prevodnik::TRegistry oddRegisters = Prevodnik::EncodeRegisters(odd);
    sim.With([&](sim::ConverterSim& c) {
        c.SetRegisters(oddRegisters);
        return c.SetIdentification("KX-4916 1.00");
    });
    const Outcome read = Run({"read", "KX-4916", "--json"});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const QByteArray backup = read.out.toUtf8();
    for (const char* value :
         {"\"TX_Mode\" must be a whole number from 0 to 1 (the converter holds 3)",
          "\"Baud\" must be a whole number from 0 to 9 (the converter holds 251)",
          "\"Parita\" must be a whole number from 0 to 1 (the converter holds 254)",
          "\"Volitelna\": The Baud rate must be in the range 300-500000 Bd (the "
          "converter holds 200)",
          // 263.5 bit times of 5000 µs: beyond the character time's registers
          "Incorrect parameter. (the character time it gives is out of range: "
          "a write sets registers 0 and 1 to 0)"})
        EXPECT_TRUE(read.err.contains(
            QStringLiteral("warning: %1; write --force puts it back\n").arg(QLatin1String(value))))
            << value << "\n"
            << read.err.toStdString();

    auto reset = [this] {
        sim.With([](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            c.ClearLog();
            return 0;
        });
    };
    // Without --force: refused before the link opens, each value named.
    reset();
    const Outcome refused = Run({"write", "KX-4916", "-"}, backup);
    EXPECT_EQ(refused.status, 2);
    for (const char* value : {"\"TX_Mode\" must be a whole number from 0 to 1 (the file holds 3)",
                              "\"Baud\" must be a whole number from 0 to 9 (the file holds 251)",
                              "\"Parita\" must be a whole number from 0 to 1 (the file holds 254)",
                              "(the file holds 200)", "--force writes them as saved"})
        EXPECT_TRUE(refused.err.contains(QLatin1String(value))) << refused.err.toStdString();
    EXPECT_TRUE(sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }));

    // With it: every register as it was, byte for byte, and a warning for each value.
    reset();
    const Outcome forced = Run({"write", "KX-4916", "-", "--force"}, backup);
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_EQ(forced.err.count("warning: written as saved: "), 5) << forced.err.toStdString();
    EXPECT_TRUE(forced.err.contains(
        "warning: written as saved: \"Baud\" must be a whole number from 0 to 9 (the file holds "
        "251)\n"));
    EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Registers(); }), oddRegisters);

    // A value that no register can hold is refused even so, with what the register holds.
    reset();
    const Outcome beyond =
        Run({"write", "KX-4916", "-", "--force"}, QByteArray(backup).replace("251", "256"));
    EXPECT_EQ(beyond.status, 2);
    EXPECT_TRUE(beyond.err.contains(
        "\"Baud\" must be a whole number from 0 to 255 (what its register holds)"))
        << beyond.err.toStdString();
    EXPECT_TRUE(sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }));
}

TEST_F(Cli, AClosedPipeDoesNotStopAWrite) {
    // Standard output and standard error both go to a pipe whose reader is gone: the warning
    // about the identification is lost, the write goes on to its end.
    sim.With([](sim::ConverterSim& c) {
        c.SetConfiguration(Dekl::DefaultKX3916());
        return 0;
    });
    const QByteArray file = Run({"read", "KX-3916", "--json"}).out.toUtf8();
    ASSERT_FALSE(file.isEmpty());
    const Dekl::TORVA wanted = sim.With([](sim::ConverterSim& c) { return c.Configuration(); });
    sim.With([](sim::ConverterSim& c) {
        Dekl::TORVA other = Dekl::DefaultKX3916();
        other.Presah = 4321;
        c.SetConfiguration(other);
        c.ClearLog();
        return 0;
    });
    const Outcome o = cli_run::RunWithClosedOutput(
        ORVA_CLI, {"--device", QString::fromStdString(sim.SlavePath()), "write", "KX-3916", "-"},
        file, true);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Configuration(); }), wanted);
    EXPECT_EQ(sim.With([](sim::ConverterSim& c) {
        return std::count_if(c.Log().begin(), c.Log().end(),
                             [](const sim::LogEntry& e) { return e.fc == 103; });
    }),
              59);
}

// A backup keeps every register byte that a read takes, the bits of register 59 that no field
// covers too: written back, the converter holds it byte for byte (registers 0 to 3 derived from
// the fields, as the converter had them); verify tells a difference in those bits alone. A
// backup of values that the dialogs do not offer goes back, and is compared, with --force.
TEST_F(Cli, ABackupPutsBackEveryRegisterByteAndVerifyComparesIt) {
    struct Row {
        const char* model;
        std::uint8_t mode;  // register 59
        std::uint8_t baud;  // register 4
        bool force;         // values that the dialogs do not offer
        const char* key;    // NevyuziteBity as read --json prints it, or none
    } rows[] = {
        {"KX-3916", 0xF7, 4, false, R"(, "NevyuziteBity": 240})"},
        {"KX-4958", 0xF4, 4, false, R"(, "NevyuziteBity": 240})"},
        {"KX-3916", 0x08, 9, false, R"(, "NevyuziteBity": 8})"},
        {"KX-4916", 0xFB, 251, true, R"(, "NevyuziteBity": 248})"},
        {"KX-3916", 0x07, 4, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Dekl::TORVA device = Dekl::DefaultKX3916();
        device.Baud = row.baud;
        device.Presah = 1500;
        const Prevodnik::TRegistry saved = [&] {
            Prevodnik::TRegistry regs = Prevodnik::EncodeRegisters(device);
            regs[59] = row.mode;
            return regs;
        }();
        sim.With([&](sim::ConverterSim& c) {
            c.SetRegisters(Prevodnik::EncodeRegisters(device));
            return 0;
        });
        // Set as a user would, by a raw write of the register.
        const QString mode = QString::number(row.mode);
        ASSERT_EQ(Run({"request", "103", "0", "0", "59", "59", mode, mode}).status, 0);
        ASSERT_EQ(sim.With([](sim::ConverterSim& c) { return c.Registers(); }), saved);

        const Outcome read = Run({"read", row.model, "--json"});
        ASSERT_EQ(read.status, 0) << read.err.toStdString();
        const QByteArray backup = read.out.toUtf8();
        if (row.key)
            EXPECT_TRUE(backup.endsWith(QByteArray(row.key) + "\n")) << backup.toStdString();
        else
            EXPECT_FALSE(backup.contains("NevyuziteBity")) << backup.toStdString();
        const QStringList force = row.force ? QStringList{"--force"} : QStringList{};

        // The converter is as the backup says; then other values, and the backup put back.
        const Outcome same = Run(QStringList{"verify", row.model, "-"} + force, backup);
        EXPECT_EQ(same.status, 0) << same.out.toStdString() << same.err.toStdString();
        sim.With([](sim::ConverterSim& c) {
            c.SetConfiguration(Dekl::DefaultKX3916());
            return 0;
        });
        const Outcome w = Run(QStringList{"write", row.model, "-"} + force, backup);
        EXPECT_EQ(w.status, 0) << w.err.toStdString();
        EXPECT_EQ(sim.With([](sim::ConverterSim& c) { return c.Registers(); }), saved);

        // Only bit 3 differs: verify names it, with and without the key in the file.
        sim.With([&](sim::ConverterSim& c) {
            c.SetRegister(59, row.mode ^ 0x08);
            return 0;
        });
        const Outcome differ = Run(QStringList{"verify", row.model, "-"} + force, backup);
        EXPECT_EQ(differ.status, 1);
        EXPECT_EQ(differ.out, QStringLiteral("NevyuziteBity: file %1, converter %2\n")
                                  .arg(row.mode & 0xF8)
                                  .arg((row.mode ^ 0x08) & 0xF8));
    }

    // The listing names the bits; a read of none has no such line.
    const Outcome words = Run({"read", "KX-3916"});
    EXPECT_TRUE(words.out.endsWith("Note: \"www.kx-converters.example" + QString(20, ' ') +
                                   "\"\nRegister 59 bits 3-7: 0x08\n"))
        << words.out.toStdString();
    // Outside its bits, or beyond a byte: refused before anything is sent.
    for (const char* bad : {"244", "256", "-8", "\"240\""}) {
        const QByteArray file = R"({"TX_Mode": 0, "RX_Mode": 0, "Baud": 4, "Parita": 1, "Delka": 3,
            "StopBity": 0, "Volitelna": 9600, "Presah": 200, "Poznamka": "x", "NevyuziteBity": )" +
                                QByteArray(bad) + "}";
        for (const char* command : {"write", "verify"}) {
            sim.With([](sim::ConverterSim& c) {
                c.ClearLog();
                return 0;
            });
            const Outcome o = Run({command, "KX-3916", "-", "--force"}, file);
            EXPECT_EQ(o.status, 2) << command << " " << bad;
            EXPECT_TRUE(
                o.err.contains("\"NevyuziteBity\" must be a whole number from 0 to 248 "
                               "with bits 0 to 2 clear"))
                << o.err.toStdString();
            EXPECT_TRUE(sim.With([](sim::ConverterSim& c) { return c.Log().empty(); }));
        }
    }
}
