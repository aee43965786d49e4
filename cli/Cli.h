// orva-cli: identify, raw requests, read and write of a converter from the command line.
#pragma once

#include <signal.h>

#include <QByteArray>
#include <QStringList>
#include <cstdio>

#include "data/Dekl.h"

namespace Cli {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 link or device failure, 2 bad usage.
int Run(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

// ---- What the fleet commands share with the others ---------------------------------------------

// Why link options (as on the command line, e.g. "--interface", "com", "--port", "3") cannot be
// used, or an empty text when they can.
QString LinkProblem(const QStringList& linkArgs);
// Connects the record with the link options as the command line does (comPort, when not 0, is
// the COM port number that a --device path is reached by). False with the reason in *why.
bool ConnectLink(const QStringList& linkArgs, Dekl::TData* dat, QString* why, unsigned comPort = 0);
// Closes the record's link.
void DisconnectLink(Dekl::TData* dat);
// A file's contents, or standard input's for "-" (at most 1 MiB). False with the reason.
bool ReadInput(const QString& file, std::FILE* in, QByteArray* data, QString* why);
void Print(std::FILE* f, const QString& text);

// While one lives, SIGINT and SIGTERM ask a write to stop between two registers instead of ending
// the program in the middle of one; the previous handling comes back when it ends.
class ZastaveniZapisu {
  public:
    ZastaveniZapisu();
    ~ZastaveniZapisu();
    ZastaveniZapisu(const ZastaveniZapisu&) = delete;
    ZastaveniZapisu& operator=(const ZastaveniZapisu&) = delete;

  private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};
// The signal that asked a write to stop (SIGINT or SIGTERM), 0 while none has.
int StopSignal();

// orva-cli fleet plan|backup|apply INVENTORY ...: args without "fleet".
int Fleet(const QStringList& args, std::FILE* out, std::FILE* err, std::FILE* in);

}  // namespace Cli
