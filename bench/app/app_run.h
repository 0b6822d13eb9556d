// Pieces that every measure of the whole program shares: a copy of the
// program running on an X server with its device on a pty, and what /proc
// says of its threads while it works.
#pragma once

#include "program_copy.h"
#include "x_windows.h"
#include "paced_stream.h"
#include "process_figures.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

[[noreturn]] void give_up(const std::string& why, const ProgramCopy* session = nullptr);

// Starts the program of `session` on its pty at the line's rate, factor 1,
// and waits until it reads the device and shows its main window.
ChildProcess& start_reading(ProgramCopy& session, XWindowInfo& window);

// Waits until the program has woken the device: it reads it.
void wait_until_reading(ProgramCopy& session);

void end_with_sigterm(ProgramCopy& session, ChildProcess& program);

// A point of the screen `screen` (width, height) outside `window`, where
// the pointer's motions reach no window of the program.
struct ScreenPoint {
    int x, y;
};
ScreenPoint point_outside(const XWindowInfo& window, int screenWidth, int screenHeight);

// How a process's threads are told apart: the program's are "window" (the
// process's first), "reader" (the one whose priority it raised) and the
// others by their names; a server's are "main" and the others by name.
enum class ThreadNames { Program, Server };

// A process's CPU time over a stretch of its run, as a whole and per thread.
class CpuWatch {
public:
    explicit CpuWatch(pid_t pid, ThreadNames names = ThreadNames::Program);
    // Starts the stretch anew.
    void restart();
    // Milliseconds of CPU per second of wall time since the start.
    double ms_per_second() const;
    std::map<std::string, double> thread_ms_per_second() const;

private:
    pid_t pid_;
    ThreadNames names_;
    std::chrono::steady_clock::time_point since_;
    std::chrono::microseconds cpuSince_;
    std::vector<ThreadCpu> threadsSince_;
};

// key=value lines for the group's run.sh; thread figures as
// PREFIX_thread_NAME.
void print_value(const std::string& key, double value, const char* format = "%.2f");
void print_threads(const std::string& prefix, const std::map<std::string, double>& threads);
