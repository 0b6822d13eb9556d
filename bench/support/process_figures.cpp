/*
 * Reads files under /proc afresh on each call and turns their counters into plain values. CPU
 * figures share one path: stat_fields parses a stat line and ticks_to_time converts its user and
 * system ticks. Callers take a snapshot before and after some work and pass both to the functions
 * that subtract them. A process may end at any moment, so an unreadable file gives zeros or is
 * skipped.
 */
#include "process_figures.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct StatFields {
    // Set only once field 19 is parsed, which tells a missing or cut-short file from a thread that
    // has used no CPU.
    bool read = false;
    std::string name;
    long long user = 0, system = 0;
    int nice = 0;
};

// /proc/.../stat: the name in parentheses may hold blanks, so fields are
// counted from after its closing one.
StatFields stat_fields(const std::string& path) {
    StatFields fields;
    const std::string text = whole_file(path);
    const auto open = text.find('(');
    // The name may itself hold a ')', so the last one counts: "7 (a) b) S 1" gives the name "a)
    // b".
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size()) return fields;
    fields.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // The text after ") " starts at field 3. Fields 14 and 15 are the user and system ticks, 19
    // the nice value.
    for (int number = 3; rest >> field; ++number) {
        if (number == 14) fields.user = std::stoll(field);
        if (number == 15) fields.system = std::stoll(field);
        if (number == 19) {
            fields.nice = std::stoi(field);
            fields.read = true;
            break;
        }
    }
    return fields;
}

std::chrono::microseconds ticks_to_time(long long ticks) {
    static const long perSecond = ::sysconf(_SC_CLK_TCK);
    // Multiplying first keeps fractions of a second: at 100 ticks per second, 250 ticks give
    // 2,500,000 microseconds, not 2,000,000.
    return std::chrono::microseconds(ticks * 1'000'000 / perSecond);
}

std::vector<std::string> numbered_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Digits alone mark a pid or tid; this drops ".", ".." and names such as "self".
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace

ProcessMemory memory_of(pid_t pid) {
    ProcessMemory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> memory.residentKiB;
        else if (key == "VmHWM:")
            status >> memory.peakResidentKiB;
        else if (key == "Threads:")
            status >> memory.threads;
        // Skips the unit after a value, or all of an unwanted line, so that the next word read is
        // a key.
        status.ignore(1 << 20, '\n');
    }
    return memory;
}

std::chrono::microseconds cpu_time_of(pid_t pid) {
    const StatFields fields = stat_fields("/proc/" + std::to_string(pid) + "/stat");
    return ticks_to_time(fields.user + fields.system);
}

std::vector<ThreadCpu> threads_of(pid_t pid) {
    std::vector<ThreadCpu> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const std::string& tid : numbered_entries(tasks)) {
        const StatFields fields = stat_fields(tasks + "/" + tid + "/stat");
        // The thread can end between the listing and this read.
        if (!fields.read) continue;
        threads.push_back(
            {static_cast<pid_t>(std::stol(tid)), fields.name, fields.nice, ticks_to_time(fields.user + fields.system)});
    }
    return threads;
}

std::map<std::string, std::chrono::microseconds> thread_cpu_between(
    const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after,
    const std::function<std::string(const ThreadCpu&)>& label) {
    std::map<std::string, std::chrono::microseconds> spent;
    for (const ThreadCpu& now : after) {
        std::chrono::microseconds earlier{0};
        for (const ThreadCpu& then : before) {
            // A tid absent from `before` keeps zero, so a new thread counts from its start.
            if (then.tid == now.tid) earlier = then.cpu;
        }
        spent[label(now)] += now.cpu - earlier;
    }
    return spent;
}

std::vector<pid_t> processes_with_environment(const std::string& entry) {
    std::vector<pid_t> found;
    for (const std::string& pid : numbered_entries("/proc")) {
        const std::string environment = whole_file("/proc/" + pid + "/environ");
        std::size_t at = 0;
        while (at < environment.size()) {
            const std::size_t end = environment.find('\0', at);
            const std::size_t length = (end == std::string::npos ? environment.size() : end) - at;
            // Compares the whole entry, so "A=1" does not match "A=12". A last entry without a
            // closing NUL is compared too.
            if (environment.compare(at, length, entry) == 0) {
                found.push_back(static_cast<pid_t>(std::stol(pid)));
                break;
            }
            at += length + 1;
        }
    }
    return found;
}

std::map<pid_t, std::chrono::microseconds> cpu_times_of_processes_with_environment(const std::string& entry) {
    std::map<pid_t, std::chrono::microseconds> times;
    for (const pid_t pid : processes_with_environment(entry)) times[pid] = cpu_time_of(pid);
    return times;
}

std::chrono::microseconds cpu_time_between(const std::map<pid_t, std::chrono::microseconds>& before,
                                           const std::map<pid_t, std::chrono::microseconds>& after) {
    std::chrono::microseconds total{0};
    for (const auto& [pid, now] : after) {
        const auto earlier = before.find(pid);
        // With 5 ms before and 8 ms after for one pid, and a new pid at 2 ms, the total is 3 + 2 =
        // 5 ms.
        total += now - (earlier != before.end() ? earlier->second : std::chrono::microseconds{0});
    }
    return total;
}
