#include "vcl/qt/CloseSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vcl_qt {

namespace {

constexpr std::array<int, 3> kCloseSignals = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler only writes a byte, which is all that is safe
// in a signal handler; the event loop reads it on the main thread.
int pipe_read = -1;
int pipe_write = -1;
std::array<struct sigaction, kCloseSignals.size()> previous{};

extern "C" void note_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_write, &byte, 1);  // a full pipe already wakes the loop
    errno = saved;
}

}  // namespace

CloseSignals::CloseSignals(std::function<void()> onSignal) : OnSignal(std::move(onSignal)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default: ending the program
    pipe_read = fds[0];
    pipe_write = fds[1];
    Notifier = new QSocketNotifier(pipe_read, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &CloseSignals::Take);

    struct sigaction action {};
    action.sa_handler = &note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) ::sigaction(kCloseSignals[i], &action, &previous[i]);
}

CloseSignals::~CloseSignals() {
    if (Notifier == nullptr) return;
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) ::sigaction(kCloseSignals[i], &previous[i], nullptr);
    delete Notifier;
    ::close(pipe_read);
    ::close(pipe_write);
    pipe_read = pipe_write = -1;
}

void CloseSignals::Take() {
    char bytes[64];
    while (::read(pipe_read, bytes, sizeof bytes) > 0) {
    }
    if (OnSignal) OnSignal();
}

}  // namespace vcl_qt
