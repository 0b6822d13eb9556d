// An X connection of ours that may outlive its server (the session ends, the
// server crashes) without taking the process with it. Xlib ends the process
// on an I/O error (its default handlers call exit), and a write to a server
// that has gone raises SIGPIPE, which kills it; the pointer backend must do
// neither: it notices that the connection is gone and sends nothing more.
#pragma once

typedef struct _XDisplay Display;

namespace x_connection_loss {

// From now on an I/O error on `display` marks it gone instead of ending the
// process; errors on any other connection go to the handler there was.
// One display at a time (the pointer backend's).
void watch(Display* display);
void forget(Display* display);

// Whether the server has closed the connection or an I/O error was seen on
// it. Asks the socket without reading from it or waiting.
bool gone(Display* display);

// Runs Xlib work that writes to `display` (XFlush, XSync) with SIGPIPE
// held off for the calling thread: a write to a server that has just gone
// fails, and the connection is marked gone, instead of killing the process.
template <class Work>
void without_sigpipe(Work&& work);

class SigpipeHeld {
public:
    SigpipeHeld();
    ~SigpipeHeld();
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    bool wasBlocked_;
};

template <class Work>
void without_sigpipe(Work&& work) {
    SigpipeHeld held;
    work();
}

}  // namespace x_connection_loss
