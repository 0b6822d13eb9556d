#include "platform/close_requests.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kCloseSignals = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler writes the signal's number, which is all that
// is safe in a signal handler; the waiting side reads it.
// Atomic: the handler reads the write end on whatever thread it runs.
int pipe_read = -1;
std::atomic<int> pipe_write{-1};

extern "C" void note_close_request(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_write.load(), &number, 1);  // a full pipe is noted already
    errno = saved;
}

}  // namespace

TCloseRequests::TCloseRequests() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default: ending the program
    pipe_read = fds[0];
    pipe_write = fds[1];
    struct sigaction action {};
    action.sa_handler = &note_close_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kCloseSignals) ::sigaction(signal, &action, nullptr);
}

TCloseRequests::~TCloseRequests() {
    if (pipe_read < 0) return;
    // The handlers stay, with nowhere to write: a request that comes while
    // the program ends anyway changes nothing, and cannot cut that end short
    // (its files closed, its settings written, a sanitizer's checks run).
    const int readEnd = pipe_read, writeEnd = pipe_write.exchange(-1);
    pipe_read = -1;
    ::close(readEnd);
    ::close(writeEnd);
}

int TCloseRequests::Requested() {
    unsigned char numbers[64];
    ssize_t got;
    while (pipe_read >= 0 && (got = ::read(pipe_read, numbers, sizeof numbers)) > 0)
        if (Noted == 0) Noted = numbers[0];
    return Noted;
}

int TCloseRequests::Wait(std::chrono::milliseconds timeout) {
    if (Requested() != 0 || pipe_read < 0) return Noted;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{pipe_read, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 || left.count() <= 0) return Requested();
    }
}

int TCloseRequests::WaitHandle() const { return pipe_read; }
