// INI text file kept as its lines: Windows lookup rules, in-place writes, safe replacement on save.
#include "platform/IniFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Windows-1250 to text through iconv; a byte without a character becomes U+FFFD.
QString FromCp1250(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        qWarning("INI file: no Windows-1250 converter (%s); reading the file as Latin-1",
                 std::strerror(errno));
        return QString::fromLatin1(bytes);
    }
    // A Windows-1250 byte takes at most three bytes in UTF-8, and so does U+FFFD.
    QByteArray out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char* outPtr = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        ++in;
        --inLeft;
        std::memcpy(outPtr, "\xEF\xBF\xBD", 3);
        outPtr += 3;
        outLeft -= 3;
    }
    iconv_close(cd);
    out.truncate(static_cast<qsizetype>(outPtr - out.constData()));
    return QString::fromUtf8(out);
}

QString DecodeBytes(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return FromCp1250(bytes);
}

// The text of the file. Byte-order marks repeated by careless tools are dropped with the first,
// so that the first line is still read as what it says.
QString Decode(const QByteArray& bytes) {
    QString text = DecodeBytes(bytes);
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar(0xFEFF)) ++marks;
    text.remove(0, marks);
    return text;
}

bool IsComment(const QString& trimmed) {
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// "[name]" with optional white space; anything after ']' is ignored.
bool ParseSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// "key = value": the key trimmed and where the value begins (after the blanks behind '=').
bool ParseKey(const QString& line, QString* key, int* valueStart) {
    const QString t = line.trimmed();
    if (t.isEmpty() || IsComment(t) || t.startsWith(u'[')) return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty()) return false;
    qsizetype v = eq + 1;
    while (v < line.size() && (line[v] == u' ' || line[v] == u'\t')) ++v;
    *valueStart = static_cast<int>(v);
    return true;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ParseDecimal(const QString& text, std::int64_t* value) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    // Every value of the file is a 32-bit word, written signed or unsigned; beyond that it is
    // not a number of ours.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::uint32_t>::max())
        return false;
    *value = v;
    return true;
}

// What a save's temporary file adds to the file's name, before the process id and a number.
constexpr char kTempMark[] = ".tmp";

// The path with every symbolic link along the file's own name followed, whether or not the last
// target exists.
QString ResolveLinks(QString path) {
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(path);
        if (!info.isSymLink()) break;
        path = info.symLinkTarget();
    }
    return path;
}

// Removes the temporary files that a save killed midway left beside the file: those whose
// process is gone.
void RemoveStaleTemporaries(const QByteArray& targetName) {
    const QFileInfo info(QFile::decodeName(targetName));
    const QString prefix = info.fileName() + QLatin1String(kTempMark);
    const QDir dir = info.absoluteDir();
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QStringList parts = name.mid(prefix.size()).split(u'-');
        bool pidOk = false, numberOk = false;
        if (parts.size() != 2) continue;
        const qlonglong pid = parts[0].toLongLong(&pidOk, 10);
        parts[1].toUInt(&numberOk, 10);
        if (!pidOk || !numberOk || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(QFile::encodeName(dir.filePath(name)).constData());
    }
}

// mkdir -p; errno tells why when it fails.
bool MakeFolders(const QByteArray& path) {
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "INI file" << path_ << "cannot be read:" << file.errorString();
        return;
    }
    const QString text = Decode(file.readAll());
    existed_ = true;
    const qsizetype firstBreak = text.indexOf(u'\n');
    crlf_ = firstBreak > 0 && text[firstBreak - 1] == u'\r';
    lines_ = text.split(u'\n');
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
    for (QString& line : lines_) {
        qsizetype cr = 0;
        while (cr < line.size() && line[line.size() - 1 - cr] == u'\r') ++cr;
        ends_.append(line.right(cr) + u'\n');
        line.chop(cr);
    }
}

QString IniFile::NewLineEnd() const {
    return crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

void IniFile::InsertLine(int at, const QString& line) {
    lines_.insert(at, line);
    ends_.insert(at, NewLineEnd());
}

int IniFile::FindSection(const QString& section) const {
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (ParseSection(lines_[i], &name) && SameName(name, section)) return i;
    return -1;
}

int IniFile::SectionEnd(int header) const {
    QString name;
    for (int i = header + 1; i < lines_.size(); ++i)
        if (ParseSection(lines_[i], &name)) return i;
    return static_cast<int>(lines_.size());
}

IniFile::KeyLine IniFile::FindKey(const QString& section, const QString& key) const {
    const int header = FindSection(section);
    if (header < 0) return {};
    const int end = SectionEnd(header);
    QString name;
    int valueStart = 0;
    for (int i = header + 1; i < end; ++i)
        if (ParseKey(lines_[i], &name, &valueStart) && SameName(name, key)) return {i, valueStart};
    return {};
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const KeyLine k = FindKey(section, key);
    if (k.line < 0) return def;
    return lines_[k.line].mid(k.valueStart).trimmed();
}

std::int64_t IniFile::ReadInteger(const QString& section, const QString& key,
                                  std::int64_t def) const {
    const KeyLine k = FindKey(section, key);
    if (k.line < 0) return def;
    std::int64_t value = 0;
    return ParseDecimal(lines_[k.line].mid(k.valueStart).trimmed(), &value) ? value : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');

    const KeyLine k = FindKey(section, key);
    if (k.line >= 0) {
        const QString line = lines_[k.line].left(k.valueStart) + v;
        if (line != lines_[k.line]) {
            lines_[k.line] = line;
            modified_ = true;
        }
        return;
    }

    const QString newLine = key + u'=' + v;
    const int header = FindSection(section);
    if (header < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            InsertLine(static_cast<int>(lines_.size()), QString());
        InsertLine(static_cast<int>(lines_.size()), u'[' + section + u']');
        InsertLine(static_cast<int>(lines_.size()), newLine);
    } else {
        int after = header;
        const int end = SectionEnd(header);
        QString name;
        int valueStart = 0;
        for (int i = header + 1; i < end; ++i)
            if (ParseKey(lines_[i], &name, &valueStart)) after = i;
        InsertLine(after + 1, newLine);
    }
    modified_ = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::Save() {
    if (!modified_ && existed_) return true;

    // A link is replaced at its target, so the link itself stays (also one whose target does not
    // exist yet).
    const QString target = ResolveLinks(path_);
    const QByteArray targetName = QFile::encodeName(target);

    auto fail = [&](const char* what, int err) {
        qWarning().noquote() << "INI file" << target << "not saved:" << what
                             << "failed:" << QString::fromLocal8Bit(std::strerror(err));
        return false;
    };

    // A file that we may not write is not ours to replace, even where the folder would allow it.
    struct stat old {};
    const bool hadOld = ::stat(targetName.constData(), &old) == 0;
    if (hadOld && ::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
        return fail("opening the file for writing", errno);

    // A settings file in the user's configuration folder makes its folder at the first save.
    const QString folder = QFileInfo(target).absolutePath();
    struct stat folderStat {};
    if (::stat(QFile::encodeName(folder).constData(), &folderStat) != 0 && errno == ENOENT &&
        !MakeFolders(QFile::encodeName(folder)))
        return fail("creating the folder", errno);

    RemoveStaleTemporaries(targetName);

    QByteArray data;
    for (qsizetype i = 0; i < lines_.size(); ++i) data += (lines_[i] + ends_[i]).toUtf8();

    // The temporary file gets the usual mode through the umask; an old file passes its own on.
    int fd = -1;
    QByteArray tempName;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = targetName + kTempMark + QByteArray::number(::getpid()) + '-' +
                   QByteArray::number(attempt);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("creating a temporary file", errno);

    auto discard = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(what, err);
    };

    if (hadOld) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return discard("keeping the file's mode");
        // Only root may give the file back to its owner; the group, anyone who is in it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    if (!WriteAll(fd, data)) return discard("writing the temporary file");
    if (::fsync(fd) != 0) return discard("flushing the temporary file");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail("closing the temporary file", err);
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail("replacing the old file", err);
    }
    // Make the rename itself durable; a folder that cannot be synced is no reason to fail.
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }

    modified_ = false;
    existed_ = true;
    return true;
}

}  // namespace platform
