#include "platform/posix/x_connection_loss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

namespace x_connection_loss {

namespace {

std::atomic<Display*> watched{nullptr};
std::atomic<bool> lost{false};
XIOErrorHandler previous = nullptr;

int on_io_error(Display* display) {
    if (display == watched.load()) {
        lost.store(true);
        return 0;
    }
    return previous != nullptr ? previous(display) : 0;
}

// The default would call exit; returning lets the failed call return.
void on_io_error_exit(Display*, void*) {}

}  // namespace

void watch(Display* display) {
    lost.store(false);
    watched.store(display);
    // Installed after the toolkit's own handler, so that the toolkit's
    // connection keeps it.
    XIOErrorHandler mine = &on_io_error;
    XIOErrorHandler before = XSetIOErrorHandler(mine);
    if (before != mine) previous = before;
    XSetIOErrorExitHandler(display, &on_io_error_exit, nullptr);
}

void forget(Display* display) {
    Display* expected = display;
    watched.compare_exchange_strong(expected, nullptr);
}

bool gone(Display* display) {
    if (display == watched.load() && lost.load()) return true;
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    if (::poll(&socket, 1, 0) <= 0) return false;
    bool closed = (socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!closed && (socket.revents & POLLIN) != 0) {
        // Something to read: an event, or the end of the stream.
        char byte;
        const ssize_t got = ::recv(socket.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    if (closed && display == watched.load()) lost.store(true);
    return closed;
}

SigpipeHeld::SigpipeHeld() {
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    wasBlocked_ = sigismember(&before, SIGPIPE) == 1;
}

SigpipeHeld::~SigpipeHeld() {
    if (wasBlocked_) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A SIGPIPE that a failed write raised meanwhile is taken here, before
    // it could be delivered.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace x_connection_loss
