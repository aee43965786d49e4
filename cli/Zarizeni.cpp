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

#include "platform/Hlidac.h"
#include "platform/SerialDevices.h"

namespace Cli {

namespace {

volatile std::sig_atomic_t g_stopWatch = 0;
void StopWatch(int) {
    g_stopWatch = 1;
}

void Print(std::FILE* f, const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), f);
    std::fflush(f);
}

QString Line(const platform::TSerialDevice& d) {
    QString line = QString::fromStdString(d.path);
    if (d.comPort) line += QStringLiteral("  COM%1").arg(d.comPort);
    if (!d.byId.empty() && d.byId != d.path) line += "  " + QString::fromStdString(d.byId);
    if (!d.product.empty())
        line += QStringLiteral("  \"%1\"").arg(QString::fromStdString(d.product));
    if (!d.serial.empty()) line += "  " + QString::fromStdString(d.serial);
    return line;
}

QJsonObject Object(const platform::TSerialDevice& d) {
    auto text = [](const std::string& s) {
        return s.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(s));
    };
    return QJsonObject{{"path", QString::fromStdString(d.path)},
                       {"by_id", text(d.byId)},
                       {"product", text(d.product)},
                       {"serial", text(d.serial)},
                       {"com", d.comPort ? QJsonValue(static_cast<int>(d.comPort)) : QJsonValue()}};
}

// The devices by path (the node, or the name a COM number is mapped to).
std::map<std::string, platform::TSerialDevice> Present() {
    std::map<std::string, platform::TSerialDevice> out;
    for (const platform::TSerialDevice& d : platform::ListSerialDevices()) out[d.path] = d;
    return out;
}

}  // namespace

int Zarizeni(const QStringList& args, std::FILE* out, std::FILE* err) {
    bool json = false, watch = false;
    for (const QString& a : args) {
        if (a == QLatin1String("devices")) continue;
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--watch")) {
            watch = true;
        } else {
            Print(err, ("orva-cli: devices takes --json and --watch, not " + a +
                        "\nUsage: orva-cli devices [--json] [--watch]\n")
                           .toUtf8());
            return 2;
        }
    }
    // Set up before the first listing, so that nothing that comes meanwhile is missed.
    std::optional<platform::THlidac> hlidac;
    if (watch) {
        hlidac.emplace();
        if (!hlidac->Ok()) {
            Print(err, "orva-cli: cannot watch /dev for devices\n");
            return 1;
        }
    }
    auto before = Present();
    if (json && !watch) {
        QJsonArray devices;
        for (const auto& [key, d] : before) devices.append(Object(d));
        Print(out, QJsonDocument(QJsonObject{{"devices", devices}}).toJson());
        return 0;
    }
    auto event = [&](const char* what, const platform::TSerialDevice& d) {
        if (json)
            Print(out, QJsonDocument(QJsonObject{{"event", what}, {"device", Object(d)}})
                               .toJson(QJsonDocument::Compact) +
                           "\n");
        else
            Print(out, ((what[0] == 'a' ? (watch ? "+ " : "") : "- ") + Line(d) + "\n").toUtf8());
    };
    for (const auto& [key, d] : before) event("added", d);
    if (!watch) return 0;

    g_stopWatch = 0;
    struct sigaction stop {};
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    stop.sa_handler = StopWatch;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, &previousInt);
    ::sigaction(SIGTERM, &stop, &previousTerm);
    while (!g_stopWatch) {
        if (!hlidac->Cekej(200)) continue;
        const auto now = Present();
        for (const auto& [key, d] : before)
            if (!now.count(key)) event("removed", d);
        for (const auto& [key, d] : now)
            if (!before.count(key)) event("added", d);
        before = now;
    }
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    return 0;
}

}  // namespace Cli
