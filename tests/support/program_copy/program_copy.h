// A copy of the built program as a user would have it: a folder of its own
// with the executable and, beside it, its settings file; a pty as the
// serial device, played by the caller on the master; a runtime folder of
// its own, so that the single-instance guard of one run never sees the
// copies of another; and the environment of a desktop session on a given X
// display. For the end-to-end tests and the benchmarks of the whole program.
//
// The program is told to move the pointer through XTest (PENRELAY_POINTER),
// the one way whose effect another X client can see exactly.
#pragma once

#include "child_process.h"
#include "pty_pair.h"
#include "settings_text.h"
#include "temp_folder.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The main window's caption, from its layout.
inline constexpr char ProgramTitle[] = "Penrelay";
// The caption of the program's message boxes: the application's title, which
// is the executable's name ("penrelay" for the copy).
inline constexpr char MessageBoxTitle[] = "penrelay";

// How the main window and a message box tell the X server what they are.
inline constexpr char MainWindowType[] = "_NET_WM_WINDOW_TYPE_NORMAL";
inline constexpr char MessageBoxType[] = "_NET_WM_WINDOW_TYPE_DIALOG";

// The environment entries (as ChildOptions takes them) of a desktop session
// on `display` for the program: whatever this process's environment says
// about the desktop would lead it elsewhere (another display, a Wayland
// session, a guard shared with other runs, Qt's offscreen platform) or make
// it write diagnostics nobody asked for.
std::vector<std::string> desktop_session_environment(const std::string& display, const std::string& runtimeFolder);

class ProgramCopy {
public:
    // Makes the folders, copies the executable and opens the pty; starts
    // nothing. Throws std::runtime_error when any of it fails.
    ProgramCopy(std::string display, const std::string& executable);
    ~ProgramCopy();  // ends copies still running (SIGKILL) before the folder goes
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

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
    // the same files and runtime folder. Its output and error go to one log
    // for all copies (output()). It is kept here. `arguments` follow the
    // program's path on its command line.
    ChildProcess& start(const std::vector<std::string>& arguments = {});

    // Waits until the device has received the carriage return that the
    // program sends when it starts reading, and then lets our own hold on
    // the pty slave go. False when none
    // came, or other bytes came first; `why` then says what came.
    bool wake_device(std::chrono::milliseconds patience, std::string& why);

    // What the copies have printed, for the message of a failure.
    std::string output() const;

private:
    std::string display_;
    TempFolder folder_;
    std::string program_;
    std::string runtime_;
    std::string log_;
    PtyPair device_;
    std::vector<std::string> extraEnvironment_;
    std::vector<std::string> launcher_;
    std::vector<std::unique_ptr<ChildProcess>> copies_;
};
