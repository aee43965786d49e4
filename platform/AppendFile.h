// Files appended to piece by piece: only a regular file, never through a link, never waited on,
// every piece whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Opens the file at path for appending, creating it (0666 less the umask) when nothing is there.
//
// Only a regular file is taken. A symbolic link at the name is not followed (a dangling one does
// not get its target created); a FIFO, a device, a socket or a folder is refused, where it can be
// told beforehand without being opened, and never waited on: a FIFO that nobody reads does not
// hold the open. Returns the descriptor (close-on-exec, its writes blocking as a file's are), or
// -1 with why it was refused in *why: what stands at the name ("a symbolic link, which is not
// followed") or the system's text.
int OpenForAppend(const QString& path, QString* why);

// An exclusive lock (flock) on a file opened by OpenForAppend while it lives. Every writer of
// the file holds one while it appends, other processes' writers too, so that nothing is appended
// between a piece and its taking back. It is waited for a second at most: Held() is false when
// another holder keeps it longer (anyone who may read the file may lock it) or the file system
// has no locks; the piece is then still written, and taken back only when nothing else follows.
class AppendLock {
  public:
    explicit AppendLock(int fd);
    ~AppendLock();
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;
    bool Held() const { return held_; }

  private:
    int fd_;
    bool held_;
};

// What a piece is, for what goes before it.
enum class Piece {
    Bytes,  // goes right after the file's last byte
    // Begins a line: when the file's last byte is not a newline (a line that a writer without
    // these rules left cut short), a newline goes first, so that the piece is never glued to it.
    Line,
};

// Appends data at the end of a file opened by OpenForAppend, whole or not at all, under an
// AppendLock. A piece that would take the file past the process's file size limit is not begun;
// one that the file system cuts short (a full disk) is taken back: the file is cut to where the
// piece began, so it ends as it did. Returns an empty text when the piece is in the file, else
// the system's text of why it is not (with a word when a part of it could not be taken back).
QString AppendWhole(int fd, const QByteArray& data, Piece piece = Piece::Bytes);

}  // namespace platform
