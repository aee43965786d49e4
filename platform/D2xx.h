// The calls of FTDI's D2XX interface that the USB-7730 driver makes, as an interface of our own
// with two backends: FTDI's library loaded at run time, and the kernel's USB serial driver (sysfs,
// tty).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Status values as D2XX documents them.
using FtStatus = std::uint32_t;
inline constexpr FtStatus kFtOk = 0;
inline constexpr FtStatus kFtInvalidHandle = 1;
inline constexpr FtStatus kFtDeviceNotFound = 2;
inline constexpr FtStatus kFtDeviceNotOpened = 3;
inline constexpr FtStatus kFtIoError = 4;
inline constexpr FtStatus kFtInvalidParameter = 6;

inline constexpr std::uint32_t kFtFlagOpened = 1;  // device info flags: bit 0, already open
inline constexpr std::uint32_t kFtPurgeRx = 1;
inline constexpr std::uint32_t kFtPurgeTx = 2;
inline constexpr std::size_t kFtSerialSize = 16;       // serial number buffer
inline constexpr std::size_t kFtDescriptionSize = 64;  // description buffer

// The ten D2XX calls that the driver makes, with D2XX's arguments and results. A handle is opaque;
// null and 0xFFFFFFFF are never valid.
class D2xx {
  public:
    using Handle = void*;
    virtual ~D2xx() = default;

    virtual FtStatus CreateDeviceInfoList(std::uint32_t* count) = 0;
    // serial: kFtSerialSize bytes, description: kFtDescriptionSize bytes, zero-terminated texts.
    virtual FtStatus GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags,
                                         std::uint32_t* type, std::uint32_t* id,
                                         std::uint32_t* location, char* serial, char* description,
                                         Handle* handle) = 0;
    virtual FtStatus Open(int index, Handle* handle) = 0;
    virtual FtStatus Close(Handle handle) = 0;
    virtual FtStatus Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* got) = 0;
    virtual FtStatus Write(Handle handle, const void* buffer, std::uint32_t count,
                           std::uint32_t* written) = 0;
    virtual FtStatus ResetDevice(Handle handle) = 0;
    virtual FtStatus Purge(Handle handle, std::uint32_t mask) = 0;
    virtual FtStatus SetTimeouts(Handle handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual FtStatus GetQueueStatus(Handle handle, std::uint32_t* queued) = 0;

    // Called while fewer than want bytes are queued (queued of them): waits until more bytes may
    // have arrived, at most waitMs. D2XX offers no such call in our set, so by default an empty
    // queue sleeps 1 ms and a partly filled one returns at once; a backend that can block on its
    // device until bytes arrive does so.
    virtual void WaitForBytes(Handle handle, std::uint32_t queued, std::uint32_t want,
                              std::uint32_t waitMs);

    // The system's reason for the last failure, where the backend knows one; empty otherwise.
    virtual std::string LastError() const { return {}; }
    virtual void ClearError() {}
};

// What loading a backend gave.
struct D2xxLoad {
    enum class Outcome { Ok, NotLoaded, EntryMissing };
    Outcome outcome = Outcome::NotLoaded;
    std::unique_ptr<D2xx> api;
    std::string detail;  // why it failed
};

// FTDI's library: path with a slash is loaded from there, a bare name through the system loader's
// search (LD_LIBRARY_PATH, the cache). All twelve entry points of the driver's set must resolve.
D2xxLoad LoadD2xxLibrary(const std::string& path);
inline constexpr const char* kD2xxLibraryName = "libftd2xx.so";

// The kernel's USB serial devices, found through sysfs under $ORVA_SYSROOT (default /).
std::unique_ptr<D2xx> MakeD2xxTty();

// A loader of D2XX calls handed to a link in place of a backend (a simulated module).
using D2xxLoader = std::function<D2xxLoad()>;

// Which backend a new USB-7730 link uses.
enum class D2xxBackend { Tty, Library };
// Loads the backend named: FTDI's library from the file given (empty: kD2xxLibraryName), or the
// kernel's USB serial devices. Reads no settings: a link is handed what it loads.
D2xxLoad NahrajD2xx(D2xxBackend backend, const std::string& knihovna);

// What the settings file chooses (platform/Knihovny.cpp; the links never read it themselves):
// Set by the command line; while set it wins over the settings file.
void SetD2xxBackendOverride(std::optional<D2xxBackend> backend);
std::optional<D2xxBackend> D2xxBackendOverride();
// The override, else ORVA.ini [USB-7730] Backend (tty or d2xx), else tty.
D2xxBackend ChosenD2xxBackend();
// ORVA.ini [Libraries] FTD2XX, else kD2xxLibraryName.
std::string D2xxLibraryPath();

}  // namespace platform
