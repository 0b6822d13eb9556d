// Inside the guest: the program or penrelay-trace --inject reading a serial
// device and moving the pointer through uinput, as a case starts them.
#pragma once

#include "child_process.h"
#include "guest_user.h"
#include "program_copy.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The name of the virtual pointer that the uinput backend makes.
inline constexpr char VirtualPointerName[] = "Penrelay virtual pointer";

enum class Injector { Program, Trace };
const char* injector_name(Injector injector);

struct InjectorOptions {
    Injector injector = Injector::Program;
    int scale = 1;
    std::string port;  // empty: a pty of the injector's own (device())
    unsigned baud = 1200;
    // Beside the environment of a session with no display, where the
    // injector picks uinput itself.
    std::vector<std::string> environment;
    // Run as this user rather than root; the pty and the program's folder
    // are given to them.
    const GuestUser* user = nullptr;
};

class RunningInjector {
public:
    // Starts it; nothing is waited for.
    explicit RunningInjector(InjectorOptions options);
    ~RunningInjector();
    RunningInjector(const RunningInjector&) = delete;
    RunningInjector& operator=(const RunningInjector&) = delete;

    // The pty it reads when no port was given.
    PtyPair& device() { return copy_.device(); }
    // Waits for the carriage return it sends when it starts reading its pty,
    // and then lets the pty go to it.
    bool wake(std::chrono::milliseconds patience, std::string& why);
    ChildProcess& process() { return *process_; }
    // What it printed (the program's log; the tool's output and error).
    std::string output() const;
    // The program's settings file as it is now; empty when there is none.
    std::string settings() const { return copy_.read_settings().value_or(""); }
    // Waits until its output holds `text`; false after `patience`.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds patience) const;
    // Asks it to end as a desktop does (SIGTERM) and waits; its exit.
    std::optional<ChildExit> stop(std::chrono::milliseconds patience);

private:
    InjectorOptions options_;
    ProgramCopy copy_;  // the program's folder and settings, and the pty
    ChildProcess* process_ = nullptr;
    std::unique_ptr<ChildProcess> trace_;
};

// The environment entries of a session with no display at all: the
// injector finds no X display and no Wayland session and picks uinput.
std::vector<std::string> no_display_environment();
