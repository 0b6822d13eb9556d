/*
 * Builds a Wine prefix once and reuses it in later runs, with a marker file telling a finished
 * prefix from a half-made one. Setup and shutdown both run Wine's own tools as child processes
 * that log into the folder. COM1 is fixed in the registry as the path of a symlink, so a run
 * changes only the link.
 */
#include "wine_prefix.h"

#include "child_process.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char Ready[] = ".penrelay-bench-ready";

std::vector<std::string> wine_environment(const std::string& prefix, const std::string& display) {
    // No Mono or Gecko installer, no menu entries or file associations.
    return {"WAYLAND_DISPLAY", "WINEPREFIX=" + prefix, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d", "DISPLAY=" + display};
}

// Runs a Wine tool to its end. Its output goes to a log, never to a pipe of
// ours: the wineserver it starts outlives it and would hold a pipe open.
ChildExit run_wine_tool(const std::vector<std::string>& command, const std::string& prefix, const std::string& log) {
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), command.begin(), command.end());
    ChildProcess tool(argv, ChildOptions().with_environment(wine_environment(prefix, "")).output_appended_to(log));
    // The limit of three minutes turns a hanging tool into an exception that names its log.
    const auto exit = tool.wait_exit(std::chrono::minutes(3));
    if (!exit) throw std::runtime_error(command[0] + " did not end (see " + log + ")");
    return *exit;
}

// For setup steps, where anything but a clean exit throws. The message uses command[1], so a
// command needs at least two words.
void must_run(const std::vector<std::string>& command, const std::string& prefix, const std::string& log) {
    const ChildExit exit = run_wine_tool(command, prefix, log);
    if (!(exit == ChildExit{0, 0}))
        throw std::runtime_error(command[0] + " " + command[1] + " failed with " + describe(exit) + " (see " + log +
                                 ")");
}

}  // namespace

// The folder is made absolute first, since the other two paths derive from it and must hold
// whatever directory a tool runs in.
WinePrefix::WinePrefix(const std::string& folder)
    : folder_(fs::absolute(folder).string()), prefix_(folder_ + "/prefix"), com1_(folder_ + "/com1") {
    fs::create_directories(folder_);
    const int lock = ::open((folder_ + "/prefix.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Blocks while another process builds the same prefix; the marker is looked for only
    // afterwards, so the second one finds it finished.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + folder_);
    if (!fs::exists(prefix_ + "/" + Ready)) {
        const std::string log = folder_ + "/wineboot.log";
        // Without the marker an earlier setup may have stopped halfway, so its remains go.
        fs::remove_all(prefix_);
        must_run({"wineboot", "--init"}, prefix_, log);
        must_run({"wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM1", "/d", com1_, "/f"}, prefix_, log);
        must_run({"wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
                  "/d", "0", "/f"},
                 prefix_, log);
        // Wine's processes end before the marker is written, so the marker stands for a prefix at
        // rest with its registry saved.
        stop_all();
        std::fclose(std::fopen((prefix_ + "/" + Ready).c_str(), "w"));
    }
    ::close(lock);
}

void WinePrefix::map_com1(const std::string& device) const {
    // Creating a symlink fails if the path exists. This removes the old link, not its target, and
    // does nothing on the first run.
    fs::remove(com1_);
    fs::create_symlink(device, com1_);
}

std::vector<std::string> WinePrefix::environment(const std::string& display) const {
    return wine_environment(prefix_, display);
}

void WinePrefix::stop_all() const {
    const std::string log = folder_ + "/wineserver.log";
    // Exit codes are ignored here, unlike in setup; a tool that does not end still throws.
    run_wine_tool({"wineserver", "-k"}, prefix_, log);
    run_wine_tool({"wineserver", "-w"}, prefix_, log);
}
