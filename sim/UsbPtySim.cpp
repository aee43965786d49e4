// Serving thread of the simulated USB-7730 module on a pseudo-terminal, and its fake sysfs entries.
#include "sim/UsbPtySim.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the module on a pseudo-terminal and, given a root folder, builds the device entries beneath
// it. Start opens the terminal and the stop pipe, makes the entries through MakeDirs, which
// accepts folders that already exist, and starts the thread last; Stop lets the thread finish
// before it takes the rest away. Serve hands received bytes to the module and gives each reply its
// sending time. The module is shared between that thread and callers of With, so both take mutex_.
// ServeUsb7730 wraps this for the command line and lets signals unplug, replug and end it.
bool MakeDirs(const std::string& path) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

constexpr const char* kUsbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";

}  // namespace

UsbPtySim::UsbPtySim(UsbModuleSim module) : module_(std::move(module)) {}

UsbPtySim::~UsbPtySim() {
    Stop();
}

void UsbPtySim::SetSysroot(const std::string& root, const Device& device) {
    root_ = root;
    device_ = device;
}

void UsbPtySim::SetTrace(Trace trace) {
    trace_ = std::move(trace);
}

// Needs pty_ open, because the /dev link points to its current path. On failure it leaves what it
// has made so far, and Start calls RemoveTree. An empty root means there is nothing to make.
bool UsbPtySim::MakeTree(std::string* error) {
    if (root_.empty()) return true;
    const std::string usb = root_ + kUsbDevice;
    const std::string tty = usb + "/1-1:1.0/" + device_.name;
    const std::string bus = root_ + "/sys/bus/usb-serial/devices";
    if (!MakeDirs(tty) || !MakeDirs(bus) || !MakeDirs(root_ + "/dev")) {
        if (error) *error = SysError("cannot make the folders under " + root_);
        return false;
    }
    std::ofstream(usb + "/product") << device_.product << "\n";
    std::ofstream(usb + "/serial") << device_.serial << "\n";
    std::ofstream(usb + "/idVendor") << "0403\n";
    std::ofstream(usb + "/idProduct") << "6001\n";
    // Links left from an earlier run are removed first, since symlink fails when the name exists.
    const std::string entry = bus + "/" + device_.name;
    const std::string node = root_ + "/dev/" + device_.name;
    ::unlink(entry.c_str());
    ::unlink(node.c_str());
    // kUsbDevice + 4 skips "/sys". Three steps up lead from sys/bus/usb-serial/devices to sys, so
    // the link reads ../../../devices/pci0000:00/… and does not depend on the root.
    const std::string relative =
        std::string("../../..") + (kUsbDevice + 4) + "/1-1:1.0/" + device_.name;
    if (::symlink(relative.c_str(), entry.c_str()) != 0 ||
        ::symlink(pty_.SlavePath().c_str(), node.c_str()) != 0) {
        if (error) *error = SysError("cannot make the links under " + root_);
        return false;
    }
    return true;
}

// Takes away only the two links. The folders and attribute files stay; the next MakeTree accepts
// the folders and overwrites the files.
void UsbPtySim::RemoveTree() {
    if (root_.empty()) return;
    ::unlink((root_ + "/sys/bus/usb-serial/devices/" + device_.name).c_str());
    ::unlink((root_ + "/dev/" + device_.name).c_str());
}

bool UsbPtySim::Start(std::string* error) {
    if (Running()) return true;
    if (!pty_.Open(error)) return false;
    if (!stop_.Open(error)) {
        pty_.Close();
        return false;
    }
    if (!MakeTree(error)) {
        RemoveTree();
        pty_.Close();
        stop_.Close();
        return false;
    }
    {
        // The start of a packet cut off by unplugging must not be joined to bytes from the new
        // terminal. Callers of With may be active already, hence the lock.
        std::lock_guard lock(mutex_);
        module_.Reset();
    }
    thread_ = std::thread(&UsbPtySim::Serve, this);
    return true;
}

// The thread uses pty_ and stop_, so it is joined before they are closed. Without a thread the
// cleanup still runs.
void UsbPtySim::Stop() {
    if (thread_.joinable()) {
        stop_.Signal();
        thread_.join();
    }
    RemoveTree();
    pty_.Close();
    stop_.Close();
}

void UsbPtySim::Serve() {
    ServePty(pty_, stop_, trace_, [this](std::span<const std::uint8_t> got, Clock::time_point now) {
        std::vector<UsbReply> replies;
        {
            // The lock covers only Feed, so a caller of With does not wait for a reply's delay to
            // pass.
            std::lock_guard lock(mutex_);
            replies = module_.Feed(got);
        }
        std::vector<TimedBytes> timed;
        for (UsbReply& r : replies)
            timed.push_back({now + std::chrono::milliseconds(r.delayMs), std::move(r.bytes)});
        return timed;
    });
}

int ServeUsb7730(UsbModuleSim module, const std::string& sysroot, const UsbDevice& device,
                 bool verbose) {
    sigset_t waitSet;
    sigemptyset(&waitSet);
    sigaddset(&waitSet, SIGINT);
    sigaddset(&waitSet, SIGTERM);
    sigaddset(&waitSet, SIGUSR1);
    // Blocked before Start creates the thread, which inherits the mask. Otherwise a signal could
    // be delivered there and end the process instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &waitSet, nullptr);

    UsbPtySim pty(std::move(module));
    if (!sysroot.empty()) pty.SetSysroot(sysroot, device);
    if (verbose) {
        const auto start = Clock::now();
        pty.SetTrace([start](UsbPtySim::Direction d, std::span<const std::uint8_t> bytes) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            std::string hex;
            char b[4];
            for (std::uint8_t v : bytes) {
                std::snprintf(b, sizeof b, " %02X", v);
                hex += b;
            }
            std::fprintf(stderr, "%10lld ms %s%s\n", static_cast<long long>(ms),
                         d == UsbPtySim::Direction::Received ? "<-" : "->", hex.c_str());
        });
    }
    std::string error;
    if (!pty.Start(&error)) {
        std::fprintf(stderr, "orva-sim: %s\n", error.c_str());
        return 2;
    }
    // Flushed because standard output into a pipe is buffered, and a script may be waiting for
    // this line.
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);
    for (;;) {
        int sig = 0;
        sigwait(&waitSet, &sig);
        if (sig != SIGUSR1) break;
        // The state decides which way to switch, so after a failed Plug the next SIGUSR1 tries
        // again.
        if (pty.Running()) {
            pty.Unplug();
            std::fprintf(stderr, "orva-sim: USB-7730 unplugged\n");
        } else if (pty.Plug(&error)) {
            std::fprintf(stderr, "orva-sim: USB-7730 plugged in on %s\n", pty.SlavePath().c_str());
        } else {
            std::fprintf(stderr, "orva-sim: cannot plug back in: %s\n", error.c_str());
        }
    }
    pty.Stop();
    return 0;
}

}  // namespace sim
