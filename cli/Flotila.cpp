// orva-cli fleet: plan, backup and apply over the converters of an inventory, lines in parallel.
#include "converters/Flotila.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "cli/Cli.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Spojeni.h"
#include "platform/SerialPort.h"

namespace Cli {

namespace {

const char kFleetUsage[] =
    "Usage: orva-cli fleet plan|backup|apply INVENTORY [--out DIR] [--json] [--jobs N]\n"
    "  plan      read each converter and show what apply would change\n"
    "  backup    read each converter into DIR/NAME.json (--out DIR)\n"
    "  apply     write to each converter the registers that differ from the inventory\n"
    "  INVENTORY a JSON file, \"-\" for standard input; --jobs N lines at a time (1..8)\n";

enum class Prikaz { Plan, Zaloha, Aplikace };

struct Volby {
    Prikaz prikaz = Prikaz::Plan;
    QString inventar, adresar;
    bool json = false;
    int jobs = 0;  // 0: one per line, at most 8
};

// What became of one converter.
struct Vysledek {
    QString stav = QStringLiteral("skipped");  // saved, unchanged, would-change, changed, failed,
                                               // stopped, skipped
    QString chyba;
    QString soubor;
    QStringList varovani;
    std::vector<Flotila::TZmena> zmeny;
    std::vector<std::uint8_t> kZapisu, zapsane, nezapsane;
};

struct Chyba {
    QString message;
};

Volby ParseFleet(const QStringList& args) {
    Volby v;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw Chyba{a + QStringLiteral(" wants a value")};
            return args[++i];
        };
        if (a == QLatin1String("--out")) {
            v.adresar = value();
        } else if (a == QLatin1String("--json")) {
            v.json = true;
        } else if (a == QLatin1String("--jobs")) {
            bool ok = false;
            const QString t = value();
            v.jobs = t.toInt(&ok);
            if (!ok || v.jobs < 1 || v.jobs > 8)
                throw Chyba{QStringLiteral("--jobs wants a number from 1 to 8, not \"%1\"").arg(t)};
        } else if (a.startsWith(QLatin1String("--"))) {
            throw Chyba{QStringLiteral("fleet: unknown option %1 (the link options go into the "
                                       "inventory)")
                            .arg(a)};
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) throw Chyba{QStringLiteral("fleet wants a command and INVENTORY")};
    if (positional[0] == QLatin1String("plan"))
        v.prikaz = Prikaz::Plan;
    else if (positional[0] == QLatin1String("backup"))
        v.prikaz = Prikaz::Zaloha;
    else if (positional[0] == QLatin1String("apply"))
        v.prikaz = Prikaz::Aplikace;
    else
        throw Chyba{QStringLiteral("unknown fleet command \"%1\" (plan, backup or apply)")
                        .arg(positional[0])};
    v.inventar = positional[1];
    if (v.prikaz == Prikaz::Zaloha && v.adresar.isEmpty())
        throw Chyba{QStringLiteral("fleet backup wants --out DIR")};
    if (v.prikaz != Prikaz::Zaloha && !v.adresar.isEmpty())
        throw Chyba{QStringLiteral("--out is for fleet backup only")};
    return v;
}

QString StopText() {
    return StopSignal() == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("Ctrl-C");
}

QString LinkFailure(const Dekl::TData& dat, std::int32_t code) {
    QString text = Spojeni::CodeText(dat.Rozhrani, static_cast<std::uint32_t>(code));
    std::string& detail = platform::LastSystemDetail();
    if (!detail.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(detail));
    detail.clear();
    return text;
}

QString Registers(const std::vector<std::uint8_t>& regs) {
    QStringList l;
    for (const std::uint8_t r : regs) l << QString::number(r);
    return l.join(u' ');
}

// Everything a command does with one converter, on its own link.
// The live lines on a terminal: one per converter, redrawn in place as they go on.
class Prehled {
  public:
    Prehled(std::FILE* out, const std::vector<Flotila::TPolozka>& polozky, bool on)
        : out_(out), on_(on) {
        for (const Flotila::TPolozka& p : polozky) lines_ << p.Nazev + QStringLiteral(": waiting");
        if (on_) Draw();
    }
    // The converter's current step, e.g. "reading 12/59".
    void Set(std::size_t i, const QString& text, bool now = false) {
        if (!on_) return;
        const std::lock_guard lock(mutex_);
        lines_[static_cast<qsizetype>(i)] = text;
        const auto t = std::chrono::steady_clock::now();
        if (!now && t - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = t;
        Draw();
    }
    // Takes the live lines away for the final report.
    void Clear() {
        if (!on_) return;
        const std::lock_guard lock(mutex_);
        Print(out_, QStringLiteral("\033[%1A\033[J").arg(lines_.size()));
        std::fflush(out_);
    }
    bool On() const { return on_; }

  private:
    void Draw() {
        QString text;
        if (shown_) text += QStringLiteral("\033[%1A").arg(lines_.size());
        for (const QString& line : lines_) text += QStringLiteral("\r\033[K") + line + u'\n';
        Print(out_, text);
        std::fflush(out_);
        shown_ = true;
    }
    std::FILE* out_;
    bool on_;
    bool shown_ = false;
    QStringList lines_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point drawn_{};
};

Vysledek Proved(const Flotila::TPolozka& p, const Volby& v, unsigned comPort,
                const std::function<void(const QString&)>& krok) {
    Vysledek out;
    auto failed = [&](const QString& why) {
        out.stav = QStringLiteral("failed");
        out.chyba = why;
        return out;
    };
    if (StopSignal() != 0) {
        out.chyba = QStringLiteral("not started: stopped by %1").arg(StopText());
        return out;
    }
    Dekl::TData dat;
    QString why;
    krok(QStringLiteral("connecting"));
    if (!ConnectLink(p.Linka, &dat, &why, comPort)) return failed(why);
    struct Odpojeni {
        Dekl::TData* dat;
        ~Odpojeni() { DisconnectLink(dat); }
    } odpojeni{&dat};

    // Another model reads the same registers differently: it is left as it is.
    const QString typVerze = QString(dat.TypVerze).remove(QChar(0)).trimmed();
    const QString named = Prevodnik::IdentifikovanyModel(dat.TypVerze);
    if (!named.isEmpty() && named != p.Model)
        return failed(QStringLiteral("the converter identifies as a %1, not a %2: nothing was "
                                     "read or written")
                          .arg(named, p.Model));
    if (named.isEmpty())
        out.varovani << QStringLiteral(
                            "the device identifies as \"%1\", which names no known "
                            "model; taken as a %2")
                            .arg(typVerze, p.Model);

    Prevodnik::TRegistry held{};
    std::int32_t code = 0;
    const int total = static_cast<int>(Prevodnik::Poradi().size());
    auto reading = [&](int n) { krok(QStringLiteral("reading %1/%2").arg(n).arg(total)); };
    if (!Flotila::PrectiRegistry(&dat, &held, &code, reading))
        return failed(QStringLiteral("read: ") + LinkFailure(dat, code));
    const Dekl::TORVA device = Prevodnik::DecodeRegisters(held);

    if (v.prikaz == Prikaz::Zaloha) {
        const QString path = QDir(v.adresar).filePath(p.Nazev + QStringLiteral(".json"));
        QSaveFile f(path);
        const QByteArray json = KonfiguraceJson::ToJson(device, p.Model) + "\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size() || !f.commit())
            return failed(QStringLiteral("cannot save %1: %2").arg(path, f.errorString()));
        out.stav = QStringLiteral("saved");
        out.soubor = path;
        return out;
    }

    Dekl::TORVA wanted;
    const QString problem = Flotila::Pozadovana(device, p.Konfigurace, p.Model, &wanted);
    if (!problem.isEmpty())
        return failed(QStringLiteral("what the converter holds, with the inventory's fields over "
                                     "it, is refused (give the field in the inventory): ") +
                      problem);
    out.zmeny = Flotila::Zmeny(device, wanted);
    out.kZapisu = Flotila::RozdilneRegistry(held, wanted);
    if (out.kZapisu.empty()) {
        out.stav = QStringLiteral("unchanged");
        return out;
    }
    if (v.prikaz == Prikaz::Plan) {
        out.stav = QStringLiteral("would-change");
        return out;
    }

    const Prevodnik::TRegistry target = Prevodnik::EncodeRegisters(wanted);
    const Flotila::Zapis z = Flotila::ZapisRegistry(
        &dat, target, out.kZapisu, [] { return StopSignal() != 0; }, &out.zapsane, &code,
        [&](int n) { krok(QStringLiteral("writing %1/%2").arg(n).arg(out.kZapisu.size())); });
    out.nezapsane.assign(out.kZapisu.begin() + static_cast<std::ptrdiff_t>(out.zapsane.size()),
                         out.kZapisu.end());
    if (z == Flotila::Zapis::Zastaveno) {
        out.stav = QStringLiteral("stopped");
        out.chyba = QStringLiteral(
                        "stopped by %1 after %2 of %3 registers: the converter now "
                        "holds a mix of old and new values")
                        .arg(StopText())
                        .arg(out.zapsane.size())
                        .arg(out.kZapisu.size());
        return out;
    }
    if (z == Flotila::Zapis::ChybaLinky)
        return failed(QStringLiteral("write of register %1: %2")
                          .arg(out.nezapsane.front())
                          .arg(LinkFailure(dat, code)));
    if (z == Flotila::Zapis::ChybaZapisu)
        return failed(QStringLiteral("write of register %1: Write error. (it reads back "
                                     "otherwise)")
                          .arg(out.nezapsane.front()));

    // Read back: the converter must now hold what was wanted, every register of it.
    Prevodnik::TRegistry after{};
    auto checking = [&](int n) { krok(QStringLiteral("reading back %1/%2").arg(n).arg(total)); };
    if (!Flotila::PrectiRegistry(&dat, &after, &code, checking))
        return failed(QStringLiteral("read back: ") + LinkFailure(dat, code));
    std::vector<std::uint8_t> differ;
    for (const std::uint8_t reg : Prevodnik::Poradi())
        if (after[reg] != target[reg]) differ.push_back(reg);
    if (!differ.empty())
        return failed(QStringLiteral("read back: registers %1 differ from what was written")
                          .arg(Registers(differ)));
    out.stav = QStringLiteral("changed");
    return out;
}

// The lines that tell what became of one converter.
QString Text(const Flotila::TPolozka& p, const Vysledek& r) {
    QString t = p.Nazev + QStringLiteral(": ") + r.stav;
    if (r.stav == QLatin1String("saved")) t += QLatin1Char(' ') + r.soubor;
    if (r.stav == QLatin1String("would-change"))
        t += QStringLiteral(" (registers %1)").arg(Registers(r.kZapisu));
    if (r.stav == QLatin1String("changed"))
        t += QStringLiteral(" (registers written: %1)").arg(Registers(r.zapsane));
    if (!r.chyba.isEmpty()) t += QStringLiteral(": ") + r.chyba;
    t += QLatin1Char('\n');
    for (const QString& w : r.varovani) t += QStringLiteral("  warning: ") + w + QLatin1Char('\n');
    if (r.stav != QLatin1String("failed") || !r.zapsane.empty())
        for (const Flotila::TZmena& z : r.zmeny)
            t += QStringLiteral("  ") + Flotila::ZmenaText(z) + QLatin1Char('\n');
    if (!r.zapsane.empty() && r.stav != QLatin1String("changed"))
        t += QStringLiteral("  registers written: %1; not written: %2\n")
                 .arg(Registers(r.zapsane), Registers(r.nezapsane));
    return t;
}

QJsonArray RegisterArray(const std::vector<std::uint8_t>& regs) {
    QJsonArray a;
    for (const std::uint8_t r : regs) a.append(r);
    return a;
}

QJsonObject Report(const std::vector<Flotila::TPolozka>& polozky,
                   const std::vector<Vysledek>& vysledky, const Volby& v) {
    QJsonArray list;
    QJsonObject summary;
    for (std::size_t i = 0; i < polozky.size(); ++i) {
        const Vysledek& r = vysledky[i];
        QJsonObject o{{"name", polozky[i].Nazev},
                      {"model", polozky[i].Model},
                      {"status", r.stav},
                      {"error", r.chyba.isEmpty() ? QJsonValue() : QJsonValue(r.chyba)}};
        if (v.prikaz != Prikaz::Zaloha) {
            QJsonObject changes;
            for (const Flotila::TZmena& z : r.zmeny)
                changes.insert(z.Pole, QJsonObject{{"from", z.Pred}, {"to", z.Po}});
            o.insert(QStringLiteral("changes"), changes);
        }
        if (v.prikaz == Prikaz::Plan)
            o.insert(QStringLiteral("registers_to_write"), RegisterArray(r.kZapisu));
        if (v.prikaz == Prikaz::Aplikace) {
            o.insert(QStringLiteral("registers_written"), RegisterArray(r.zapsane));
            o.insert(QStringLiteral("registers_not_written"), RegisterArray(r.nezapsane));
        }
        if (!r.soubor.isEmpty()) o.insert(QStringLiteral("file"), r.soubor);
        if (!r.varovani.isEmpty())
            o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(r.varovani));
        list.append(o);
        summary.insert(r.stav, summary.value(r.stav).toInt() + 1);
    }
    summary.insert(QStringLiteral("total"), static_cast<int>(polozky.size()));
    return QJsonObject{{"converters", list}, {"summary", summary}};
}

}  // namespace

int Fleet(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    Volby v;
    std::vector<Flotila::TPolozka> polozky;
    try {
        v = ParseFleet(args);
        QByteArray json;
        QString why;
        if (!ReadInput(v.inventar, in, &json, &why)) throw Chyba{why};
        const QStringList problems =
            Flotila::NactiInventar(json, v.prikaz == Prikaz::Aplikace, &LinkProblem, &polozky);
        if (!problems.isEmpty()) {
            const QString name =
                v.inventar == QLatin1String("-") ? QStringLiteral("standard input") : v.inventar;
            for (const QString& p : problems)
                Print(err, QStringLiteral("orva-cli: %1: %2\n").arg(name, p));
            return 2;
        }
        if (v.prikaz == Prikaz::Zaloha && !QDir().mkpath(v.adresar))
            throw Chyba{QStringLiteral("cannot make the folder %1").arg(v.adresar)};
    } catch (const Chyba& e) {
        Print(err, QStringLiteral("orva-cli: %1\n%2").arg(e.message, QLatin1String(kFleetUsage)));
        return 2;
    }

    // The lines, in the order the inventory first names them; a line's converters one after
    // another, lines side by side.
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
    const int jobs = std::min<int>(v.jobs > 0 ? v.jobs : 8, static_cast<int>(vedeni.size()));

    // A device path is reached through a COM port number of this process; each worker takes one
    // that no entry names as its own port.
    QSet<QString> ownPorts;
    for (const Flotila::TPolozka& p : polozky)
        for (qsizetype i = 0; i + 1 < p.Linka.size(); ++i)
            if (p.Linka[i] == QLatin1String("--port")) ownPorts.insert(p.Linka[i + 1]);
    std::vector<unsigned> comPorts;
    for (unsigned port = 255; port > 0 && static_cast<int>(comPorts.size()) < jobs; --port)
        if (!ownPorts.contains(QString::number(port))) comPorts.push_back(port);

    std::vector<Vysledek> vysledky(polozky.size());
    std::mutex printing;
    std::atomic<std::size_t> next{0};
    const ZastaveniZapisu zastaveni;
    // On a terminal a live line per converter; on a pipe a line per converter when it ends.
    Prehled prehled(out, polozky, !v.json && ::isatty(::fileno(out)) == 1);
    auto worker = [&](unsigned comPort) {
        for (std::size_t line = next++; line < naVedeni.size(); line = next++) {
            for (const std::size_t i : naVedeni[line]) {
                const QString name = polozky[i].Nazev + QStringLiteral(": ");
                vysledky[i] = Proved(polozky[i], v, comPort,
                                     [&](const QString& krok) { prehled.Set(i, name + krok); });
                const QString text = Text(polozky[i], vysledky[i]);
                prehled.Set(i, text.section(u'\n', 0, 0), true);
                if (v.json || prehled.On()) continue;
                const std::lock_guard lock(printing);
                Print(out, text);
                std::fflush(out);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(worker, comPorts[static_cast<std::size_t>(j)]);
    worker(comPorts.front());
    for (std::thread& t : threads) t.join();

    bool failed = false, stopped = false, wouldChange = false;
    for (const Vysledek& r : vysledky) {
        failed = failed || r.stav == QLatin1String("failed");
        stopped =
            stopped || r.stav == QLatin1String("stopped") || r.stav == QLatin1String("skipped");
        wouldChange = wouldChange || r.stav == QLatin1String("would-change");
    }
    const QJsonObject report = Report(polozky, vysledky, v);
    if (v.json) {
        Print(out, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented)));
    } else {
        // The live lines give way to the whole report, in the inventory's order.
        prehled.Clear();
        if (prehled.On())
            for (std::size_t i = 0; i < polozky.size(); ++i)
                Print(out, Text(polozky[i], vysledky[i]));
        const QJsonObject summary = report.value(QLatin1String("summary")).toObject();
        QStringList parts;
        for (const char* s :
             {"saved", "unchanged", "would-change", "changed", "failed", "stopped", "skipped"})
            if (summary.contains(QLatin1String(s)))
                parts << QStringLiteral("%1 %2")
                             .arg(summary.value(QLatin1String(s)).toInt())
                             .arg(QLatin1String(s));
        Print(out, QStringLiteral("%1 converters: %2\n")
                       .arg(polozky.size())
                       .arg(parts.join(QStringLiteral(", "))));
    }
    if (stopped) return 128 + (StopSignal() == SIGTERM ? SIGTERM : SIGINT);
    if (failed) return 1;
    return wouldChange ? 3 : 0;
}

}  // namespace Cli
