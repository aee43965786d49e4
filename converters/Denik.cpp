// The transaction log to file: the lines, the appending writer with its rotation, the process's
// log.
#include "converters/Denik.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <ctime>

namespace Denik {

namespace {

bool Tentyz(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A text as a JSON string, quotes included.
void Retezec(QByteArray* out, const QString& text) {
    out->append('"');
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->append('\\').append(c);
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out->append(esc);
        } else {
            out->append(c);
        }
    }
    out->append('"');
}

void Hex(QByteArray* out, const Uxxx730_dekl::TPole16& bytes, std::size_t count) {
    static const char kCifry[] = "0123456789abcdef";
    out->append('"');
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i)
        out->append(kCifry[bytes[i] >> 4]).append(kCifry[bytes[i] & 0x0F]);
    out->append('"');
}

// A duration in units of 0.1 ms as milliseconds: "12.5".
QByteArray Ms(std::uint32_t tenths) {
    return QByteArray::number(tenths / 10) + '.' + QByteArray::number(tenths % 10);
}

std::mutex g_mutex;
std::shared_ptr<TSoubor> g_soubor;

}  // namespace

std::shared_ptr<TSoubor> TSoubor::Otevri(const QString& cesta, std::uint64_t limit, QString* why) {
    std::shared_ptr<TSoubor> s(new TSoubor(cesta, limit));
    if (!s->OtevriSoubor(why)) return nullptr;
    return s;
}

bool TSoubor::OtevriSoubor(QString* why) {
    if (cesta_.isEmpty()) {
        *why = QStringLiteral("cannot open the log: no file named");
        return false;
    }
    QString proc;
    fd_ = platform::OpenForAppend(cesta_, &proc);
    if (fd_ < 0) {
        *why = QStringLiteral("cannot open the log %1: %2").arg(cesta_, proc);
        return false;
    }
    return true;
}

TSoubor::~TSoubor() {
    if (fd_ >= 0) ::close(fd_);
}

void TSoubor::Pripravit(std::size_t delka, std::optional<platform::AppendLock>* zamekp) {
    std::optional<platform::AppendLock>& zamek = *zamekp;
    const QByteArray jmeno = QFile::encodeName(cesta_);
    const QByteArray stare = QFile::encodeName(cesta_ + QStringLiteral(".1"));
    // Follows the file at the name anew after a rotation (ours or another writer's), by the same
    // rules as the first open; when it cannot be, the line goes where the descriptor still
    // points, never nowhere and never through a link.
    const auto znovu = [&] {
        QString why;
        const int fd = platform::OpenForAppend(cesta_, &why);
        if (fd < 0) return false;
        zamek.reset();
        ::close(fd_);
        fd_ = fd;
        return true;
    };
    // A few rounds at most: each one either finds the file good or moves on to a newer one.
    for (int kolo = 0; kolo < 3; ++kolo) {
        // Alone while the file is checked, rotated and written: nothing can rename it between
        // the check and the write, nor append after a line cut short before it is taken back.
        zamek.emplace(fd_);
        struct stat vlastni {};
        if (::fstat(fd_, &vlastni) != 0) return;
        struct stat jmenem {};
        if (::lstat(jmeno.constData(), &jmenem) != 0 || !Tentyz(jmenem, vlastni)) {
            if (!znovu()) return;
            continue;
        }
        const auto velikost = static_cast<std::uint64_t>(jmenem.st_size);
        if (velikost == 0 || velikost + delka <= limit_) return;
        // Rotated only under the lock: two writers rotating at once would drop the older file.
        // Without it the file grows past the limit until the lock is had again.
        if (!zamek->Held()) return;
        // rename replaces a FILE.1 that is a link itself, never what it leads to.
        ::rename(jmeno.constData(), stare.constData());
        if (!znovu()) return;
    }
    zamek.emplace(fd_);
}

bool TSoubor::Zapis(const QByteArray& radek) {
    const std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    QString why;
    {
        std::optional<platform::AppendLock> zamek;
        Pripravit(static_cast<std::size_t>(radek.size()), &zamek);
        why = platform::AppendWhole(fd_, radek, platform::Piece::Line);
    }
    if (why.isEmpty()) return true;
    if (chyba_.isEmpty()) chyba_ = why;
    return false;
}

QString TSoubor::Chyba() const {
    const std::lock_guard lock(mutex_);
    return chyba_;
}

QString CasUtc(std::int64_t utcMs) {
    const std::int64_t sekundy = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    const auto ms = static_cast<int>(utcMs - sekundy * 1000);
    const auto t = static_cast<std::time_t>(sekundy);
    std::tm u{};
    ::gmtime_r(&t, &u);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", u.tm_year + 1900,
                  u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec, ms);
    return QString::fromLatin1(text);
}

QByteArray Radek(const TTransakce& t) {
    QByteArray r;
    r.reserve(256);
    r.append("{\"time\":");
    Retezec(&r, CasUtc(t.utcMs));
    r.append(",\"interface\":");
    Retezec(&r, t.rozhrani);
    r.append(",\"link\":");
    Retezec(&r, t.linka);
    r.append(",\"address\":").append(QByteArray::number(t.adresa));
    r.append(",\"request\":");
    Hex(&r, t.zprava.Vyslano, 8);
    r.append(",\"reply\":");
    Hex(&r, t.zprava.Prijato, 16);
    r.append(",\"result\":").append(QByteArray::number(t.zprava.StatusP));
    r.append(",\"text\":");
    Retezec(&r, t.text);
    r.append(",\"line_ms\":").append(Ms(t.zprava.Doba485));
    r.append(",\"total_ms\":").append(Ms(t.zprava.DobaRoz));
    r.append("}\n");
    return r;
}

void Nastav(std::shared_ptr<TSoubor> soubor) {
    const std::lock_guard lock(g_mutex);
    g_soubor = std::move(soubor);
}

std::shared_ptr<TSoubor> Aktualni() {
    const std::lock_guard lock(g_mutex);
    return g_soubor;
}

Zapnuto::Zapnuto(std::shared_ptr<TSoubor> soubor) : predchozi_(Aktualni()) {
    Nastav(std::move(soubor));
}

Zapnuto::~Zapnuto() {
    Nastav(std::move(predchozi_));
}

}  // namespace Denik
