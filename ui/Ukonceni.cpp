// Termination signals turned into the main window's normal close, through a self-pipe.
#include "ui/Ukonceni.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace {

int g_pipe[2] = {-1, -1};
bool g_konci = false;  // a termination signal is closing the program
constexpr int kSignaly[] = {SIGTERM, SIGHUP, SIGINT};

void Obsluha(int) {
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = saved;
}

}  // namespace

TUkonceni::TUkonceni(QWidget* hlavni) : hlavni_(hlavni) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no pipe for termination signals; they end the program without saving");
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TUkonceni::Signal);
    struct sigaction sa {};
    sa.sa_handler = Obsluha;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignaly) sigaction(s, &sa, nullptr);
}

TUkonceni::~TUkonceni() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignaly) sigaction(s, &sa, nullptr);
    delete notifier_;
    g_konci = false;
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool TUkonceni::Konci() {
    return g_konci;
}

void TUkonceni::Signal() {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (konci_) return;
    konci_ = true;
    // The program ends as at a logout: the dialogs close without asking about their values.
    g_konci = true;
    Krok();
}

void TUkonceni::Krok() {
    // A dialog runs its own event loop inside the main window's handler; the main window can
    // only close once that handler has returned.
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->close();
        QTimer::singleShot(20, this, &TUkonceni::Krok);
        return;
    }
    if (hlavni_) hlavni_->close();
}
