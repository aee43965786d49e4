// Loading the PCI card libraries with dlopen and resolving their entry points with dlsym.
#include "platform/CardLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

// One entry point: its exported name and where its address goes.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn* slot, std::string* why) {
    // A null address counts as absent, and slot is written only after that check, so a failed
    // lookup leaves it as it was.
    void* p = ::dlsym(handle, name);
    if (!p) {
        if (why) *why = std::string("missing entry point ") + name;
        return false;
    }
    *slot = reinterpret_cast<Fn>(p);
    return true;
}

// Clears any older dlerror text before loading, so that the reason read after a failure belongs to
// this dlopen and not to an earlier call.
void* Open(const std::string& file, const char* fileName, std::string* why) {
    const std::string path = file.empty() ? std::string(fileName) : file;
    ::dlerror();
    // RTLD_NOW makes a library with unresolvable symbols fail here instead of at a later call into
    // the card; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* reason = ::dlerror();
        if (why) *why = reason ? reason : path + ": cannot load";
    }
    return h;
}

}  // namespace

LibLoad LoadOX9162(const std::string& file, TOX9162* lib, std::string* why) {
    *lib = TOX9162{};
    void* h = Open(file, kOX9162File, why);
    if (!h) return LibLoad::NotFound;
    // The table is filled in a local copy, so the caller's lib stays cleared unless every entry
    // point is found.
    TOX9162 l;
    l.LibHandle = h;
    // The chain stops at the first name that is missing, so *why names that one.
    const bool all = Resolve(h, "OX9162_DriverVersion", &l.DriverVersion, why) &&
                     Resolve(h, "OX9162_CardsInSystem", &l.CardsInSystem, why) &&
                     Resolve(h, "OX9162_Card_DID", &l.Card_DID, why) &&
                     Resolve(h, "OX9162_Card_BUS", &l.Card_BUS, why) &&
                     Resolve(h, "OX9162_Card_SLOT", &l.Card_SLOT, why) &&
                     Resolve(h, "OX9162_Open", &l.Open, why) &&
                     Resolve(h, "OX9162_Close", &l.Close, why) &&
                     Resolve(h, "OX9162_IRQ_Wait", &l.IRQ_Wait, why) &&
                     Resolve(h, "OX9162_BAR4_BaseAdr", &l.BAR4_BaseAdr, why);
    if (!all) {
        ::dlclose(h);
        // The handle is closed by now and lib was never given it, so a later release does nothing.
        return LibLoad::EntryMissing;
    }
    *lib = l;
    return LibLoad::Ok;
}

void ReleaseOX9162(TOX9162* lib) {
    // Clearing the table afterwards drops the handle with the function pointers, so a second
    // release closes nothing twice.
    if (lib->LibHandle) ::dlclose(lib->LibHandle);
    *lib = TOX9162{};
}

LibLoad LoadOX952(const std::string& file, TOX952* lib, std::string* why) {
    *lib = TOX952{};
    void* h = Open(file, kOX952File, why);
    if (!h) return LibLoad::NotFound;
    // As for the OX9162, lib receives the table only when it is complete.
    TOX952 l;
    l.LibHandle = h;
    const bool all = Resolve(h, "OX952_CardsInSystem", &l.CardsInSystem, why) &&
                     Resolve(h, "OX952_Card_DID", &l.Card_DID, why) &&
                     Resolve(h, "OX952_Card_BUS", &l.Card_BUS, why) &&
                     Resolve(h, "OX952_Card_SLOT", &l.Card_SLOT, why) &&
                     Resolve(h, "OX952_OpenMulti", &l.OpenMulti, why) &&
                     Resolve(h, "OX952_Close", &l.Close, why) &&
                     Resolve(h, "OX952_BAR05_BaseAdr", &l.BAR05_BaseAdr, why) &&
                     Resolve(h, "OX952_BAR11_BaseAdr", &l.BAR11_BaseAdr, why) &&
                     Resolve(h, "OX952_MemWrite", &l.MemWrite, why) &&
                     Resolve(h, "OX952_MemRead", &l.MemRead, why);
    if (!all) {
        ::dlclose(h);
        return LibLoad::EntryMissing;
    }
    *lib = l;
    return LibLoad::Ok;
}

void ReleaseOX952(TOX952* lib) {
    // The pointers in lib lead into the library, so the card must be closed through them before
    // this call.
    if (lib->LibHandle) ::dlclose(lib->LibHandle);
    *lib = TOX952{};
}

}  // namespace platform
