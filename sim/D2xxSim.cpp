// The simulated D2XX device list, handles and byte queues over simulated USB-7730 modules.
#include "sim/D2xxSim.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <thread>

#include "converters/CteniJson.h"
#include "converters/KonfiguraceJson.h"

namespace sim {

using platform::FtStatus;
using platform::kFtDeviceNotFound;
using platform::kFtDeviceNotOpened;
using platform::kFtInvalidHandle;
using platform::kFtInvalidParameter;
using platform::kFtIoError;
using platform::kFtOk;

namespace {

// The words are matched exactly, so "Yes" is refused. The comma expression stores the value and
// then returns true; an unknown word leaves *out untouched.
bool Flag(std::string_view v, bool* out) {
    if (v == "1" || v == "yes" || v == "true") return *out = true, true;
    if (v == "0" || v == "no" || v == "false") return *out = false, true;
    return false;
}

// Plain decimal digits only: signs, spaces and empty text fail. Ten digits are enough for
// 4294967295, the largest 32-bit value, and the 64-bit sum cannot overflow before it is compared
// with max. *out is written on success only.
bool Number(std::string_view v, std::uint32_t max, std::uint32_t* out) {
    if (v.empty() || v.size() > 10) return false;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > max) return false;
    *out = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

// Each module is a heap object of its own, so the reference returned here and the pointers kept in
// list_ and in open handles stay valid while modules_ grows.
SimModule& D2xxSim::Add(std::string description, std::string serial) {
    auto m = std::make_unique<SimModule>();
    m->description = std::move(description);
    m->serial = std::move(serial);
    ConverterSim& c = m->module.Converter();
    c.SetConfiguration(Dekl::DefaultKX3916());
    c.SetIdentification("KX-3916 1.00");
    modules_.push_back(std::move(m));
    return *modules_.back();
}

// Raising the generation kills the handles opened before for good. A handle opened at generation 0
// still fails with kFtIoError after Plug, because the module is then at generation 1; it has to be
// closed and the module opened again.
void D2xxSim::Unplug(std::size_t i) {
    SimModule& m = Module(i);
    m.plugged = false;
    ++m.generation;
    m.module.Reset();
}

void D2xxSim::Plug(std::size_t i) {
    Module(i).plugged = true;
}

// Settings of the form key=value, separated by ';' or line ends, apply to the current module,
// which is number 0 until a "module" setting picks another. Each one takes effect as soon as it is
// read, so those before a bad one remain applied when this returns false.
bool D2xxSim::Configure(std::string_view text, std::string* error) {
    std::size_t current = 0;
    // Modules are added up to the current number when they do not exist yet: with an empty list,
    // module=2 makes modules 0, 1 and 2.
    auto module = [&]() -> SimModule& {
        while (modules_.size() <= current) Add();
        return *modules_[current];
    };
    std::size_t start = 0;
    // The bound includes text.size(), and start ends up one past it after the last line. An empty
    // text gives one empty line, which is skipped, and the result is true.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A comment also ends at ';', so what follows that sign on the same line is read as a
        // setting.
        if (line.empty() || line.front() == '#') continue;
        // Only the first '=' separates key and value, so a value may contain more of them. Spaces
        // around the '=' are not removed and become part of the key or value.
        const std::size_t eq = line.find('=');
        const std::string_view key = line.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        auto bad = [&] {
            if (error) *error = "bad setting \"" + std::string(line) + "\"";
            return false;
        };
        if (eq == std::string_view::npos) return bad();
        std::uint32_t n = 0;
        bool b = false;
        // Fetching the faults already creates the current module, before the key is looked at.
        UsbFaults& f = module().module.MutableFaults();
        if (key == "module") {
            if (!Number(value, 63, &n)) return bad();
            current = n;
            module();
        } else if (key == "description") {
            module().description = std::string(value);
        } else if (key == "serial") {
            module().serial = std::string(value);
        } else if (key == "open") {
            if (!Flag(value, &module().openElsewhere)) return bad();
        } else if (key == "unplugged") {
            if (!Flag(value, &b)) return bad();
            b ? Unplug(current) : Plug(current);
        } else if (key == "type") {
            if (!module().module.SetType(value)) return bad();
        } else if (key == "version") {
            if (!module().module.SetVersion(value)) return bad();
        } else if (key == "ident") {
            if (!module().module.Converter().SetIdentification(value)) return bad();
        } else if (key == "address") {
            if (!Number(value, 255, &n)) return bad();
            module().module.Converter().SetAddress(static_cast<std::uint8_t>(n));
        } else if (key == "config") {
            QFile file(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
            Dekl::TORVA r = Dekl::DefaultKX3916();
            // The read is limited to one byte more than kNejvic, which bounds the memory used
            // whatever the file's size. An empty text from FromJson means success, and the
            // converter gets the record only then.
            if (!file.open(QIODevice::ReadOnly) ||
                !KonfiguraceJson::FromJson(file.read(CteniJson::kNejvic + 1), &r).isEmpty())
                return bad();
            module().module.Converter().SetConfiguration(r);
        } else if (key == "silent") {
            if (!Flag(value, &f.silent)) return bad();
        } else if (key == "wrong-id") {
            if (!Flag(value, &f.wrongId)) return bad();
        } else if (key == "malformed") {
            if (!Flag(value, &f.malformed)) return bad();
        } else if (key == "late") {
            if (!Number(value, 600000, &f.lateMs)) return bad();
        } else if (key == "result") {
            if (!Number(value, 255, &f.result)) return bad();
        } else {
            return bad();
        }
    }
    return true;
}

std::size_t D2xxSim::QueuedBytes() const {
    std::size_t n = 0;
    const auto now = Clock::now();
    for (const auto& o : open_) n += Due(*o, now);
    return n;
}

// Counting may stop at the first byte that is not due yet, because Write keeps the due times in rx
// from ever going down.
std::size_t D2xxSim::Due(const Opened& o, Clock::time_point now) {
    std::size_t n = 0;
    for (const Pending& p : o.rx) {
        if (p.due > now) break;
        ++n;
    }
    return n;
}

// The handle is only compared with the addresses of open entries and never dereferenced, so a null
// or closed one simply finds nothing.
D2xxSim::Opened* D2xxSim::Find(Handle handle) {
    for (auto& o : open_)
        if (o.get() == handle) return o.get();
    return nullptr;
}

// Handles from before an unplug do not count, so a module that was plugged in again can be opened
// while its old handle still waits for Close.
D2xxSim::Opened* D2xxSim::OpenedOf(const SimModule* m) {
    for (auto& o : open_)
        if (o->module == m && o->generation == m->generation) return o.get();
    return nullptr;
}

// Gate for the calls that need a working device: an unknown handle gives kFtInvalidHandle, one
// whose module was unplugged since gives kFtIoError. *status is written only on failure, so
// callers set it to kFtOk first.
D2xxSim::Opened* D2xxSim::Live(Handle handle, FtStatus* status) {
    Opened* o = Find(handle);
    if (!o) {
        *status = kFtInvalidHandle;
        return nullptr;
    }
    if (!o->module->plugged || o->generation != o->module->generation) {
        *status = kFtIoError;
        return nullptr;
    }
    return o;
}

// Takes the snapshot that the indexes of GetDeviceInfoDetail and Open refer to, so it must be
// called before them and again after a change. Unplugged modules are left out: with module 1 of
// three unplugged, index 1 means module 2.
FtStatus D2xxSim::CreateDeviceInfoList(std::uint32_t* count) {
    if (!count) return kFtInvalidParameter;
    list_.clear();
    for (auto& m : modules_)
        if (m->plugged) list_.push_back(m.get());
    *count = static_cast<std::uint32_t>(list_.size());
    return kFtOk;
}

FtStatus D2xxSim::GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags,
                                      std::uint32_t* type, std::uint32_t* id,
                                      std::uint32_t* location, char* serial, char* description,
                                      Handle* handle) {
    if (index >= list_.size()) return kFtDeviceNotFound;
    SimModule* m = list_[index];
    Opened* mine = OpenedOf(m);
    // The condition groups as (openElsewhere || mine). A module open elsewhere is flagged as
    // opened, but its handle comes back null because no entry of open_ belongs to it.
    if (flags) *flags = m->openElsewhere || mine ? platform::kFtFlagOpened : 0;
    if (type) *type = 5;  // an FT232R
    if (id) *id = 0x04036001;
    if (location) *location = 0x11 + index;
    // At most size - 1 characters are copied and the rest is filled with zeros, so the text always
    // ends in a zero. The whole size is written even for a short text, so the caller's buffers
    // must be that long.
    auto copy = [](const std::string& text, char* out, std::size_t size) {
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        std::memset(out + n, 0, size - n);
    };
    if (serial) copy(m->serial, serial, platform::kFtSerialSize);
    if (description) copy(m->description, description, platform::kFtDescriptionSize);
    if (handle) *handle = mine;
    return kFtOk;
}

FtStatus D2xxSim::Open(int index, Handle* handle) {
    if (!handle) return kFtInvalidParameter;
    *handle = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= list_.size()) return kFtDeviceNotFound;
    SimModule* m = list_[index];
    // The list may be older than an unplug, so the module's present state is checked again.
    if (!m->plugged) return kFtDeviceNotFound;
    if (m->openElsewhere || OpenedOf(m)) return kFtDeviceNotOpened;
    auto o = std::make_unique<Opened>();
    o->module = m;
    o->generation = m->generation;
    // Placed after all refusals, so a failed Open does not disturb a module that another handle is
    // using.
    m->module.Reset();
    *handle = o.get();
    open_.push_back(std::move(o));
    return kFtOk;
}

// Searches open_ itself instead of calling Live, so that the handle of an unplugged module can
// still be closed. Replies queued on the handle are lost with it.
FtStatus D2xxSim::Close(Handle handle) {
    const auto it =
        std::find_if(open_.begin(), open_.end(), [&](const auto& o) { return o.get() == handle; });
    if (it == open_.end()) return kFtInvalidHandle;
    open_.erase(it);
    return kFtOk;
}

// Success does not mean a full buffer; the caller must look at *got. With readMs 100, ten bytes
// wanted, six due now and four due in 30 ms, all ten come after 30 ms; were the four due in 200
// ms, six would be returned after 100 ms.
FtStatus D2xxSim::Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* got) {
    FtStatus status = kFtOk;
    Opened* o = Live(handle, &status);
    if (!o) return status;
    if (!buffer || !got) return kFtInvalidParameter;
    *got = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(o->readMs);
    for (;;) {
        const auto now = Clock::now();
        while (*got < count && !o->rx.empty() && o->rx.front().due <= now) {
            out[(*got)++] = o->rx.front().b;
            o->rx.pop_front();
        }
        // An empty queue ends the call at once, without waiting for the timeout, since bytes enter
        // rx only through Write. The deadline is tested after the copying, so a timeout of 0 still
        // delivers what is due.
        if (*got == count || o->rx.empty() || now >= deadline) break;
        std::this_thread::sleep_until(std::min(deadline, o->rx.front().due));
    }
    return kFtOk;
}

// The module handles the bytes at once, and its replies wait in rx until their due time, so no
// thread or timer is needed to deliver them.
FtStatus D2xxSim::Write(Handle handle, const void* buffer, std::uint32_t count,
                        std::uint32_t* written) {
    FtStatus status = kFtOk;
    Opened* o = Live(handle, &status);
    if (!o) return status;
    if (!buffer || !written) return kFtInvalidParameter;
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    *written = count;
    const auto now = Clock::now();
    for (UsbReply& r : o->module->module.Feed({data, count})) {
        // Replies leave in order: a later one never overtakes an earlier one.
        auto due = now + std::chrono::milliseconds(r.delayMs);
        // Due, Read and Purge stop at the first byte in the future and rely on this order. A reply
        // due in 60 ms behind one due in 100 ms is moved to 100 ms.
        if (!o->rx.empty()) due = std::max(due, o->rx.back().due);
        for (std::uint8_t b : r.bytes) o->rx.push_back({due, b});
    }
    return kFtOk;
}

// Checks the handle and nothing more: queued replies and the module's state stay as they are.
FtStatus D2xxSim::ResetDevice(Handle handle) {
    FtStatus status = kFtOk;
    return Live(handle, &status) ? kFtOk : status;
}

FtStatus D2xxSim::Purge(Handle handle, std::uint32_t mask) {
    FtStatus status = kFtOk;
    Opened* o = Live(handle, &status);
    if (!o) return status;
    if (mask & platform::kFtPurgeRx) {
        // What has arrived is dropped; what the module has not sent yet still comes.
        const auto now = Clock::now();
        while (!o->rx.empty() && o->rx.front().due <= now) o->rx.pop_front();
    }
    // Write keeps no transmit queue that could be emptied, so this bit resets the module instead.
    if (mask & platform::kFtPurgeTx) o->module->module.Reset();
    return kFtOk;
}

// The write timeout is ignored, since Write never waits.
FtStatus D2xxSim::SetTimeouts(Handle handle, std::uint32_t readMs, std::uint32_t) {
    FtStatus status = kFtOk;
    Opened* o = Live(handle, &status);
    if (!o) return status;
    o->readMs = readMs;
    return kFtOk;
}

FtStatus D2xxSim::GetQueueStatus(Handle handle, std::uint32_t* queued) {
    FtStatus status = kFtOk;
    Opened* o = Live(handle, &status);
    if (!o) return status;
    if (!queued) return kFtInvalidParameter;
    *queued = static_cast<std::uint32_t>(Due(*o, Clock::now()));
    return kFtOk;
}

// Sleeps until the next byte that is still to come falls due, or for waitMs if that is sooner.
// Bytes already due are passed over and do not shorten the wait: with some waiting, the next due
// in 5 ms and waitMs 20, it sleeps 5 ms. An unknown handle sleeps the full time.
void D2xxSim::WaitForBytes(Handle handle, std::uint32_t, std::uint32_t, std::uint32_t waitMs) {
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    if (Opened* o = Find(handle)) {
        const auto now = Clock::now();
        for (const Pending& p : o->rx) {
            if (p.due > now) {
                until = std::min(until, p.due);
                break;
            }
        }
    }
    std::this_thread::sleep_until(until);
}

}  // namespace sim
