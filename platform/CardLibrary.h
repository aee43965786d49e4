// Run-time loading of the PCI card libraries through the system loader.
#pragma once

#include <string>

#include "platform/KartyPci.h"

namespace platform {

enum class LibLoad {
    Ok,
    NotFound,      // the loader found no such library (or could not load it)
    EntryMissing,  // it loaded but lacks one of the entry points; nothing stays loaded
};

// The file a card library is loaded from: the key (e.g. "OX9162") of section "Libraries" in the
// settings file when it is set, else the plain file name, which the system loader looks for in
// its usual places (LD_LIBRARY_PATH, the cache, /usr/lib ...).
std::string CardLibraryPath(const char* iniKey, const char* fileName);

// Loads libvextu_ox9162.so and resolves its nine entry points into lib. On failure nothing stays
// loaded and LastSystemDetail() holds the loader's reason.
LibLoad LoadOX9162(TOX9162* lib);
void ReleaseOX9162(TOX9162* lib);  // clears lib; does nothing when nothing is loaded

// The same for libvextu_ox952.so and its ten entry points.
LibLoad LoadOX952(TOX952* lib);
void ReleaseOX952(TOX952* lib);

}  // namespace platform
