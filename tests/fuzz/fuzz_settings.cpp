// Fuzz target: the settings file read, one key changed and saved, read again.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/IniFile.h"

namespace {

QString g_path;

QByteArray Contents() {
    QFile f(g_path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    return f.readAll();
}

// Names that the file seems to hold, found by a rough look at its lines; they only serve as
// probes, read back through the INI layer before and after the change.
std::vector<std::pair<QString, QString>> Probes(const QByteArray& raw) {
    const platform::IniFile ini(g_path);
    std::vector<std::pair<QString, QString>> out;
    QString section;
    const QString text = QString::fromUtf8(raw);
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            section = t.mid(1, t.indexOf(u']') - 1).trimmed();
        } else if (t.contains(u'=')) {
            out.emplace_back(section, t.left(t.indexOf(u'=')).trimmed());
        }
        if (out.size() > 64) break;
    }
    return out;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    g_path = QStringLiteral("/tmp/orva-fuzz-settings-%1.ini").arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0 picks the key to change (one of the file's, or a new one); the rest is the file.
    if (size < 1) return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(raw) != raw.size())
            std::abort();
    }
    const auto probes = Probes(raw);
    platform::IniFile before(g_path);
    std::vector<QString> values;
    for (const auto& [s, k] : probes)
        values.push_back(before.ReadString(s, k, QStringLiteral("<none>")));

    QString section = QStringLiteral("Fuzz section"), key = QStringLiteral("Fuzz key");
    if (!probes.empty() && data[0] < 200) std::tie(section, key) = probes[data[0] % probes.size()];
    // Names that no INI file can hold: a key that reads as a section or a comment.
    if (section.isEmpty() || section.contains(u']') || key.isEmpty() || key.contains(u'=') ||
        key.startsWith(u'[') || key.startsWith(u';') || key.startsWith(u'#'))
        return 0;
    const QString value = QStringLiteral("value %1").arg(data[0]);

    platform::IniFile ini(g_path);
    ini.WriteString(section, key, value);
    // A file that is no settings file is never saved over, and stays as it was.
    if (!ini.NotSettings().isEmpty()) {
        if (ini.Save() || Contents() != raw) std::abort();
        return 0;
    }
    if (!ini.Save()) std::abort();
    const QByteArray saved = Contents();

    const platform::IniFile after(g_path);
    if (after.ReadString(section, key, QString()) != value) std::abort();
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const auto& [s, k] = probes[i];
        if (SameName(s, section) && SameName(k, key)) continue;
        // Text that was no valid UTF-16 cannot survive being written as UTF-8.
        if (values[i].contains(QChar(0xFFFD)) || !values[i].isValidUtf16()) continue;
        if (after.ReadString(s, k, QStringLiteral("<none>")) != values[i]) std::abort();
    }

    // Saving the same value again changes nothing.
    platform::IniFile again(g_path);
    again.WriteString(section, key, value);
    if (!again.Save() || Contents() != saved) std::abort();
    return 0;
}
