// One run of the built program as a user would have it: a folder of its own
// with a copy of the executable and, beside it, its settings file; a pty as
// the serial device, played by the test on the master; a runtime folder of
// its own, so that the single-instance guard of one test never sees the
// copies of another; and a private X server, whose DISPLAY it is given.
//
// The program is told to move the pointer through XTest (PENRELAY_POINTER),
// the one way whose effect another X client can see exactly.
#pragma once

#include "child_process.h"
#include "pty_pair.h"
#include "temp_folder.h"
#include "x_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The main window's caption, and the caption of the program's message boxes:
// the executable's name, capitalised.
inline constexpr char ProgramTitle[] = "Penrelay";

// How the main window and a message box tell the X server what they are.
inline constexpr char MainWindowType[] = "_NET_WM_WINDOW_TYPE_NORMAL";
inline constexpr char MessageBoxType[] = "_NET_WM_WINDOW_TYPE_DIALOG";

// Waits until `program` has mapped its main window on `display`; fails at
// once when the program ends first. For programs started without a session.
::testing::AssertionResult main_window_shown(const std::string& display, ChildProcess& program,
                                             std::chrono::milliseconds patience = std::chrono::seconds(60));

// Sends SIGTERM and waits for the program to end with status 0.
::testing::AssertionResult ends_cleanly_on_sigterm(ChildProcess& program,
                                                   std::chrono::milliseconds patience = std::chrono::seconds(60));

// A settings file with the section the program reads, as a user would write it.
std::string config_file_text(const std::string& port, const std::string& baudRate, const std::string& scalingFactor);

// The keys and values of the "config" section of a settings file's text.
std::map<std::string, std::string> config_values(const std::string& text);

class AppSession {
public:
    // Makes the folders, copies the executable and opens the pty; starts nothing.
    // Throws std::runtime_error when any of it fails.
    AppSession(std::string display, const std::string& executable);
    ~AppSession();  // ends copies still running (SIGKILL) before the folder goes
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    PtyPair& device() { return device_; }
    const std::string& display() const { return display_; }
    const std::string& program_path() const { return program_; }
    // The executable's path with ".INI" for its extension (it has none).
    std::string settings_path() const { return program_ + ".INI"; }
    const std::string& runtime_folder() const { return runtime_; }

    void write_settings(const std::string& text) const;
    // The settings file's bytes; nullopt when there is no file.
    std::optional<std::string> read_settings() const;

    // Adds NAME=value to the environment of the copies started from now on.
    void add_environment(const std::string& entry) { extraEnvironment_.push_back(entry); }

    // Copies started from now on are started through this command, with the
    // program's path as its last argument (it must exec it in the end).
    void set_launcher(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }

    // Starts a copy of the program: the first, or another one beside it with
    // the same files and runtime folder. The session keeps it.
    ChildProcess& start();

    // Waits until the device has received the carriage return that the
    // program sends when it starts reading, and then lets the fixture's own
    // hold on the pty slave go (a pty nobody holds reads as hung up). Bytes
    // before it fail the check.
    ::testing::AssertionResult device_woken(std::chrono::milliseconds patience = std::chrono::seconds(30));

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

    // What the copies have printed, for the message of a failed test.
    std::string output() const;

private:
    std::vector<std::string> program_environment() const;

    std::string display_;
    TempFolder folder_;
    std::string program_;
    std::string runtime_;
    std::string log_;
    PtyPair device_;
    XConnection x_;
    std::vector<std::string> extraEnvironment_;
    std::vector<std::string> launcher_;
    std::vector<std::unique_ptr<ChildProcess>> copies_;
};
