// A pseudo-terminal of a given width for the tests of live lines, and what they drew on it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <vector>

#include "cli/ZivyRadek.h"

namespace terminal {

// The slave side as a FILE* to write to (a terminal for isatty), the master side to read.
struct UzkyTerminal {
    explicit UzkyTerminal(unsigned short columns) {
        winsize ws{};
        ws.ws_col = columns;
        ws.ws_row = 24;
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) == 0) file = ::fdopen(slave, "w");
    }
    ~UzkyTerminal() {
        if (file) std::fclose(file);
        if (master >= 0) ::close(master);
    }
    // What was written so far (the slave's buffer holds a few kilobytes: enough for a test).
    QByteArray Drain() {
        if (file) std::fflush(file);
        QByteArray all;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return all;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) return all;
            all.append(buf, n);
        }
    }
    int master = -1, slave = -1;
    std::FILE* file = nullptr;
};

// The lines drawn to be redrawn in place ("\r\033[K" and what follows, up to the next line end
// or return), each as the columns it takes.
inline std::vector<int> LiveLineColumns(const QByteArray& output) {
    std::vector<int> columns;
    for (const QByteArray& part : output.split('\r')) {
        if (!part.startsWith("\033[K")) continue;
        QByteArray line = part.mid(3);
        const qsizetype end = line.indexOf('\n');
        if (end >= 0) line.truncate(end);
        columns.push_back(::Cli::Sloupce(QString::fromUtf8(line)));
    }
    return columns;
}

}  // namespace terminal
