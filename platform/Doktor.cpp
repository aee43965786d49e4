// The serial-port doctor over sysfs, /dev, /proc and udev's data, each under $ORVA_SYSROOT.
#include "platform/Doktor.h"

#include <dirent.h>
#include <errno.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>

#include "platform/Atribut.h"
#include "platform/SerialDevices.h"
#include "platform/Sysfs.h"
#include "platform/Texty.h"
#include "platform/Tisknutelne.h"

namespace platform {

namespace {

// Diagnoses why a serial port cannot be opened or misbehaves, and words what it finds together
// with a remedy, which is quoted as text and not run here. Vysetri and VysetriZarizeni take one
// snapshot of the running processes and hand it to Examine for the devices and to MachineProblems
// for USB chips without a driver. Examine resolves the node, lets Look find the tty's sysfs
// directories, then runs the checks, and the findings keep the order of those checks. The
// resulting TPosudek is judged by Zdrave and printed by Text. RadaProOtevreni reuses Examine after
// a failed open, and Drzitele finds the processes that have a port open.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Processes are looked up in a /proc of the test tree when it has one, else in the system's.
std::string ProcSysRoot() {
    // Drzitele compares the result with exactly "/proc" to tell the system's process table from a
    // test tree's, so the fallback must keep that spelling.
    const std::string root = SysRoot();
    return !root.empty() && Exists(root + "/proc") ? root + "/proc" : "/proc";
}

// Trailing spaces are cut because callers compare the result exactly, such as a UART type with "0"
// or a vendor id with the table; leading spaces stay.
std::string FirstLine(const std::string& file) {
    std::string line = Atribut(file);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Entries that start with a dot are left out, which drops "." and ".." too. A directory that
// cannot be opened gives an empty list, so callers loop over nothing instead of handling an error.
std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') out.emplace_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order; sorting keeps the by-id names and the machine's findings in the
    // same order from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// The test for empty is needed because all_of is true for an empty range. Among the entries of
// /proc this accepts "123" and rejects "self".
bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Falls back to the number when the group database has no entry, so a finding can still name the
// group. The name is returned as a string of its own, since a later getgrgid call may overwrite
// the record.
std::string GroupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

// Same fallback as GroupName: a uid without a passwd entry is shown as its number.
std::string UserName(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return p->pw_name;
    return std::to_string(uid);
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a character
// device's 020660 becomes "0660". The largest value, "7777", takes five bytes with its terminator,
// so it fits the buffer.
std::string Octal(mode_t mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
    return buf;
}

// The processes of the machine, by PID, with their names.
std::vector<TDrzitel> Processes() {
    // List sorts names as text, so PID 10 comes before PID 9 here. Runs only searches the result,
    // so it does not depend on numeric order.
    std::vector<TDrzitel> out;
    const std::string proc = ProcSysRoot();
    for (const std::string& e : List(proc))
        if (AllDigits(e))
            out.push_back({std::atoi(e.c_str()), FirstLine(proc + "/" + e + "/comm")});
    return out;
}

// The name must equal the process's comm entry in full. Linux cuts comm to 15 characters, so a
// longer name passed here would not match; "brltty" and "ModemManager" both fit.
bool Runs(const std::vector<TDrzitel>& processes, const char* name) {
    return std::any_of(processes.begin(), processes.end(),
                       [&](const TDrzitel& p) { return p.name == name; });
}

// The chip vendors whose USB serial adapters a kernel driver serves, with that driver.
struct Vendor {
    // Four lower-case hex digits, as sysfs writes idVendor, because FindVendor compares text and
    // not numbers.
    const char* id;
    const char* name;
    // Compared with nothing here, but pasted into the modprobe command and the new_id path of the
    // advice, so it must be the name the kernel uses for the driver.
    const char* driver;
};
constexpr Vendor kVendors[] = {
    {"0403", "FTDI", "ftdi_sio"},
    {"10c4", "Silicon Labs", "cp210x"},
    {"1a86", "QinHeng (CH340)", "ch341"},
    {"067b", "Prolific", "pl2303"},
};

// The pointer leads into the constant table and stays valid for the whole run; a null result makes
// MachineProblems skip the device.
const Vendor* FindVendor(const std::string& id) {
    for (const Vendor& v : kVendors)
        if (id == v.id) return &v;
    return nullptr;
}

// The drivers of the USB serial adapters that brltty claims for braille displays.
bool BrlttyClaims(const std::string& driver) {
    // Takes the kernel driver's name as Examine stores it in TVysetreni::driver. pl2303, though in
    // kVendors, is not in this set, so such an adapter gets no brltty finding in Examine.
    return driver == "ch341" || driver == "cp210x" || driver == "ftdi_sio";
}

// What the doctor looks at for one device, gathered from sysfs.
struct Sysfs {
    std::string name;       // the tty's name in /sys/class/tty, empty when it has none
    std::string ttyDir;     // /sys/class/tty/NAME
    std::string device;     // the device behind it (its "device" link), resolved
    std::string usbDir;     // the USB device above it, when on USB
    std::string devNumber;  // "188:0"
};

// Finds the tty first and its USB device second. When no candidate name is a tty in sysfs, every
// field stays empty, and the callers test usbDir, device or name before using them.
Sysfs Look(const std::string& sys, const std::string& path) {
    Sysfs s;
    // The tty's name: that of the node the path leads to, or of the path itself (a test tree's
    // node may be a link to a pseudo-terminal), or of the link's first target (by-id names).
    std::vector<std::string> names{BaseName(ResolvedPath(path)), BaseName(path)};
    char target[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length. A path that
    // is no link gives -1 and adds no candidate.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0) names.push_back(BaseName(std::string(target, static_cast<std::size_t>(n))));
    for (const std::string& name : names) {
        if (name.empty() || !Exists(sys + "/class/tty/" + name)) continue;
        s.name = name;
        break;
    }
    if (s.name.empty()) return s;
    s.ttyDir = sys + "/class/tty/" + s.name;
    s.device = ResolvedPath(s.ttyDir + "/device");
    s.devNumber = FirstLine(s.ttyDir + "/dev");
    // Climbs from the device to the first directory with an idVendor file, looking at four levels
    // at most. For .../1-1/1-1:1.0/ttyUSB0 that is the third one, 1-1; a ttyACM's device link
    // leads to the interface 1-1:1.0, so there it is the second. A port that is not on USB leaves
    // usbDir empty.
    std::string dir = s.device;
    for (int up = 0; up < 4 && dir.size() > 1; ++up) {
        if (Exists(dir + "/idVendor")) {
            s.usbDir = dir;
            break;
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
    return s;
}

bool InGroup(gid_t gid, const std::vector<gid_t>& groups) {
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Follows the kernel's rule that only the first matching class counts: owner, then group, then
// others. An owner with no bits is refused even when others may read and write. Both bits are
// needed: group mode 6 passes (6 & 6 = 6), group mode 4 does not (4 & 6 = 4).
bool MayReadWrite(const struct stat& st, uid_t uid, const std::vector<gid_t>& groups) {
    if (uid == 0) return true;
    unsigned bits;
    if (uid == st.st_uid)
        bits = (st.st_mode >> 6) & 7;
    else if (InGroup(st.st_gid, groups))
        bits = (st.st_mode >> 3) & 7;
    else
        bits = st.st_mode & 7;
    return (bits & 6) == 6;
}

// Returns nothing when the node is missing or access is allowed; a missing node is reported by
// Examine before it gets here.
std::optional<TNalez> Permission(const std::string& path, const TIdentita& who) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (MayReadWrite(st, who.uid, who.groups)) return std::nullopt;
    // The mode bits do not show everything, for example access granted by an ACL, so the kernel
    // has the last word. It can answer only for the running process, hence the test of
    // who.current.
    if (who.current && ::access(path.c_str(), R_OK | W_OK) == 0) return std::nullopt;
    const std::string group = GroupName(st.st_gid);
    const bool groupMay = (st.st_mode & 060) == 060;
    std::string text;
    // The session's groups have just failed, so success with the groups from the database means
    // the user was added after this session began. Logging in again is then enough, and usermod
    // would change nothing.
    if (groupMay && MayReadWrite(st, who.uid, who.databaseGroups)) {
        text = Vypln(ORVA_TEXT("Doktor",
                               "Permission denied: %1 belongs to group %2; you are in it, "
                               "but this session started before you joined: log in "
                               "again (or start a shell with `newgrp %2`)"),
                     {path, group});
    } else if (groupMay) {
        text = Vypln(ORVA_TEXT("Doktor",
                               "Permission denied: %1 belongs to group %2; you are not in "
                               "it: `sudo usermod -aG %2 $USER`, then log in again"),
                     {path, group});
    } else {
        text = Vypln(
            ORVA_TEXT("Doktor",
                      "Permission denied: %1 (owner %2, group %3, mode %4) may be opened "
                      "by its owner only: give its group access with a udev rule such as "
                      "`KERNEL==\"%5\", MODE=\"0660\", GROUP=\"dialout\"` and join that "
                      "group"),
            {path, UserName(st.st_uid), group, Octal(st.st_mode), BaseName(ResolvedPath(path))});
    }
    return TNalez{TDruh::Pristup, text};
}

// The pseudo-terminal index a slave node stands for, -1 when it is no slave.
int PtyIndex(const struct stat& st) {
    // Linux gives pseudo-terminal slaves the majors 136 to 143 with 256 minors each, so major 137,
    // minor 5 is index (137 - 136) * 256 + 5 = 261.
    if (!S_ISCHR(st.st_mode)) return -1;
    const unsigned maj = major(st.st_rdev);
    if (maj < 136 || maj > 143) return -1;
    return static_cast<int>((maj - 136) * 256 + minor(st.st_rdev));
}

// Character devices are compared by device number, so two nodes for the same port match although
// their inodes differ. Other files, such as plain ones in a test tree, are compared by file system
// and inode; a device and a plain file never match.
bool SameNode(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) || S_ISCHR(b.st_mode))
        return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the process holds the master side of pseudo-terminal `index` (its fdinfo names it).
bool HoldsMaster(const std::string& pidDir, int index) {
    for (const std::string& fd : List(pidDir + "/fd")) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink((pidDir + "/fd/" + fd).c_str(), target, sizeof target - 1);
        if (n <= 0 || BaseName(std::string(target, static_cast<std::size_t>(n))) != "ptmx")
            continue;
        // A descriptor's link shows only "ptmx", whichever terminal it serves; the index is in the
        // "tty-index:" line of its fdinfo. That label is 10 characters long, and atoi skips the
        // blank space after it.
        std::istringstream info(CtiMalySoubor(pidDir + "/fdinfo/" + fd));
        std::string line;
        while (std::getline(info, line))
            if (line.rfind("tty-index:", 0) == 0 && std::atoi(line.c_str() + 10) == index)
                return true;
    }
    return false;
}

// The list must not be empty, because the front holder supplies the PID for `kill`; both callers
// check this first. Holders "cat" with PID 12 and a nameless one with PID 40 read "cat (PID 12), a
// process (PID 40)", and the advice names 12, the lowest after the sort in Drzitele.
std::string HoldersText(const std::vector<TDrzitel>& holders) {
    std::string who;
    for (const TDrzitel& h : holders) {
        if (!who.empty()) who += ", ";
        who += (h.name.empty() ? std::string("a process") : h.name) + " (PID " +
               std::to_string(h.pid) + ")";
    }
    return Vypln(holders.size() == 1
                     ? ORVA_TEXT("Doktor",
                                 "%1 holds it: end that program (or close the port in "
                                 "it) before ORVA opens the port, or `kill %2`")
                     : ORVA_TEXT("Doktor",
                                 "%1 hold it: end that program (or close the port in "
                                 "it) before ORVA opens the port, or `kill %2`"),
                 {who, std::to_string(holders.front().pid)});
}

std::optional<TNalez> NoUart(const Sysfs& s) {
    // The name is tested first, so a device that Look found no tty for, with an empty name and
    // ttyDir, ends here before any file is read.
    if (s.name.rfind("ttyS", 0) != 0 || FirstLine(s.ttyDir + "/type") != "0") return std::nullopt;
    return TNalez{
        TDruh::BezUartu,
        Vypln(ORVA_TEXT("Doktor",
                        "%1 has no UART behind it (its UART type is unknown): the kernel makes "
                        "ttyS names whether or not a port is there. Choose the port the converter "
                        "is on (a USB adapter is /dev/ttyUSB* or /dev/ttyACM*), or map the COM "
                        "number to it in [Ports] of ORVA.ini"),
              {"/dev/" + s.name})};
}

// udev names the data file of a character device with "c" and its number, for example c188:0. The
// whole line must match, so a property set to 0 does not count as ignoring.
bool UdevIgnoresForModemManager(const std::string& root, const std::string& devNumber) {
    // A device's udev data runs to a few kilobytes; this bound only keeps out what is no such file.
    std::istringstream data(CtiMalySoubor(root + "/run/udev/data/c" + devNumber, 1 << 16));
    std::string line;
    while (std::getline(data, line))
        if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
    return false;
}

// Everything the doctor knows about one device.
TVysetreni Examine(const std::string& path, unsigned comPort, const TIdentita& who,
                   const std::vector<TDrzitel>& processes) {
    const std::string root = SysRoot();
    const std::string sys = root + "/sys";
    TVysetreni v;
    v.path = path;
    v.comPort = comPort;
    v.node = ResolvedPath(path);
    if (v.node.empty()) {
        v.nalezy.push_back(
            {TDruh::Chybi, Vypln(ORVA_TEXT("Doktor",
                                           "%1 does not exist: the device is not plugged in, its "
                                           "driver is not loaded, or the name is wrong (`orva-cli "
                                           "doctor` lists the serial devices present)"),
                                 {path})});
        // The checks below need an existing node, so a missing device carries this one finding
        // only.
        return v;
    }
    for (const std::string& link : List(root + "/dev/serial/by-id"))
        if (ResolvedPath(root + "/dev/serial/by-id/" + link) == v.node)
            v.byId.push_back(root + "/dev/serial/by-id/" + link);
    const Sysfs s = Look(sys, path);
    // The driver of the device, or of the one above it when the device is only the serial
    // core's port ("port" and "ctrl" of the serial-base bus, on newer kernels).
    std::string dir = s.device;
    // Looks at the device and up to two levels above it. The first level sets the driver even when
    // it is empty; later ones replace it only with a name. With "port", "ctrl" and "serial" on the
    // way up, the result is "serial"; if nothing better turns up, the last name found remains.
    for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.substr(0, dir.rfind('/'))) {
        const std::string driver = BaseName(ResolvedPath(dir + "/driver"));
        if (up == 0 || !driver.empty()) v.driver = driver;
        if (!driver.empty() && driver != "port" && driver != "ctrl") break;
    }
    if (!s.usbDir.empty()) {
        // The colon put in here is where the brltty and ModemManager texts below split the ids
        // again: "0403:6001" gives vendor "0403" and product "6001".
        v.usbId = FirstLine(s.usbDir + "/idVendor") + ":" + FirstLine(s.usbDir + "/idProduct");
        v.product = FirstLine(s.usbDir + "/product");
        v.serial = FirstLine(s.usbDir + "/serial");
    }

    if (auto p = Permission(path, who)) v.nalezy.push_back(*p);
    if (const auto holders = Drzitele(path); !holders.empty())
        v.nalezy.push_back({TDruh::Obsazeno, Vypln(ORVA_TEXT("Doktor", "%1 is in use: %2"),
                                                   {path, HoldersText(holders)})});
    // All three conditions are needed: brltty is no threat to a port that is not on USB, nor to an
    // adapter whose driver is outside its set.
    if (!s.usbDir.empty() && BrlttyClaims(v.driver) && Runs(processes, "brltty"))
        v.nalezy.push_back(
            {TDruh::Brltty,
             Vypln(ORVA_TEXT("Doktor",
                             "brltty (the braille display daemon) runs while this %1 adapter is "
                             "present; it claims such adapters as braille displays and the port "
                             "vanishes: without a braille display, `sudo systemctl stop "
                             "brltty-udev brltty` and `sudo systemctl mask brltty-udev` (or `sudo "
                             "apt remove brltty`); with one, delete the line of vendor %2 from "
                             "/usr/lib/udev/rules.d/85-brltty.rules (copied to /etc/udev/rules.d)"),
                   {v.driver, v.usbId.substr(0, v.usbId.find(':'))})});
    if (!s.usbDir.empty() && Runs(processes, "ModemManager") &&
        !UdevIgnoresForModemManager(root, s.devNumber)) {
        const std::string vendor = v.usbId.substr(0, v.usbId.find(':'));
        const std::string product = v.usbId.substr(v.usbId.find(':') + 1);
        v.nalezy.push_back(
            {TDruh::ModemManager,
             Vypln(ORVA_TEXT("Doktor",
                             "ModemManager runs and may probe this port for a modem, sending AT "
                             "commands to the converter and holding the port for seconds after it "
                             "appears: tell it to leave the adapter alone with a udev rule, e.g. "
                             "in /etc/udev/rules.d/99-orva.rules: `ATTRS{idVendor}==\"%1\", "
                             "ATTRS{idProduct}==\"%2\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"`, then "
                             "`sudo udevadm control --reload && sudo udevadm trigger` (or `sudo "
                             "systemctl disable --now ModemManager`)"),
                   {vendor, product})});
    }
    // Without a device the path would become "/latency_timer" in the root directory, so an empty
    // device skips the read.
    const std::string latency =
        s.device.empty() ? std::string() : FirstLine(s.device + "/latency_timer");
    // A value of "16" is reported and "1", which the advice sets, is not. Text that is no number
    // becomes 0 in atoi and gives no finding.
    if (!latency.empty() && std::atoi(latency.c_str()) > 1)
        v.nalezy.push_back(
            {TDruh::Latence,
             Vypln(ORVA_TEXT("Doktor",
                             "the FTDI adapter holds short replies for up to %1 ms "
                             "(latency_timer) before passing them on: lower it now with `echo 1 | "
                             "sudo tee /sys/bus/usb-serial/devices/%2/latency_timer`, and for good "
                             "with a udev rule: `ACTION==\"add\", SUBSYSTEM==\"usb-serial\", "
                             "DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"`"),
                   {latency, s.name})});
    if (auto p = NoUart(s)) v.nalezy.push_back(*p);
    return v;
}

// The machine's own problems: USB serial chips that no driver took.
std::vector<TNalez> MachineProblems(const std::vector<TDrzitel>& processes) {
    // Works from the USB bus and not from the ttys, since a chip without a driver has no serial
    // device for Examine to look at. A device adds one finding at most.
    std::vector<TNalez> out;
    const std::string usb = SysRoot() + "/sys/bus/usb/devices";
    // This directory holds devices ("1-1") and their interfaces ("1-1:1.0") side by side, so one
    // listing serves both loops.
    const std::vector<std::string> entries = List(usb);
    for (const std::string& dev : entries) {
        if (dev.find(':') != std::string::npos) continue;  // an interface
        const Vendor* vendor = FindVendor(FirstLine(usb + "/" + dev + "/idVendor"));
        if (!vendor) continue;
        const std::string product = FirstLine(usb + "/" + dev + "/idProduct");
        const std::string text = FirstLine(usb + "/" + dev + "/product");
        bool unbound = false, byUsbfs = false;
        for (const std::string& iface : entries) {
            // The colon belongs to the prefix: without it "1-1" would also match the interfaces of
            // "1-10" and "1-1.2".
            if (iface.rfind(dev + ":", 0) != 0) continue;
            const std::string driver = BaseName(ResolvedPath(usb + "/" + iface + "/driver"));
            unbound = unbound || driver.empty();
            // An interface bound to usbfs is in the hands of a user-space program, so it has a
            // driver and does not count as unbound. Only with brltty running is it blamed on
            // brltty, and that case goes first, because loading a driver would not help while
            // brltty holds the device.
            byUsbfs = byUsbfs || driver == "usbfs";
        }
        // The device as the findings name it: ids, the product's own name when it has one.
        const std::string ids = std::string(vendor->id) + ":" + product +
                                (text.empty() ? std::string() : " \"" + text + "\"");
        if (byUsbfs && Runs(processes, "brltty")) {
            out.push_back(
                {TDruh::Brltty,
                 Vypln(ORVA_TEXT("Doktor",
                                 "USB device %1 (%2, at %3) is held by brltty, which took it for a "
                                 "braille display: `sudo systemctl stop brltty-udev brltty`, `sudo "
                                 "systemctl mask brltty-udev`, then replug it"),
                       {ids, vendor->name, dev})});
        } else if (unbound) {
            out.push_back(
                {TDruh::BezOvladace,
                 Vypln(ORVA_TEXT(
                           "Doktor",
                           "USB device %1 (%2, at %3) has an interface that no driver took, so it "
                           "has no serial device (its product id is not one the %4 driver knows): "
                           "`sudo modprobe %4 && echo %5 %6 | sudo tee "
                           "/sys/bus/usb/drivers/%4/new_id`; to make it last, a udev rule in "
                           "/etc/udev/rules.d/99-orva.rules: `ACTION==\"add\", "
                           "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"%5\", "
                           "ATTRS{idProduct}==\"%6\", RUN+=\"/sbin/modprobe %4\", "
                           "RUN+=\"/bin/sh -c 'echo %5 %6 > /sys/bus/usb/drivers/%4/new_id'\"`"),
                       {ids, vendor->name, dev, vendor->driver, vendor->id, product})});
        }
    }
    return out;
}

// A device path as asked for, under the test tree when the tree has it.
std::string UnderRoot(const std::string& path) {
    // With the root /tmp/t, "/dev/ttyUSB0" becomes "/tmp/t/dev/ttyUSB0" if that exists and stays
    // as it is otherwise. The last test keeps a path that already lies under the root from getting
    // it twice.
    const std::string root = SysRoot();
    if (root.empty() || path.rfind("/dev/", 0) != 0 || path.rfind(root + "/", 0) == 0) return path;
    return Exists(root + path) ? root + path : path;
}

}  // namespace

// These words are not passed through ORVA_TEXT, so they stay the same in a translated report. A
// new TDruh value needs a case here, or it is shown as "unknown".
std::string DruhTextem(TDruh druh) {
    switch (druh) {
        case TDruh::Pristup:
            return "permission";
        case TDruh::BezUartu:
            return "no-uart";
        case TDruh::Chybi:
            return "missing";
        case TDruh::Obsazeno:
            return "busy";
        case TDruh::Brltty:
            return "brltty";
        case TDruh::ModemManager:
            return "modemmanager";
        case TDruh::Latence:
            return "latency";
        case TDruh::BezOvladace:
            return "unbound";
    }
    return "unknown";
}

// A finding on a device always counts. The machine's findings count only in a full examination:
// when one port was asked about, an unbound adapter elsewhere does not make that port unhealthy.
bool TPosudek::Zdrave() const {
    for (const TVysetreni& v : zarizeni)
        if (!v.nalezy.empty()) return false;
    return jedenDotaz || nalezy.empty();
}

// Collects two group lists that may differ: those this process runs with and those the user
// database grants now. Permission needs both to tell "log in again" from "join the group".
TIdentita TIdentita::Current() {
    TIdentita who;
    who.current = true;
    who.uid = ::geteuid();
    who.user = UserName(who.uid);
    const int n = ::getgroups(0, nullptr);
    who.groups.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0) who.groups.resize(static_cast<std::size_t>(::getgroups(n, who.groups.data())));
    // getgroups may leave out the effective group, so it is added here; a duplicate does no harm,
    // as InGroup only searches.
    who.groups.push_back(::getegid());
    if (const passwd* p = ::getpwuid(who.uid)) {
        int count = 64;
        who.databaseGroups.resize(static_cast<std::size_t>(count));
        // When 64 places are too few, getgrouplist returns -1 and puts the needed number in count,
        // so the second call has room. The last resize cuts the list to the groups really filled
        // in.
        if (::getgrouplist(p->pw_name, p->pw_gid, who.databaseGroups.data(), &count) < 0) {
            who.databaseGroups.resize(static_cast<std::size_t>(count));
            ::getgrouplist(p->pw_name, p->pw_gid, who.databaseGroups.data(), &count);
        }
        who.databaseGroups.resize(static_cast<std::size_t>(count));
    }
    return who;
}

// Returns the processes that have the node open, by ascending PID, and an empty list when the node
// or the process table cannot be read. Another user's processes stay out of it unless this one may
// read their descriptors.
std::vector<TDrzitel> Drzitele(const std::string& path) {
    std::vector<TDrzitel> out;
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0) return out;
    const int ptyIndex = PtyIndex(node);
    const std::string proc = ProcSysRoot();
    // This process is no holder; a test tree's /proc has no such process, and its numbers may be
    // anyone's, ours included.
    const std::string self = proc == "/proc" ? std::to_string(::getpid()) : std::string();
    // Every serial-port open walks this, so it stays lean: one directory read per process and
    // one stat per descriptor, relative to the open folder; names only for the holders.
    DIR* procDir = ::opendir(proc.c_str());
    if (!procDir) return out;
    while (const dirent* e = ::readdir(procDir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || self == e->d_name) continue;
        const std::string pidDir = proc + "/" + e->d_name;
        DIR* fdDir = ::opendir((pidDir + "/fd").c_str());
        if (!fdDir) continue;  // gone, or another user's process
        bool holds = false;
        while (const dirent* f = ::readdir(fdDir)) {
            struct stat st {};
            // With flags 0 fstatat follows the descriptor's link and so describes the open file,
            // not the link in /proc. A descriptor closed in the meantime fails here and is passed
            // over.
            if (f->d_name[0] != '.' && ::fstatat(::dirfd(fdDir), f->d_name, &st, 0) == 0 &&
                SameNode(st, node)) {
                holds = true;
                break;
            }
        }
        ::closedir(fdDir);
        // A process that also holds the master side of this pseudo-terminal is providing the port
        // and not competing for it, so it is left out. The fdinfo files are read only for
        // processes that have the slave open. e is still valid here, since the inner loop read a
        // different directory stream.
        if (holds && (ptyIndex < 0 || !HoldsMaster(pidDir, ptyIndex)))
            out.push_back({std::atoi(e->d_name), FirstLine(pidDir + "/comm")});
    }
    ::closedir(procDir);
    // readdir's order is not promised, and HoldersText takes the first entry for its `kill`
    // advice.
    std::sort(out.begin(), out.end(),
              [](const TDrzitel& a, const TDrzitel& b) { return a.pid < b.pid; });
    return out;
}

TPosudek Vysetri(const TIdentita& who, const std::vector<TSerialDevice>& devices) {
    TPosudek z;
    // Read once and shared, so the devices and the machine are judged against the same set of
    // processes, and /proc is not listed anew for each device on this account.
    const auto processes = Processes();
    for (const TSerialDevice& d : devices)
        z.zarizeni.push_back(Examine(d.path, d.comPort, who, processes));
    z.nalezy = MachineProblems(processes);
    return z;
}

TPosudek VysetriZarizeni(const std::string& path, unsigned comPort, const TIdentita& who) {
    TPosudek z;
    // Makes Zdrave pass over the machine's findings; they are still gathered below and printed by
    // Text.
    z.jedenDotaz = true;
    const auto processes = Processes();
    z.zarizeni.push_back(Examine(UnderRoot(path), comPort, who, processes));
    z.nalezy = MachineProblems(processes);
    return z;
}

// Picks the findings that explain the errno of a failed open. A permission problem fits only
// EACCES or EPERM, while a missing node or UART fits whatever the error was. Busy ports and
// latency are left out, and the empty process list means the brltty and ModemManager checks find
// nothing. The result is empty when nothing fits.
std::string RadaProOtevreni(const std::string& path, int err) {
    const TVysetreni v = Examine(path, 0, TIdentita::Current(), {});
    std::string out;
    for (const TNalez& n : v.nalezy) {
        const bool fits = (n.druh == TDruh::Pristup && (err == EACCES || err == EPERM)) ||
                          n.druh == TDruh::BezUartu || n.druh == TDruh::Chybi;
        if (!fits) continue;
        if (!out.empty()) out += "; ";
        out += n.text;
    }
    return out;
}

// Guards HoldersText, which needs at least one holder.
std::string TextDrzitelu(const std::vector<TDrzitel>& holders) {
    return holders.empty() ? std::string() : HoldersText(holders);
}

std::string Text(const TPosudek& z) {
    // Every text here may come from outside (a USB device's product and serial number, names in
    // /dev, the findings that quote them): each is shown with its control characters escaped.
    auto t = [](const std::string& s) { return Tisknutelne(s); };
    std::ostringstream out;
    int problems = 0;
    // Device and machine findings both go through here, so the closing total covers both. For a
    // single port it can therefore be above zero while Zdrave is true.
    auto finding = [&](const TNalez& n) {
        out << "  " << Vypln(ORVA_TEXT("Doktor", "problem %1: %2"), {DruhTextem(n.druh), t(n.text)})
            << "\n";
        ++problems;
    };
    if (z.zarizeni.empty()) out << ORVA_TEXT("Doktor", "No serial device found.") << "\n";
    for (const TVysetreni& v : z.zarizeni) {
        out << t(v.path);
        // Zero stands for no COM number, as in the call from RadaProOtevreni.
        if (v.comPort) out << "  (COM" << v.comPort << ")";
        out << "\n";
        // The node is shown only when it differs from the path, as for a by-id link; the by-id
        // lines likewise leave out the name already printed as the heading.
        if (!v.node.empty() && v.node != v.path)
            out << "  " << Vypln(ORVA_TEXT("Doktor", "node: %1"), {t(v.node)}) << "\n";
        for (const std::string& b : v.byId)
            if (b != v.path) out << "  by-id: " << t(b) << "\n";
        if (!v.driver.empty())
            out << "  " << Vypln(ORVA_TEXT("Doktor", "driver: %1"), {t(v.driver)}) << "\n";
        if (!v.usbId.empty()) {
            out << "  USB: " << t(v.usbId);
            if (!v.product.empty()) out << " \"" << t(v.product) << "\"";
            if (!v.serial.empty()) out << ", serial number " << t(v.serial);
            out << "\n";
        }
        if (v.nalezy.empty()) out << "  " << ORVA_TEXT("Doktor", "no problem found") << "\n";
        for (const TNalez& n : v.nalezy) finding(n);
    }
    if (!z.nalezy.empty()) out << ORVA_TEXT("Doktor", "This machine") << "\n";
    for (const TNalez& n : z.nalezy) finding(n);
    if (problems == 0)
        out << ORVA_TEXT("Doktor", "No problem found.") << "\n";
    else if (problems == 1)
        out << ORVA_TEXT("Doktor", "1 problem found.") << "\n";
    else
        out << Vypln(ORVA_TEXT("Doktor", "%1 problems found."), {std::to_string(problems)}) << "\n";
    return out.str();
}

}  // namespace platform
