/*
 * Brings up a sway session for the guest's user and reads what a client in it reports of the
 * pointer. WaylandSession's constructor works in a fixed order: udev, the user and its devices,
 * the runtime folder and configuration, then sway, whose socket it waits for. Clients started
 * later get the same runtime folder and socket name through client_environment. WaylandProbe runs
 * such a client and reads its output as a stream of lines, with taken_ marking how far it has got;
 * shown and skip_to are both built on next_lines.
 */
#include "wayland_session.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The compositor's whole configuration: one output of a known size, no
// X server, the pointer's motion as the device sends it (no acceleration).
constexpr char SwayConfig[] =
    "output HEADLESS-1 resolution 1024x768 position 0 0\n"
    "xwayland disable\n"
    "input \"0:0:Penrelay_virtual_pointer\" accel_profile flat\n"
    "seat seat0 hide_cursor 0\n"
    "default_border none\n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file that cannot be opened gives an empty text, so log() can be called before sway has written
// anything.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

WaylandSession::WaylandSession() {
    // libinput finds new devices through udev, which the guest starts here.
    ChildProcess udev({"/lib/systemd/systemd-udevd", "--daemon"});
    // With --daemon the first process ends once udev has gone to the background, so this wait is
    // for the start, not for udev's life.
    udev.wait_exit(30s);
    // The seat's own terminal for libseat, and the input and render groups.
    user_ = &GuestUser::get({"input", "video", "tty"});
    for (const char* device : {"/dev/uinput", "/dev/tty0", "/dev/tty1"}) user_->give(device);
    runtime_ = user_->home + "/runtime";
    // A runtime folder must belong to its user and be closed to others, hence the mode and the
    // change of owner before sway starts.
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    user_->give(runtime_);
    config_ = user_->home + "/sway.config";
    // The temporary stream is closed at the end of the statement, so the configuration is complete
    // before sway reads it.
    std::ofstream(config_) << SwayConfig;
    log_ = user_->home + "/sway.log";
    // The virtual pointer may appear later, so WLR_LIBINPUT_NO_DEVICES lets sway start with no
    // input device. The pixman renderer draws without a GPU, and libseat's builtin backend needs
    // no seat daemon.
    sway_ = std::make_unique<ChildProcess>(
        user_->run_as({"/usr/bin/sway", "--config", config_}),
        ChildOptions()
            .with_environment({"HOME=" + user_->home, "XDG_RUNTIME_DIR=" + runtime_, "DISPLAY", "WAYLAND_DISPLAY",
                               "WLR_BACKENDS=headless,libinput", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                               "LIBSEAT_BACKEND=builtin"})
            .output_appended_to(log_));
    const auto deadline = Clock::now() + 60s;
    // client_environment gives clients this same name, so the two must change together. A sway
    // that has ended stops the wait at once instead of using up the 60 seconds.
    while (!fs::exists(runtime_ + "/wayland-1")) {
        if (!sway_->running() || Clock::now() > deadline) throw std::runtime_error("sway did not come up:\n" + log());
        std::this_thread::sleep_for(50ms);
    }
}

WaylandSession::~WaylandSession() = default;

std::vector<std::string> WaylandSession::client_environment() const {
    return {"HOME=" + user_->home,
            "XDG_RUNTIME_DIR=" + runtime_,
            "WAYLAND_DISPLAY=wayland-1",
            "DISPLAY",
            "XDG_SESSION_TYPE",
            "QT_QPA_PLATFORM",
            "SWAYSOCK"};
}

std::string WaylandSession::swaymsg(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"/usr/bin/swaymsg"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // swaymsg finds the socket as sway names it in the runtime folder.
    std::string socket;
    // The rest of the socket's name varies with the running sway, so it is looked up by its
    // beginning on every call.
    for (const auto& entry : fs::directory_iterator(runtime_))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
    std::vector<std::string> environment = client_environment();
    environment.push_back("SWAYSOCK=" + socket);
    ChildProcess run(user_->run_as(argv), ChildOptions().with_environment(environment));
    run.wait_exit(30s);
    // Error text is part of the result, as the exit status is not passed on.
    return run.out() + run.err();
}

std::string WaylandSession::log() const { return file_text(log_); }

WaylandProbe::WaylandProbe(const WaylandSession& session)
    : process_(session.user().run_as({PENRELAY_BUILD_DIR "/tests/bin/penrelay-wayland-probe"}),
               ChildOptions().with_environment(session.client_environment())) {}

std::vector<std::string> WaylandProbe::next_lines(std::size_t count, std::chrono::milliseconds patience) {
    // The wait is for a total since the start, not for new lines, so the lines already given are
    // added.
    process_.wait_for_lines(taken_ + count, patience);
    const std::vector<std::string> lines = lines_of(process_.out());
    // With 3 lines taken, 2 wanted and 4 there, end is 4: the fourth line is returned and taken_
    // becomes 4. A line that comes later is left for the next call.
    const std::size_t end = std::min(lines.size(), taken_ + count);
    std::vector<std::string> next(lines.begin() + static_cast<std::ptrdiff_t>(std::min(taken_, end)),
                                  lines.begin() + static_cast<std::ptrdiff_t>(end));
    taken_ = end;
    // An empty result leaves last_ at the line given before.
    if (!next.empty()) last_ = next.back();
    return next;
}

bool WaylandProbe::skip_to(const std::string& start, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        // One deadline covers all the reads, so lines that do not match cannot prolong the wait.
        // They are used up, and so is the match, which last() still gives.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        const std::vector<std::string> next = next_lines(1, left);
        if (next.empty()) return false;
        if (next[0].rfind(start, 0) == 0) return true;
    }
}

bool WaylandProbe::shown(std::chrono::milliseconds patience, const std::function<void()>& move_pointer) {
    const auto deadline = Clock::now() + patience;
    bool ready = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Once shown, a motion each second until the pointer enters; before,
        // the whole patience for the first line.
        const std::vector<std::string> next =
            next_lines(1, ready ? std::min(left, std::chrono::milliseconds(1s)) : left);
        // Before "ready" an empty result means that the patience is over. After it, it means one
        // quiet second: with 10 s of patience and "ready" at 3 s, the first motion is made at
        // about 4 s if no line comes.
        if (next.empty()) {
            if (!ready) return false;
            move_pointer();
            continue;
        }
        if (next[0].rfind("enter ", 0) == 0) return true;
        // Lines of other kinds are dropped here, and later reads do not return them.
        if (next[0].rfind("ready ", 0) == 0) ready = true;
    }
}
