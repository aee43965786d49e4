// orva-cli: identify, raw requests, read and write of a converter from the command line.
#pragma once

#include <signal.h>

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "cli/ZivyRadek.h"
#include "converters/Denik.h"
#include "converters/Volby.h"
#include "data/Dekl.h"
#include "link/Zastaveni.h"

namespace Cli {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 link or device failure or an output that could not be written, 2 bad usage.
// The commands that talk to a converter run under the guard (Straz).
int Run(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

// ---- What the fleet commands share with the others ---------------------------------------------

// The options and connecting by them are the core's, shared with the desktop program's fleet.
using Volby::ConnectLink;
using Volby::DisconnectLink;
using Volby::FileError;
using Volby::Jednou;
using Volby::LinkProblem;
using Volby::Number;
using Volby::Options;
using Volby::Parse;
using Volby::ReadConfiguration;
using Volby::ReadInput;
using Volby::UsageError;

// The usage lines (shown after a usage error) and the rest of --help; the link options' lines
// come from the core's table of them.
QString Usage();
QString Help();

void Print(std::FILE* f, const QString& text);

// Flushes out: 0 when everything printed to it has reached it, else the system's reason (EIO when
// it gives none). The first reason of a run is kept, so that a later check tells the same one.
int OutputError(std::FILE* out);

// The guard of a run that talks to converters, set up once by Run for every such command. While
// one lives (and is on): SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file over
// its size limit fails the write that met it (and is reported) instead of ending the program in
// the middle of a converter's write; SIGINT, SIGTERM and SIGHUP (the terminal closed, the ssh
// session dropped) ask the run's links to stop (Zastaveni): each hears it before its next request
// and while it waits for a reply, in every phase from the connect on. The previous handling comes
// back when it goes.
class Straz {
  public:
    explicit Straz(bool on);
    ~Straz();
    Straz(const Straz&) = delete;
    Straz& operator=(const Straz&) = delete;

  private:
    bool on_;
    struct sigaction previous_[5]{};
};
// The stop that the guard's signals ask, for the links of the run to carry (never null).
std::shared_ptr<Uxxx730_dekl::TZastaveni> Zastaveni();
// The signal that asked the run to stop (SIGINT, SIGTERM or SIGHUP), 0 while none has.
int StopSignal();
// Who stopped it, for the messages: "Ctrl-C", "SIGTERM", "SIGHUP".
QString StopText();
// The exit status of a stopped run: 128 plus the signal.
int StopStatus();

// ---- The transaction log and a converter by its inventory name ---------------------------------

// --log FILE, --log-max MB, --inventory FILE and --converter NAME of a command line.
struct VolbyDeniku {
    QString soubor;
    std::uint64_t limit = Denik::kVychoziLimit;  // bytes
    QString inventar, prevodnik;
};
// Takes those options off the command line into *d; the rest of it is returned. Bad values are
// a UsageError.
QStringList VyjmiDenik(const QStringList& args, VolbyDeniku* d);
// Opens the log of the options (null without --log); one that cannot be opened is a FileError.
std::shared_ptr<Denik::TSoubor> OtevriDenik(const VolbyDeniku& d);
// The run's exit status once it is over: a log that lost lines is told on err and makes a success
// a failure (1).
int KonecDeniku(const std::shared_ptr<Denik::TSoubor>& denik, int status, std::FILE* err);

// orva-cli fleet plan|backup|apply INVENTORY ...: args without "fleet".
int Fleet(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in);

// orva-cli schema [NAME]: the JSON Schema of a file or report the program reads or writes, or
// with no name the list of them; args without "schema".
int Schema(const QStringList& args, std::FILE* out, std::FILE* err);
// The names that Schema takes, and the file each is installed as.
QStringList SchemaNames();
// The schema's text, empty for an unknown name.
QByteArray SchemaText(const QString& name);

// orva-cli __complete WHAT [ARG...]: the words that the shell's completion offers (one a line),
// taken from the table of commands and the program's other tables; args without "__complete".
int Doplnovani(const QStringList& args, std::FILE* out);

}  // namespace Cli
