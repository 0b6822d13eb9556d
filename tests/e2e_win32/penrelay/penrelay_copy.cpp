/*
 * Takes one copy of the program from the file copy through launch to exit. A single process handle
 * ties the steps together: start sets it once, while running, wait_exit and kill act on it. It
 * stays open after the process has ended, so the exit status can still be read, and the destructor
 * closes it. Printed text is collected through a file that the child inherits.
 */
#include "penrelay_copy.h"

#include "child_process_win32.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace child_process;

namespace {

// Both a missing and an empty file give empty text, so `found` tells them apart. Binary mode keeps
// "\r\n" as it is on disk.
std::string read_whole_file(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    if (found) text << in.rdbuf();
    return text.str();
}

}  // namespace

PenrelayCopy::PenrelayCopy() {
    if (!CopyFileA(PENRELAY_EXE, (folder() + "\\penrelay.exe").c_str(), TRUE))
        throw std::runtime_error("cannot copy " + std::string(PENRELAY_EXE) + ": " + system_message("CopyFileA"));
}

PenrelayCopy::~PenrelayCopy() {
    kill();
    if (process_ != nullptr) CloseHandle(process_);
}

// TerminateProcess can return before the process has gone, hence the wait. The destructor relies
// on it, because the folder members are destroyed right after its body.
void PenrelayCopy::kill() {
    if (process_ == nullptr) return;
    if (running()) TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
}

void PenrelayCopy::write_settings(const std::string& text) const { write_text_file(settings_path(), text); }

std::optional<std::string> PenrelayCopy::read_settings() const {
    bool found = false;
    std::string text = read_whole_file(settings_path(), found);
    if (!found) return std::nullopt;
    return text;
}

void PenrelayCopy::start() {
    if (process_ != nullptr) throw std::runtime_error("this copy was started already");
    keep_desktop_from_children();
    // TRUE makes both handles inheritable; without it the child could not use them.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle input(
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    Handle output(CreateFileA((outputFolder_.path() + "\\output.txt").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr));
    if (input.get() == INVALID_HANDLE_VALUE || output.get() == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot make the standard handles: " + system_message("CreateFileA"));

    // Started in its own folder, as from a shortcut there; the settings are
    // found beside the executable whatever the current folder is.
    const PROCESS_INFORMATION info = start_child({folder() + "\\penrelay.exe"},
                                                 {input.get(), output.get(), output.get()}, nullptr, folder().c_str());
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
}

bool PenrelayCopy::running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> PenrelayCopy::wait_exit(std::chrono::milliseconds patience) {
    if (process_ == nullptr) throw std::runtime_error("this copy was never started");
    // The exit code is asked for after this wait succeeds, since a running process would report
    // STILL_ACTIVE (259).
    if (WaitForSingleObject(process_, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    if (!GetExitCodeProcess(process_, &status)) throw std::runtime_error(system_message("GetExitCodeProcess"));
    return status;
}

std::string PenrelayCopy::output() const {
    bool found = false;
    return read_whole_file(outputFolder_.path() + "\\output.txt", found);
}
