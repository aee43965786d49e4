// The transaction log to file: the lines, the appending writer with its rotation, the process's
// log.
#include "converters/Denik.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace Denik {

namespace {

QString Duvod(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

int OtevriPro(const QByteArray& cesta) {
    int fd = -1;
    do {
        fd = ::open(cesta.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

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
    const QByteArray jmeno = QFile::encodeName(cesta_);
    if (jmeno.isEmpty()) {
        *why = QStringLiteral("cannot open the log: no file named");
        return false;
    }
    fd_ = OtevriPro(jmeno);
    if (fd_ < 0) {
        *why = QStringLiteral("cannot open the log %1: %2").arg(cesta_, Duvod(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) &&
        !S_ISCHR(st.st_mode)) {
        *why = QStringLiteral("cannot open the log %1: not a file").arg(cesta_);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

TSoubor::~TSoubor() {
    if (fd_ >= 0) ::close(fd_);
}

bool TSoubor::Pripravit(std::size_t delka) {
    const QByteArray jmeno = QFile::encodeName(cesta_);
    const QByteArray stare = QFile::encodeName(cesta_ + QStringLiteral(".1"));
    // Follows the file at the name anew after a rotation (ours or another writer's); when it
    // cannot be opened the line goes where the descriptor still points, never nowhere.
    const auto znovu = [&] {
        const int fd = OtevriPro(jmeno);
        if (fd < 0) return false;
        ::close(fd_);
        fd_ = fd;
        return true;
    };
    // A few rounds at most: each one either finds the file good or moves on to a newer one.
    for (int kolo = 0; kolo < 3; ++kolo) {
        struct stat vlastni {};
        if (::fstat(fd_, &vlastni) != 0 || !S_ISREG(vlastni.st_mode)) return false;
        // Shared while the file is checked and the line written; a rotation takes it alone, so
        // the file cannot be renamed between the check and the write.
        const bool zamceno = ::flock(fd_, LOCK_SH) == 0;
        struct stat jmenem {};
        if (::stat(jmeno.constData(), &jmenem) != 0 || !Tentyz(jmenem, vlastni)) {
            if (zamceno) ::flock(fd_, LOCK_UN);
            if (!znovu()) return false;
            continue;
        }
        const auto velikost = static_cast<std::uint64_t>(jmenem.st_size);
        if (velikost == 0 || velikost + delka <= limit_) return zamceno;
        // Full: rotated under the lock alone, looking again under it, so that two writers that
        // found it full rotate it once.
        if (::flock(fd_, LOCK_EX) == 0) {
            struct stat znova {};
            if (::stat(jmeno.constData(), &znova) == 0 && Tentyz(znova, vlastni) &&
                static_cast<std::uint64_t>(znova.st_size) + delka > limit_)
                ::rename(jmeno.constData(), stare.constData());
        }
        ::flock(fd_, LOCK_UN);
        if (!znovu()) return false;
    }
    return false;
}

bool TSoubor::Zapis(const QByteArray& radek) {
    const std::lock_guard lock(mutex_);
    if (fd_ < 0) return false;
    const bool zamceno = Pripravit(static_cast<std::size_t>(radek.size()));
    ssize_t n = -1;
    do {
        n = ::write(fd_, radek.constData(), static_cast<std::size_t>(radek.size()));
    } while (n < 0 && errno == EINTR);
    const int e = errno;
    if (zamceno) ::flock(fd_, LOCK_UN);
    if (n == radek.size()) return true;
    if (chyba_.isEmpty())
        chyba_ = n < 0 ? Duvod(e) : QStringLiteral("a line was cut short (disk full?)");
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
