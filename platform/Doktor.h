// The serial-port doctor: what keeps a user from a serial device, found without opening it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Only declared: the doctor's findings are built without Qt (the links ask it why a port does not
// open); its JSON is the core's (platform/Posudek.cpp).
class QByteArray;

namespace platform {

struct TSerialDevice;

// The kinds of problem the doctor finds; their names in reports are DruhTextem's.
enum class TDruh {
    Pristup,       // "permission": the user may not open it
    BezUartu,      // "no-uart": a ttyS name without a UART behind it
    Chybi,         // "missing": the path does not exist
    Obsazeno,      // "busy": another program holds it
    Brltty,        // "brltty": brltty took it
    ModemManager,  // "modemmanager": ModemManager may probe it
    Latence,       // "latency": the FTDI latency timer is high
    BezOvladace,   // "unbound": a USB serial chip no driver took
};
// The name of a kind in the text and JSON reports ("no-uart").
std::string DruhTextem(TDruh druh);
inline constexpr TDruh kDruhy[] = {TDruh::Pristup,  TDruh::BezUartu,   TDruh::Chybi,
                                   TDruh::Obsazeno, TDruh::Brltty,     TDruh::ModemManager,
                                   TDruh::Latence,  TDruh::BezOvladace};

// One problem found, with what to do about it. Kinds: "permission", "busy", "brltty",
// "modemmanager", "latency", "no-uart", "missing" (for a device), "unbound" and "brltty" (for
// the machine).
struct TNalez {
    TDruh druh;
    std::string text;  // what is wrong and how to fix it, in one paragraph
};

// One serial device as the doctor saw it.
struct TVysetreni {
    std::string path;               // as asked for or listed (a by-id name when mapped so)
    std::string node;               // the node it resolves to, e.g. /dev/ttyUSB0
    std::vector<std::string> byId;  // its /dev/serial/by-id names
    std::string driver;             // kernel driver, e.g. ftdi_sio, cdc_acm, serial8250
    std::string usbId;              // USB vendor:product, e.g. 0403:6001, when on USB
    std::string product, serial;    // USB product text and serial number
    unsigned comPort = 0;           // the COM number mapped to it, 0 none
    std::vector<TNalez> nalezy;
};

// The whole report: the devices looked at and the machine's own problems.
struct TPosudek {
    std::vector<TVysetreni> zarizeni;
    std::vector<TNalez> nalezy;
    // Whether anything is wrong with what was asked: a device's problem, or for the whole
    // machine also a machine problem.
    bool jedenDotaz = false;  // one device was asked for
    bool Zdrave() const;
};

// Who the checks are made for: a user id, the groups of the running process and the groups
// the group database gives the user (they differ until the user logs in again).
struct TIdentita {
    uid_t uid = 0;
    std::string user;
    std::vector<gid_t> groups;          // of the process (getgroups and the primary group)
    std::vector<gid_t> databaseGroups;  // from the group database (getgrouplist)
    bool current = false;               // this process: access() has the last word (ACLs)
    static TIdentita Current();
};

// A process other than this one that holds a device open.
struct TDrzitel {
    int pid = 0;
    std::string name;  // from /proc/PID/comm
};

// Every serial device present (as ListSerialDevices finds them) and the machine's problems.
TPosudek Vysetri(const TIdentita& who);
// The same over the devices given.
TPosudek Vysetri(const TIdentita& who, const std::vector<TSerialDevice>& devices);
// One device, with the COM number it was asked by (0 for a path), and the machine's problems.
TPosudek VysetriZarizeni(const std::string& path, unsigned comPort, const TIdentita& who);

// The processes other than this one that hold the device open, from /proc/*/fd. A process that
// holds the master side of the pseudo-terminal (the simulator serving it) is not counted as a
// holder of its slave side.
std::vector<TDrzitel> Drzitele(const std::string& path);
// What the busy problem says of a device's holders, e.g. "cat (PID 1234) holds it: end that
// program ..." (empty for none).
std::string TextDrzitelu(const std::vector<TDrzitel>& holders);

// The doctor's advice for a device that failed to open with errno err: the texts of its
// permission, no-uart or missing problems, joined; empty when it has none.
std::string RadaProOtevreni(const std::string& path, int err);

// The report as text for a person and as one JSON object.
std::string Text(const TPosudek& z);
QByteArray Json(const TPosudek& z);

}  // namespace platform
