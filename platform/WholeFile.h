// Files written whole or not at all: a temporary file beside the name, renamed over it.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace platform {

// What a new file takes over from the file it replaces.
enum class Inherit {
    // Nothing: the new file gets the mode that the umask gives and belongs to this process.
    Nothing,
    // A regular file at the name (not a link) passes on its mode, and its owner and group where
    // the process may set them (only root may give a file to another user).
    ModeAndOwner,
};

// The most that the name of a temporary file adds to the name it is written for: ".tmp", the
// process id (at most 7 digits: Linux gives none above 4194304), "-" and a number (at most the 10
// digits of an unsigned 32-bit number). A name longer than NAME_MAX less this may fail to write.
inline constexpr std::size_t kPriponaDocasneho = 4 + 7 + 1 + 10;

// Writes data as the file at path, whole or not at all.
//
// A temporary file is made in path's folder (created anew, so that nothing standing there is
// written through), every write to it is checked, it is flushed to disk, closed and renamed over
// the name, and the folder is flushed so that the rename lasts. What stands at the name, a
// symbolic link too, is replaced itself: nothing is ever written where a link leads. On any
// failure the temporary file is removed, what stood at the name is left as it was, and the reason
// comes back as "what failed: the system's text"; success gives an empty text. Temporary files
// that a write killed midway left beside the name are removed.
[[nodiscard]] QString WriteWholeFile(const QString& path, const QByteArray& data,
                                     Inherit inherit = Inherit::Nothing);

// The calls that put the bytes into the temporary file and flush it to disk. A test puts
// failing ones in their place to see what a failing disk does; null gives back the system's.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
using SyncCall = int (*)(int fd);
void SetWholeFileCalls(WriteCall write, SyncCall sync);

}  // namespace platform
