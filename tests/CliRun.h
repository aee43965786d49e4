// Runs orva-cli in-process with its output, errors and input in temporary files, or as a child
// process (whose output nobody reads, or started as a test sets it up).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace cli_run {

struct Outcome {
    int status;
    QString out, err;
};

// Everything written to f, which is closed.
inline QString ReadAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray data;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, static_cast<qsizetype>(n));
    std::fclose(f);
    return QString::fromUtf8(data);
}

inline Outcome RunCli(const QStringList& args, const QByteArray& input = {}) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.constData(), 1, static_cast<std::size_t>(input.size()), in);
    std::rewind(in);
    const int status = ::Cli::Run(args, out, err, in);
    std::fclose(in);
    return {status, ReadAll(out), ReadAll(err)};
}

// Runs the program as a child whose standard output is a pipe that nobody reads (its reader
// closed before the child starts, as after "| head -1"); with errorsToo its standard error is
// that pipe as well, else a file that the outcome holds. SIGPIPE is left to its default in the
// child, so that only the program's own handling keeps it alive. A child killed by a signal ends
// with 128 plus the signal.
inline Outcome RunWithClosedOutput(const char* program, const QStringList& args,
                                   const QByteArray& input = {}, bool errorsToo = false) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {-1, {}, QStringLiteral("pipe failed")};
    ::close(pipeFds[0]);
    std::FILE* err = std::tmpfile();
    std::FILE* in = std::tmpfile();
    std::fwrite(input.constData(), 1, static_cast<std::size_t>(input.size()), in);
    std::fflush(in);
    std::rewind(in);
    // Everything the child needs is made before the fork: only exec and its preparations follow.
    std::vector<std::string> words{program};
    for (const QString& a : args) words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(::fileno(in), 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(errorsToo ? pipeFds[1] : ::fileno(err), 2);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(in);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, {}, ReadAll(err)};
}

// How a child is started: standard descriptors closed, a limit on the size of the files it writes.
struct ChildSetup {
    std::vector<int> closed;           // of 0, 1 and 2
    rlim_t fileLimit = RLIM_INFINITY;  // RLIMIT_FSIZE, bytes
    QByteArray input;                  // standard input (unless closed)
    unsigned alarmSeconds = 0;         // ended by SIGALRM after this long (a hang); 0: never
};

// A program run as a child process, which a test may signal while it runs. Its standard output and
// error are temporary files (unless closed), its signals at their defaults and none blocked.
class Child {
  public:
    Child(const char* program, const QStringList& args, const ChildSetup& setup = {})
        : out_(std::tmpfile()), err_(std::tmpfile()) {
        std::FILE* in = std::tmpfile();
        std::fwrite(setup.input.constData(), 1, static_cast<std::size_t>(setup.input.size()), in);
        std::fflush(in);
        std::rewind(in);
        std::vector<std::string> words{program};
        for (const QString& a : args) words.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const rlimit limit{setup.fileLimit, setup.fileLimit};
        // Only what is safe after a fork of a process with threads follows in the child.
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::dup2(::fileno(in), 0);
            ::dup2(::fileno(out_), 1);
            ::dup2(::fileno(err_), 2);
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            for (const int fd : setup.closed) ::close(fd);
            if (setup.fileLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
            if (setup.alarmSeconds != 0) ::alarm(setup.alarmSeconds);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        std::fclose(in);
    }
    ~Child() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
        if (err_) std::fclose(err_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Signal(int signal) const { ::kill(pid_, signal); }
    // Waits for its end: the exit status, or 128 plus the signal that ended it; what it printed.
    Outcome Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        done_ = true;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Outcome o{code, ReadAll(out_), ReadAll(err_)};
        out_ = err_ = nullptr;
        return o;
    }

  private:
    std::FILE* out_;
    std::FILE* err_;
    pid_t pid_ = -1;
    bool done_ = false;
};

}  // namespace cli_run
