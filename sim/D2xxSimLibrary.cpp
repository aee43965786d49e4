// The simulated libftd2xx.so: FTDI's D2XX entry points over simulated USB-7730 modules, set up
// from ORVA_D2XX_SIM_FILE (a file) and ORVA_D2XX_SIM (the same settings inline, ';' between them).
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sim/D2xxSim.h"

namespace {

using FT_STATUS = std::uint32_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using FT_HANDLE = void*;

constexpr FT_STATUS kNotSupported = 17;
constexpr DWORD kListNumberOnly = 0x80000000u;

// One entry of FT_GetDeviceInfoList, laid out as D2XX documents it.
struct DeviceListNode {
    // Callers allocate arrays of this struct, so the order, widths and array sizes of its fields
    // are a binary contract; GetDeviceInfoDetail fills the fields in place.
    ULONG Flags;
    ULONG Type;
    ULONG ID;
    DWORD LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

// Each exported function takes this lock before it touches Sim(), because D2xxSim declares no lock
// of its own. Calls on different handles therefore also run one after another.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

// The lambda runs once, at the first call, and reads the environment only then; later changes have
// to come through OrvaD2xxSim_Configure. A file that can't be read or a setting that is refused is
// reported on stderr, and the simulation still starts.
sim::D2xxSim& Sim() {
    static sim::D2xxSim* sim = [] {
        auto* s = new sim::D2xxSim;
        std::string error;
        if (const char* path = std::getenv("ORVA_D2XX_SIM_FILE"); path && *path) {
            QFile f(QString::fromLocal8Bit(path));
            if (!f.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "simulated libftd2xx: cannot read %s\n", path);
            else if (const QByteArray text = f.readAll();
                     !s->Configure(std::string_view(text.constData(), text.size()), &error))
                std::fprintf(stderr, "simulated libftd2xx: %s: %s\n", path, error.c_str());
        }
        // Applied after the file, so the inline settings act on the modules the file has already
        // set up. An empty variable counts as unset.
        if (const char* text = std::getenv("ORVA_D2XX_SIM"); text && *text)
            if (!s->Configure(text, &error))
                std::fprintf(stderr, "simulated libftd2xx: ORVA_D2XX_SIM: %s\n", error.c_str());
        // Checked only after both sources, so a default module appears just when neither of them
        // added one.
        if (s->Count() == 0) s->Add();
        return s;
    }();
    return *sim;
}

// The instance lives until the library is unloaded.
struct Cleanup {
    // Sim() keeps a plain pointer, which nothing else frees. No entry point may run after this
    // destructor, as Sim() would still return the deleted instance.
    ~Cleanup() { delete &Sim(); }
} cleanup;

}  // namespace

extern "C" {

FT_STATUS FT_CreateDeviceInfoList(DWORD* count) {
    std::lock_guard lock(Mutex());
    return Sim().CreateDeviceInfoList(count);
}

// With a null list only the count is delivered. Otherwise the list must have room for as many
// entries as this call finds.
FT_STATUS FT_GetDeviceInfoList(DeviceListNode* list, DWORD* count) {
    std::lock_guard lock(Mutex());
    if (!count) return platform::kFtInvalidParameter;
    // Takes a new snapshot, and the lock stays held through the loop, so the indexes below 0 to
    // *count - 1 all refer to this one snapshot.
    const FT_STATUS st = Sim().CreateDeviceInfoList(count);
    if (st != platform::kFtOk || !list) return st;
    for (DWORD i = 0; i < *count; ++i) {
        DeviceListNode& n = list[i];
        Sim().GetDeviceInfoDetail(i, &n.Flags, &n.Type, &n.ID, &n.LocId, n.SerialNumber,
                                  n.Description, &n.ftHandle);
    }
    return platform::kFtOk;
}

FT_STATUS FT_GetDeviceInfoDetail(DWORD index, DWORD* flags, DWORD* type, DWORD* id, DWORD* location,
                                 void* serial, void* description, FT_HANDLE* handle) {
    std::lock_guard lock(Mutex());
    return Sim().GetDeviceInfoDetail(index, flags, type, id, location, static_cast<char*>(serial),
                                     static_cast<char*>(description), handle);
}

#ifndef ORVA_D2XX_SIM_INCOMPLETE  // a library that lacks one entry point, for tests
FT_STATUS FT_ListDevices(void* arg1, void*, DWORD flags) {
    std::lock_guard lock(Mutex());
    // Only counting is served: the flag bit makes arg1 a pointer to the count, and other forms of
    // the call are refused before arg1 is looked at.
    if (!(flags & kListNumberOnly)) return kNotSupported;
    if (!arg1) return platform::kFtInvalidParameter;
    return Sim().CreateDeviceInfoList(static_cast<DWORD*>(arg1));
}
#endif

FT_STATUS FT_Open(int index, FT_HANDLE* handle) {
    std::lock_guard lock(Mutex());
    return Sim().Open(index, handle);
}

FT_STATUS FT_Close(FT_HANDLE handle) {
    std::lock_guard lock(Mutex());
    return Sim().Close(handle);
}

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* got) {
    std::lock_guard lock(Mutex());
    return Sim().Read(handle, buffer, count, got);
}

FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, DWORD count, DWORD* written) {
    std::lock_guard lock(Mutex());
    return Sim().Write(handle, buffer, count, written);
}

FT_STATUS FT_ResetDevice(FT_HANDLE handle) {
    std::lock_guard lock(Mutex());
    return Sim().ResetDevice(handle);
}

FT_STATUS FT_Purge(FT_HANDLE handle, ULONG mask) {
    std::lock_guard lock(Mutex());
    return Sim().Purge(handle, mask);
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG readMs, ULONG writeMs) {
    std::lock_guard lock(Mutex());
    return Sim().SetTimeouts(handle, readMs, writeMs);
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* queued) {
    std::lock_guard lock(Mutex());
    return Sim().GetQueueStatus(handle, queued);
}

// Not a D2XX call: changes the simulated modules while they are in use (settings as in
// ORVA_D2XX_SIM, e.g. "module=0;unplugged=1"). Returns 0, or 1 for a bad setting.
int OrvaD2xxSim_Configure(const char* text) {
    // Under the same lock as the D2XX calls, so a change such as an unplug falls between two calls
    // and not into the middle of one.
    std::lock_guard lock(Mutex());
    std::string error;
    // A null text becomes an empty one, since a string_view must not be built from a null pointer.
    if (Sim().Configure(text ? text : "", &error)) return 0;
    std::fprintf(stderr, "simulated libftd2xx: %s\n", error.c_str());
    return 1;
}

}  // extern "C"
