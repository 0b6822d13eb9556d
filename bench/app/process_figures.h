// What /proc tells about a running process: its memory and its CPU time.
#pragma once

#include <chrono>
#include <sys/types.h>

struct ProcessMemory {
    long residentKiB = 0;      // VmRSS
    long peakResidentKiB = 0;  // VmHWM
    int threads = 0;
};

ProcessMemory memory_of(pid_t pid);

// User and system time of all its threads so far.
std::chrono::microseconds cpu_time_of(pid_t pid);
