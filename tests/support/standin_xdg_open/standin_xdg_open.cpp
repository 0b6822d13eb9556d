/*
 * Puts a shell script named xdg-open first on PATH and reads back the files it leaves for each
 * call. The script names them by its own process id: .fds, then .args, then .done at its end, and
 * Calls joins them into one record. With hold set, the script waits before .done until Release
 * creates a file or its own wait runs out. PATH belongs to the whole process, so objects here that
 * overlap must be destroyed in reverse order.
 */
#include "standin_xdg_open.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string make_temp_dir(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so afterwards the pattern is the path of the new
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments come NUL-terminated, one after the other.
std::vector<std::string> split_args(const std::string& text) {
    std::vector<std::string> args;
    std::string::size_type start = 0;
    // Each NUL ends one argument, so empty ones are kept: "a", NUL, NUL gives "a" and "". Text
    // after the last NUL is dropped.
    for (std::string::size_type end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(text.substr(start, end - start));
    return args;
}

std::vector<int> parse_descriptors(const std::string& text) {
    std::vector<int> fds;
    std::istringstream in(text);
    for (int fd; in >> fd;) fds.push_back(fd);
    return fds;
}

// Records itself first, under a name of its own, and atomically (write
// beside, then rename), so that a reader never sees half a record.
constexpr char kScript[] = R"(#!/bin/sh
calls='@DIR@/calls'
me="$calls/$$"
ls /proc/$$/fd > "$me.fds.tmp" && mv "$me.fds.tmp" "$me.fds"
printf '%s\0' "$@" > "$me.args.tmp" && mv "$me.args.tmp" "$me.args"
if [ -e '@DIR@/hold' ]; then
    n=0
    while [ ! -e '@DIR@/release' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n + 1)); done
fi
: > "$me.done"
)";

}  // namespace

StandInXdgOpen::StandInXdgOpen(bool hold) : dir_(make_temp_dir("standin-xdg-open")) {
    fs::create_directory(dir_ + "/bin");
    fs::create_directory(dir_ + "/calls");
    if (hold) std::ofstream(dir_ + "/hold").put('\n');

    std::string script = kScript;
    for (std::string::size_type at; (at = script.find("@DIR@")) != std::string::npos;) script.replace(at, 5, dir_);
    const std::string opener = dir_ + "/bin/xdg-open";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before it is made executable.
    std::ofstream(opener) << script;
    fs::permissions(opener, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const char* path = std::getenv("PATH");
    // An unset PATH and an empty one both leave oldPath_ empty; this flag lets the destructor tell
    // them apart.
    hadPath_ = path != nullptr;
    oldPath_ = path ? path : "";
    // The colon is left out when there is no old PATH, because an empty entry in PATH means the
    // current folder.
    const std::string newPath = dir_ + "/bin" + (oldPath_.empty() ? "" : ":" + oldPath_);
    setenv("PATH", newPath.c_str(), 1);
}

StandInXdgOpen::~StandInXdgOpen() {
    Release();
    if (hadPath_)
        setenv("PATH", oldPath_.c_str(), 1);
    else
        unsetenv("PATH");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::vector<StandInXdgOpen::Call> StandInXdgOpen::Calls() const {
    std::vector<Call> calls;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir_ + "/calls", error)) {
        const fs::path path = entry.path();
        // The script renames .args into place after .fds, so once .args is seen the descriptors
        // can be read as well. A half-written "123.args.tmp" has the extension .tmp and is passed
        // over.
        if (path.extension() != ".args") continue;
        const fs::path stem = path.parent_path() / path.stem();
        Call call;
        call.args = split_args(read_file(path));
        call.descriptors = parse_descriptors(read_file(stem.string() + ".fds"));
        call.finished = fs::exists(stem.string() + ".done");
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<StandInXdgOpen::Call> StandInXdgOpen::WaitForCalls(std::size_t count, bool finished,
                                                               std::chrono::seconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        std::vector<Call> calls = Calls();
        const auto done =
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.finished || !finished; });
        // With `finished` false every call counts, otherwise just those with a .done file. The
        // list returned holds all calls seen, so it can include unfinished ones, and at the
        // deadline it may be shorter than `count`.
        if (static_cast<std::size_t>(done) >= count || std::chrono::steady_clock::now() >= until) return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void StandInXdgOpen::Release() const { std::ofstream(dir_ + "/release").put('\n'); }

NoXdgOpenOnPath::NoXdgOpenOnPath() : dir_(make_temp_dir("no-xdg-open")) {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // PATH now names one empty folder, so a search by name finds no program at all, not just no
    // xdg-open.
    setenv("PATH", dir_.c_str(), 1);
}

NoXdgOpenOnPath::~NoXdgOpenOnPath() {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

namespace {

// The parent's pid from /proc/<pid>/stat: the fourth field, after the
// command name in parentheses (which may itself hold blanks and parentheses).
long parent_of(const fs::path& stat) {
    const std::string text = read_file(stat);
    // Searching from the end skips parentheses inside the name: "7 (a) b) S 5" leaves " S 5",
    // which gives the parent 5.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long ppid = -1;
    rest >> state >> ppid;
    return ppid;
}

bool has_children() {
    const long self = static_cast<long>(getpid());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        // A process that ends between the listing and the read gives empty text, hence -1, and
        // does not match. A child that has exited but has not been waited for still has its entry
        // in /proc and counts.
        if (parent_of(entry.path() / "stat") == self) return true;
    }
    return false;
}

}  // namespace

bool wait_until_no_children(std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The children are looked for before the clock, so even a deadline of zero gets one full
    // check.
    while (has_children()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
