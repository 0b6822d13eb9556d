/*
 * The constructor selects the events and then starts a thread that alone uses the X connection
 * from there on. That thread publishes its total through an atomic, which count() and reaches()
 * read from other threads. The destructor wakes it through a pipe and joins it before releasing
 * what it uses.
 */
#include "raw_motion_counter.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

RawMotionCounter::RawMotionCounter(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display);
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success) {
        XCloseDisplay(display_);
        throw std::runtime_error(display + " has no XInput 2");
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    // Master devices only: each motion then counts once, not once more for
    // the device that it came from.
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    // Waits until the server has handled the selection, so motions injected after construction are
    // counted.
    XSync(display_, False);
    if (::pipe(wake_) != 0) {
        XCloseDisplay(display_);
        throw std::runtime_error("pipe failed");
    }
    // Started last, because run() reads the connection, the opcode and the pipe without a lock.
    thread_ = std::thread([this] { run(); });
}

RawMotionCounter::~RawMotionCounter() {
    const char stop = 1;
    if (::write(wake_[1], &stop, 1) != 1) {
    }
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    XCloseDisplay(display_);
}

void RawMotionCounter::run() {
    std::uint64_t counted = 0;
    for (;;) {
        // Drained before each poll: Xlib may already have read events into its own queue, where
        // poll on the socket would not see them.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.xcookie.type == GenericEvent && event.xcookie.extension == opcode_ &&
                event.xcookie.evtype == XI_RawMotion) {
                ++counted;
            }
        }
        count_.store(counted, std::memory_order_release);
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A signal can interrupt poll; the loop then starts over.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
    }
}

bool RawMotionCounter::reaches(std::uint64_t expected, double patience) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    while (count() < expected) {
        // Checked after the count, so even zero patience succeeds when the total is already there.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
