// FTDI's D2XX library for Linux, loaded at run time; the prototypes follow FTDI's published ABI.
#include <dlfcn.h>

#include <cstdint>

#include "platform/D2xx.h"

namespace platform {

namespace {

// Linux x86-64: FT_STATUS, DWORD and ULONG are 32-bit unsigned, FT_HANDLE a pointer.
using FT_STATUS = std::uint32_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using FT_HANDLE = void*;

extern "C" {
using FnCreateDeviceInfoList = FT_STATUS (*)(DWORD* count);
using FnGetDeviceInfoList = FT_STATUS (*)(void* list, DWORD* count);
using FnGetDeviceInfoDetail = FT_STATUS (*)(DWORD index, DWORD* flags, DWORD* type, DWORD* id,
                                            DWORD* location, void* serial, void* description,
                                            FT_HANDLE* handle);
using FnListDevices = FT_STATUS (*)(void* arg1, void* arg2, DWORD flags);
using FnOpen = FT_STATUS (*)(int index, FT_HANDLE* handle);
using FnClose = FT_STATUS (*)(FT_HANDLE handle);
using FnRead = FT_STATUS (*)(FT_HANDLE handle, void* buffer, DWORD count, DWORD* got);
using FnWrite = FT_STATUS (*)(FT_HANDLE handle, void* buffer, DWORD count, DWORD* written);
using FnResetDevice = FT_STATUS (*)(FT_HANDLE handle);
using FnPurge = FT_STATUS (*)(FT_HANDLE handle, ULONG mask);
using FnSetTimeouts = FT_STATUS (*)(FT_HANDLE handle, ULONG readMs, ULONG writeMs);
using FnGetQueueStatus = FT_STATUS (*)(FT_HANDLE handle, DWORD* queued);
}

// Owns the dlopen handle and passes each D2XX call straight to the resolved function, returning
// the library's status unchanged. The function pointers are null until Load succeeds, so no call
// may be made before that; LoadD2xxLibrary keeps to this by handing out only loaded objects.
class Library : public D2xx {
  public:
    ~Library() override {
        // Unloads the code behind every function pointer here, so nothing may still be running in
        // the library. After a failed Load the handle is null and there is nothing to close.
        if (lib_) dlclose(lib_);
    }

    // Loads the library and resolves the twelve entry points, in the driver's order.
    D2xxLoad::Outcome Load(const std::string& path, std::string* detail) {
        // RTLD_NOW reports unresolved dependencies as a load failure here, not in the middle of a
        // later call.
        lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib_) {
            // dlerror may give null, and a std::string cannot be assigned from that, hence the
            // text made from the path.
            const char* e = dlerror();
            *detail = e ? e : path + ": cannot load";
            return D2xxLoad::Outcome::NotLoaded;
        }
        bool all = true;
        // The target type is taken from the member passed in, so each address is cast to the
        // prototype declared for it. The member's type and the exported name must therefore match
        // on every line below, as the compiler cannot check the pairing.
        auto resolve = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib_, name));
            // Only the first missing name goes into *detail: if FT_Open and FT_Purge were both
            // absent, the text would name FT_Open. The remaining names are still looked up, which
            // does no harm as the result is already decided.
            if (!fn && all) {
                all = false;
                *detail = path + ": no entry point " + name;
            }
        };
        resolve(createDeviceInfoList_, "FT_CreateDeviceInfoList");
        resolve(getDeviceInfoList_, "FT_GetDeviceInfoList");
        resolve(getDeviceInfoDetail_, "FT_GetDeviceInfoDetail");
        resolve(listDevices_, "FT_ListDevices");
        resolve(open_, "FT_Open");
        resolve(close_, "FT_Close");
        resolve(read_, "FT_Read");
        resolve(write_, "FT_Write");
        resolve(resetDevice_, "FT_ResetDevice");
        resolve(purge_, "FT_Purge");
        resolve(setTimeouts_, "FT_SetTimeouts");
        resolve(getQueueStatus_, "FT_GetQueueStatus");
        if (!all) {
            dlclose(lib_);
            // Without this the destructor would close the same handle a second time.
            lib_ = nullptr;
            return D2xxLoad::Outcome::EntryMissing;
        }
        return D2xxLoad::Outcome::Ok;
    }

    FtStatus CreateDeviceInfoList(std::uint32_t* count) override {
        return createDeviceInfoList_(count);
    }
    FtStatus GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags, std::uint32_t* type,
                                 std::uint32_t* id, std::uint32_t* location, char* serial,
                                 char* description, Handle* handle) override {
        return getDeviceInfoDetail_(index, flags, type, id, location, serial, description, handle);
    }
    FtStatus Open(int index, Handle* handle) override { return open_(index, handle); }
    FtStatus Close(Handle handle) override { return close_(handle); }
    FtStatus Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* got) override {
        return read_(handle, buffer, count, got);
    }
    FtStatus Write(Handle handle, const void* buffer, std::uint32_t count,
                   std::uint32_t* written) override {
        // The library's prototype takes a non-const buffer, so the const of our interface is cast
        // away just for this call.
        return write_(handle, const_cast<void*>(buffer), count, written);
    }
    FtStatus ResetDevice(Handle handle) override { return resetDevice_(handle); }
    FtStatus Purge(Handle handle, std::uint32_t mask) override { return purge_(handle, mask); }
    FtStatus SetTimeouts(Handle handle, std::uint32_t readMs, std::uint32_t writeMs) override {
        return setTimeouts_(handle, readMs, writeMs);
    }
    FtStatus GetQueueStatus(Handle handle, std::uint32_t* queued) override {
        return getQueueStatus_(handle, queued);
    }

  private:
    // Null when nothing is loaded; the destructor goes by this.
    void* lib_ = nullptr;
    FnCreateDeviceInfoList createDeviceInfoList_ = nullptr;
    FnGetDeviceInfoList getDeviceInfoList_ = nullptr;  // must exist; never called
    FnGetDeviceInfoDetail getDeviceInfoDetail_ = nullptr;
    FnListDevices listDevices_ = nullptr;  // must exist; never called
    FnOpen open_ = nullptr;
    FnClose close_ = nullptr;
    FnRead read_ = nullptr;
    FnWrite write_ = nullptr;
    FnResetDevice resetDevice_ = nullptr;
    FnPurge purge_ = nullptr;
    FnSetTimeouts setTimeouts_ = nullptr;
    FnGetQueueStatus getQueueStatus_ = nullptr;
};

}  // namespace

D2xxLoad LoadD2xxLibrary(const std::string& path) {
    D2xxLoad load;
    auto lib = std::make_unique<Library>();
    // The outcome and the reason are kept in load even when the object itself is dropped.
    load.outcome = lib->Load(path, &load.detail);
    // On failure api stays null and the Library object is destroyed on return, so callers must
    // look at outcome before using api.
    if (load.outcome == D2xxLoad::Outcome::Ok) load.api = std::move(lib);
    return load;
}

}  // namespace platform
