// The parts of starting a child process on Windows that the test helpers
// share: owned handles, pipes with one inheritable end, a command line that
// the child's C runtime splits back into the same arguments, and an
// environment block.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

namespace child_process {

// "<what>: error <GetLastError()>"
std::string system_message(const char* what);

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    // The handle is the caller's from now on.
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void close();

private:
    HANDLE h_ = nullptr;
};

// A pipe whose child's end is inheritable and ours is not: the child reads
// from it (childReads) or writes to it. Throws std::runtime_error.
void make_pipe(Handle& readEnd, Handle& writeEnd, bool childReads);

// The arguments quoted into one command line.
std::string command_line(const std::vector<std::string>& argv);

// This process's environment with extraEnv's entries ("NAME=value") added;
// an entry replaces the variable it names, and a bare "NAME" removes it.
std::string environment_block(const std::vector<std::string>& extraEnv);

// The standard handles a child starts with, each inheritable.
struct StandardHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
};

// Starts argv[0] with the command line of `argv` and the three handles, in
// `folder` (null: ours) with `environment` (from environment_block; null:
// ours). The caller owns both handles of the result. Throws
// std::runtime_error naming the program.
PROCESS_INFORMATION start_child(const std::vector<std::string>& argv, const StandardHandles& handles,
                                std::string* environment = nullptr, const char* folder = nullptr);

// Under Wine the desktop process starts with the first program that uses
// windows, after a moment without one, and keeps that program's Unix
// descriptors: started by a child, it would hold the child's end of our
// pipes, and our reads would never see their end. Connecting this process to
// the desktop first starts it here if needed and keeps it running while we
// do. (On Windows this only looks the desktop up.) Call before making pipes.
void keep_desktop_from_children();

}  // namespace child_process
