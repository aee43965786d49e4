// orva-cli fleet: plan, backup and apply over the converters of an inventory, as the fleet core
// carries them out, with live lines on a terminal and a text or JSON report.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>

#include "cli/Cli.h"
#include "converters/FlotilaBeh.h"
#include "platform/Tisknutelne.h"

namespace Cli {

namespace {

const char kFleetUsage[] =
    "Usage: orva-cli fleet plan|backup|apply INVENTORY [--out DIR] [--json] [--jobs N]\n"
    "                                                  [--for-apply] [--log FILE [--log-max MB]]\n"
    "  plan      read each converter and show what apply would change\n"
    "  backup    read each converter into DIR/NAME.json (--out DIR)\n"
    "  apply     write to each converter the registers that differ from the inventory\n"
    "  --out DIR with plan and apply: also save each converter as read, before any write\n"
    "  --for-apply with plan: refuse what apply refuses (two entries on one line)\n"
    "  INVENTORY a JSON file, \"-\" for standard input; --jobs N lines at a time (1..8)\n"
    "  --log FILE appends each transaction of every line as one JSON line to FILE\n";

using Flotila::Prikaz;

struct VolbyFlotily {
    Prikaz prikaz = Prikaz::Plan;
    QString inventar, adresar;
    bool json = false;
    bool proZapis = false;  // --for-apply: a plan checks the inventory as apply does
    int jobs = 0;           // 0: one per line, at most 8
    VolbyDeniku denik;
};

struct Chyba {
    QString message;
};

VolbyFlotily ParseFleet(const QStringList& allArgs) {
    VolbyFlotily v;
    QStringList args;
    try {
        args = VyjmiDenik(allArgs, &v.denik);
    } catch (const UsageError& e) {
        throw Chyba{e.message};
    }
    if (!v.denik.inventar.isEmpty() || !v.denik.prevodnik.isEmpty())
        throw Chyba{
            QStringLiteral("fleet takes the inventory as INVENTORY, every converter of it")};
    QStringList positional;
    QStringList seen;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw Chyba{a + QStringLiteral(" wants a value")};
            try {
                Jednou(&seen, a);
            } catch (const UsageError& e) {
                throw Chyba{e.message};
            }
            return args[++i];
        };
        if (a == QLatin1String("--out")) {
            v.adresar = value();
        } else if (a == QLatin1String("--json")) {
            v.json = true;
        } else if (a == QLatin1String("--for-apply")) {
            v.proZapis = true;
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
    if (v.proZapis && v.prikaz != Prikaz::Plan)
        throw Chyba{QStringLiteral("--for-apply is for fleet plan only")};
    if (v.prikaz == Prikaz::Aplikace) v.proZapis = true;
    return v;
}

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
    // Each line cut to the terminal's width (taken anew, the window may have changed), so that
    // going up lines_.size() lines lands on the first of them; outside text in them escaped.
    void Draw() {
        const int width = SirkaTerminalu(out_);
        QString text;
        if (shown_) text += QStringLiteral("\033[%1A").arg(lines_.size());
        for (const QString& line : lines_)
            text += QStringLiteral("\r\033[K") + Orizni(platform::Tisknutelne(line), width) + u'\n';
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

// The lines that tell what became of one converter: its fields in the dialogs' words, the
// registers by their count (the report of --json lists them).
QString Text(const Flotila::TPolozka& p, const Flotila::TVysledek& r) {
    QString t = p.Nazev + QStringLiteral(": ") + Flotila::StavTextem(r.Stav);
    // What comes from a converter or a file (a note, a path) reaches no terminal as a command.
    const auto safe = [](const QString& text) { return platform::Tisknutelne(text); };
    if (r.Stav == Flotila::TStav::Ulozen) t += QLatin1Char(' ') + safe(r.Soubor);
    if (r.Stav == Flotila::TStav::Zmenil)
        t += QStringLiteral(" (%1 to write)").arg(Flotila::PocetRegistru(r.KZapisu.size()));
    if (r.Stav == Flotila::TStav::Zmenen)
        t += QStringLiteral(" (%1 written)").arg(Flotila::PocetRegistru(r.Zapsane.size()));
    if (!r.Chyba.isEmpty()) t += QStringLiteral(": ") + safe(r.Chyba);
    t += QLatin1Char('\n');
    for (const QString& w : r.Varovani)
        t += QStringLiteral("  warning: ") + safe(w) + QLatin1Char('\n');
    if (!r.Soubor.isEmpty() && r.Stav != Flotila::TStav::Ulozen)
        t += QStringLiteral("  saved as read to ") + safe(r.Soubor) + QLatin1Char('\n');
    if (r.ZmenyPlati())
        for (const Flotila::TZmena& z : r.Zmeny)  // the note JSON-escaped
            t += QStringLiteral("  ") + Flotila::ZmenaPopis(z, QLocale::c()) + QLatin1Char('\n');
    // Registers to write with every field as wanted are the derived ones (0 to 3), which the
    // converter holds otherwise than the fields give them.
    const std::vector<std::uint8_t>& regs =
        r.Stav == Flotila::TStav::Zmenil ? r.KZapisu : r.Zapsane;
    if (r.Zmeny.empty() && !regs.empty() &&
        (r.Stav == Flotila::TStav::Zmenil || r.Stav == Flotila::TStav::Zmenen))
        t += QStringLiteral(
                 "  %1 %2: the character time and hold time that the fields give, "
                 "which the converter holds otherwise\n")
                 .arg(regs.size() == 1 ? QStringLiteral("register") : QStringLiteral("registers"),
                      Flotila::RegistryText(regs));
    if ((!r.Zapsane.empty() || !r.Nejiste.empty()) && r.Stav != Flotila::TStav::Zmenen) {
        t += QStringLiteral("  %1 written, %2 not written")
                 .arg(Flotila::PocetRegistru(r.Zapsane.size()))
                 .arg(r.Nezapsane.size());
        if (!r.Nejiste.empty())
            t += QStringLiteral(", %1 uncertain (may already hold the new value)")
                     .arg(r.Nejiste.size());
        t += QLatin1Char('\n');
    }
    return t;
}

QJsonArray RegisterArray(const std::vector<std::uint8_t>& regs) {
    QJsonArray a;
    for (const std::uint8_t r : regs) a.append(r);
    return a;
}

QJsonObject Report(const std::vector<Flotila::TPolozka>& polozky,
                   const std::vector<Flotila::TVysledek>& vysledky, const VolbyFlotily& v) {
    QJsonArray list;
    QJsonObject summary;
    for (std::size_t i = 0; i < polozky.size(); ++i) {
        const Flotila::TVysledek& r = vysledky[i];
        QJsonObject o{{"name", polozky[i].Nazev},
                      {"model", polozky[i].Model},
                      {"status", Flotila::StavTextem(r.Stav)},
                      {"error", r.Chyba.isEmpty() ? QJsonValue() : QJsonValue(r.Chyba)}};
        // What the converter answered before anything was written: the same read that the
        // changes come from.
        o.insert(QStringLiteral("identification"),
                 r.Identifikace.isNull() ? QJsonValue() : QJsonValue(r.Identifikace));
        // The model that the identification names, as the model check took it.
        o.insert(QStringLiteral("identified_model"), r.IdentifikovanyModel.isEmpty()
                                                         ? QJsonValue()
                                                         : QJsonValue(r.IdentifikovanyModel));
        o.insert(QStringLiteral("link_identity"),
                 r.IdentitaLinky.isEmpty() ? QJsonValue() : QJsonValue(r.IdentitaLinky));
        o.insert(
            QStringLiteral("before"),
            r.Pred.isEmpty() ? QJsonValue() : QJsonValue(QJsonDocument::fromJson(r.Pred).object()));
        if (v.prikaz != Prikaz::Zaloha) {
            QJsonObject changes;
            for (const Flotila::TZmena& z : r.Zmeny)
                changes.insert(z.Pole, QJsonObject{{"from", z.Pred}, {"to", z.Po}});
            o.insert(QStringLiteral("changes"), changes);
        }
        if (v.prikaz == Prikaz::Plan)
            o.insert(QStringLiteral("registers_to_write"), RegisterArray(r.KZapisu));
        if (v.prikaz == Prikaz::Aplikace) {
            o.insert(QStringLiteral("registers_written"), RegisterArray(r.Zapsane));
            o.insert(QStringLiteral("registers_not_written"), RegisterArray(r.Nezapsane));
            o.insert(QStringLiteral("registers_uncertain"), RegisterArray(r.Nejiste));
        }
        if (!r.Soubor.isEmpty()) o.insert(QStringLiteral("file"), r.Soubor);
        if (!r.Varovani.isEmpty())
            o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(r.Varovani));
        list.append(o);
        const QString stav = Flotila::StavTextem(r.Stav);
        summary.insert(stav, summary.value(stav).toInt() + 1);
    }
    summary.insert(QStringLiteral("total"), static_cast<int>(polozky.size()));
    return QJsonObject{{"converters", list}, {"summary", summary}};
}

int Proved(const VolbyFlotily& v, const std::vector<Flotila::TPolozka>& polozky,
           const std::shared_ptr<Denik::TSoubor>& denik, std::FILE* out, std::FILE* err);

}  // namespace

int Fleet(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    VolbyFlotily v;
    std::vector<Flotila::TPolozka> polozky;
    try {
        v = ParseFleet(args);
        QByteArray json;
        QString why;
        if (!ReadInput(v.inventar, in, &json, &why)) throw Chyba{why};
        // The checks of apply, also for a plan that stands for one (--for-apply).
        QStringList problems = Flotila::NactiInventar(json, v.proZapis, &LinkProblem, &polozky);
        // Before anything is sent: the line each entry reaches, whatever its spelling.
        if (problems.isEmpty()) problems = Flotila::RozlisVedeni(&polozky, v.proZapis);
        if (!problems.isEmpty()) {
            const QString name =
                v.inventar == QLatin1String("-") ? QStringLiteral("standard input") : v.inventar;
            for (const QString& p : problems)
                Print(err, QStringLiteral("orva-cli: %1: %2\n").arg(name, p));
            return 2;
        }
        if (!v.adresar.isEmpty() && !QDir().mkpath(v.adresar))
            throw Chyba{QStringLiteral("cannot make the folder %1").arg(v.adresar)};
    } catch (const Chyba& e) {
        Print(err, QStringLiteral("orva-cli: %1\n%2").arg(e.message, QLatin1String(kFleetUsage)));
        return 2;
    }
    // Before anything is sent: a log that cannot be written stops the run here.
    std::shared_ptr<Denik::TSoubor> denik;
    try {
        denik = OtevriDenik(v.denik);
    } catch (const UsageError& e) {
        Print(err, QStringLiteral("orva-cli: %1\n").arg(e.message));
        return 2;
    }
    return KonecDeniku(denik, Proved(v, polozky, denik, out, err), err);
}

namespace {

int Proved(const VolbyFlotily& v, const std::vector<Flotila::TPolozka>& polozky,
           const std::shared_ptr<Denik::TSoubor>& denik, std::FILE* out, std::FILE* err) {
    const Denik::Zapnuto zapnuto(denik);

    std::mutex printing;
    // On a terminal a live line per converter; on a pipe a line per converter when it ends.
    Prehled prehled(out, polozky, !v.json && ::isatty(::fileno(out)) == 1);
    Flotila::TBeh beh;
    beh.Co = v.prikaz;
    beh.Adresar = v.adresar;
    beh.Jobs = v.jobs;
    beh.Pripoj = [](const QStringList& linka, Dekl::TData* dat, QString* why) {
        return ConnectLink(linka, dat, why, Zastaveni());
    };
    beh.Odpoj = &DisconnectLink;
    beh.Zastavit = [] { return StopSignal() != 0; };
    beh.Zastavil = &StopText;
    beh.Krok = [&](std::size_t i, const QString& krok) {
        prehled.Set(i, polozky[i].Nazev + QStringLiteral(": ") + krok);
    };
    beh.Hotovo = [&](std::size_t i, const Flotila::TVysledek& r) {
        const QString text = Text(polozky[i], r);
        prehled.Set(i, text.section(u'\n', 0, 0), true);
        if (v.json || prehled.On()) return;
        const std::lock_guard lock(printing);
        Print(out, text);
        OutputError(out);  // a lost output is told at the end, with its first reason
    };
    const std::vector<Flotila::TVysledek> vysledky = Flotila::Proved(polozky, beh);

    bool failed = false, stopped = false, wouldChange = false;
    for (const Flotila::TVysledek& r : vysledky) {
        failed = failed || r.Stav == Flotila::TStav::Selhal;
        stopped =
            stopped || r.Stav == Flotila::TStav::Zastaven || r.Stav == Flotila::TStav::Vynechan;
        wouldChange = wouldChange || r.Stav == Flotila::TStav::Zmenil;
    }
    const QJsonObject report = Report(polozky, vysledky, v);
    const QString souhrn =
        QStringLiteral("%1: %2\n").arg(Flotila::Pocet(polozky.size()), Flotila::Souhrn(vysledky));
    if (v.json) {
        Print(out, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented)));
    } else {
        // The live lines give way to the whole report, in the inventory's order.
        prehled.Clear();
        if (prehled.On())
            for (std::size_t i = 0; i < polozky.size(); ++i)
                Print(out, Text(polozky[i], vysledky[i]));
        Print(out, souhrn);
    }
    // A lost output (a closed pipe, a full disk) did not stop the run; what became of each
    // converter is told on standard error instead, and the status says the report is lost.
    if (OutputError(out) != 0) {
        Print(err, QStringLiteral("orva-cli: the report could not be written; what became of "
                                  "each converter:\n"));
        for (std::size_t i = 0; i < polozky.size(); ++i) Print(err, Text(polozky[i], vysledky[i]));
        Print(err, souhrn);
        return 1;
    }
    if (stopped) return StopStatus();
    if (failed) return 1;
    return wouldChange ? 3 : 0;
}

}  // namespace

}  // namespace Cli
