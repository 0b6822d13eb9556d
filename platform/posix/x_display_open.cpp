/*
 * XOpenDisplay takes no time limit, so it runs on a detached thread while the caller waits for the
 * result up to a deadline. Under the mutex they share, the two settle who owns the connection: the
 * caller when it came in time, else the thread, which closes it. A separate count of running
 * threads lets a later call wait for the stragglers.
 */
#include "platform/posix/x_display_open.h"
#include "platform/x_display.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Shared by the caller and the thread that connects, so that whichever of
// them is last frees it.
struct PendingOpen {
    // Guards the fields below; finished and abandoned are never both true, as each is set only
    // after the other was seen false.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    Display* display = nullptr;
};

// The connecting threads still running. Never destroyed: a thread given up
// on may still be running while the process exits.
struct BackgroundOpens {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

BackgroundOpens& background_opens() {
    static BackgroundOpens* const opens = new BackgroundOpens;
    return *opens;
}

void connect_in_background(const std::shared_ptr<PendingOpen>& pending, const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    {
        std::lock_guard lock(pending->mutex);
        if (pending->abandoned) {
            if (display != nullptr) XCloseDisplay(display);
        } else {
            pending->display = display;
            pending->finished = true;
            pending->done.notify_one();
        }
    }
    // Counted down last, after a late connection has been closed, so zero means that no connecting
    // thread is still inside Xlib.
    BackgroundOpens& opens = background_opens();
    std::lock_guard lock(opens.mutex);
    --opens.running;
    opens.idle.notify_all();
}

}  // namespace

XDisplayOpening open_x_display_within(const std::string& name, std::chrono::milliseconds deadline) {
    auto pending = std::make_shared<PendingOpen>();
    BackgroundOpens& opens = background_opens();
    {
        // Counted before the thread starts: a quick one could otherwise take the count below zero.
        std::lock_guard lock(opens.mutex);
        ++opens.running;
    }
    try {
        std::thread(connect_in_background, pending, name).detach();
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(opens.mutex);
            --opens.running;
        }
        // No thread to spare: connect here and accept the wait.
        Display* display = XOpenDisplay(name.c_str());
        return {display != nullptr ? XDisplayOpening::Opened : XDisplayOpening::Refused, display};
    }

    std::unique_lock lock(pending->mutex);
    // The predicate is tested once more at the deadline, so a result that came by then is still
    // taken.
    if (!pending->done.wait_for(lock, deadline, [&] { return pending->finished; })) {
        pending->abandoned = true;
        return {XDisplayOpening::NoAnswer, nullptr};
    }
    if (pending->display == nullptr) return {XDisplayOpening::Refused, nullptr};
    return {XDisplayOpening::Opened, pending->display};
}

bool wait_for_background_x_opens(std::chrono::milliseconds deadline) {
    BackgroundOpens& opens = background_opens();
    std::unique_lock lock(opens.mutex);
    // Attempts whose callers are still waiting count as well.
    return opens.idle.wait_for(lock, deadline, [&] { return opens.running == 0; });
}

std::optional<XDisplayProblem> x_display_problem(const std::string& name, std::chrono::milliseconds deadline) {
    XDisplayOpening opening = open_x_display_within(name, deadline);
    if (opening.outcome == XDisplayOpening::Opened) {
        XCloseDisplay(opening.display);
        return std::nullopt;
    }
    return opening.outcome == XDisplayOpening::NoAnswer ? XDisplayProblem::NoAnswer : XDisplayProblem::Refused;
}
