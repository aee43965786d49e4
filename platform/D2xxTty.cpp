// The D2XX calls over the kernel's USB serial driver: modules found through sysfs, used as ttys.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/Atribut.h"
#include "platform/D2xx.h"
#include "platform/Sysfs.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Pull checks this bound before each read of up to 4096 bytes, so the buffer can pass it by a
// little: at 65535 bytes one more read may bring it to 69631. Beyond that, bytes wait in the
// kernel.
constexpr std::size_t kMaxBuffered = 65536;  // what a chip's receive side holds, roughly

// Reads the hexadecimal digits at the front and keeps the low 16 bits: "0403" gives 0x0403. Text
// without such digits, an absent attribute included, gives 0.
std::uint32_t Hex16(const std::string& text) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    return end != text.c_str() ? static_cast<std::uint32_t>(v & 0xFFFF) : 0;
}

// ttyUSB2 before ttyUSB10: the name's digits at the end count as a number.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Splits "ttyUSB10" into ("ttyUSB", 10) and "ttyUSB2" into ("ttyUSB", 2); pairs compare by
    // text first, then by number, so 2 comes before 10. A name without digits at its end gets -1
    // and sorts before the same name with a 0.
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        const long n = i < s.size() ? std::strtol(s.c_str() + i, nullptr, 10) : -1;
        return std::make_pair(s.substr(0, i), n);
    };
    return split(a) < split(b);
}

// The system's reason for a failure, in words a user acts on.
std::string Detail(const std::string& text, int err) {
    // An err of 0 means that the system gave no reason, and the text stands alone.
    std::string d = text;
    if (err != 0) d += std::string(": ") + std::strerror(err);
    if (err == EACCES || err == EPERM)
        d += " (is the user in the dialout group? Log in again after adding)";
    return d;
}

// Raw line at the chip's reset defaults: 9600 Bd, 8 data bits, no parity, 1 stop bit, no flow
// control.
bool ConfigureResetDefaults(int fd) {
    termios tio;
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a missing carrier does not count as a hang-up;
    // CREAD enables the receiver.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With both at zero a read returns at once with whatever has arrived, even nothing. The
    // waiting is done with poll in Pull, against deadlines of our own.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B9600) != 0 || cfsetospeed(&tio, B9600) != 0) return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Modules are listed first, and Open and GetDeviceInfoDetail take indexes into that listing. A
// handle is the address of a Device owned by open_. Received bytes go from the tty through Pull
// into the device's buffer, and Read serves from there. No mutex guards this state, so calls on
// one object must not overlap.
class Tty : public D2xx {
  public:
    std::string LastError() const override { return error_; }
    void ClearError() override { error_.clear(); }
    ~Tty() override {
        // Closing the descriptors also drops the flocks taken in Open.
        for (auto& d : open_) ::close(d->fd);
    }

    FtStatus CreateDeviceInfoList(std::uint32_t* count) override {
        if (!count) return kFtInvalidParameter;
        // The root is taken anew with each listing and kept, so the device paths built later lie
        // in the same tree as the listed names.
        root_ = SysRoot();
        list_.clear();
        const std::string dir = root_ + "/sys/bus/usb-serial/devices";
        DIR* d = opendir(dir.c_str());
        if (d) {
            while (const dirent* e = readdir(d)) {
                // Skips "." and ".." along with hidden names.
                if (e->d_name[0] == '.') continue;
                Entry entry;
                entry.name = e->d_name;
                char real[PATH_MAX];
                // The entries are links into the device tree, and the USB attributes lie above the
                // tty's own folder. For a path ending in 1-2/1-2:1.0/ttyUSB0, two cuts leave 1-2,
                // where product and serial are read. An entry that cannot be resolved is still
                // listed, with empty texts and id 0.
                if (realpath((dir + "/" + entry.name).c_str(), real)) {
                    // tty folder -> interface folder -> USB device folder
                    std::string usb = real;
                    for (int up = 0; up < 2; ++up) usb = usb.substr(0, usb.rfind('/'));
                    entry.product = Atribut(usb + "/product");
                    entry.serial = Atribut(usb + "/serial");
                    // Vendor in the upper half, product in the lower: 0403 and 6001 give
                    // 0x04036001.
                    entry.id = Hex16(Atribut(usb + "/idVendor")) << 16 |
                               Hex16(Atribut(usb + "/idProduct"));
                }
                list_.push_back(entry);
            }
            closedir(d);
        }
        // readdir promises no order, so sorting is what makes the same set of devices get the same
        // indexes each time.
        std::sort(list_.begin(), list_.end(),
                  [](const Entry& a, const Entry& b) { return NaturalLess(a.name, b.name); });
        *count = static_cast<std::uint32_t>(list_.size());
        return kFtOk;
    }

    FtStatus GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags, std::uint32_t* type,
                                 std::uint32_t* id, std::uint32_t* location, char* serial,
                                 char* description, Handle* handle) override {
        // The index refers to the last listing; before the first one the list is empty and every
        // index is refused.
        if (index >= list_.size()) return kFtDeviceNotFound;
        const Entry& e = list_[index];
        // Our own open devices are looked up first, as they need no search for foreign locks. A
        // device held by another program is flagged as opened but has a null handle.
        Device* mine = ByName(e.name);
        if (flags) *flags = mine || OpenElsewhere(e.name) ? kFtFlagOpened : 0;
        if (type) *type = 0;
        if (id) *id = e.id;
        if (location) *location = 0;
        if (serial) CopyText(e.serial, serial, kFtSerialSize);
        if (description) CopyText(e.product, description, kFtDescriptionSize);
        if (handle) *handle = mine;
        return kFtOk;
    }

    FtStatus Open(int index, Handle* handle) override {
        if (!handle) return kFtInvalidParameter;
        *handle = nullptr;
        // Checked as negative first, because the cast would turn -1 into a huge index.
        if (index < 0 || static_cast<std::size_t>(index) >= list_.size()) return kFtDeviceNotFound;
        const std::string path = DevicePath(list_[index].name);
        // O_NONBLOCK keeps the open from waiting for a carrier, and the loops in Pull and Write
        // rely on it to get EAGAIN instead of blocking past their deadlines. O_NOCTTY keeps the
        // tty from becoming the process's controlling terminal.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error_ = Detail(path + ": cannot open", errno);
            return kFtDeviceNotOpened;
        }
        // errno is passed in as an argument, so it is read before close can change it. Closing
        // also gives up the lock if it was already taken.
        auto fail = [&](const std::string& what, int err) {
            ::close(fd);
            error_ = Detail(path + ": " + what, err);
            return kFtDeviceNotOpened;
        };
        // Under another system root the name may be an ordinary file, which opens well but has no
        // line to configure.
        if (!isatty(fd)) return fail("not a serial device", 0);
        // Exclusive use: an advisory lock that every opener of ours honours, and the terminal's
        // exclusive mode for other programs.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return fail("already in use by another program", errno == EWOULDBLOCK ? 0 : errno);
        (void)ioctl(fd, TIOCEXCL);
        struct serial_struct ss;  // hand short replies over at once
        // Optional: when the driver does not support these requests, the open goes on without the
        // setting.
        if (ioctl(fd, TIOCGSERIAL, &ss) == 0) {
            ss.flags |= ASYNC_LOW_LATENCY;
            (void)ioctl(fd, TIOCSSERIAL, &ss);
        }
        if (!ConfigureResetDefaults(fd)) return fail("cannot set the line settings", errno);
        auto dev = std::make_unique<Device>();
        dev->fd = fd;
        dev->name = list_[index].name;
        *handle = dev.get();
        // The vector holds pointers, so when it grows or an element is erased the other Device
        // objects stay where they are and their handles remain valid.
        open_.push_back(std::move(dev));
        return kFtOk;
    }

    FtStatus Close(Handle handle) override {
        // The handle is only compared, not dereferenced, so null or an unknown value ends in
        // kFtInvalidHandle.
        const auto it = std::find_if(open_.begin(), open_.end(),
                                     [&](const auto& d) { return d.get() == handle; });
        if (it == open_.end()) return kFtInvalidHandle;
        (void)ioctl((*it)->fd, TIOCNXCL);
        ::close((*it)->fd);
        open_.erase(it);
        return kFtOk;
    }

    FtStatus Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* got) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        if (!buffer || !got) return kFtInvalidParameter;
        *got = 0;
        auto* out = static_cast<std::uint8_t*>(buffer);
        // One deadline covers the whole call, however many pieces the bytes arrive in.
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(d->readMs);
        while (*got < count) {
            // Buffered bytes go first, which keeps them in order. With 4 buffered and 10 wanted, 4
            // are copied and the loop waits for 6 more; if the time runs out, the call returns
            // kFtOk with *got at 4.
            const std::size_t take = std::min<std::size_t>(d->buffered.size(), count - *got);
            std::copy_n(d->buffered.begin(), take, out + *got);
            d->buffered.erase(d->buffered.begin(), d->buffered.begin() + take);
            *got += static_cast<std::uint32_t>(take);
            if (*got == count) break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                    .count();
            // The cast to whole milliseconds rounds toward zero, so left is also 0 just after the
            // deadline. With a timeout of 0 the device is thus still polled without waiting,
            // instead of the call giving up at once.
            if (left < 0) break;
            if (!Pull(*d, static_cast<int>(left))) return kFtIoError;
        }
        return kFtOk;
    }

    FtStatus Write(Handle handle, const void* buffer, std::uint32_t count,
                   std::uint32_t* written) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        if (!buffer || !written) return kFtInvalidParameter;
        *written = 0;
        const auto* data = static_cast<const std::uint8_t*>(buffer);
        // Like Read, one deadline for the whole piece, not for each partial write.
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(d->writeMs);
        while (*written < count) {
            const ssize_t n = ::write(d->fd, data + *written, count - *written);
            if (n > 0) {
                *written += static_cast<std::uint32_t>(n);
                continue;
            }
            // A signal before anything was written is no failure; the same bytes are tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                error_ = Detail(DevicePath(d->name) + ": write failed", errno);
                return kFtIoError;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                    .count();
            if (left <= 0) break;  // a short write: the caller sees the count
            // The output queue is full, so wait until the tty takes more or the time is up. When a
            // signal interrupts poll, revents is still 0 and the loop tries again with the time
            // that remains.
            pollfd p{d->fd, POLLOUT, 0};
            if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return kFtIoError;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return Gone(*d);
        }
        return kFtOk;
    }

    FtStatus ResetDevice(Handle handle) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        // Only checks that the device is still there; line settings and buffered bytes stay as
        // they are.
        return Alive(*d) ? kFtOk : Gone(*d);
    }

    FtStatus Purge(Handle handle, std::uint32_t mask) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        // Received bytes may sit in two places, our buffer and the kernel's queue. Both must be
        // emptied, or stale bytes would be read as part of the next reply.
        if (mask & kFtPurgeRx) {
            d->buffered.clear();
            if (tcflush(d->fd, TCIFLUSH) != 0) return kFtIoError;
        }
        if ((mask & kFtPurgeTx) && tcflush(d->fd, TCOFLUSH) != 0) return kFtIoError;
        return kFtOk;
    }

    FtStatus SetTimeouts(Handle handle, std::uint32_t readMs, std::uint32_t writeMs) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        // Read and Write work out their deadlines when they start, so new values count from the
        // next call.
        d->readMs = readMs;
        d->writeMs = writeMs;
        return kFtOk;
    }

    FtStatus GetQueueStatus(Handle handle, std::uint32_t* queued) override {
        Device* d = Find(handle);
        if (!d) return kFtInvalidHandle;
        if (!queued) return kFtInvalidParameter;
        if (!Alive(*d)) return Gone(*d);
        // The count covers both places: 5 bytes in our buffer and 3 in the kernel give 8. Leaving
        // out the buffer would hide bytes that WaitForBytes has already taken in.
        int waiting = 0;
        if (ioctl(d->fd, FIONREAD, &waiting) != 0) return Gone(*d);
        *queued = static_cast<std::uint32_t>(d->buffered.size() + std::max(waiting, 0));
        return kFtOk;
    }

    // Blocks on the device until new bytes arrive (they are taken into our buffer, so that the
    // next wait blocks again) or the time is up.
    void WaitForBytes(Handle handle, std::uint32_t, std::uint32_t, std::uint32_t waitMs) override {
        Device* d = Find(handle);
        // An unknown handle returns at once without sleeping. The wait is capped at INT_MAX
        // because poll takes a negative time as no limit. A lost device is not reported here; the
        // next GetQueueStatus finds it.
        if (!d) return;
        (void)Pull(*d, static_cast<int>(std::min<std::uint32_t>(waitMs, INT_MAX)));
    }

  private:
    struct Entry {
        std::string name;
        std::string product, serial;
        std::uint32_t id = 0;
    };
    struct Device {
        int fd = -1;
        std::string name;
        // Bytes already taken from the tty but not yet handed out by Read, oldest first.
        std::vector<std::uint8_t> buffered;
        std::uint32_t readMs = 1000, writeMs = 1000;
    };

    static void CopyText(const std::string& text, char* out, std::size_t size) {
        // Leaves room for the terminating zero: of a 20-character serial, 15 characters fit the
        // 16-byte buffer. The rest is filled with zeros. size must be at least 1.
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        std::memset(out + n, 0, size - n);
    }
    std::string DevicePath(const std::string& name) const { return root_ + "/dev/" + name; }

    // Turns a caller's handle into a Device only when it is one of ours, so the other calls never
    // follow a foreign pointer.
    Device* Find(Handle handle) {
        for (auto& d : open_)
            if (d.get() == handle) return d.get();
        return nullptr;
    }
    Device* ByName(const std::string& name) {
        for (auto& d : open_)
            if (d->name == name) return d.get();
        return nullptr;
    }
    // Whether another opener holds the device: it cannot be opened and locked exclusively now.
    // Whether another program holds the device, found without opening it: opening a tty raises
    // DTR and RTS, which resets some boards and disturbs whatever else is on the adapter. Held
    // means a lock that the kernel lists for the device's node (every opener of ours takes one)
    // or a UUCP lock file of a running process (as terminal programs leave them).
    bool OpenElsewhere(const std::string& name) const {
        struct stat st {};
        // A name without a node counts as not held; the failure then shows when it is opened.
        if (::stat(DevicePath(name).c_str(), &st) != 0) return false;
        return LockedNode(st) || UucpLocked(name);
    }
    static bool LockedNode(const struct stat& st) {
        // Lines like "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; "->" marks a waiter.
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
            // A waiter does not hold the lock yet, so its line proves nothing.
            if (line.find("->") != std::string::npos) continue;
            std::istringstream fields(line);
            std::string id, kind, mode, access, pid, node;
            if (!(fields >> id >> kind >> mode >> access >> pid >> node)) continue;
            unsigned maj = 0, min = 0;
            unsigned long long ino = 0;
            // Device numbers are hexadecimal and the inode decimal: "00:05:87" is major 0, minor
            // 5, inode 87.
            if (std::sscanf(node.c_str(), "%x:%x:%llu", &maj, &min, &ino) != 3) continue;
            // A lock belongs to the node's inode, so the comparison uses st_dev, the file system
            // that holds the node, and not st_rdev, the tty's own number.
            if (ino == st.st_ino && maj == major(st.st_dev) && min == minor(st.st_dev)) return true;
        }
        return false;
    }
    bool UucpLocked(const std::string& name) const {
        for (const char* dir : {"/run/lock/LCK..", "/var/lock/LCK.."}) {
            std::istringstream f(CtiMalySoubor(root_ + dir + name));
            long pid = 0;
            // Only a positive number that fits an int may reach kill, where 0 and negative values
            // stand for process groups.
            if (!(f >> pid) || pid <= 0 || pid > INT_MAX) continue;
            // Signal 0 delivers nothing and only tests whether the process exists. EPERM means
            // that it does, under another user. A lock file left by a process that has ended does
            // not count.
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return true;
        }
        return false;
    }
    FtStatus Gone(const Device& d) {
        // poll reports a hang-up through revents without setting errno, so EIO supplies the
        // system's wording.
        error_ = Detail(DevicePath(d.name) + ": device gone", EIO);
        return kFtIoError;
    }
    // False when the device has hung up (unplugged).
    static bool Alive(const Device& d) {
        pollfd p{d.fd, POLLIN, 0};
        // A zero timeout makes this a look without waiting. An interrupted poll says nothing about
        // the device, so it counts as alive.
        if (poll(&p, 1, 0) < 0) return errno == EINTR;
        return !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
    }
    // Waits up to waitMs for bytes and takes what has arrived into the buffer; false when the
    // device has gone.
    static bool Pull(Device& d, int waitMs) {
        pollfd p{d.fd, POLLIN, 0};
        const int r = poll(&p, 1, waitMs);
        if (r < 0) return errno == EINTR;
        // Running out of time is not a failure; callers see it by the buffer not having grown.
        if (r == 0) return true;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        std::uint8_t chunk[4096];
        // Empties the kernel's queue as far as the bound allows, since poll would otherwise return
        // at once for bytes left there.
        while (d.buffered.size() < kMaxBuffered) {
            const ssize_t n = ::read(d.fd, chunk, sizeof chunk);
            if (n > 0) {
                d.buffered.insert(d.buffered.end(), chunk, chunk + n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (n < 0 && errno == EAGAIN)) break;  // nothing more now
            return false;
        }
        return true;
    }

    std::string root_;
    std::string error_;  // the system's reason for the last failure
    // The last listing, sorted; the indexes given to callers point into it.
    std::vector<Entry> list_;
    // Owns the open devices; erasing one ends its handle.
    std::vector<std::unique_ptr<Device>> open_;
};

}  // namespace

std::unique_ptr<D2xx> MakeD2xxTty() {
    // The new object has an empty list, so CreateDeviceInfoList must be called before Open can
    // succeed.
    return std::make_unique<Tty>();
}

}  // namespace platform
