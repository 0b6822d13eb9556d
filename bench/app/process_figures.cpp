/*
 * Takes single readings of a process from /proc: memory from labelled lines, CPU time from
 * numbered fields. Nothing is kept between calls, so a caller gets a rate by subtracting two
 * readings.
 */
#include "process_figures.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

ProcessMemory memory_of(pid_t pid) {
    ProcessMemory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") status >> memory.residentKiB;
        else if (key == "VmHWM:") status >> memory.peakResidentKiB;
        else if (key == "Threads:") status >> memory.threads;
        // Drops the rest of the line, such as the unit, so that the next word read is a key again.
        status.ignore(1 << 20, '\n');
    }
    return memory;
}

std::chrono::microseconds cpu_time_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: count fields after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    // The process id and the name were fields 1 and 2, so counting resumes at 3.
    for (int number = 3; fields >> field; ++number) {
        if (number == 14) user = std::stoll(field);
        if (number == 15) {
            system = std::stoll(field);
            break;
        }
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // Multiplying first keeps fractions of a second: at 100 ticks per second, 250 ticks give
    // 2,500,000 us, not 2,000,000.
    return std::chrono::microseconds((user + system) * 1'000'000 / ticks);
}
