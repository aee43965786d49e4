// INI text file kept as its lines: Windows lookup rules, in-place writes, safe replacement on save.
#include "platform/IniFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/Paths.h"
#include "platform/WholeFile.h"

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

// The text of one line: UTF-8 when it is valid UTF-8, else Windows-1250.
QString DecodeLine(const QByteArray& bytes) {
    // The file's own byte-order mark is gone by now; one at the start of a later line is text.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return FromCp1250(bytes);
}

// Logs a message once per process: every part of the program that looks into the settings file
// would say again that it was skipped, and why.
void WarnOnce(const QString& message) {
    static std::mutex lock;
    static QSet<QString> told;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (told.contains(message)) return;
        told.insert(message);
    }
    qWarning().noquote() << message;
}

void WarnSkipped(const QString& path, const QString& reason) {
    WarnOnce(QStringLiteral("INI file %1 skipped: %2").arg(path, reason));
}

// What kind of file a mode stands for, in words.
QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

QString SystemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

enum class Found { Missing, Read, Skipped };

// The bytes of a regular file of at most IniFile::kMaxSize bytes; a reason when the file is
// there but is something else. Nothing else is opened: a FIFO would block, a device would be
// disturbed by the opening itself.
Found ReadRegularFile(const QString& path, QByteArray* bytes, QString* reason) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        // A link to nothing is no file; a link that loops is worth a word.
        if (err == ENOENT || err == ENOTDIR) return Found::Missing;
        *reason = SystemText(err);
        return Found::Skipped;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = QStringLiteral("it is %1, not a regular file").arg(KindOf(st.st_mode));
        return Found::Skipped;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = SystemText(errno);
        return Found::Skipped;
    }
    // The file may have been swapped between the look and the opening.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        *reason = QStringLiteral("it is no regular file");
        return Found::Skipped;
    }
    constexpr qint64 kLimit = IniFile::kMaxSize;
    bytes->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = SystemText(errno);
            ::close(fd);
            return Found::Skipped;
        }
        if (n == 0) break;
        bytes->append(buf, static_cast<qsizetype>(n));
        if (bytes->size() > kLimit) {
            ::close(fd);
            bytes->clear();
            *reason =
                QStringLiteral("it is larger than %1 MiB, no settings file").arg(kLimit >> 20);
            return Found::Skipped;
        }
    }
    ::close(fd);
    return Found::Read;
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

// mkdir -p; errno tells why when it fails.
bool MakeFolders(const QByteArray& path) {
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : IniFile(path, IniSeed(path)) {}

IniFile::IniFile(QString path, const QString& seed) : path_(std::move(path)) {
    QByteArray bytes;
    switch (ReadRegularFile(path_, &bytes, &skipped_)) {
        case Found::Read:
            existed_ = true;
            break;
        case Found::Skipped:
            WarnSkipped(path_, skipped_);
            return;
        case Found::Missing: {
            // Something at the path that is no file (a link to nothing) is not to be seeded over.
            struct stat st {};
            if (seed.isEmpty() || ::lstat(QFile::encodeName(path_).constData(), &st) == 0) return;
            QString reason;
            const Found found = ReadRegularFile(seed, &bytes, &reason);
            if (found == Found::Skipped) WarnSkipped(seed, reason);
            if (found != Found::Read) return;
            break;
        }
    }
    Read(bytes);
    const QString foreign = NotSettings();
    if (foreign.isEmpty()) return;
    if (existed_) {
        foreign_ = foreign;
        return;
    }
    // A seed that is no settings file is not carried over: the first save starts a new file.
    WarnSkipped(seed, foreign);
    lines_.clear();
    crlf_ = false;
}

QString IniFile::NotSettings() const {
    bool inSection = false;
    QString name;
    int valueStart = 0;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString t = lines_[i].text.trimmed();
        if (t.isEmpty() || IsComment(t)) continue;
        if (ParseSection(lines_[i].text, &name)) {
            inSection = true;
        } else if (!ParseKey(lines_[i].text, &name, &valueStart)) {
            return QStringLiteral("line %1 is neither a section, a key=value line nor a comment")
                .arg(i + 1);
        } else if (!inSection) {
            return QStringLiteral("line %1 is a key before any section").arg(i + 1);
        }
    }
    return {};
}

void IniFile::Read(const QByteArray& bytes) {
    qsizetype pos = 0;
    while (bytes.mid(pos, 3) == "\xEF\xBB\xBF") pos += 3;

    const QByteArray mark = bytes.mid(pos, 2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
        // A UTF-16 file is text throughout; its lines are written back as UTF-8.
        QString text =
            QStringDecoder(mark == "\xFF\xFE" ? QStringConverter::Utf16LE
                                              : QStringConverter::Utf16BE)(bytes.mid(pos + 2));
        qsizetype marks = 0;
        while (marks < text.size() && text[marks] == QChar(0xFEFF)) ++marks;
        text.remove(0, marks);
        const qsizetype firstBreak = text.indexOf(u'\n');
        crlf_ = firstBreak > 0 && text[firstBreak - 1] == u'\r';
        QStringList parts = text.split(u'\n');
        if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
        for (QString& part : parts) {
            qsizetype cr = 0;
            while (cr < part.size() && part[part.size() - 1 - cr] == u'\r') ++cr;
            const QString end = part.right(cr) + u'\n';
            part.chop(cr);
            lines_.append({part, end, {}, false});
        }
        return;
    }

    // Byte by byte: a line break is never part of a UTF-8 or Windows-1250 character, so each
    // line is decoded on its own and its bytes kept for the save.
    const qsizetype firstBreak = bytes.indexOf('\n', pos);
    crlf_ = firstBreak > pos && bytes[firstBreak - 1] == '\r';
    while (pos < bytes.size()) {
        qsizetype next = bytes.indexOf('\n', pos);
        if (next < 0) next = bytes.size();
        QByteArray content = bytes.mid(pos, next - pos);
        pos = next + 1;
        qsizetype cr = 0;
        while (cr < content.size() && content[content.size() - 1 - cr] == '\r') ++cr;
        const QString end = QString(cr, u'\r') + u'\n';
        content.chop(cr);
        Line line{DecodeLine(content), end, content, true};
        line.raw += end.toLatin1();
        lines_.append(std::move(line));
    }
}

QString IniFile::NewLineEnd() const {
    return crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

void IniFile::InsertLine(int at, const QString& line) {
    lines_.insert(at, {line, NewLineEnd(), {}, false});
}

int IniFile::FindSection(const QString& section) const {
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (ParseSection(lines_[i].text, &name) && SameName(name, section)) return i;
    return -1;
}

int IniFile::SectionEnd(int header) const {
    QString name;
    for (int i = header + 1; i < lines_.size(); ++i)
        if (ParseSection(lines_[i].text, &name)) return i;
    return static_cast<int>(lines_.size());
}

IniFile::KeyLine IniFile::FindKey(const QString& section, const QString& key) const {
    const int header = FindSection(section);
    if (header < 0) return {};
    const int end = SectionEnd(header);
    QString name;
    int valueStart = 0;
    for (int i = header + 1; i < end; ++i)
        if (ParseKey(lines_[i].text, &name, &valueStart) && SameName(name, key))
            return {i, valueStart};
    return {};
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const KeyLine k = FindKey(section, key);
    if (k.line < 0) return def;
    return lines_[k.line].text.mid(k.valueStart).trimmed();
}

std::int64_t IniFile::ReadInteger(const QString& section, const QString& key,
                                  std::int64_t def) const {
    const KeyLine k = FindKey(section, key);
    if (k.line < 0) return def;
    std::int64_t value = 0;
    return ParseDecimal(lines_[k.line].text.mid(k.valueStart).trimmed(), &value) ? value : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');

    const KeyLine k = FindKey(section, key);
    if (k.line >= 0) {
        Line& old = lines_[k.line];
        const QString line = old.text.left(k.valueStart) + v;
        if (line != old.text) {
            old.text = line;
            old.original = false;
            modified_ = true;
        }
        return;
    }

    const QString newLine = key + u'=' + v;
    const int header = FindSection(section);
    if (header < 0) {
        if (!lines_.isEmpty() && !lines_.last().text.trimmed().isEmpty())
            InsertLine(static_cast<int>(lines_.size()), QString());
        InsertLine(static_cast<int>(lines_.size()), u'[' + section + u']');
        InsertLine(static_cast<int>(lines_.size()), newLine);
    } else {
        int after = header;
        const int end = SectionEnd(header);
        QString name;
        int valueStart = 0;
        for (int i = header + 1; i < end; ++i)
            if (ParseKey(lines_[i].text, &name, &valueStart)) after = i;
        InsertLine(after + 1, newLine);
    }
    modified_ = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::Save() {
    if (!modified_ && existed_) return true;

    auto refuse = [&](const QString& why) {
        WarnOnce(QStringLiteral("INI file %1 not saved: %2").arg(path_, why));
        return false;
    };
    // What was not read must not be replaced by the little this object knows of it.
    if (!skipped_.isEmpty()) return refuse(QStringLiteral("it was not read (%1)").arg(skipped_));
    // Nor is a file that is something else than settings (a copy of /etc/passwd, a shell
    // profile): the keys of a save would be added to it.
    if (!foreign_.isEmpty())
        return refuse(QStringLiteral("it is no settings file (%1)").arg(foreign_));

    // A link is replaced at the regular file it leads to, so the link itself stays. A link that
    // loops or leads nowhere is left alone: following it by hand would make a file in some other
    // place, and replacing it would destroy the link.
    QString target = path_;
    const QByteArray linkName = QFile::encodeName(path_);
    struct stat own {};
    if (::lstat(linkName.constData(), &own) == 0 && S_ISLNK(own.st_mode)) {
        char* resolved = ::realpath(linkName.constData(), nullptr);
        if (!resolved) {
            const int err = errno;
            return refuse(
                err == ENOENT
                    ? QStringLiteral("it is a symbolic link to a file that does not exist")
                    : QStringLiteral("it is a symbolic link that cannot be followed: %1")
                          .arg(SystemText(err)));
        }
        target = QFile::decodeName(resolved);
        std::free(resolved);
    }
    const QByteArray targetName = QFile::encodeName(target);

    auto fail = [&](const char* what, int err) {
        qWarning().noquote() << "INI file" << target << "not saved:" << what
                             << "failed:" << SystemText(err);
        return false;
    };

    // A file that we may not write is not ours to replace, even where the folder would allow it;
    // root, whom no permission stops, keeps off a file that nobody may write.
    struct stat old {};
    const bool hadOld = ::stat(targetName.constData(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return refuse(QStringLiteral("it is %1, not a regular file").arg(KindOf(old.st_mode)));
    if (hadOld && ::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
        return fail("opening the file for writing", errno);
    if (hadOld && ::geteuid() == 0 && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return refuse(QStringLiteral("it is read-only (mode %1)")
                          .arg(old.st_mode & 07777, 4, 8, QLatin1Char('0')));

    // A settings file in the user's configuration folder makes its folder at the first save.
    const QString folder = QFileInfo(target).absolutePath();
    struct stat folderStat {};
    if (::stat(QFile::encodeName(folder).constData(), &folderStat) != 0 && errno == ENOENT &&
        !MakeFolders(QFile::encodeName(folder)))
        return fail("creating the folder", errno);

    QByteArray data;
    for (const Line& line : lines_)
        data += line.original ? line.raw : (line.text + line.end).toUtf8();

    const QString error = WriteWholeFile(target, data, Inherit::ModeAndOwner);
    if (!error.isEmpty()) {
        qWarning().noquote() << "INI file" << target << "not saved:" << error;
        return false;
    }

    modified_ = false;
    existed_ = true;
    return true;
}

}  // namespace platform
