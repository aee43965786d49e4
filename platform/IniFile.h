// INI text file read and written line by line, keeping everything it is not asked to change.
#pragma once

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
// Encoding: a UTF-8 file (with or without BOM) is read as UTF-8, a file with a UTF-16 BOM as
// UTF-16, any other file as Windows-1250, the code page of the older Windows tools. The file is
// always written as UTF-8 without BOM; non-ASCII names and values are written as they are, not
// escaped. Every line keeps the ending it was read with (LF, CR LF, even CR CR LF); a new line
// gets the ending of the file's first line, and a new file LF. Repeated byte-order marks at the
// start are dropped.
class IniFile {
  public:
    // Reads the file at path. A missing file reads as an empty one; an unreadable one too, and
    // that is logged.
    explicit IniFile(QString path);

    const QString& Path() const { return path_; }
    // Whether the file existed and was read when the object was made.
    bool Existed() const { return existed_; }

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
    // its target; a file that this process may not write is not replaced; the new file keeps the
    // old one's mode, and its owner and group where the process may set them. Temporary files
    // left by a save that was killed are removed. Failures are logged with their reason and give
    // false.
    bool Save();

  private:
    struct KeyLine {
        int line = -1;       // index in lines_, -1 when missing
        int valueStart = 0;  // where the value begins in that line
    };

    int FindSection(const QString& section) const;  // index of its header line, or -1
    int SectionEnd(int header) const;               // index of the next header, or the line count
    KeyLine FindKey(const QString& section, const QString& key) const;
    QString NewLineEnd() const;
    void InsertLine(int at, const QString& line);  // with the file's line ending

    QString path_;
    QStringList lines_;
    QStringList ends_;  // the line ending of each line as read
    bool existed_ = false;
    bool crlf_ = false;
    bool modified_ = false;
};

}  // namespace platform
