// A stand-in for the desktop's opener, for tests of what we hand to it (this
// machine has no xdg-open, and a real one would start a browser). While the
// object lives, an executable named xdg-open comes first on PATH; each call
// records its arguments and its open descriptors in a folder of its own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class StandInXdgOpen {
public:
    struct Call {
        std::vector<std::string> args;  // without argv[0]
        std::vector<int> descriptors;   // the descriptors it was started with
        bool finished = false;
    };

    // hold: every call waits, after recording itself, until Release() (or a
    // minute at most) before it exits.
    explicit StandInXdgOpen(bool hold = false);
    ~StandInXdgOpen();
    StandInXdgOpen(const StandInXdgOpen&) = delete;
    StandInXdgOpen& operator=(const StandInXdgOpen&) = delete;

    // The calls recorded so far, in no particular order.
    std::vector<Call> Calls() const;
    // Waits until at least count calls have recorded themselves (and, with
    // finished, have also ended), or the deadline passes; returns Calls().
    std::vector<Call> WaitForCalls(std::size_t count, bool finished = false,
                                   std::chrono::seconds deadline = std::chrono::seconds(60)) const;
    void Release() const;

private:
    std::string dir_;
    std::string oldPath_;
    bool hadPath_ = false;
};

// A folder with nothing in it, put in place of PATH while the object lives,
// so that no xdg-open can be found.
class NoXdgOpenOnPath {
public:
    NoXdgOpenOnPath();
    ~NoXdgOpenOnPath();
    NoXdgOpenOnPath(const NoXdgOpenOnPath&) = delete;
    NoXdgOpenOnPath& operator=(const NoXdgOpenOnPath&) = delete;

private:
    std::string dir_;
    std::string oldPath_;
};

// Waits until this process has no child processes left, running or zombie.
// False if some remain at the deadline.
bool wait_until_no_children(std::chrono::seconds deadline = std::chrono::seconds(60));
