// The command line over the core: option parsing, the connect procedure and the shared sequences.
#include "cli/Cli.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>

#include "cli/Prikazy.h"
#include "cli/Sledovani.h"
#include "converters/Denik.h"
#include "converters/Flotila.h"
#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "converters/Spojeni.h"
#include "converters/Vedeni.h"
#include "link/Linka.h"
#include "link/Popis.h"
#include "link/Rozhrani.h"
#include "link/Txxx730.h"
#include "platform/D2xx.h"
#include "platform/PortMap.h"
#include "platform/SerialDevices.h"
#include "platform/Tisknutelne.h"

namespace Cli {

void Print(std::FILE* f, const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), f);
}

namespace {
int g_outputError = 0;  // why the output of the run was lost, 0 while it is not
}  // namespace

int OutputError(std::FILE* out) {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    if (g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
    return g_outputError;
}

namespace {

// The reason behind a link's last failure, from the system, when it gave one.
void PrintDetail(std::FILE* err, const std::string& d) {
    if (!d.empty()) Print(err, QStringLiteral("detail: %1\n").arg(QString::fromStdString(d)));
}

// The stop of the process's links; made before any handler can reach it, never freed.
Uxxx730_dekl::TZastaveni* const g_zastaveni = new Uxxx730_dekl::TZastaveni;
void StopLinks(int signal) {
    g_zastaveni->Zastav(signal);
}

// Progress on a terminal; nothing to do between registers but go on at once.
class TerminalSink : public Prevodnik::Sink {
  public:
    explicit TerminalSink(std::FILE* err) : err_(err), tty_(isatty(fileno(err)) == 1) {}
    ~TerminalSink() override {
        if (shown_) Print(err_, QStringLiteral("\r%1\r").arg(QString(40, ' ')));
    }
    void Status(const QString& text) override { last_ = text; }
    void Progress(int percent) override {
        if (!tty_) return;
        shown_ = true;
        Print(err_, QStringLiteral("\r%1 %").arg(percent, 3));
        std::fflush(err_);
    }
    void Pause() override {}
    bool StopRequested() override { return StopSignal() != 0; }
    const QString& Last() const { return last_; }

  private:
    std::FILE* err_;
    bool tty_;
    bool shown_ = false;
    QString last_;
};

// The exit status of a run that did not succeed: stopped by a signal, or failed (1).
int Failure() {
    return StopSignal() != 0 ? StopStatus() : 1;
}

// What did not open, in the link's words: "USB-7730 module failure (the first USB-7730 module
// found)", "PCI-7730 card failure". A serial link by its COM number or device alone: the status
// text before it names the COM port already.
QString CoSeNeotevrelo(const Options& o) {
    const Linka::TPopis popis = Volby::PopisLinky(o);
    const Linka::TRozhrani& r = popis.rozhrani;
    const auto* com = std::get_if<Linka::TCom>(&r);
    const auto* mcom = std::get_if<Linka::TMcom>(&r);
    if (com || mcom) {
        const std::string& zarizeni = com ? com->zarizeni : mcom->zarizeni;
        return platform::Tisknutelne(
            QString::fromStdString(zarizeni.empty() ? Linka::Nastaveno(r) : zarizeni));
    }
    const QString selhani = QString::fromUtf8(Linka::Selhani(r));
    // A card is set as "PCI-7730 card": its failure says as much.
    if (std::holds_alternative<Linka::TPci7730>(r) || std::holds_alternative<Linka::TPci7734u>(r))
        return selhani;
    return QStringLiteral("%1 (%2)").arg(
        selhani, platform::Tisknutelne(QString::fromStdString(Linka::Nastaveno(r))));
}

// Connects as the connection dialog does; on failure prints why (or that a signal stopped it)
// and returns false. A link that does not open is named after the driver's message.
bool Connect(const Options& o, Dekl::TData* dat, std::FILE* err) {
    QString why, detail;
    bool otevreni = false;
    if (Volby::Pripoj(o, dat, &why, &detail, &otevreni)) return true;
    if (StopSignal() != 0) {
        Print(err,
              QStringLiteral("Connecting stopped by %1: nothing was written.\n").arg(StopText()));
        return false;
    }
    if (otevreni) why += QStringLiteral(": ") + CoSeNeotevrelo(o);
    Print(err, why + "\n");
    if (!detail.isEmpty()) Print(err, QStringLiteral("detail: %1\n").arg(detail));
    return false;
}

void Disconnect(Dekl::TData* dat) {
    Spojeni::Odpoj(dat);
}

Dekl::TORVA* ModelRecord(Dekl::TData* dat, const QString& model) {
    if (const Modely::TModel* m = Modely::Podle(model)) return &(dat->*(m->zaznam));
    throw UsageError{"unknown model \"" + model + "\" (" + Modely::Nazvy() + ")"};
}

QString Latin1(const QString& s) {
    // Device texts are bytes; code-0 characters are shown as nothing, other control characters
    // escaped.
    QString out = s;
    out.remove(QChar(0));
    return platform::Tisknutelne(out);
}

int Request(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err) {
    std::uint8_t bytes[7] = {};
    if (o.positional.size() < 2 || o.positional.size() > 8)
        throw UsageError{QStringLiteral("request wants FC and up to six bytes")};
    for (int i = 1; i < o.positional.size(); ++i)
        bytes[i - 1] = static_cast<std::uint8_t>(Number("a request byte", o.positional[i], 0, 255));
    const auto fc = bytes[0];
    if (Uxxx730_dekl::RequestBodyLength(fc) != 8)
        throw UsageError{QStringLiteral("function codes 205 and 207 carry long requests")};
    if (!Connect(o, dat, err)) return Failure();

    std::uint8_t reply[Uxxx730_dekl::kFrameSize];
    std::uint32_t failed = 0;
    double minMs = 0, maxMs = 0, sumMs = 0;
    std::int32_t lastCode = 0;
    std::uint8_t r[5] = {};
    std::uint32_t done = 0;
    for (std::uint32_t n = 0; n < o.count; ++n) {
        std::copy(bytes + 2, bytes + 7, r);
        std::int32_t result = 0;
        const auto t0 = std::chrono::steady_clock::now();
        Spojeni::Pozadavek(dat->HNDL, static_cast<std::uint8_t>(dat->Adresa), fc, bytes[1], r[0],
                           r[1], r[2], r[3], r[4], result, reply);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (result == static_cast<std::int32_t>(Uxxx730_dekl::kStopped)) break;
        ++done;
        sumMs += ms;
        minMs = n == 0 ? ms : std::min(minMs, ms);
        maxMs = std::max(maxMs, ms);
        if (result != 0) {
            ++failed;
            lastCode = result;
        }
    }
    const std::string detail = Txxx730::LinkDetail(dat->HNDL);
    Disconnect(dat);
    if (StopSignal() != 0 && done < o.count) {
        Print(err, QStringLiteral("stopped by %1 after %2 of %3 requests (%4 failed)\n")
                       .arg(StopText())
                       .arg(done)
                       .arg(o.count)
                       .arg(failed));
        return StopStatus();
    }
    if (o.count == 1) {
        if (lastCode != 0) {
            Print(err, QString::fromLatin1(
                           Txxx730::LinkErrorMessage(o.typ, static_cast<std::uint32_t>(lastCode))) +
                           "\n");
            PrintDetail(err, detail);
            return 1;
        }
        Print(out, QString::asprintf("status 0x%02X data 0x%02X 0x%02X 0x%02X 0x%02X\n", r[0], r[1],
                                     r[2], r[3], r[4]));
        return 0;
    }
    if (failed)
        Print(err, QStringLiteral("last failure: %1\n")
                       .arg(QString::fromLatin1(Txxx730::LinkErrorMessage(
                           o.typ, static_cast<std::uint32_t>(lastCode)))));
    Print(out,
          QString::asprintf("%u transactions, %u failed, min %.3f ms, avg %.3f ms, max %.3f ms\n",
                            o.count, failed, minMs, sumMs / o.count, maxMs));
    return failed ? 1 : 0;
}

// Runs a read or write sequence on the connected record, then disconnects; on failure prints
// the sequence's last status text and the system's detail.
template <typename Sequence>
bool RunSequence(Dekl::TData* dat, std::FILE* err, Sequence&& sequence) {
    Prevodnik::Vysledek v;
    QString last;
    {
        TerminalSink sink(err);
        v = sequence(sink);
        last = sink.Last();
    }
    const std::string detail = Txxx730::LinkDetail(dat->HNDL);
    Disconnect(dat);
    if (v == Prevodnik::Vysledek::Uspech) return true;
    // The dialogs' status texts begin with a space; a terminal line does not.
    last = last.mid(last.startsWith(u' ') ? 1 : 0);
    if (v == Prevodnik::Vysledek::Zastaveno) {
        Print(err, last + QStringLiteral(" (stopped by %1)\n").arg(StopText()));
        return false;
    }
    Print(err, last + "\n");
    PrintDetail(err, detail);
    return false;
}

// The model that the connected converter names in its identification, checked against the one
// the command is for, as the model check rules for the command: a warning goes on, a refusal
// (a write to another model without --force) ends the command.
bool ModelAgrees(const Options& o, const Dekl::TData& dat, const QString& model, Modely::Ukon ukon,
                 std::FILE* err) {
    const Modely::TShoda shoda = Modely::Shoda(dat.TypVerze, model, ukon, o.force);
    // What the device answered reaches the terminal escaped.
    const QString zprava = platform::Tisknutelne(shoda.zprava);
    if (shoda.postup == Modely::Postup::Dal) return true;
    if (shoda.postup == Modely::Postup::Varovat) {
        Print(err, QStringLiteral("warning: ") + zprava + "\n");
        return true;
    }
    Print(err, zprava + "\n");
    return false;
}

// Values that the dialogs do not offer: a file of them is written back only with --force.
void WarnOutsideRanges(const Dekl::TORVA& r, const QString& model, std::FILE* err) {
    for (const QString& value :
         KonfiguraceJson::OutsideRanges(r, model, KonfiguraceJson::kDrziPrevodnik))
        Print(err, QStringLiteral("warning: %1; write --force puts it back\n").arg(value));
}

int Read(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err) {
    if (o.positional.size() != 2) throw UsageError{QStringLiteral("read wants MODEL")};
    Dekl::TORVA* record = ModelRecord(dat, o.positional[1]);
    if (!Connect(o, dat, err)) return Failure();
    ModelAgrees(o, *dat, o.positional[1], Modely::Ukon::Cteni, err);
    Dekl::TORVA r = *record;
    if (!RunSequence(dat, err,
                     [&](Prevodnik::Sink& sink) { return Prevodnik::PrectiData(dat, &r, sink); }))
        return Failure();
    WarnOutsideRanges(r, o.positional[1], err);
    Print(out, o.json ? QString::fromUtf8(KonfiguraceJson::ToJson(r, o.positional[1])) + "\n"
                      : KonfiguraceJson::Listing(r));
    return 0;
}

// The configuration of write's and verify's FILE, checked before the link opens. A file of values
// that the dialogs do not offer (a backup of a converter set by other means) is taken only with
// --force, each such value then told on standard error with `how` ("written as saved").
Dekl::TORVA FileConfiguration(const Options& o, const Dekl::TORVA& base, std::FILE* err,
                              std::FILE* in, const QString& how, const QString& forceText) {
    const QString model = o.positional[1];
    const QString file = o.positional[2];
    const QByteArray json = ReadConfiguration(file, in);
    Dekl::TORVA r = base;
    QString problem = KonfiguraceJson::FromJson(json, &r, model);
    if (!problem.isEmpty()) {
        // A backup of a converter that holds values the dialogs do not offer: the values its
        // registers can hold are taken, to be put back only when asked for. With --force the
        // registers' limits are the rules, and a refusal tells them.
        Dekl::TORVA held = base;
        const QString asHeld = KonfiguraceJson::FromJsonAsHeld(json, &held, model);
        if (asHeld.isEmpty() &&
            !KonfiguraceJson::OutsideRanges(held, model, KonfiguraceJson::kDrziPrevodnik)
                 .isEmpty()) {
            r = held;
            problem.clear();
        } else if (!asHeld.isEmpty() && o.force) {
            problem = asHeld;
        }
    }
    // A file's name is shown as the reports show text: control characters escaped.
    const QString shown = platform::Tisknutelne(file);
    if (!problem.isEmpty()) throw FileError(shown + ": " + problem.trimmed());
    const QStringList outside = KonfiguraceJson::OutsideRanges(r, model, "the file holds %1");
    if (!outside.isEmpty() && !o.force)
        throw FileError(shown + QStringLiteral(": values that the dialogs do not take:\n  ") +
                        outside.join(QStringLiteral("\n  ")) + QLatin1Char('\n') + forceText);
    for (const QString& value : outside)
        Print(err, QStringLiteral("warning: %1: %2\n").arg(how, value));
    return r;
}

int Write(const Options& o, Dekl::TData* dat, std::FILE* err, std::FILE* in) {
    if (o.positional.size() != 3) throw UsageError{QStringLiteral("write wants MODEL and FILE")};
    const QString model = o.positional[1];
    Dekl::TORVA* record = ModelRecord(dat, model);
    // Everything that the write would refuse is refused here, before the link is opened.
    const Dekl::TORVA r = FileConfiguration(o, *record, err, in, QStringLiteral("written as saved"),
                                            QStringLiteral("--force writes them as saved"));
    if (!Connect(o, dat, err)) return Failure();
    if (!ModelAgrees(o, *dat, model, Modely::Ukon::Zapis, err)) {
        Disconnect(dat);
        return 1;
    }
    int zapsano = 0, nejisty = -1;
    Prevodnik::Vysledek v;
    QString last;
    {
        TerminalSink sink(err);
        v = Prevodnik::ZapisHodnoty(dat, Prevodnik::EncodeRegisters(r), sink, &zapsano, &nejisty);
        last = sink.Last().trimmed();
    }
    const std::string detail = Txxx730::LinkDetail(dat->HNDL);
    Disconnect(dat);
    if (v == Prevodnik::Vysledek::Uspech) return 0;
    if (v == Prevodnik::Vysledek::Zastaveno) {
        // Stopped before the first register went out: nothing may hold a new value.
        if (zapsano == 0 && nejisty < 0)
            last = QStringLiteral("Write stopped before the first register: nothing was written.");
        Print(err, last + QStringLiteral(" (stopped by %1)\n").arg(StopText()));
        return StopStatus();
    }
    Print(err, last + "\n");
    if (v == Prevodnik::Vysledek::ChybaLinky || v == Prevodnik::Vysledek::ChybaZapisu)
        Print(err, Prevodnik::ZastavenyZapis(zapsano) + "\n");
    if (nejisty >= 0) Print(err, Prevodnik::NejistyRegistr(nejisty) + "\n");
    PrintDetail(err, detail);
    return 1;
}

int Verify(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in) {
    if (o.positional.size() != 3) throw UsageError{QStringLiteral("verify wants MODEL and FILE")};
    const QString model = o.positional[1];
    Dekl::TORVA* record = ModelRecord(dat, model);
    const QString file = o.positional[2];
    const Dekl::TORVA wanted =
        FileConfiguration(o, *record, err, in, QStringLiteral("compared as saved"),
                          QStringLiteral("--force compares them as saved"));
    if (!Connect(o, dat, err)) return Failure();
    ModelAgrees(o, *dat, model, Modely::Ukon::Overeni, err);
    Dekl::TORVA device = *record;
    if (!RunSequence(dat, err, [&](Prevodnik::Sink& sink) {
            return Prevodnik::PrectiData(dat, &device, sink);
        }))
        return Failure();
    const QStringList differ = KonfiguraceJson::Rozdily(wanted, device);
    for (const QString& line : differ) Print(out, line + "\n");
    if (differ.isEmpty())
        Print(out, QStringLiteral("The converter is set as %1 says.\n").arg(file));
    return differ.isEmpty() ? 0 : 1;
}

int Scan(const Options& o, std::FILE* out, std::FILE* err) {
    if (o.positional.size() != 1) throw UsageError{QStringLiteral("scan takes no arguments")};
    const bool com = (Rozhrani::Podle(o.typ)->volby & Rozhrani::kZarizeni) != 0;
    if (o.ports && !com) throw UsageError{QStringLiteral("--ports is for com and mcom only")};
    if (o.ports && (o.port != 0 || !o.device.isEmpty()))
        throw UsageError{QStringLiteral("--ports tries every device; give no --port or --device")};
    std::vector<std::uint32_t> rates;
    for (std::uint32_t rate : Rozhrani::Podle(o.typ)->Rychlosti())
        if (!o.baudGiven || rate == o.baud) rates.push_back(rate);
    // Each rate waits as long as the request and the reply take on the line there, and a margin;
    // a --timeout given is taken as it is, and the rates at which it is shorter are named.
    auto timeoutAt = [&](std::uint32_t rate) {
        return o.timeoutGiven ? o.timeout : Txxx730::IdentificationTimeoutMs(rate);
    };
    if (o.timeoutGiven) {
        QStringList short_;
        for (const std::uint32_t rate : rates)
            if (o.timeout < Txxx730::IdentificationTimeoutMs(rate))
                short_ << QStringLiteral("%1 ms at %2 Bd")
                              .arg(Txxx730::IdentificationTimeoutMs(rate))
                              .arg(rate);
        if (!short_.isEmpty())
            Print(err, QStringLiteral("scan: note: --timeout %1 is shorter than a request and its "
                                      "reply take (%2): a converter at such a rate may not be "
                                      "found\n")
                           .arg(o.timeout)
                           .arg(short_.join(QStringLiteral(", "))));
    }
    std::vector<std::uint8_t> addresses{0};
    if (o.addresses)
        for (std::uint32_t a = o.addresses->first; a <= o.addresses->second; ++a)
            if (a != 0) addresses.push_back(static_cast<std::uint8_t>(a));

    // The places to look: this link, or with --ports every serial device present.
    std::vector<Options> targets;
    if (o.ports) {
        for (const platform::TSerialDevice& d : platform::ListSerialDevices()) {
            Options t = o;
            t.device = QString::fromStdString(d.byId.empty() ? d.path : d.byId);
            targets.push_back(t);
        }
        if (targets.empty()) Print(err, QStringLiteral("scan: no serial device found\n"));
    } else {
        targets.push_back(o);
    }

    const bool tty = ::isatty(::fileno(err)) == 1;
    const auto started = std::chrono::steady_clock::now();
    int found = 0;
    for (const Options& t : targets) {
        if (StopSignal() != 0) break;
        const QString where =
            o.ports ? platform::Tisknutelne(t.device) + QStringLiteral(": ") : QString();
        // One open link for every rate: it is set up again for each.
        Linka::TLinka linka = Vedeni::Otevri(Volby::PopisLinky(t), false);
        if (!linka) {
            const std::uint32_t code = linka.Selhani().kod;
            const std::string& detail = linka.Selhani().duvod;
            if (tty) Print(err, QStringLiteral("\r\033[K"));  // the last device's live line
            // A serial device is named by the line's start or by the system's reason; a module
            // or card in the link's words.
            const bool seriovy = std::holds_alternative<Linka::TCom>(linka.Popis().rozhrani) ||
                                 std::holds_alternative<Linka::TMcom>(linka.Popis().rozhrani);
            Print(err,
                  QStringLiteral("%1skipped: %2 (%3)%4%5\n")
                      .arg(o.ports ? where : QStringLiteral("scan: "),
                           QString::fromLatin1(Txxx730::LinkErrorMessage(t.typ, code)))
                      .arg(code)
                      .arg(seriovy ? QString() : QStringLiteral(": ") + CoSeNeotevrelo(t),
                           detail.empty() ? QString()
                                          : QStringLiteral(": ") + QString::fromStdString(detail)));
            if (!o.ports) return 1;
            continue;
        }
        for (const std::uint32_t rate : rates) {
            if (StopSignal() != 0) break;
            if (linka.Nastav(rate, timeoutAt(rate), 0) != 0) continue;
            auto report = [&](std::uint8_t address, const QString& ident, const char* also) {
                if (tty) Print(err, QStringLiteral("\r\033[K"));
                Print(out, QStringLiteral("%1%2 Bd, address %3: %4%5\n")
                               .arg(where)
                               .arg(rate)
                               .arg(address)
                               .arg(ident, QLatin1String(also)));
                std::fflush(out);
                ++found;
            };
            // Every converter answers address 0 as well as its own: the answer at 0 is told as
            // the converter's own when one of the same identification answers at its address,
            // and on its own line only when none does.
            std::optional<QString> atZero;
            bool zeroTold = false;
            for (const std::uint8_t address : addresses) {
                if (StopSignal() != 0) break;
                if (tty) {
                    // Cut to the terminal's width: a line that wrapped would not be redrawn in
                    // place but leave a copy behind at each address.
                    Print(err, QStringLiteral("\r\033[K") +
                                   Orizni(QStringLiteral("%1%2 Bd, address %3 ...")
                                              .arg(where)
                                              .arg(rate)
                                              .arg(address),
                                          SirkaTerminalu(err)));
                    std::fflush(err);
                }
                QString ident;
                if (Spojeni::Identifikuj(linka.Handle(), address, &ident) != 0) continue;
                const QString text = Latin1(ident);
                if (address == 0) {
                    atZero = text;
                    continue;
                }
                const bool alsoZero = !zeroTold && atZero == text;
                zeroTold = zeroTold || alsoZero;
                report(address, text, alsoZero ? " (also answers address 0)" : "");
            }
            if (atZero && !zeroTold) report(0, *atZero, "");
        }
    }
    if (tty) Print(err, QStringLiteral("\r\033[K"));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Print(err, QStringLiteral("scan: %1 found in %2 s%3\n")
                   .arg(found)
                   .arg(seconds, 0, 'f', 1)
                   .arg(StopSignal() != 0 ? QStringLiteral(", stopped by %1").arg(StopText())
                                          : QString()));
    if (StopSignal() != 0) return StopStatus();
    return found > 0 ? 0 : 1;
}
}  // namespace

namespace {
// The signals the guard takes over, and what each does while it lives.
constexpr int kStraz[] = {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP};

// A program that runs orva-cli on its user's behalf (an automation's module) may name itself in
// ORVA_PARENT_PID: should that process end first, the run stops as on SIGTERM, so that no write
// goes on unseen. A parent gone before the request took hold stops the run at once.
void StopWithParent() {
#if defined(__linux__)
    const char* text = std::getenv("ORVA_PARENT_PID");
    if (text == nullptr || *text == '\0') return;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || pid <= 1) return;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != static_cast<pid_t>(pid)) ::raise(SIGTERM);
#endif
}
}  // namespace

Straz::Straz(bool on) : on_(on) {
    if (!on_) return;
    g_zastaveni->Obnov();
    for (std::size_t i = 0; i < std::size(kStraz); ++i) {
        struct sigaction sa {};
        const bool stop = kStraz[i] != SIGPIPE && kStraz[i] != SIGXFSZ;
        sa.sa_handler = stop ? StopLinks : SIG_IGN;
        sigemptyset(&sa.sa_mask);
        ::sigaction(kStraz[i], &sa, &previous_[i]);
    }
    StopWithParent();
}

Straz::~Straz() {
    if (!on_) return;
    for (std::size_t i = 0; i < std::size(kStraz); ++i)
        ::sigaction(kStraz[i], &previous_[i], nullptr);
}

std::shared_ptr<Uxxx730_dekl::TZastaveni> Zastaveni() {
    // Shared without ownership: the stop lives as long as the process.
    static const std::shared_ptr<Uxxx730_dekl::TZastaveni> z(g_zastaveni,
                                                             [](Uxxx730_dekl::TZastaveni*) {});
    return z;
}

int StopSignal() {
    return g_zastaveni->Proc();
}

QString StopText() {
    switch (StopSignal()) {
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        default:
            return QStringLiteral("Ctrl-C");
    }
}

int StopStatus() {
    return 128 + (StopSignal() > 0 ? StopSignal() : SIGINT);
}

QStringList VyjmiDenik(const QStringList& args, VolbyDeniku* d) {
    QStringList zbytek;
    QStringList seen;
    bool limit = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool nase = a == QLatin1String("--log") || a == QLatin1String("--log-max") ||
                          a == QLatin1String("--inventory") || a == QLatin1String("--converter");
        if (!nase) {
            zbytek << a;
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" wants a value")};
        const QString v = args[++i];
        Jednou(&seen, a);
        if (a == QLatin1String("--log")) {
            if (v.isEmpty()) throw UsageError{QStringLiteral("--log wants a file")};
            d->soubor = v;
        } else if (a == QLatin1String("--log-max")) {
            d->limit = std::uint64_t{Number(a, v, 1, 1u << 20)} << 20;
            limit = true;
        } else if (a == QLatin1String("--inventory")) {
            d->inventar = v;
        } else {
            d->prevodnik = v;
        }
    }
    if (limit && d->soubor.isEmpty())
        throw UsageError{QStringLiteral("--log-max is for --log FILE")};
    return zbytek;
}

std::shared_ptr<Denik::TSoubor> OtevriDenik(const VolbyDeniku& d) {
    if (d.soubor.isEmpty()) return nullptr;
    QString why;
    std::shared_ptr<Denik::TSoubor> s = Denik::TSoubor::Otevri(d.soubor, d.limit, &why);
    if (!s) throw FileError(why);
    return s;
}

int KonecDeniku(const std::shared_ptr<Denik::TSoubor>& denik, int status, std::FILE* err) {
    if (!denik) return status;
    const QString chyba = denik->Chyba();
    if (chyba.isEmpty()) return status;
    Print(err, QStringLiteral("orva-cli: the log %1 lacks transactions: %2\n")
                   .arg(platform::Tisknutelne(denik->Cesta()), chyba));
    return status == 0 ? 1 : status;
}

namespace {

// The entry that --inventory and --converter name, the inventory read and checked as the fleet
// reads it.
Flotila::TPolozka ZInventare(const VolbyDeniku& d, std::FILE* in) {
    if (d.inventar.isEmpty())
        throw UsageError{QStringLiteral("--converter wants --inventory FILE")};
    if (d.prevodnik.isEmpty())
        throw UsageError{
            QStringLiteral("--inventory wants --converter NAME (fleet takes the "
                           "whole inventory)")};
    const QByteArray json = ReadConfiguration(d.inventar, in);
    std::vector<Flotila::TPolozka> polozky;
    const QStringList problems = Flotila::NactiInventar(json, false, &LinkProblem, &polozky);
    const QString name = d.inventar == QLatin1String("-") ? QStringLiteral("standard input")
                                                          : platform::Tisknutelne(d.inventar);
    if (!problems.isEmpty())
        throw FileError(name + QStringLiteral(": ") +
                        problems.join(QStringLiteral("\n") + name + QStringLiteral(": ")));
    const Flotila::TPolozka* p = Flotila::Najdi(polozky, d.prevodnik);
    if (!p) {
        QStringList known;
        for (const Flotila::TPolozka& q : polozky) known << q.Nazev;
        throw FileError(
            QStringLiteral("%1: no converter named \"%2\" (known: %3)")
                .arg(name, platform::Tisknutelne(d.prevodnik), known.join(QStringLiteral(", "))));
    }
    return *p;
}

// The entry's model as the command's MODEL: put in where it is left out, and a MODEL given that
// differs from it refused.
void ModelPolozky(Options* o, const Flotila::TPolozka& p) {
    const TPrikaz* prikaz = NajdiPrikaz(o->positional.value(0));
    const int model = prikaz ? prikaz->PoradiModelu() + 1 : 0;  // where MODEL stands, 0: none
    if (model == 0) return;
    const qsizetype chce = 1 + prikaz->argumenty.size();  // the words of the command with MODEL
    if (o->positional.size() == chce - 1) {
        o->positional.insert(model, p.Model);
        return;
    }
    if (o->positional.size() == chce && o->positional[model] != p.Model)
        throw UsageError{QStringLiteral("%1 is a %2 in the inventory, not a %3")
                             .arg(p.Nazev, p.Model, platform::Tisknutelne(o->positional[model])),
                         false};
}

int Proved(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in);

// What the words ask for: help or the version before the command word, or neither. After the
// command word such a word stands where the command takes its arguments (write KX-3916 -h: -h as
// the FILE): the run is refused, so that a command not carried out never ends with 0.
enum class Pomoc { Zadna, Napoveda, Verze };
Pomoc ChcePomoc(const QStringList& args) {
    auto napoveda = [](const QString& a) { return a == "--help" || a == "-h"; };
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (napoveda(a)) return Pomoc::Napoveda;
        if (a == QLatin1String("--version")) return Pomoc::Verze;
        if (!a.startsWith(QLatin1String("--"))) break;  // the command word
        if (SHodnotou(a)) ++i;                          // its value
    }
    const QString prikaz = args.value(i);
    for (++i; i < args.size(); ++i)
        if (napoveda(args[i]) || args[i] == QLatin1String("--version"))
            throw UsageError{QStringLiteral("%1 after the command %2 looks like an option: help "
                                            "and the version come before the command (orva-cli "
                                            "%1); a file of that name is ./%1")
                                 .arg(args[i], platform::Tisknutelne(prikaz))};
    return Pomoc::Zadna;
}

int RunCommand(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    if (!args.isEmpty() && args[0] == QLatin1String("__complete"))
        return Doplnovani(args.mid(1), out);
    Pomoc pomoc = Pomoc::Zadna;
    try {
        pomoc = ChcePomoc(args);
    } catch (const UsageError& e) {
        Print(err, "orva-cli: " + e.message + "\n" + Usage());
        return 2;
    }
    if (pomoc == Pomoc::Napoveda) {
        Print(out, Usage() + Help() +
                       QStringLiteral("Settings file: %1\n").arg(Dekl::SettingsDescription()));
        return 0;
    }
    if (pomoc == Pomoc::Verze) {
        Print(out, QStringLiteral("orva-cli %1\n").arg(QLatin1String(ORVA_VERZE)));
        return 0;
    }
    // A settings file that is there but cannot be read is said once at the start: the COM
    // numbers it may map are not known (a COM number given is refused with the same reason).
    auto nastaveni = [&] {
        const QString skipped = platform::ComMapSkipped();
        if (!skipped.isEmpty()) Print(err, QStringLiteral("orva-cli: note: %1\n").arg(skipped));
    };
    // The commands without a link take their words as they are, without the command word.
    const qsizetype kde = KdePrikaz(args);
    if (const TPrikaz* prikaz = NajdiPrikaz(args.value(kde)); prikaz && !prikaz->PresLinku()) {
        if (prikaz->porty) nastaveni();
        QStringList zbytek = args;
        zbytek.removeAt(kde);
        return prikaz->obsluha(zbytek, out, err, in);
    }
    Dekl::TData dat;
    std::shared_ptr<Denik::TSoubor> denik;
    int status = 0;
    try {
        VolbyDeniku d;
        QStringList zbytek = VyjmiDenik(args, &d);
        Options o;
        if (!d.inventar.isEmpty() || !d.prevodnik.isEmpty()) {
            const Flotila::TPolozka polozka = ZInventare(d, in);
            o = Parse(Flotila::LinkaSPrednosti(polozka.Linka, zbytek));
            ModelPolozky(&o, polozka);
        } else {
            o = Parse(zbytek);
        }
        if (o.positional.isEmpty()) throw UsageError{QStringLiteral("no command given")};
        o.zastaveni = Zastaveni();
        if ((Rozhrani::Podle(o.typ)->volby & Rozhrani::kZarizeni) != 0) nastaveni();
        // Before anything is sent: a log that cannot be written stops the run here.
        denik = OtevriDenik(d);
        const Denik::Zapnuto zapnuto(denik);
        status = Proved(o, &dat, out, err, in);
    } catch (const UsageError& e) {
        Disconnect(&dat);
        Print(err, "orva-cli: " + e.message + "\n" + (e.showUsage ? Usage() : QString()));
        return 2;
    }
    return KonecDeniku(denik, status, err);
}

// Carries out the command of parsed options on the record, once the options it does not take
// are refused.
int Proved(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in) {
    const Sledovani sledovani(o.trace, err);
    const QString& cmd = o.positional[0];
    const TPrikaz* prikaz = NajdiPrikaz(cmd);
    if (const QString cizi = CiziVolba(prikaz, o); !cizi.isEmpty()) throw UsageError{cizi};
    if (!prikaz || !prikaz->PresLinku()) throw UsageError{"unknown command \"" + cmd + "\""};
    return prikaz->obsluhaLinky(o, dat, out, err, in);
}

}  // namespace

namespace Obsluha {

int Identify(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE*) {
    if (o.positional.size() != 1) throw UsageError{"identify takes no arguments"};
    if (!Connect(o, dat, err)) return Failure();
    Print(out, Latin1(dat->TypVerze) + "\n");
    const QString module = Latin1(QString::fromStdString(Txxx730::LinkIdentity(dat->HNDL)));
    if (!module.isEmpty()) Print(out, module + "\n");
    Disconnect(dat);
    return 0;
}

int Request(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE*) {
    return Cli::Request(o, dat, out, err);
}

int Read(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE*) {
    return Cli::Read(o, dat, out, err);
}

int Write(const Options& o, Dekl::TData* dat, std::FILE*, std::FILE* err, std::FILE* in) {
    return Cli::Write(o, dat, err, in);
}

int Verify(const Options& o, Dekl::TData* dat, std::FILE* out, std::FILE* err, std::FILE* in) {
    return Cli::Verify(o, dat, out, err, in);
}

int Scan(const Options& o, Dekl::TData*, std::FILE* out, std::FILE* err, std::FILE*) {
    return Cli::Scan(o, out, err);
}

}  // namespace Obsluha

int Run(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in) {
    // Every command that may talk to a converter runs under the guard; only those that the table
    // says look at the system or print a text of their own do not (devices --watch ends with its
    // reader), nor the completion's word lists. A command line whose command is not known yet
    // is guarded too.
    const TPrikaz* prikaz = NajdiPrikaz(Prikaz(args));
    const Straz straz(args.value(0) != QLatin1String("__complete") &&
                      (!prikaz || prikaz->prevodniky != Prevodniky::Zadne));
    g_outputError = 0;
    const int status = RunCommand(args, out, err, in);
    // What was printed must have reached its file: a full disk or a closed output is a failure,
    // whatever the command found, not a success with an empty file nor "changes found" (3) that
    // a script would act on without the report.
    if (const int e = OutputError(out)) {
        Print(err, QStringLiteral("orva-cli: cannot write the output: %1\n")
                       .arg(QString::fromLocal8Bit(std::strerror(e))));
        return 1;
    }
    return status;
}

}  // namespace Cli
