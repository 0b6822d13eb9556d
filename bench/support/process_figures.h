// What /proc tells about a running process: its memory and its CPU time, as
// a whole, per thread, and summed over a group of processes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessMemory {
    long residentKiB = 0;      // VmRSS
    long peakResidentKiB = 0;  // VmHWM
    int threads = 0;
};

ProcessMemory memory_of(pid_t pid);

// User and system time of all its threads so far.
std::chrono::microseconds cpu_time_of(pid_t pid);

struct ThreadCpu {
    pid_t tid = 0;
    std::string name;  // comm
    int nice = 0;
    std::chrono::microseconds cpu{0};
};

// Each thread of the process now.
std::vector<ThreadCpu> threads_of(pid_t pid);

// The CPU time each thread spent between two looks at the process, under a
// label: `label(thread)` says which; threads with the same label are added.
// A thread that ended in between is missing (its time went with it).
std::map<std::string, std::chrono::microseconds> thread_cpu_between(
    const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after,
    const std::function<std::string(const ThreadCpu&)>& label);

// The processes whose environment holds `entry` ("NAME=value") exactly.
std::vector<pid_t> processes_with_environment(const std::string& entry);

// User and system time so far of each process whose environment holds `entry`.
std::map<pid_t, std::chrono::microseconds> cpu_times_of_processes_with_environment(const std::string& entry);

// The time spent between two such looks: a process that started in between
// counts from its start; one that ended in between is missing.
std::chrono::microseconds cpu_time_between(const std::map<pid_t, std::chrono::microseconds>& before,
                                           const std::map<pid_t, std::chrono::microseconds>& after);
