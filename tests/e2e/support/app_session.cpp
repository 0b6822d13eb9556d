/*
 * Turns waiting for the program and its windows into GoogleTest results whose failure text tells
 * what was seen instead. The session adds one X connection to the program copy it is built on and
 * uses it for every window check, while main_window_shown opens a connection of its own for a
 * program without a session. A test starts the program first, then waits for its device or window;
 * the waits hand back a result and leave it to the caller to stop the test.
 */
#include "app_session.h"

#include "thread_report.h"

#include <csignal>
#include <optional>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

::testing::AssertionResult main_window_shown(const std::string& display, ChildProcess& program,
                                             std::chrono::milliseconds patience) {
    if (XConnection(display).wait_for_window(ProgramTitle, MainWindowType, program, patience))
        return ::testing::AssertionSuccess();
    // The wait comes back empty both when patience runs out and when the program ends, so
    // running() tells the two apart. The exit is read after running() has said no.
    if (program.running()) return ::testing::AssertionFailure() << "no main window was mapped";
    return ::testing::AssertionFailure() << "the program ended (" << describe(*program.exit())
                                         << ") without showing its main window";
}

::testing::AssertionResult ends_cleanly_on_sigterm(ChildProcess& program, std::chrono::milliseconds patience) {
    program.signal(SIGTERM);
    const std::optional<ChildExit> ended = program.wait_exit(patience);
    // No exit means that the program still runs, so its threads can still be reported on by pid.
    if (!ended)
        return ::testing::AssertionFailure() << "the program did not end on SIGTERM\n" << thread_report(program.pid());
    if (*ended != ChildExit{0, 0}) return ::testing::AssertionFailure() << "it ended with " << describe(*ended);
    return ::testing::AssertionSuccess();
}

// The parameter display has been moved from by the time x_ is built, hence this->display(), which
// reads the base class's copy. The base is always constructed before the member.
AppSession::AppSession(std::string display, const std::string& executable)
    : ProgramCopy(std::move(display), executable), x_(this->display()) {}

::testing::AssertionResult AppSession::device_woken(std::chrono::milliseconds patience) {
    std::string why;
    if (!wake_device(patience, why)) return ::testing::AssertionFailure() << why;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AppSession::window_shown(ChildProcess& program, XWindowInfo& window, const std::string& type,
                                                    const std::string& title, std::chrono::milliseconds patience) {
    // The caller's window is written on success alone; after a failure it keeps what it held.
    if (const auto shown = x_.wait_for_window(title, type, program, patience)) {
        window = *shown;
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    if (!program.running()) failure << "the program ended (" << describe(*program.exit()) << ") ";
    failure << "without showing a window of type " << type << " titled \"" << title << "\"";
    // Lists the windows with the right title but perhaps another type, so that a message box in
    // place of the main window shows up in the failure text.
    for (const auto& w : x_.mapped_windows_titled(title)) failure << "; shown: one of type \"" << w.type << "\"";
    return failure;
}

::testing::AssertionResult AppSession::windows_gone(const std::string& title, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    // The windows are looked at before the clock, so even a patience of zero gets one look.
    while (!x_.mapped_windows_titled(title).empty()) {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "a window titled \"" << title << "\" is still mapped";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
}

std::vector<XWindowInfo> AppSession::windows_titled(const std::string& title) const {
    return x_.mapped_windows_titled(title);
}
