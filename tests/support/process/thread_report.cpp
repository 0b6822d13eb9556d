/*
 * Builds a text report on another process's threads, first from /proc and then from a gdb run
 * attached to it. The /proc lines come first and need no other program, so they are there even
 * when gdb is missing or cannot start. Both parts go into one stream, where a failure to list the
 * threads or to start gdb is noted as text.
 */
#include "thread_report.h"

#include "child_process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which leaves a gap in the thread's line.
std::string first_line(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The state letter of /proc/PID/task/TID/stat: after the name, which is in
// parentheses and may itself hold spaces or parentheses.
std::string state_of(const fs::path& stat) {
    const std::string line = first_line(stat);
    // The last parenthesis ends the name: for "7 (a) b) S 1" the letter two places after it is S.
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? "?" : line.substr(end + 2, 1);
}

// gdb's path, or empty where it is not installed.
std::string installed_gdb() {
    std::error_code ignored;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (fs::exists(fs::path(dir) / "gdb", ignored)) return (fs::path(dir) / "gdb").string();
    return {};
}

}  // namespace

std::string thread_report(pid_t pid) {
    std::ostringstream out;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    out << "threads of process " << pid << " (tid name state wchan syscall):\n";
    // With an error the range is empty, so a process already gone gets the heading and the note
    // below.
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        const fs::path dir = task.path();
        out << "  " << dir.filename().string() << " " << first_line(dir / "comm") << " " << state_of(dir / "stat")
            << " " << first_line(dir / "wchan") << " " << first_line(dir / "syscall") << "\n";
    }
    if (error) out << "  (cannot read " << tasks.string() << ": " << error.message() << ")\n";
    const std::string gdb_path = installed_gdb();
    if (gdb_path.empty()) return out.str() + "(no gdb installed for the threads' stacks)\n";
    try {
        ChildProcess gdb({gdb_path, "-p", std::to_string(pid), "-batch", "-nx", "-ex", "set pagination off", "-ex",
                          "thread apply all bt 30"});
        // Bounds the report's wait for a stuck gdb; what it had printed by then is still used.
        if (!gdb.wait_exit(std::chrono::seconds(60))) gdb.signal(SIGKILL);
        out << gdb.out();
    } catch (const std::exception& e) {
        out << "(gdb did not start: " << e.what() << ")\n";
    }
    return out.str();
}
