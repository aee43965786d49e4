// Run-time loading of the PCI card libraries through the system loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KartyPci.h"

namespace platform {

enum class LibLoad {
    Ok,
    NotFound,      // the loader found no such library (or could not load it)
    EntryMissing,  // it loaded but lacks one of the entry points; nothing stays loaded
};

// The card libraries' plain file names, which the system loader looks for in its usual places
// (LD_LIBRARY_PATH, the cache, /usr/lib ...), and their keys in section "Libraries" of the
// settings file.
inline constexpr const char* kOX9162File = "libvextu_ox9162.so";
inline constexpr const char* kOX952File = "libvextu_ox952.so";
inline constexpr const char* kOX9162Key = "OX9162";
inline constexpr const char* kOX952Key = "OX952";

// The file a card library is loaded from: the key (e.g. "OX9162") of section "Libraries" in the
// settings file when it is set, else the plain file name (platform/Knihovny.cpp: the links are
// handed the file, they read no settings).
std::string CardLibraryPath(const char* iniKey, const char* fileName);

// Loads the OX9162 library from the file given (empty: its plain name) and resolves its nine entry
// points into lib. On failure nothing stays loaded and *why (when given) holds the loader's reason.
LibLoad LoadOX9162(const std::string& file, TOX9162* lib, std::string* why);
void ReleaseOX9162(TOX9162* lib);  // clears lib; does nothing when nothing is loaded

// The same for the OX952 library and its ten entry points.
LibLoad LoadOX952(const std::string& file, TOX952* lib, std::string* why);
void ReleaseOX952(TOX952* lib);

// Loads a card library into lib and opens the card with open(), which gives 0 or a driver's
// code; the library is released again when the open fails. notFound and entryMissing are the
// driver's codes for a library the loader cannot find and for one that lacks an entry point;
// *why then holds the loader's reason.
template <class Lib, class Open>
std::uint32_t OpenWithLibrary(LibLoad (*load)(const std::string&, Lib*, std::string*),
                              const std::string& file, void (*release)(Lib*), Lib* lib,
                              std::uint32_t notFound, std::uint32_t entryMissing, std::string* why,
                              Open open) {
    switch (load(file, lib, why)) {
        case LibLoad::Ok:
            break;
        case LibLoad::NotFound:
            return notFound;
        case LibLoad::EntryMissing:
            return entryMissing;
    }
    const std::uint32_t code = open();
    if (code != 0) release(lib);
    return code;
}

// Where a card sits on the PCI bus.
struct TMistoKarty {
    std::uint32_t bus = 0, slot = 0;
};

// The cards of a device id that a card library lists, in its order, each with its bus and slot;
// none is opened. A card whose device id, bus or slot the library will not tell is left out.
// Empty when the library does not load or cannot count its cards.
template <class Lib>
std::vector<TMistoKarty> KartyVSystemu(LibLoad (*load)(const std::string&, Lib*, std::string*),
                                       const std::string& file, void (*release)(Lib*),
                                       std::uint32_t deviceId) {
    std::vector<TMistoKarty> karty;
    Lib lib;
    if (load(file, &lib, nullptr) != LibLoad::Ok) return karty;
    std::uint32_t count = 0;
    if (lib.CardsInSystem(&count) == 0)
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t did = 0;
            TMistoKarty m;
            if (lib.Card_DID(i, &did) == 0 && did == deviceId && lib.Card_BUS(i, &m.bus) == 0 &&
                lib.Card_SLOT(i, &m.slot) == 0)
                karty.push_back(m);
        }
    release(&lib);
    return karty;
}

}  // namespace platform
