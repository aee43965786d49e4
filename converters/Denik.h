// The transaction log to file: one JSON line per link transaction, appended, rotated at a size.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "link/Uxxx730_dekl.h"
#include "platform/AppendFile.h"

namespace Denik {

// The limit of a log file when none is given: 64 MiB.
inline constexpr std::uint64_t kVychoziLimit = 64ull << 20;

// One log file, appended to by the rules of every appended file (platform/AppendFile.h): only a
// regular file, never through a symbolic link, never waiting on a FIFO, each line whole or not at
// all. Every line is built whole and written under the file's exclusive lock, so that threads and
// other programs logging to the same file never mix their lines, and a line that a full disk cut
// short is taken back before anyone appends after it. Before a line would take the file past its
// limit the file is renamed to FILE.1 (an older FILE.1 goes) and begun afresh; a writer that
// finds the file renamed under it follows to the new one. A line is never dropped while the disk
// takes it: at worst the file is rotated twice.
class TSoubor {
  public:
    // Opens (creates) the file for appending; null with the reason in *why when it cannot or
    // must not (not a regular file).
    static std::shared_ptr<TSoubor> Otevri(const QString& cesta, std::uint64_t limit, QString* why);
    ~TSoubor();
    TSoubor(const TSoubor&) = delete;
    TSoubor& operator=(const TSoubor&) = delete;

    // Appends one line (its newline included), whole or not at all. False when it could not be
    // written; the first such reason is kept (Chyba).
    bool Zapis(const QByteArray& radek);
    // Why a line could not be written, empty while every line was.
    QString Chyba() const;
    const QString& Cesta() const { return cesta_; }

  private:
    TSoubor(QString cesta, std::uint64_t limit) : cesta_(std::move(cesta)), limit_(limit) {}
    bool OtevriSoubor(QString* why);
    // Rotates when the line would take the file past the limit, and follows a file that another
    // writer rotated meanwhile. Called under the mutex. Leaves the file to write to locked in
    // *zamek, for the line's write.
    void Pripravit(std::size_t delka, std::optional<platform::AppendLock>* zamek);

    const QString cesta_;
    const std::uint64_t limit_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    QString chyba_;
};

// What one transaction leaves in the log.
struct TTransakce {
    std::int64_t utcMs = 0;  // when it began, ms since 1970-01-01 UTC
    QString rozhrani;        // the command line's name of the interface: "com"
    QString linka;           // what the link reached: a device, host:port, a module, a card
    std::uint32_t adresa = 0;
    Uxxx730_dekl::TZprava zprava;  // the link's log entry of the transaction
    QString text;                  // the message of its result code
};

// The line of a transaction: {"time":..., "interface":..., "link":..., "address":...,
// "request":..., "reply":..., "result":..., "text":..., "line_ms":..., "total_ms":...} and a
// newline. The request and the reply are the bytes that the link's log entry keeps.
QByteArray Radek(const TTransakce& t);
// "2026-12-16T06:15:02.123Z".
QString CasUtc(std::int64_t utcMs);

// The file that every transaction of this process is logged to (null: none, the default). The
// command line sets it for a run, the link monitor while its toggle is on.
void Nastav(std::shared_ptr<TSoubor> soubor);
std::shared_ptr<TSoubor> Aktualni();

// While one lives the file is the process's log; the previous one comes back when it ends.
class Zapnuto {
  public:
    explicit Zapnuto(std::shared_ptr<TSoubor> soubor);
    ~Zapnuto();
    Zapnuto(const Zapnuto&) = delete;
    Zapnuto& operator=(const Zapnuto&) = delete;

  private:
    std::shared_ptr<TSoubor> predchozi_;
};

}  // namespace Denik
