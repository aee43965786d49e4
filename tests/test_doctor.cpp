// The serial-port doctor over fake /sys, /dev, /proc and udev trees, and over real
// pseudo-terminals.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "CliRun.h"
#include "platform/Atribut.h"
#include "platform/Doktor.h"
#include "platform/Hlidac.h"
#include "platform/PortMap.h"
#include "platform/SerialPort.h"
#include "platform/Sysfs.h"
#include "platform/Tisknutelne.h"

namespace {

using Kinds = std::multiset<std::string>;

Kinds KindsOf(const std::vector<platform::TNalez>& nalezy) {
    Kinds k;
    for (const auto& n : nalezy) k.insert(platform::DruhTextem(n.druh));
    return k;
}

// A fake machine under ORVA_SYSROOT, laid out as the kernel lays out /sys (the class and bus
// folders are links into /sys/devices), with /dev nodes as plain files, an empty /proc of its
// own (so that the machine's real processes do not count) and udev's data folder.
class FakeMachine {
  public:
    FakeMachine() {
        root_ = dir_.path().toStdString();
        for (const char* d :
             {"/proc", "/dev/serial/by-id", "/run/udev/data", "/sys/class/tty",
              "/sys/bus/usb/devices", "/sys/bus/usb/drivers/ftdi_sio",
              "/sys/bus/usb/drivers/cp210x", "/sys/bus/usb/drivers/ch341",
              "/sys/bus/usb/drivers/cdc_acm", "/sys/bus/usb/drivers/usbfs",
              "/sys/bus/usb-serial/drivers/ftdi_sio", "/sys/bus/usb-serial/drivers/cp210x",
              "/sys/bus/usb-serial/drivers/ch341", "/sys/bus/usb-serial/devices",
              "/sys/bus/platform/drivers/serial8250", "/sys/devices/platform/serial8250/tty"})
            Dir(d);
        qputenv("ORVA_SYSROOT", dir_.path().toUtf8());
    }
    ~FakeMachine() { qunsetenv("ORVA_SYSROOT"); }

    const std::string& Root() const { return root_; }

    void Dir(const std::string& d) { QDir().mkpath(QString::fromStdString(root_ + d)); }
    void File(const std::string& f, const std::string& text) {
        Dir(f.substr(0, f.rfind('/')));
        std::ofstream(root_ + f) << text << "\n";
    }
    void Link(const std::string& target, const std::string& at) {
        Dir(at.substr(0, at.rfind('/')));
        ASSERT_EQ(::symlink((root_ + target).c_str(), (root_ + at).c_str()), 0) << at;
    }

    // A USB device at bus port `port` (e.g. "1-1") with one interface; the interface is bound
    // to `ifaceDriver` (none when empty), and when `tty` is given the USB serial driver made
    // that tty on it (usb-serial port device, tty class device, /dev node, by-id name).
    struct Usb {
        std::string port = "1-1", vendor = "0403", product = "6001", text = "FT232R USB UART",
                    serial = "A1B2C3", ifaceDriver = "ftdi_sio", serialDriver = "ftdi_sio",
                    tty = "ttyUSB0", latency, minor = "0";
    };
    void AddUsb(const Usb& u) {
        const std::string dev = "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + u.port;
        File(dev + "/idVendor", u.vendor);
        File(dev + "/idProduct", u.product);
        File(dev + "/product", u.text);
        File(dev + "/serial", u.serial);
        const std::string iface = dev + "/" + u.port + ":1.0";
        File(iface + "/bInterfaceNumber", "00");
        if (!u.ifaceDriver.empty())
            Link("/sys/bus/usb/drivers/" + u.ifaceDriver, iface + "/driver");
        Link(dev, "/sys/bus/usb/devices/" + u.port);
        Link(iface, "/sys/bus/usb/devices/" + u.port + ":1.0");
        if (u.tty.empty()) return;
        const bool acm = u.tty.rfind("ttyACM", 0) == 0;
        const std::string portDir = acm ? iface : iface + "/" + u.tty;
        if (!acm) {
            Link("/sys/bus/usb-serial/drivers/" + u.serialDriver, portDir + "/driver");
            Link(portDir, "/sys/bus/usb-serial/devices/" + u.tty);
        }
        if (!u.latency.empty()) File(portDir + "/latency_timer", u.latency);
        const std::string ttyDir = portDir + "/tty/" + u.tty;
        File(ttyDir + "/dev", (acm ? "166:" : "188:") + u.minor);
        Link(portDir, ttyDir + "/device");
        Link(ttyDir, "/sys/class/tty/" + u.tty);
        File("/dev/" + u.tty, "");
        Link("/dev/" + u.tty, "/dev/serial/by-id/usb-" + u.text + "_" + u.serial + "-if00-port0");
    }
    // A built-in port ttyS<n> with the UART type the kernel found (0: none there).
    void AddUart(int n, int type) {
        const std::string name = "ttyS" + std::to_string(n);
        const std::string ttyDir = "/sys/devices/platform/serial8250/tty/" + name;
        File(ttyDir + "/type", std::to_string(type));
        File(ttyDir + "/dev", "4:" + std::to_string(64 + n));
        Link("/sys/devices/platform/serial8250", ttyDir + "/device");
        if (!QFileInfo::exists(
                QString::fromStdString(root_ + "/sys/devices/platform/serial8250/driver")))
            Link("/sys/bus/platform/drivers/serial8250", "/sys/devices/platform/serial8250/driver");
        Link(ttyDir, "/sys/class/tty/" + name);
        File("/dev/" + name, "");
    }
    // A running process; with `holds`, it has that /dev node open as its descriptor 3.
    void AddProcess(int pid, const std::string& name, const std::string& holds = {}) {
        const std::string p = "/proc/" + std::to_string(pid);
        File(p + "/comm", name);
        Dir(p + "/fd");
        if (!holds.empty()) Link(holds, p + "/fd/3");
    }

  private:
    QTemporaryDir dir_;
    std::string root_;
};

platform::TIdentita Superuser() {
    platform::TIdentita who;
    who.uid = 0;
    return who;
}

// Each problem kind over the tree that shows it, and the trees that must show none.
// The device trees' root and paths as every part of the program looks them up: a link followed,
// a missing path kept as its own name by RealPath and empty from ResolvedPath.
TEST(Sysfs, RootAndPaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(QFile(dir.filePath("ttyUSB0")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(dir.filePath("ttyUSB0"), dir.filePath("by-id")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    const struct {
        std::string path, real, resolved, base;
    } rows[] = {
        {root + "/by-id", root + "/ttyUSB0", root + "/ttyUSB0", "by-id"},
        {root + "/./ttyUSB0", root + "/ttyUSB0", root + "/ttyUSB0", "ttyUSB0"},
        {root + "/dangling", root + "/dangling", "", "dangling"},
        {root + "/missing", root + "/missing", "", "missing"},
        {"ttyS0", "ttyS0", "", "ttyS0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(platform::RealPath(r.path), r.real);
        EXPECT_EQ(platform::ResolvedPath(r.path), r.resolved);
        EXPECT_EQ(platform::BaseName(r.path), r.base);
    }
    for (const auto& [env, want] : {std::pair{"/tmp/tree//", "/tmp/tree"}, {"/", ""}, {"", ""}}) {
        setenv("ORVA_SYSROOT", env, 1);
        EXPECT_EQ(platform::SysRoot(), want) << env;
    }
    unsetenv("ORVA_SYSROOT");
    EXPECT_EQ(platform::SysRoot(), "");
}

TEST(DoctorTrees, ProblemKinds) {
    using Usb = FakeMachine::Usb;
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> build;
        std::string device;  // the device asked for, under the root; empty: every device
        Kinds kinds;         // of that device (or of all devices)
        Kinds machine;
    };
    auto acm = [] {
        Usb u;
        u.vendor = "2341", u.product = "0043", u.text = "Uno", u.ifaceDriver = "cdc_acm";
        u.tty = "ttyACM0";
        return u;
    };
    const Case cases[] = {
        {"an FTDI adapter at 16 ms",
         [](FakeMachine& m) {
             Usb u;
             u.latency = "16";
             m.AddUsb(u);
         },
         "/dev/ttyUSB0",
         {"latency"},
         {}},
        {"an FTDI adapter at 1 ms",
         [](FakeMachine& m) {
             Usb u;
             u.latency = "1";
             m.AddUsb(u);
         },
         "/dev/ttyUSB0",
         {},
         {}},
        {"a CH340 with brltty running",
         [](FakeMachine& m) {
             Usb u;
             u.vendor = "1a86", u.product = "7523", u.text = "USB Serial";
             u.ifaceDriver = u.serialDriver = "ch341";
             m.AddUsb(u);
             m.AddProcess(812, "brltty");
         },
         "/dev/ttyUSB0",
         {"brltty"},
         {}},
        {"brltty running, only an Arduino (cdc_acm) present",
         [&](FakeMachine& m) {
             m.AddUsb(acm());
             m.AddProcess(812, "brltty");
         },
         "/dev/ttyACM0",
         {},
         {}},
        {"a CP2102 with ModemManager running",
         [](FakeMachine& m) {
             Usb u;
             u.vendor = "10c4", u.product = "ea60", u.text = "CP2102", u.ifaceDriver = "cp210x";
             u.serialDriver = "cp210x";
             m.AddUsb(u);
             m.AddProcess(640, "ModemManager");
         },
         "/dev/ttyUSB0",
         {"modemmanager"},
         {}},
        {"ModemManager running, the device carries ID_MM_DEVICE_IGNORE",
         [&](FakeMachine& m) {
             m.AddUsb(acm());
             m.AddProcess(640, "ModemManager");
             m.File("/run/udev/data/c166:0", "I:1234\nE:ID_MM_DEVICE_IGNORE=1\nG:systemd");
         },
         "/dev/ttyACM0",
         {},
         {}},
        {"ModemManager running, udev data of another device says ignore",
         [&](FakeMachine& m) {
             m.AddUsb(acm());
             m.AddProcess(640, "ModemManager");
             m.File("/run/udev/data/c166:1", "E:ID_MM_DEVICE_IGNORE=1");
         },
         "/dev/ttyACM0",
         {"modemmanager"},
         {}},
        {"ttyS1 without a UART",
         [](FakeMachine& m) { m.AddUart(1, 0); },
         "/dev/ttyS1",
         {"no-uart"},
         {}},
        {"ttyS0 with a 16550A", [](FakeMachine& m) { m.AddUart(0, 4); }, "/dev/ttyS0", {}, {}},
        {"a USB-7730 module with its own product id and no driver",
         [](FakeMachine& m) {
             Usb u;
             u.product = "fa2c", u.text = "USB-7730", u.ifaceDriver = "", u.tty = "";
             m.AddUsb(u);
         },
         "",
         {},
         {"unbound"}},
        {"a CH340 taken by brltty through usbfs",
         [](FakeMachine& m) {
             Usb u;
             u.vendor = "1a86", u.product = "7523", u.ifaceDriver = "usbfs", u.tty = "";
             m.AddUsb(u);
             m.AddProcess(812, "brltty");
         },
         "",
         {},
         {"brltty"}},
        {"an unbound device of a vendor that makes no serial chips",
         [](FakeMachine& m) {
             Usb u;
             u.vendor = "046d", u.product = "c52b", u.ifaceDriver = "", u.tty = "";
             m.AddUsb(u);
         },
         "",
         {},
         {}},
        {"minicom holds the adapter",
         [](FakeMachine& m) {
             m.AddUsb(Usb{});
             m.AddProcess(4242, "minicom", "/dev/ttyUSB0");
             m.AddProcess(4243, "bash", "/dev/null");
         },
         "/dev/ttyUSB0",
         {"busy"},
         {}},
        {"a device that is not there", [](FakeMachine&) {}, "/dev/ttyUSB3", {"missing"}, {}},
        {"every device: latency on one, no-uart ttyS is not listed",
         [](FakeMachine& m) {
             Usb u;
             u.latency = "16";
             m.AddUsb(u);
             m.AddUart(0, 4);
             m.AddUart(1, 0);
         },
         "",
         {"latency"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        c.build(m);
        const platform::TPosudek z =
            c.device.empty() ? platform::Vysetri(Superuser())
                             : platform::VysetriZarizeni(m.Root() + c.device, 0, Superuser());
        Kinds kinds;
        for (const auto& v : z.zarizeni)
            for (const auto& k : KindsOf(v.nalezy)) kinds.insert(k);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(KindsOf(z.nalezy), c.machine);
        EXPECT_EQ(z.Zdrave(), c.kinds.empty() && (!c.device.empty() || c.machine.empty()));
        for (const auto& v : z.zarizeni)
            for (const auto& n : v.nalezy)
                EXPECT_FALSE(n.text.empty()) << platform::DruhTextem(n.druh);
    }
}

// What a device's report says of it, and the fix each text gives, checked on one tree.
TEST(DoctorTrees, DeviceDetailsAndFixes) {
    FakeMachine m;
    FakeMachine::Usb u;
    u.latency = "16";
    m.AddUsb(u);
    FakeMachine::Usb module;
    module.port = "1-2", module.product = "fa2c", module.text = "USB-7730", module.tty = "";
    module.ifaceDriver = "";
    m.AddUsb(module);
    m.AddProcess(640, "ModemManager");
    m.AddProcess(4242, "minicom", "/dev/ttyUSB0");

    const platform::TPosudek z = platform::Vysetri(Superuser());
    ASSERT_EQ(z.zarizeni.size(), 1u);
    const platform::TVysetreni& v = z.zarizeni[0];
    EXPECT_EQ(v.node, m.Root() + "/dev/ttyUSB0");
    ASSERT_EQ(v.byId.size(), 1u);
    EXPECT_EQ(v.byId[0], m.Root() + "/dev/serial/by-id/usb-FT232R USB UART_A1B2C3-if00-port0");
    EXPECT_EQ(v.driver, "ftdi_sio");
    EXPECT_EQ(v.usbId, "0403:6001");
    EXPECT_EQ(v.product, "FT232R USB UART");
    EXPECT_EQ(v.serial, "A1B2C3");
    std::map<std::string, std::string> texts;
    for (const auto& n : v.nalezy) texts[platform::DruhTextem(n.druh)] = n.text;
    EXPECT_NE(texts["busy"].find("minicom (PID 4242)"), std::string::npos) << texts["busy"];
    EXPECT_NE(texts["latency"].find("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"),
              std::string::npos);
    EXPECT_NE(texts["latency"].find("16 ms"), std::string::npos);
    EXPECT_NE(texts["modemmanager"].find("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                                         "ENV{ID_MM_DEVICE_IGNORE}=\"1\""),
              std::string::npos)
        << texts["modemmanager"];
    ASSERT_EQ(z.nalezy.size(), 1u);
    EXPECT_NE(
        z.nalezy[0].text.find("echo 0403 fa2c | sudo tee /sys/bus/usb/drivers/ftdi_sio/new_id"),
        std::string::npos)
        << z.nalezy[0].text;
    EXPECT_NE(z.nalezy[0].text.find("ATTRS{idProduct}==\"fa2c\""), std::string::npos);
}

// Who may open a device, from its owner, group and mode and the user's groups: of the process,
// and of the group database (which a new login brings into the process).
TEST(DoctorTrees, PermissionAdvice) {
    FakeMachine m;
    m.AddUsb(FakeMachine::Usb{});
    const std::string node = m.Root() + "/dev/ttyUSB0";
    struct stat st {};
    ASSERT_EQ(::stat(node.c_str(), &st), 0);
    const gid_t group = st.st_gid;  // whatever group the test's files get
    const std::string name = getgrgid(group) ? getgrgid(group)->gr_name : std::to_string(group);
    struct Case {
        const char* name;
        mode_t mode;
        uid_t uid;
        std::vector<gid_t> groups, database;
        std::string says;  // empty: no permission problem
    };
    const Case cases[] = {
        {"in the group", 0660, 1000, {group}, {group}, ""},
        {"not in the group", 0660, 1000, {}, {}, "you are not in it: `sudo usermod -aG " + name},
        {"joined, not logged in again", 0660, 1000, {}, {group}, "log in again"},
        {"the owner", 0600, st.st_uid, {}, {}, ""},
        {"owner only, user in the group", 0600, 1000, {group}, {group}, "by its owner only"},
        {"open to all", 0666, 1000, {}, {}, ""},
        {"group may only read", 0640, 1000, {}, {group}, "by its owner only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(node.c_str(), c.mode), 0);
        platform::TIdentita who;
        who.uid = c.uid;
        who.groups = c.groups;
        who.databaseGroups = c.database;
        const auto z = platform::VysetriZarizeni(node, 0, who);
        ASSERT_EQ(z.zarizeni.size(), 1u);
        std::string text;
        for (const auto& n : z.zarizeni[0].nalezy)
            if (n.druh == platform::TDruh::Pristup) text = n.text;
        if (c.says.empty()) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_EQ(text.rfind("Permission denied: " + node, 0), 0u) << text;
        }
    }
}

// The command's text and JSON forms, exit statuses and usage errors.
TEST(DoctorTrees, Command) {
    FakeMachine m;
    FakeMachine::Usb u;
    u.latency = "16";
    m.AddUsb(u);
    m.AddUart(0, 4);
    m.AddUart(1, 0);

    const auto all = cli_run::RunCli({"doctor", "--json"});
    EXPECT_EQ(all.status, 1) << all.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(all.out.toUtf8()).object();
    const QJsonArray devices = report["devices"].toArray();
    ASSERT_EQ(devices.size(), 2) << all.out.toStdString();
    QJsonObject usb;
    for (const auto& d : devices)
        if (d.toObject()["driver"] == "ftdi_sio") usb = d.toObject();
    EXPECT_EQ(usb["usb"], "0403:6001");
    EXPECT_EQ(usb["by_id"].toArray().size(), 1);
    ASSERT_EQ(usb["problems"].toArray().size(), 1);
    EXPECT_EQ(usb["problems"].toArray()[0].toObject()["kind"], "latency");
    EXPECT_TRUE(report["problems"].toArray().isEmpty());

    const auto uart = cli_run::RunCli({"doctor", "--device", "/dev/ttyS0"});  // under the root
    EXPECT_EQ(uart.status, 0) << uart.out.toStdString();
    EXPECT_TRUE(uart.out.contains("driver: serial8250")) << uart.out.toStdString();
    EXPECT_TRUE(uart.out.contains("No problem found.")) << uart.out.toStdString();

    platform::SetComDevice(2, m.Root() + "/dev/ttyS1");
    const auto port = cli_run::RunCli({"--port", "2", "doctor"});
    platform::ClearComDevices();
    EXPECT_EQ(port.status, 1);
    EXPECT_TRUE(port.out.contains("(COM2)")) << port.out.toStdString();
    EXPECT_TRUE(port.out.contains("problem no-uart: ")) << port.out.toStdString();

    struct Usage {
        QStringList args;
        const char* says;
    };
    const Usage usage[] = {
        {{"doctor", "--port", "0"}, "--port wants a number from 1 to 255"},
        {{"doctor", "--port"}, "--port wants a value"},
        {{"doctor", "--port", "1", "--device", "/dev/ttyS0"}, "not both"},
        {{"doctor", "--baud", "9600"}, "not --baud"},
        {{"doctor", "extra"}, "not extra"},
    };
    for (const Usage& c : usage) {
        const auto r = cli_run::RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // A device that fails to open carries the doctor's finding in its detail line.
    const auto missing = cli_run::RunCli({"--device", "/dev/ttyUSB7", "identify"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(
        missing.err.contains("detail: /dev/ttyUSB7: cannot open: No such file or "
                             "directory: /dev/ttyUSB7 does not exist: the device is not "
                             "plugged in"))
        << missing.err.toStdString();
    // "doctor" as an option's value is not the command.
    const auto notDoctor = cli_run::RunCli({"--device", "doctor", "identify"});
    EXPECT_NE(notDoctor.status, 0);
    EXPECT_FALSE(notDoctor.out.contains("No problem found"));
}

// A pseudo-terminal pair with the slave's path.
struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[128];
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
};

// A child process that keeps what it inherited open, with or without the master side, until
// it is ended; ready once the constructor returns.
class Holder {
  public:
    Holder(const Pty& pty, bool keepMaster) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!keepMaster) ::close(pty.master);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) _exit(1);
            for (;;) ::pause();
        }
        char byte;
        if (pid_ > 0 && ::read(ready[0], &byte, 1) != 1) pid_ = -1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// Another process that holds a real pseudo-terminal's slave is named; one that also holds its
// master (as the simulator does) is not; this process itself never counts.
TEST(DoctorPty, BusyHolders) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    EXPECT_TRUE(platform::Drzitele(pty.path).empty());  // held by this process only
    {
        const Holder simulator(pty, true);
        ASSERT_GT(simulator.Pid(), 0);
        EXPECT_TRUE(platform::Drzitele(pty.path).empty());
    }
    const Holder cat(pty, false);
    ASSERT_GT(cat.Pid(), 0);
    const auto holders = platform::Drzitele(pty.path);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, cat.Pid());
    EXPECT_FALSE(holders[0].name.empty());

    const auto doctor = cli_run::RunCli({"doctor", "--device", QString::fromStdString(pty.path)});
    EXPECT_EQ(doctor.status, 1);
    EXPECT_TRUE(doctor.out.contains(
        QStringLiteral("problem busy: %1 is in use: ").arg(QString::fromStdString(pty.path))))
        << doctor.out.toStdString();
    EXPECT_TRUE(doctor.out.contains(QStringLiteral("(PID %1)").arg(cat.Pid())));

    // The connection is refused before the port is opened, with 113 and the holder named.
    const auto identify =
        cli_run::RunCli({"--device", QString::fromStdString(pty.path), "identify"});
    EXPECT_EQ(identify.status, 1);
    EXPECT_TRUE(identify.err.contains("(113)")) << identify.err.toStdString();
    EXPECT_TRUE(identify.err.contains(QStringLiteral("already in use by another program: ")))
        << identify.err.toStdString();
    EXPECT_TRUE(identify.err.contains(QStringLiteral("(PID %1) holds it").arg(cat.Pid())))
        << identify.err.toStdString();
}

// The simulator as a separate process, used as the README shows: its own hold on the slave is
// no reason to refuse the port.
TEST(DoctorPty, SimulatorInAnotherProcessIsNotBusy) {
    QTemporaryDir dir;
    const std::string link = dir.filePath("kx").toStdString();
    const pid_t sim = ::fork();
    if (sim == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(ORVA_SIM, ORVA_SIM, "--link", link.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && ::access(link.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto identify = cli_run::RunCli({"--device", QString::fromStdString(link), "identify"});
    const auto doctor = cli_run::RunCli({"doctor", "--device", QString::fromStdString(link)});
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    EXPECT_EQ(identify.status, 0) << identify.err.toStdString();
    EXPECT_TRUE(identify.out.startsWith("KX-3916")) << identify.out.toStdString();
    EXPECT_FALSE(doctor.out.contains("busy")) << doctor.out.toStdString();
}

// Runs f in a child that has dropped to the user nobody (no supplementary groups) and gives
// what it wrote; none when this process may not switch users.
std::optional<std::string> AsNobody(const std::function<std::string()>& f) {
    if (::geteuid() != 0) return std::nullopt;
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        const std::string text = f();
        if (::write(fds[1], text.data(), text.size()) < 0) _exit(4);
        _exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// A real pseudo-terminal of group tty that nobody is not in: the doctor and the failed open
// both name the group and the fix.
TEST(DoctorPty, PermissionAsAnUnprivilegedUser) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    const group* tty = ::getgrnam("tty");
    if (::geteuid() != 0 || !tty) GTEST_SKIP() << "needs root to become nobody, and group tty";
    ASSERT_EQ(::chown(pty.path.c_str(), 0, tty->gr_gid), 0);
    ASSERT_EQ(::chmod(pty.path.c_str(), 0660), 0);
    const auto seen = AsNobody([&] {
        std::string out;
        const auto z = platform::VysetriZarizeni(pty.path, 0, platform::TIdentita::Current());
        for (const auto& n : z.zarizeni.at(0).nalezy)
            out += platform::DruhTextem(n.druh) + ": " + n.text + "\n";
        platform::SerialPort port;
        out += port.Open(pty.path) ? std::string("opened\n") : "open: " + port.LastError() + "\n";
        return out;
    });
    ASSERT_TRUE(seen.has_value());
    const std::string advice = "belongs to group tty; you are not in it: `sudo usermod -aG tty";
    EXPECT_NE(seen->find("permission: Permission denied: " + pty.path + " " + advice),
              std::string::npos)
        << *seen;
    EXPECT_NE(seen->find("open: Permission denied: " + pty.path + " " + advice), std::string::npos)
        << *seen;
    EXPECT_EQ(seen->find("opened"), std::string::npos);
}

}  // namespace

namespace {

// The watcher wakes for serial nodes and by-id names that come and go, also after the by-id
// folder went with its last name and came back, and not for other names in /dev.
TEST(DevicesWatch, Watcher) {
    FakeMachine m;
    platform::THlidac h;
    ASSERT_TRUE(h.Ok());
    EXPECT_FALSE(h.Cekej(0));
    m.AddUsb(FakeMachine::Usb{});
    EXPECT_TRUE(h.Cekej(2000));
    m.File("/dev/null2", "");
    EXPECT_FALSE(h.Cekej(50));
    const QString byId = QString::fromStdString(m.Root() + "/dev/serial/by-id");
    ASSERT_TRUE(QDir(byId).removeRecursively());
    EXPECT_TRUE(h.Cekej(2000));
    m.Link("/dev/ttyUSB0", "/dev/serial/by-id/usb-again");
    EXPECT_TRUE(h.Cekej(2000));
    ASSERT_TRUE(QFile::remove(byId + "/usb-again"));
    EXPECT_TRUE(h.Cekej(2000));  // the folder that came back is watched
    ASSERT_TRUE(QFile::remove(QString::fromStdString(m.Root() + "/dev/ttyUSB0")));
    EXPECT_TRUE(h.Cekej(2000));
}

// One line of the child's output, or empty after five seconds without one.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (line.empty() || line.back() != '\n') {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1) return {};
        line += c;
    }
    return line;
}

// orva-cli devices --watch as its own process: the list, then a line as a device comes and
// goes, until Ctrl-C.
TEST(DevicesWatch, CommandFollowsPlugging) {
    FakeMachine m;
    m.AddUsb(FakeMachine::Usb{});
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t cli = ::fork();
    if (cli == 0) {
        ::dup2(pipeFds[1], 1);
        ::execl(ORVA_CLI, ORVA_CLI, "devices", "--watch", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(pipeFds[1]);
    const std::string usb0 = m.Root() + "/dev/ttyUSB0";
    const std::string first = ReadLine(pipeFds[0]);
    EXPECT_EQ(first.rfind("+ " + usb0 + "  " + m.Root() + "/dev/serial/by-id/", 0), 0u) << first;
    EXPECT_NE(first.find("\"FT232R USB UART\"  A1B2C3"), std::string::npos) << first;

    FakeMachine::Usb second;
    second.port = "1-2", second.tty = "ttyUSB1", second.minor = "1", second.serial = "Z9";
    m.AddUsb(second);
    const std::string usb1 = m.Root() + "/dev/ttyUSB1";
    const std::string added = ReadLine(pipeFds[0]);
    EXPECT_EQ(added.rfind("+ " + usb1, 0), 0u) << added;
    ASSERT_TRUE(QFile::remove(QString::fromStdString(usb1)));
    // The by-id name is made after the node: seen late, it is a change of its own.
    std::string removed = ReadLine(pipeFds[0]);
    while (removed.rfind("~ " + usb1, 0) == 0) removed = ReadLine(pipeFds[0]);
    EXPECT_EQ(removed.rfind("- " + usb1, 0), 0u) << removed;

    ::kill(cli, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);
    ::close(pipeFds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The list without --watch, as text and JSON, and its usage errors.
TEST(DevicesWatch, List) {
    FakeMachine m;
    m.AddUsb(FakeMachine::Usb{});
    m.AddUart(0, 4);
    const auto text = cli_run::RunCli({"devices"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.count('\n'), 2) << text.out.toStdString();
    EXPECT_FALSE(text.out.contains("+ "));
    const auto json = cli_run::RunCli({"devices", "--json"});
    const QJsonArray devices =
        QJsonDocument::fromJson(json.out.toUtf8()).object()["devices"].toArray();
    ASSERT_EQ(devices.size(), 2) << json.out.toStdString();
    EXPECT_EQ(devices[1].toObject()["serial"], "A1B2C3") << json.out.toStdString();
    const auto bad = cli_run::RunCli({"devices", "--port", "1"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("not --port")) << bad.err.toStdString();
}

}  // namespace

namespace {

// ---- Text from devices and files ---------------------------------------------------------------

// Control characters (and stray bytes) of outside text are shown as \xNN, a backslash doubled;
// everything else, other scripts included, stays as it is.
TEST(OutsideText, ControlCharactersEscaped) {
    struct Row {
        std::string in, out;
    } rows[] = {
        {"FT232R USB UART", "FT232R USB UART"},
        {"Evil\x1b[31mRed\x07", "Evil\\x1B[31mRed\\x07"},
        {"tab\tline\nend\r\x7f", "tab\\x09line\\x0Aend\\x0D\\x7F"},
        {"a\\b", "a\\\\b"},
        {"\xc5\xbdlu\xc5\xa5ou\xc4\x8dk\xc3\xbd", "\xc5\xbdlu\xc5\xa5ou\xc4\x8dk\xc3\xbd"},
        {"C1 \xc2\x9b"
         "2J",
         "C1 \\x9B2J"},  // U+009B, the one-character CSI
        {"stray \xff\xfe and cut \xc5", "stray \\xFF\\xFE and cut \\xC5"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(platform::Tisknutelne(std::string_view(r.in)), r.out);
        const QString q = QString::fromUtf8(r.in.data(), static_cast<qsizetype>(r.in.size()));
        if (q.toUtf8() == QByteArray::fromStdString(r.in)) {  // valid UTF-8: the same either way
            EXPECT_EQ(platform::Tisknutelne(q).toStdString(), r.out);
        }
    }
}

// A USB adapter's product and serial number (and the by-id name made of them) reach the terminal
// escaped in doctor's and devices' text; their JSON keeps the true strings.
TEST(DoctorTrees, DeviceTextsEscaped) {
    FakeMachine m;
    FakeMachine::Usb u;
    u.text = "Evil\x1b[31mRed";
    u.serial = "S\x07N\\1";
    m.AddUsb(u);
    for (const char* command : {"doctor", "devices"}) {
        const auto text = cli_run::RunCli({command});
        EXPECT_TRUE(text.out.contains("Evil\\x1B[31mRed")) << text.out.toStdString();
        EXPECT_TRUE(text.out.contains("S\\x07N\\\\1")) << text.out.toStdString();
        EXPECT_FALSE(text.out.contains(QChar(0x1B)) || text.out.contains(QChar(0x07)))
            << text.out.toStdString();
        const auto json = cli_run::RunCli({command, "--json"});
        const QJsonObject device =
            QJsonDocument::fromJson(json.out.toUtf8()).object()["devices"].toArray()[0].toObject();
        EXPECT_EQ(device["product"].toString().toStdString(), u.text) << json.out.toStdString();
        EXPECT_EQ(device["serial"].toString().toStdString(), u.serial);
    }
}

// Attributes are read up to the kernel's page and from regular files only: a tree may link one
// to /dev/zero (which never ends) or put a FIFO there (which waits for a writer).
TEST(DoctorTrees, AttributesBoundedAndFromRegularFilesOnly) {
    FakeMachine m;
    m.AddUsb(FakeMachine::Usb{});
    const std::string usb = m.Root() + "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    const std::string product = usb + "/product", serial = usb + "/serial";
    ASSERT_EQ(::unlink(product.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", product.c_str()), 0);
    ASSERT_EQ(::unlink(serial.c_str()), 0);
    ASSERT_EQ(::mkfifo(serial.c_str(), 0600), 0);
    m.File("/attr/lines", "first\r\nsecond");
    m.File("/attr/long", std::string(10000, 'x'));
    m.Dir("/attr/folder");

    // Should a read wait on the FIFO after all, a writer lets it go and the test fails.
    std::atomic<bool> done{false}, stuck{false};
    std::thread guard([&] {
        for (int i = 0; i < 1000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        stuck = true;
        const int fd = ::open(serial.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const platform::TPosudek z = platform::Vysetri(Superuser());
    const auto devices = cli_run::RunCli({"devices", "--json"});
    const std::string fifo = platform::CtiMalySoubor(serial);
    done = true;
    guard.join();
    EXPECT_FALSE(stuck);
    EXPECT_EQ(fifo, "");
    ASSERT_EQ(z.zarizeni.size(), 1u);
    EXPECT_EQ(z.zarizeni[0].product, "");
    EXPECT_EQ(z.zarizeni[0].serial, "");
    EXPECT_EQ(z.zarizeni[0].usbId, "0403:6001");
    const QJsonObject device =
        QJsonDocument::fromJson(devices.out.toUtf8()).object()["devices"].toArray()[0].toObject();
    EXPECT_TRUE(device["product"].isNull()) << devices.out.toStdString();

    struct Row {
        std::string path, firstLine;
        std::size_t size;
    } rows[] = {
        {"/attr/lines", "first", 14},
        {"/attr/long", std::string(platform::kAtributMax, 'x'), platform::kAtributMax},
        {"/attr/folder", "", 0},
        {"/attr/missing", "", 0},
        {"/dev/ttyUSB0", "", 1},  // the fake tree's node is a file holding a line end
    };
    for (const Row& r : rows) {
        EXPECT_EQ(platform::Atribut(m.Root() + r.path), r.firstLine) << r.path;
        EXPECT_EQ(platform::CtiMalySoubor(m.Root() + r.path).size(), r.size) << r.path;
    }
}

// ---- devices --watch ---------------------------------------------------------------------------

// orva-cli devices --watch as its own process, its output and errors on pipes; ended by SIGKILL
// if a test leaves it running.
class WatchProcess {
  public:
    explicit WatchProcess(bool json = false) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execl(ORVA_CLI, ORVA_CLI, "devices", "--watch", json ? "--json" : nullptr,
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~WatchProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    std::string Out() { return ReadLine(out_); }
    std::string Err() { return ReadLine(err_); }
    // The exit status after signal sig (0: none sent), -1 when it did not exit by itself.
    int End(int sig) {
        if (sig) ::kill(pid_, sig);
        int status = 0;
        const pid_t pid = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
};

// udev makes the by-id name after the node: the device is listed without it, then reported
// again when it comes.
TEST(DevicesWatch, ByIdNameThatComesAfterTheNode) {
    for (const bool json : {false, true}) {
        FakeMachine m;
        m.AddUsb(FakeMachine::Usb{});
        const std::string byIdName = "/dev/serial/by-id/usb-FT232R USB UART_A1B2C3-if00-port0";
        ASSERT_EQ(::unlink((m.Root() + byIdName).c_str()), 0);
        WatchProcess cli(json);
        const std::string first = cli.Out();
        EXPECT_NE(first.find(m.Root() + "/dev/ttyUSB0"), std::string::npos) << first;
        EXPECT_EQ(first.find("by-id"), std::string::npos) << first;
        m.Link("/dev/ttyUSB0", byIdName);
        const std::string changed = cli.Out();
        if (json) {
            const QJsonObject o =
                QJsonDocument::fromJson(QByteArray::fromStdString(changed)).object();
            EXPECT_EQ(o["event"], "changed") << changed;
            EXPECT_EQ(o["device"].toObject()["by_id"].toString().toStdString(),
                      m.Root() + byIdName);
        } else {
            EXPECT_EQ(changed.rfind("~ " + m.Root() + "/dev/ttyUSB0  " + m.Root() + byIdName, 0),
                      0u)
                << changed;
        }
        EXPECT_EQ(cli.End(SIGINT), 0);
    }
}

// A watch that cannot begin, or whose folder goes away, says so and ends with status 1.
TEST(DevicesWatch, LostFolderEndsTheWatch) {
    FakeMachine m;
    m.AddUsb(FakeMachine::Usb{});
    WatchProcess cli;
    EXPECT_FALSE(cli.Out().empty());
    ASSERT_TRUE(QDir(QString::fromStdString(m.Root() + "/dev")).removeRecursively());
    const std::string said = cli.Err();
    EXPECT_EQ(said, "orva-cli: devices --watch: " + m.Root() +
                        "/dev went away; the devices are no longer followed\n");
    EXPECT_EQ(cli.End(0), 1);

    const auto never = cli_run::RunCli({"devices", "--watch"});  // /dev is gone already
    EXPECT_EQ(never.status, 1);
    EXPECT_TRUE(never.err.startsWith(QString::fromStdString(
        "orva-cli: devices --watch: cannot watch " + m.Root() + "/dev: No such file")))
        << never.err.toStdString();
    EXPECT_TRUE(never.out.isEmpty());
}

// ---- orva-sim's file options -------------------------------------------------------------------

// orva-sim with the arguments given: its exit status and first line of errors once it refused,
// or -1 and its first line of output when it serves (then it is ended).
std::pair<int, std::string> Simulator(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {-2, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        std::vector<char*> argv{const_cast<char*>(ORVA_SIM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ORVA_SIM, argv.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Either a line on the output (serving) or one on the errors (refused) comes first.
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    ::poll(p, 2, 5000);
    std::pair<int, std::string> result;
    if (p[0].revents & POLLIN) {
        result = {-1, ReadLine(out[0])};
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    } else {
        result.second = ReadLine(err[0]);
        // A refusal ends the program at once; one that goes on serving is ended here.
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 500 && ended == 0; ++i) {
            ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        result.first = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    ::close(out[0]);
    ::close(err[0]);
    return result;
}

// --config is read as orva-cli reads a configuration (no more than 1 MiB); --link replaces a
// symbolic link only, and a file that is there is left as it was.
TEST(SimulatorFiles, ConfigBoundedAndLinkReplacesOnlyLinks) {
    const auto zero = Simulator({"--config", "/dev/zero"});
    EXPECT_EQ(zero.first, 2);
    EXPECT_EQ(zero.second, "orva-sim: /dev/zero is larger than 1 MiB: not a configuration\n");

    QTemporaryDir dir;
    const std::string file = dir.filePath("notes.txt").toStdString();
    std::ofstream(file) << "keep me\n";
    const auto onFile = Simulator({"--link", file});
    EXPECT_EQ(onFile.first, 2);
    EXPECT_EQ(onFile.second,
              "orva-sim: --link: " + file + " is a file, not a symbolic link; not replaced\n");
    std::ifstream kept(file);
    std::string line;
    EXPECT_TRUE(std::getline(kept, line) && line == "keep me");
    const auto onFolder = Simulator({"--link", dir.path().toStdString()});
    EXPECT_EQ(onFolder.first, 2);
    EXPECT_NE(onFolder.second.find("is a folder, not a symbolic link"), std::string::npos)
        << onFolder.second;

    // An old link is replaced by one to the terminal, which goes again at the end.
    const std::string link = dir.filePath("kx").toStdString();
    ASSERT_EQ(::symlink("/nowhere", link.c_str()), 0);
    const auto serving = Simulator({"--link", link});
    EXPECT_EQ(serving.first, -1);
    EXPECT_EQ(serving.second.rfind("/dev/pts/", 0), 0u) << serving.second;
    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
}

}  // namespace
