// INI text file read and written line by line, keeping everything it is not asked to change.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

// An INI file held in memory as its lines.
//
// Reading follows the Windows rules: section and key names are compared without regard to case,
// white space around names, around '=' and around values is ignored, the first section of a name
// and the first key of a name within it count, and lines starting with ';' or '#' are comments.
// Writing changes only the value part of the line of the key written, in place; a new key goes
// right after the last key line of its section and a new section at the end of the file. Every
// other line (comments, blank lines, unknown sections and keys) is written back as it was read.
//
// Encoding: the encoding is decided line by line. A line that is valid UTF-8 is read as UTF-8,
// any other as Windows-1250, the code page of the older Windows tools; a file with a UTF-16 BOM
// is read as UTF-16. A save writes the lines it did not change byte for byte as they were read
// (from a UTF-16 file, as UTF-8), and the lines it changed or added as UTF-8 without BOM;
// non-ASCII names and values are written as they are, not escaped. Every line keeps the ending
// it was read with (LF, CR LF, even CR CR LF); a new line gets the ending of the file's first
// line, and a new file LF. Byte-order marks at the start are dropped.
//
// Only a regular file is read (a symbolic link to one too), and only up to kMaxSize bytes; any
// other file is skipped, the reason logged once per process, and is never replaced by a save.
// Nor is a file that is read but is no settings file: one with a line that is neither blank, a
// comment, a section header nor a key=value line, or with a key before the first section (a
// copy of /etc/passwd, a shell profile). Its keys are read as usual.
class IniFile {
  public:
    // Larger files are no settings files of ours.
    static constexpr qint64 kMaxSize = 1 << 20;

    // Reads the file at path. A missing file reads as an empty one; an unreadable one too, and
    // that is logged. While no file is at path, the file at seed (when given) is read in its
    // place, and the first save writes it to path: an installed program's settings left beside it
    // by an older version; a seed that is no settings file is not taken. The one-argument form
    // takes the seed that the settings file's location gives (see IniSeedFor in Paths.h).
    explicit IniFile(QString path);
    IniFile(QString path, const QString& seed);

    const QString& Path() const { return path_; }
    // Whether the file existed and was read when the object was made.
    bool Existed() const { return existed_; }
    // Why the file was not read, when it was there but skipped (not a regular file, too large,
    // unreadable); empty otherwise.
    const QString& Skipped() const { return skipped_; }
    // Why the lines read are no settings file: the first line that is none of a settings file's
    // kinds, or a key before any section; empty when they are one.
    QString NotSettings() const;

    // The value of the key, trimmed, or def when the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value of the key as a decimal integer with an optional sign, or def when the key is
    // missing or its value is anything else (hexadecimal, a fraction, trailing text, outside
    // -2147483648..4294967295: every value is a 32-bit word, written signed or unsigned).
    // Callers keep the low 32 bits.
    std::int64_t ReadInteger(const QString& section, const QString& key, std::int64_t def) const;

    // Sets the value of the key; line breaks in the value become spaces.
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Writes the value as a signed decimal number.
    void WriteInteger(const QString& section, const QString& key, std::int32_t value);

    // Writes the file: a temporary file in the same folder is written, flushed to disk and renamed
    // over the old one, so the old file stays intact when anything fails. Does nothing and
    // succeeds when nothing was changed and the file exists. A symbolic link is saved through to
    // the existing regular file it leads to, and stays a link; a link that loops or leads nowhere,
    // a file that is not a regular one, a file that was skipped when read or is no settings file,
    // and a file that this process may not write (for root: one without any write permission)
    // are not replaced. The
    // new file keeps the old one's mode, and its owner and group where the process may set them.
    // Temporary files left by a save that was killed are removed. Failures are logged with their
    // reason and give false; the values stay in this object.
    bool Save();

  private:
    struct KeyLine {
        int line = -1;       // index in lines_, -1 when missing
        int valueStart = 0;  // where the value begins in that line
    };

    // One line of the file: its text, its ending, and the bytes it was read from while it is
    // unchanged (written back as they are).
    struct Line {
        QString text;
        QString end;
        QByteArray raw;
        bool original = false;
    };

    void Read(const QByteArray& bytes);             // the lines of the file's bytes
    int FindSection(const QString& section) const;  // index of its header line, or -1
    int SectionEnd(int header) const;               // index of the next header, or the line count
    KeyLine FindKey(const QString& section, const QString& key) const;
    QString NewLineEnd() const;
    void InsertLine(int at, const QString& line);  // with the file's line ending

    QString path_;
    QList<Line> lines_;
    QString skipped_;
    QString foreign_;  // why the file read is no settings file, empty when it is one
    bool existed_ = false;
    bool crlf_ = false;
    bool modified_ = false;
};

}  // namespace platform
