// penrelay.exe as a user runs it: a copy of the built program in a folder of
// its own, so that its penrelay.INI lies beside it, started with
// CreateProcessA. What it prints goes to a file in another folder, for the
// test's messages.
#pragma once

#include "platform/platform.h"
#include "temp_folder.h"

#include <chrono>
#include <optional>
#include <string>

class PenrelayCopy {
public:
    // Copies the built program into a fresh folder. Throws
    // std::runtime_error when it cannot.
    PenrelayCopy();
    // A copy still running is killed: a test that failed leaves nothing
    // behind for the next one.
    ~PenrelayCopy();
    PenrelayCopy(const PenrelayCopy&) = delete;
    PenrelayCopy& operator=(const PenrelayCopy&) = delete;

    const std::string& folder() const { return folder_.path(); }
    std::string settings_path() const { return folder() + "\\penrelay.INI"; }
    void write_settings(const std::string& text) const;
    // The settings file as it is on disk; nullopt when there is none.
    std::optional<std::string> read_settings() const;

    // Starts the copy. Throws std::runtime_error when it cannot.
    void start();
    DWORD pid() const { return pid_; }
    bool running() const;
    // Waits until the copy has ended and gives its exit status; nullopt when
    // it still runs at the deadline.
    std::optional<DWORD> wait_exit(std::chrono::milliseconds patience);
    // Ends a copy that still runs, and waits until it has gone.
    void kill();
    // Everything it has printed so far.
    std::string output() const;

private:
    TempFolder folder_;
    TempFolder outputFolder_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};
