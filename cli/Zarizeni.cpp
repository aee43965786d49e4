// orva-cli devices: one line (or JSON object) per serial device, and a line per change.
#include "cli/Zarizeni.h"

#include <signal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <csignal>
#include <map>
#include <optional>

#include "cli/Prikazy.h"
#include "platform/Hlidac.h"
#include "platform/SerialDevices.h"
#include "platform/Tisknutelne.h"

namespace Cli {

namespace {

// Shared between the signal handler and the watch loop. This type may be written from a handler,
// and volatile makes the loop read it afresh on each pass.
volatile std::sig_atomic_t g_stopWatch = 0;
// Only sets the flag, since printing or allocating is not allowed in a signal handler; the loop in
// Zarizeni does the rest.
void StopWatch(int) {
    g_stopWatch = 1;
}

// Flushed after each text, so that a program reading --watch through a pipe gets each change at
// once and not when the buffer fills.
void Print(std::FILE* f, const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), f);
    std::fflush(f);
}

// The names and the USB texts come from outside (udev, the device itself): escaped for the
// terminal.
QString Line(const platform::TSerialDevice& d) {
    auto t = [](const std::string& s) {
        return QString::fromStdString(platform::Tisknutelne(std::string_view(s)));
    };
    QString line = t(d.path);
    for (const unsigned port : d.comPorts) line += QStringLiteral("  COM%1").arg(port);
    // Left out when it only repeats the path. Empty fields are dropped rather than marked, so a
    // field's place in the line is not fixed; --json is the form with fixed names.
    if (!d.byId.empty() && d.byId != d.path) line += "  " + t(d.byId);
    if (!d.product.empty()) line += QStringLiteral("  \"%1\"").arg(t(d.product));
    if (!d.serial.empty()) line += "  " + t(d.serial);
    return line;
}

// Decides whether a device at the same path counts as changed. A new field in Line or Object has
// to be compared here too, or its change brings no event.
bool Same(const platform::TSerialDevice& a, const platform::TSerialDevice& b) {
    return a.path == b.path && a.byId == b.byId && a.product == b.product && a.serial == b.serial &&
           a.comPorts == b.comPorts;
}

// Each key is present in every object: empty texts and a COM number of 0 become null, and coms an
// empty array. The texts are not passed through Tisknutelne, as JSON does its own escaping.
QJsonObject Object(const platform::TSerialDevice& d) {
    QJsonArray coms;
    for (const unsigned port : d.comPorts) coms.append(static_cast<int>(port));
    auto text = [](const std::string& s) {
        return s.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(s));
    };
    return QJsonObject{{"path", QString::fromStdString(d.path)},
                       {"by_id", text(d.byId)},
                       {"product", text(d.product)},
                       {"serial", text(d.serial)},
                       {"com", d.comPort ? QJsonValue(static_cast<int>(d.comPort)) : QJsonValue()},
                       {"coms", coms}};
}

// The devices by path (the node, or the name a COM number is mapped to).
std::map<std::string, platform::TSerialDevice> Present() {
    // The map sorts by path as text, so ttyUSB10 comes before ttyUSB2. Of two entries with one
    // path the later stays.
    std::map<std::string, platform::TSerialDevice> out;
    for (const platform::TSerialDevice& d : platform::ListSerialDevices()) out[d.path] = d;
    return out;
}

}  // namespace

// Returns 0 after a listing or a stop by signal, 1 when the watcher fails, 2 for a word it does
// not take.
int Zarizeni(const QStringList& args, std::FILE* out, std::FILE* err) {
    bool json = false, watch = false;
    for (const QString& a : args) {
        if (a == QLatin1String("devices")) continue;
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--watch")) {
            watch = true;
        } else {
            // The row is used without a null check, so this name must match the one in kPrikazy.
            Print(err, ("orva-cli: devices takes --json and --watch, not " + a +
                        "\nUsage: " + Pouziti(*NajdiPrikaz(QStringLiteral("devices"))) + "\n")
                           .toUtf8());
            return 2;
        }
    }
    // Set up before the first listing, so that nothing that comes meanwhile is missed.
    std::optional<platform::THlidac> hlidac;
    // Reads hlidac, so it may be called only once emplace has run.
    auto lost = [&] {
        Print(err, ("orva-cli: devices --watch: " +
                    QString::fromStdString(platform::Tisknutelne(hlidac->Chyba())) +
                    "; the devices are no longer followed\n")
                       .toUtf8());
        return 1;
    };
    if (watch) {
        hlidac.emplace();
        if (!hlidac->Chyba().empty()) return lost();
    }
    auto before = Present();
    if (json && !watch) {
        QJsonArray devices;
        for (const auto& [key, d] : before) devices.append(Object(d));
        Print(out, QJsonDocument(QJsonObject{{"devices", devices}}).toJson());
        return 0;
    }
    // "added" (+), "removed" (-), or "changed" (~: the same node with another by-id name, USB
    // text or COM number, as when udev makes the by-id name after the node).
    auto event = [&](const char* what, const platform::TSerialDevice& d) {
        if (json) {
            Print(out, QJsonDocument(QJsonObject{{"event", what}, {"device", Object(d)}})
                               .toJson(QJsonDocument::Compact) +
                           "\n");
            return;
        }
        // A plain listing sends its devices through here as "added" too, but without the "+ ".
        const char* mark = what[0] == 'a' ? (watch ? "+ " : "") : what[0] == 'r' ? "- " : "~ ";
        Print(out, (mark + Line(d) + "\n").toUtf8());
    };
    for (const auto& [key, d] : before) event("added", d);
    if (!watch) return 0;

    // Cleared before the handlers are set, so that a stop left from an earlier call does not end
    // this one.
    g_stopWatch = 0;
    struct sigaction stop {};
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    stop.sa_handler = StopWatch;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, &previousInt);
    ::sigaction(SIGTERM, &stop, &previousTerm);
    int status = 0;
    while (!g_stopWatch) {
        const bool changed = hlidac->Cekej(200);
        if (!hlidac->Chyba().empty()) {
            // Leaves the loop instead of returning, so that the previous signal handlers are put
            // back below.
            status = lost();
            break;
        }
        if (!changed) continue;
        // Lists everything again and compares: a device that left and came back unchanged between
        // two listings prints nothing, and another one at the same path prints as "changed".
        const auto now = Present();
        for (const auto& [key, d] : before)
            if (!now.count(key)) event("removed", d);
        for (const auto& [key, d] : now) {
            const auto was = before.find(key);
            if (was == before.end())
                event("added", d);
            else if (!Same(was->second, d))
                event("changed", d);
        }
        before = now;
    }
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    return status;
}

}  // namespace Cli
