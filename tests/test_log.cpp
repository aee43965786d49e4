// Tests of the transaction log file: its lines, appending from threads and processes, rotation,
// the rules of an appended file (no links, no FIFOs, whole lines on a full disk).
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "converters/Denik.h"
#include "tests/SmallDisk.h"

namespace {

QByteArray Obsah(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A line of a writer that tells which writer wrote it and which line of its it is, padded to a
// length that makes a torn or mixed line show.
QByteArray Radek(int pisar, int n) {
    return QStringLiteral("{\"writer\":%1,\"n\":%2,\"pad\":\"%3\"}\n")
        .arg(pisar)
        .arg(n)
        .arg(QString(200 + 37 * pisar, QLatin1Char('a' + pisar)))
        .toUtf8();
}

// Every line of the files is one whole line of a writer; the numbers of each writer's lines
// seen, in the order of the files given (older first).
std::vector<std::vector<int>> Rozeber(const QStringList& files, int pisaru) {
    std::vector<std::vector<int>> seen(static_cast<std::size_t>(pisaru));
    for (const QString& file : files) {
        const QByteArray data = Obsah(file);
        EXPECT_TRUE(data.isEmpty() || data.endsWith('\n')) << file.toStdString();
        for (const QByteArray& line : data.split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const int w = o.value("writer").toInt(-1);
            const int n = o.value("n").toInt(-1);
            EXPECT_TRUE(w >= 0 && w < pisaru && line + '\n' == Radek(w, n))
                << "a broken line: " << line.left(80).toStdString();
            if (w >= 0 && w < pisaru) seen[static_cast<std::size_t>(w)].push_back(n);
        }
    }
    return seen;
}

// The files given that are regular files; a link or a FIFO at a name is never read through.
QStringList Soubory(const QStringList& files) {
    QStringList out;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isSymLink() && info.isFile()) out << file;
    }
    return out;
}

// Far longer than anything here takes: a child still running then is hanging.
constexpr unsigned kVisi = 20;

// Runs f in a child process that SIGALRM ends after kVisi seconds; its exit status, or 128 and
// the signal that ended it.
int VDitetiProcesu(const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::alarm(kVisi);
        ::_exit(f());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Konec(int status) {
    if (status == 128 + SIGALRM) return "hung: still running after " + std::to_string(kVisi) + " s";
    if (status > 128) return "killed by signal " + std::to_string(status - 128);
    return "exit status " + std::to_string(status);
}

}  // namespace

TEST(Denik, LineOfATransaction) {
    Denik::TTransakce t;
    t.utcMs = 1797401702123;  // 2026-12-16 06:15:02.123 UTC
    t.rozhrani = "com";
    t.linka = "/dev/serial/by-id/a \"b\"\\c\x01";
    t.adresa = 7;
    t.zprava.Vyslano = {0x07, 0x66, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00};
    t.zprava.Prijato = {0x00, 0x00, 0x3A, 0x00, 0xFF};
    t.zprava.StatusP = 104;
    t.zprava.Doba485 = 125;
    t.zprava.DobaRoz = 1303;
    t.text = QString::fromUtf8("Timeout - no reply é");
    const QByteArray line = Denik::Radek(t);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    QJsonParseError e;
    const QJsonObject o = QJsonDocument::fromJson(line, &e).object();
    ASSERT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_EQ(o.value("time").toString(), "2026-12-16T06:15:02.123Z");
    EXPECT_EQ(o.value("interface").toString(), "com");
    EXPECT_EQ(o.value("link").toString(), t.linka);
    EXPECT_EQ(o.value("address").toInt(), 7);
    EXPECT_EQ(o.value("request").toString(), "0766000004040000");
    EXPECT_EQ(o.value("reply").toString(), "00003a00ff" + QString(22, '0'));
    EXPECT_EQ(o.value("result").toInt(), 104);
    EXPECT_EQ(o.value("text").toString(), t.text);
    EXPECT_DOUBLE_EQ(o.value("line_ms").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(o.value("total_ms").toDouble(), 130.3);
    // The keys in the order the line is read by eye.
    EXPECT_TRUE(
        line.startsWith("{\"time\":\"2026-12-16T06:15:02.123Z\",\"interface\":\"com\","
                        "\"link\":"));

    struct {
        std::int64_t ms;
        const char* text;
    } casy[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : casy) EXPECT_EQ(Denik::CasUtc(c.ms), c.text) << c.ms;
}

TEST(Denik, AFileThatCannotBeOpenedSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct {
        QString path;
        const char* why;
    } rows[] = {
        {dir.filePath("missing/log.jsonl"), "No such file or directory"},
        {dir.path(), "Is a directory"},
        {QString(), "no file named"},
    };
    for (const auto& r : rows) {
        QString why;
        EXPECT_EQ(Denik::TSoubor::Otevri(r.path, Denik::kVychoziLimit, &why), nullptr);
        EXPECT_TRUE(why.contains(r.why)) << why.toStdString();
    }
}

// Threads of one program share one writer, as the fleet's lines do.
TEST(Denik, ThreadsWriteWholeLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.jsonl");
    QString why;
    const auto soubor = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
    ASSERT_TRUE(soubor) << why.toStdString();
    constexpr int kPisaru = 4, kRadku = 500;
    std::vector<std::thread> vlakna;
    for (int w = 0; w < kPisaru; ++w)
        vlakna.emplace_back([&, w] {
            for (int n = 0; n < kRadku; ++n) soubor->Zapis(Radek(w, n));
        });
    for (std::thread& t : vlakna) t.join();
    EXPECT_EQ(soubor->Chyba(), "");
    const auto seen = Rozeber({path}, kPisaru);
    for (int w = 0; w < kPisaru; ++w) {
        std::vector<int> want(kRadku);
        for (int n = 0; n < kRadku; ++n) want[static_cast<std::size_t>(n)] = n;
        EXPECT_EQ(seen[static_cast<std::size_t>(w)], want) << "writer " << w;
    }
}

// Programs that log to one file each open it themselves, and rotate it under each other. No line
// is ever torn or mixed; while the lines fit in the file and its predecessor, none is lost.
TEST(Denik, ProcessesAppendAndRotateWithoutBreakingALine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.jsonl");
    constexpr int kPisaru = 3, kRadku = 400;
    std::uint64_t celkem = 0;
    for (int w = 0; w < kPisaru; ++w)
        for (int n = 0; n < kRadku; ++n) celkem += static_cast<std::uint64_t>(Radek(w, n).size());
    struct {
        std::uint64_t limit;
        bool rotuje;
        bool vsechny;  // every line is still there
    } rows[] = {
        {Denik::kVychoziLimit, false, true},
        {celkem * 6 / 10, true, true},  // one rotation
        {8 * 1024, true, false},        // many, racing
    };
    for (const auto& r : rows) {
        QFile::remove(path);
        QFile::remove(path + ".1");
        std::vector<pid_t> deti;
        for (int w = 0; w < kPisaru; ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                QString why;
                const auto soubor = Denik::TSoubor::Otevri(path, r.limit, &why);
                bool ok = soubor != nullptr;
                for (int n = 0; n < kRadku && ok; ++n) ok = soubor->Zapis(Radek(w, n));
                ::_exit(ok ? 0 : 1);
            }
            deti.push_back(pid);
        }
        for (const pid_t pid : deti) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(QFile::exists(path + ".1"), r.rotuje) << r.limit;
        const auto seen = Rozeber({path + ".1", path}, kPisaru);
        for (int w = 0; w < kPisaru; ++w) {
            const std::vector<int>& s = seen[static_cast<std::size_t>(w)];
            EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << "writer " << w;
            if (r.vsechny) {
                EXPECT_EQ(s.size(), static_cast<std::size_t>(kRadku))
                    << "writer " << w << ", limit " << r.limit;
            }
        }
        if (r.rotuje) {
            // Past the limit at most by the lines that writers which found room wrote side by
            // side.
            const qsizetype most =
                static_cast<qsizetype>(r.limit) + kPisaru * Radek(kPisaru, 0).size();
            EXPECT_LE(Obsah(path).size(), most);
            EXPECT_LE(Obsah(path + ".1").size(), most);
        }
    }
}

// One writer rotating alone: FILE.1 replaced at each rotation, FILE begun afresh, no line lost
// between the two at the moment of the rotation.
TEST(Denik, RotationKeepsTheLastFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.jsonl");
    const qsizetype delka = Radek(0, 0).size();
    QString why;
    // Room for three lines a file.
    const auto soubor = Denik::TSoubor::Otevri(path, static_cast<std::uint64_t>(3 * delka), &why);
    ASSERT_TRUE(soubor) << why.toStdString();
    for (int n = 0; n < 8; ++n) ASSERT_TRUE(soubor->Zapis(Radek(0, n)));
    const auto seen = Rozeber({path + ".1", path}, 1);
    EXPECT_EQ(seen[0], (std::vector<int>{3, 4, 5, 6, 7}));

    // A line longer than the limit still goes in, alone in its file.
    const auto maly = Denik::TSoubor::Otevri(path, 10, &why);
    ASSERT_TRUE(maly);
    ASSERT_TRUE(maly->Zapis(Radek(0, 8)));
    ASSERT_TRUE(maly->Zapis(Radek(0, 9)));
    EXPECT_EQ(Obsah(path), Radek(0, 9));
    EXPECT_EQ(Obsah(path + ".1"), Radek(0, 8));
}

// A disk that fills up, or the file size limit that is reached, while writers of several
// processes append side by side: lines are lost and each writer is told so, but the file holds
// whole lines only, and once there is room again the next run's lines follow them, whole.
TEST(Denik, AFullFileSystemLeavesWholeLinesOnly) {
    struct {
        const char* what;
        bool smallDisk;
        rlim_t limit;  // the writers' file size limit
    } rows[] = {
        {"the file size limit", false, 20000},
        {"a full disk", true, RLIM_INFINITY},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::optional<SmallDisk> disk;
        QString folder = dir.path();
        if (r.smallDisk) {
            disk.emplace();
            if (!disk->Unavailable().empty()) GTEST_SKIP() << disk->Unavailable();
            folder = disk->Path();
        }
        const QString path = folder + "/log.jsonl";
        // Room to be made again once the writers are done.
        const QString ballast = folder + "/ballast";
        {
            QFile f(ballast);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(8192, 'b')), 8192);
        }
        constexpr int kPisaru = 3, kRadku = 400;  // more than either takes of each writer alone
        std::vector<pid_t> deti;
        for (int w = 0; w < kPisaru; ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const struct rlimit limit { r.limit, r.limit };
                if (r.limit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
                QString why;
                const auto soubor = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
                if (!soubor) ::_exit(2);
                int ztraceno = 0;
                for (int n = 0; n < kRadku; ++n) ztraceno += soubor->Zapis(Radek(w, n)) ? 0 : 1;
                ::_exit(ztraceno > 0 && !soubor->Chyba().isEmpty() ? 0 : 1);
            }
            deti.push_back(pid);
        }
        for (const pid_t pid : deti) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a writer that lost lines says so and is not killed; status " << status;
        }
        auto seen = Rozeber({path}, kPisaru);
        for (int w = 0; w < kPisaru; ++w) {
            const std::vector<int>& s = seen[static_cast<std::size_t>(w)];
            EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << "writer " << w;
        }

        ASSERT_TRUE(QFile::remove(ballast));
        QString why;
        const auto dalsi = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
        ASSERT_TRUE(dalsi) << why.toStdString();
        for (int n = kRadku; n < kRadku + 3; ++n) EXPECT_TRUE(dalsi->Zapis(Radek(0, n)));
        EXPECT_EQ(dalsi->Chyba(), "");
        seen = Rozeber({path}, kPisaru);
        ASSERT_GE(seen[0].size(), 3u);
        EXPECT_EQ(std::vector<int>(seen[0].end() - 3, seen[0].end()),
                  (std::vector<int>{kRadku, kRadku + 1, kRadku + 2}));
    }
}

// A file whose last line a writer without these rules left cut short: the next line begins a line
// of its own, and what was there stays as it was.
TEST(Denik, ALineNeverContinuesOneCutShort) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.jsonl");
    const QByteArray cut = "{\"writer\":0,\"n\":0}\n{\"time\":\"2026-12";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cut), cut.size());
    }
    QString why;
    const auto soubor = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
    ASSERT_TRUE(soubor) << why.toStdString();
    ASSERT_TRUE(soubor->Zapis(Radek(0, 1)));
    ASSERT_TRUE(soubor->Zapis(Radek(0, 2)));
    EXPECT_EQ(Obsah(path), cut + '\n' + Radek(0, 1) + Radek(0, 2));
}

// Rotation keeps the rules of the first open: an old FILE.1 that is a link is replaced, not
// written through; a link or a FIFO that stands at the name after another writer rotated the
// file is never followed nor waited on, and the lines go on where the writer's file is. Each
// writer runs in a child process that a hang would not hold beyond a bound.
TEST(Denik, RotationFollowsNoLinkAndWaitsOnNoFifo) {
    enum class Co { StaryLink, Link, LinkNikam, Fifo };
    struct {
        const char* what;
        Co co;
    } rows[] = {
        {"FILE.1 a link to a file", Co::StaryLink},
        {"a link to a file left at the name", Co::Link},
        {"a link to nothing left at the name", Co::LinkNikam},
        {"a FIFO without a reader left at the name", Co::Fifo},
    };
    const qsizetype delka = Radek(0, 0).size();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("log.jsonl"), stary = path + ".1";
        const QString precious = dir.filePath("passwd"), missing = dir.filePath("missing");
        const QByteArray jmeno = QFile::encodeName(path);
        {
            QFile f(precious);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("root:x:0:0:root:/root:/bin/bash\n");
        }
        if (r.co == Co::StaryLink) {
            ASSERT_TRUE(QFile::link(precious, stary));
        }
        // Room for three lines a file; five lines written.
        const int status = VDitetiProcesu([&] {
            QString why;
            const auto soubor =
                Denik::TSoubor::Otevri(path, static_cast<std::uint64_t>(3 * delka), &why);
            if (!soubor || !soubor->Zapis(Radek(0, 0))) return 2;
            // Another writer rotates the file, and something else comes to stand at the name.
            if (r.co != Co::StaryLink) {
                if (::rename(jmeno.constData(), QFile::encodeName(stary).constData()) != 0)
                    return 3;
                const QString to = r.co == Co::Link ? precious : missing;
                const int made = r.co == Co::Fifo ? ::mkfifo(jmeno.constData(), 0600)
                                                  : ::symlink(QFile::encodeName(to).constData(),
                                                              jmeno.constData());
                if (made != 0) return 3;
            }
            for (int n = 1; n < 5; ++n)
                if (!soubor->Zapis(Radek(0, n))) return 1;
            return 0;
        });
        EXPECT_EQ(status, 0) << Konec(status);
        EXPECT_EQ(Obsah(precious), "root:x:0:0:root:/root:/bin/bash\n");
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo(stary).isSymLink());
        const QFileInfo name(path);
        EXPECT_EQ(name.isSymLink(), r.co == Co::Link || r.co == Co::LinkNikam);
        const auto seen = Rozeber(Soubory({stary, path}), 1);
        EXPECT_EQ(seen[0], (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

// Anyone who may read the log may lock it: a lock held for good slows the writer, never stops it.
TEST(Denik, ALockHeldForeverHoldsNoLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("log.jsonl");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);
    const int status = VDitetiProcesu([&] {
        QString why;
        const auto soubor = Denik::TSoubor::Otevri(path, Denik::kVychoziLimit, &why);
        return soubor && soubor->Zapis(Radek(0, 0)) && soubor->Zapis(Radek(0, 1)) ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << Konec(status);
    EXPECT_EQ(Obsah(path), Radek(0, 0) + Radek(0, 1));
}
