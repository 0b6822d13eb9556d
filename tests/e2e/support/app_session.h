// One run of the built program as a user would have it (a ProgramCopy:
// its folder, its settings file, its pty, its runtime folder) on a private
// X server, with the checks the end-to-end tests make of it as GoogleTest
// assertions.
#pragma once

#include "patience.h"
#include "program_copy.h"
#include "x_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Waits until `program` has mapped its main window on `display`; fails at
// once when the program ends first. For programs started without a session.
::testing::AssertionResult main_window_shown(const std::string& display, ChildProcess& program,
                                             std::chrono::milliseconds patience = FirstEventPatience);

// Sends SIGTERM and waits for the program to end with status 0.
::testing::AssertionResult ends_cleanly_on_sigterm(ChildProcess& program,
                                                   std::chrono::milliseconds patience = std::chrono::seconds(60));

class AppSession : public ProgramCopy {
public:
    // Throws std::runtime_error when the copy cannot be made or the server
    // cannot be reached.
    AppSession(std::string display, const std::string& executable);

    // Waits until the device has received the carriage return that the
    // program sends when it starts reading, and then lets the fixture's own
    // hold on the pty slave go. Bytes before it fail the check.
    ::testing::AssertionResult device_woken(std::chrono::milliseconds patience = FirstEventPatience);

    // Waits until a window of the type (MainWindowType, MessageBoxType) titled
    // `title` is mapped; fails at once when `program` ends first.
    ::testing::AssertionResult window_shown(ChildProcess& program, XWindowInfo& window, const std::string& type,
                                            const std::string& title = ProgramTitle,
                                            std::chrono::milliseconds patience = std::chrono::seconds(60));

    // Waits until no window titled `title` is mapped, as after a copy was
    // killed: the server takes its time to notice a client gone.
    ::testing::AssertionResult windows_gone(const std::string& title = ProgramTitle,
                                            std::chrono::milliseconds patience = std::chrono::seconds(30));

    // The mapped windows titled `title` now.
    std::vector<XWindowInfo> windows_titled(const std::string& title = ProgramTitle) const;

private:
    XConnection x_;
};
