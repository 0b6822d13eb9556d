// Pointer input that the window system backend has fallen far behind on.
//
// The pointer the program moves is the desktop's own, so whatever it injects
// over the program's windows (and, while one of them holds the pointer, over
// the whole screen) comes back to the window's thread as X input events. A
// device that sends faster than any serial line (a pty, a USB adapter that
// ignores the rate) can inject more of them than the window's thread can
// handle, which then queues them without end: its memory grows and a close
// request waits behind them.
//
// So the backend hands every event it takes from its X connection to Drop
// first. Pointer events that waited more than a quarter of a second are
// dropped unhandled, and so is the pointer input after them, until input is
// fresh again and the buttons it shows held are those the toolkit was last
// told of, so that no press is left without its release. The same while
// the backend says that its other work has waited too long behind the X
// events (its timers, the work other threads queue, a close request): the
// events then go fast enough for the loop to come round. Everything else
// (keys, exposures, the window manager's messages) always passes.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

class TXPointerBacklog {
public:
    using Clock = std::chrono::steady_clock;

    // Input older than this is dropped; once dropping, it goes on until input
    // is no older than FreshAgain.
    static constexpr std::chrono::milliseconds MostDelay{250};
    static constexpr std::chrono::milliseconds FreshAgain{50};

    // `xcbConnection`: the toolkit's connection (an xcb_connection_t), on
    // which the XInput extension is asked for its events' code. Without the
    // extension nothing is ever dropped.
    explicit TXPointerBacklog(void* xcbConnection);
    // For a test: the extension's code as given.
    static TXPointerBacklog ForXInputOpcode(int opcode);

    // Whether to drop the event (an xcb_generic_event_t) taken `now`;
    // `loopHeldUp`: the backend's other work has waited too long.
    bool Drop(const void* xcbEvent, Clock::time_point now, bool loopHeldUp = false);

    // Pointer events dropped so far.
    std::uint64_t Dropped() const { return DroppedEvents; }

private:
    TXPointerBacklog() = default;

    int XInputOpcode = -1;
    bool Dropping = false;
    // The least difference seen between the time an event was taken and
    // the server's time on it: the difference of the two clocks, as an event
    // taken at once shows it.
    std::int64_t LeastDifference = std::numeric_limits<std::int64_t>::max();
    // Buttons 1 to 3 as the toolkit was told of them, bit n for button n.
    unsigned ButtonsTold = 0;
    std::uint64_t DroppedEvents = 0;
};
