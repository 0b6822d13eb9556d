// A program started beside a test, a fixture or a benchmark (POSIX): the one
// way they start processes. Its environment is built from this process's;
// its standard output and error are read while it runs (or appended to a
// file, or left as ours); it starts with no signal blocked or ignored; it may
// lead a process group of its own. Then it can be signalled, waited for, and
// its output waited on, each with a deadline.
//
//     ChildProcess tool({TOOL, "--port", path}, ChildOptions().with_environment({"PENRELAY_DEBUG=serial"}));
//     ASSERT_TRUE(tool.wait_for_lines(3, 10s)) << tool.err();
//     tool.signal(SIGTERM);
//     EXPECT_EQ(tool.wait_exit(10s), ChildExit{0});
//
// A thread of its own reads the pipes, writes the input and notices the end
// (through a pidfd), so nothing the child writes waits on the caller. On
// Windows the same pieces are child_process_win32.h and run_process_win32.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

struct ChildExit {
    int status = -1;  // the exit status; -1 when a signal ended it
    int signal = 0;   // the signal that ended it, if one did

    constexpr ChildExit() = default;
    constexpr explicit ChildExit(int exitStatus, int endingSignal = 0) : status(exitStatus), signal(endingSignal) {}

    bool operator==(const ChildExit&) const = default;
};

// "exit status N" or "signal N (Name)".
std::string describe(const ChildExit& exit);
// The status a shell reports for it: 128+N for signal N.
int shell_status(const ChildExit& exit);
std::ostream& operator<<(std::ostream& os, const ChildExit& exit);

// Where the child's standard streams lead.
enum class ChildStreams {
    Captured,   // input: ChildOptions::input, then its end; output and error: pipes read while it runs
    ToFile,     // input: /dev/null; output and error both appended to ChildOptions::outputFile
    Inherited,  // this process's own three (a wrapper around a command)
};

// How to start it; the setters chain:
//     ChildOptions().with_environment({"LANG=C"}).output_appended_to(log)
struct ChildOptions {
    // This process's environment changed by these entries in their order:
    // "NAME=value" replaces or adds the variable, a bare "NAME" removes it.
    std::vector<std::string> environment;
    ChildStreams streams = ChildStreams::Captured;
    std::string input;       // Captured: what it reads on standard input
    std::string outputFile;  // ToFile: created when missing
    // The child leads a process group of its own, as a shell's job does:
    // signal() then reaches the whole group, and the end of the
    // ChildProcess kills whatever of the group is left.
    bool ownProcessGroup = false;
    // Keeps this process's signal mask and ignored signals instead of a clean
    // start: for a wrapper whose command should see what the wrapper saw.
    bool inheritSignals = false;
    // argv[0] without a slash is looked for on PATH.
    bool searchPath = false;

    ChildOptions& with_environment(std::vector<std::string> entries);
    ChildOptions& with_input(std::string text);
    ChildOptions& output_appended_to(std::string path);
    ChildOptions& streams_inherited();
    ChildOptions& in_own_process_group();
    ChildOptions& keeping_signals();
    ChildOptions& found_on_path();
};

// This process's environment with the entries applied as ChildOptions says.
std::vector<std::string> environment_with(const std::vector<std::string>& entries);

class ChildProcess {
public:
    // Starts argv[0] with argv. Throws std::runtime_error when it cannot start.
    explicit ChildProcess(const std::vector<std::string>& argv, ChildOptions options = {});
    // A child still running is killed (SIGKILL; its whole group when it has
    // one) and reaped: a failed test leaves nothing behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether it still runs, as the kernel says at the moment of the call.
    bool running() const;
    // Sends the signal to the child (to its group when it has one of its own);
    // nothing once it has ended and been reaped. Built with ThreadSanitizer,
    // a close request (TERM, INT, HUP) is sent again each second until the
    // child ends: that runtime can lose one (child_process.cpp).
    void signal(int number) const;
    // How it ended, or nullopt when it still runs after `patience`. Once it
    // has ended, out() and err() hold everything it wrote.
    std::optional<ChildExit> wait_exit(std::chrono::milliseconds patience);
    // How it ended, waiting as long as that takes.
    ChildExit wait_exit();
    // How it ended, once it has; nullopt while it runs.
    std::optional<ChildExit> exit() const;

    // Its standard output and error so far (Captured).
    std::string out() const;
    std::string err() const;
    // Waits until its standard output holds `lines` lines, or `text`, or its
    // standard error holds `text`; false at the deadline, or once the child
    // has ended (or closed the stream) without writing it.
    bool wait_for_lines(std::size_t lines, std::chrono::milliseconds patience);
    bool wait_for_out(std::string_view text, std::chrono::milliseconds patience);
    bool wait_for_err(std::string_view text, std::chrono::milliseconds patience);

    // With a group of its own: whether no process of the group still runs
    // (one ended and not yet reaped does not).
    bool group_gone() const;

private:
    // One of its output pipes; `text`, `lines` and `closed` are the mutex's.
    struct Stream {
        int fd = -1;  // our end, the watcher's alone
        std::string text;
        std::size_t lines = 0;
        bool closed = true;
    };

    void watch();
    bool read_from(Stream& stream);
    void write_input();
    bool reap();
    void record_exit(int status);
    void resend_close_request();
    bool wait_for_text(const Stream& stream, std::string_view text, std::chrono::milliseconds patience);

    ChildOptions options_;
    pid_t pid_ = -1;
    int pidfd_ = -1;          // readable once the child has ended; -1 where the kernel has none
    int stop_[2] = {-1, -1};  // written to end the watcher
    int inputFd_ = -1;        // the watcher's
    std::size_t inputWritten_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Stream out_;
    Stream err_;
    std::optional<ChildExit> exit_;
    // The close request sent last and when (steady clock ticks), for a
    // runtime that can lose one (child_process.cpp).
    mutable std::atomic<int> closeRequest_{0};
    mutable std::atomic<std::chrono::steady_clock::rep> closeRequestedAt_{0};
    std::thread watcher_;
};
