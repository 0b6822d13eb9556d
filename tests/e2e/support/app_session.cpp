#include "app_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::uint8_t CarriageReturn = 0x0D;

std::string hex_bytes(const Bytes& bytes) {
    std::ostringstream text;
    for (const auto b : bytes) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02X ", b);
        text << piece;
    }
    return text.str();
}

}  // namespace

::testing::AssertionResult main_window_shown(const std::string& display, ChildProcess& program,
                                             std::chrono::milliseconds patience) {
    XConnection x(display);
    const auto deadline = Clock::now() + patience;
    while (program.running()) {
        for (const XWindowInfo& w : x.mapped_windows_titled(ProgramTitle))
            if (w.type == MainWindowType) return ::testing::AssertionSuccess();
        if (Clock::now() > deadline) return ::testing::AssertionFailure() << "no main window was mapped";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "the program ended (" << describe(*program.exit())
                                         << ") without showing its main window";
}

::testing::AssertionResult ends_cleanly_on_sigterm(ChildProcess& program, std::chrono::milliseconds patience) {
    program.signal(SIGTERM);
    const std::optional<ChildExit> ended = program.wait_exit(patience);
    if (!ended) return ::testing::AssertionFailure() << "the program did not end on SIGTERM";
    if (*ended != ChildExit{0, 0}) return ::testing::AssertionFailure() << "it ended with " << describe(*ended);
    return ::testing::AssertionSuccess();
}

std::map<std::string, std::string> config_values(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inConfig = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inConfig = line == "[config]";
        } else if (inConfig && line.find('=') != std::string::npos) {
            values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return values;
}

std::string config_file_text(const std::string& port, const std::string& baudRate, const std::string& scalingFactor) {
    return "[config]\r\nPort=" + port + "\r\nBaudRate=" + baudRate + "\r\nScalingFactor=" + scalingFactor + "\r\n";
}

AppSession::AppSession(std::string display, const std::string& executable)
    : display_(std::move(display)), x_(display_) {
    program_ = folder_.file("penrelay");
    runtime_ = folder_.file("runtime");
    log_ = folder_.file("output.log");
    fs::copy_file(executable, program_);
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The runtime folder must be private, as a session's is, or Qt complains.
    if (::mkdir(runtime_.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + runtime_ + ": " + std::strerror(errno));
}

AppSession::~AppSession() { copies_.clear(); }

void AppSession::write_settings(const std::string& text) const {
    std::ofstream out(settings_path(), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + settings_path());
}

std::optional<std::string> AppSession::read_settings() const {
    std::ifstream in(settings_path(), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> AppSession::program_environment() const {
    // Whatever the test's own environment says about the desktop would lead
    // the program elsewhere: to another display, a Wayland session, a guard
    // shared with other tests, or Qt's offscreen platform; or make it write
    // diagnostics where a test expects none.
    std::vector<std::string> environment = {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                            "XDG_RUNTIME_DIR=" + runtime_, "PENRELAY_POINTER=xtest",
                                            "QT_QPA_PLATFORM=xcb", "PENRELAY_DEBUG"};
    // libxkbcommon-x11, under Qt's xcb platform, hands strndup a length beyond
    // the X server's reply, which ASan's strict string checks stop on. The
    // option matters only to a program built with ASan.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan != nullptr ? asan : "";
    environment.push_back("ASAN_OPTIONS=" + options + (options.empty() ? "" : ":") + "strict_string_checks=0");
    environment.insert(environment.end(), extraEnvironment_.begin(), extraEnvironment_.end());
    return environment;
}

ChildProcess& AppSession::start() {
    std::ofstream(log_, std::ios::app) << "---- copy " << copies_.size() + 1 << " starts\n";
    std::vector<std::string> argv = launcher_;
    argv.push_back(program_);
    const auto options = ChildOptions().with_environment(program_environment()).output_appended_to(log_);
    copies_.push_back(std::make_unique<ChildProcess>(argv, options));
    return *copies_.back();
}

::testing::AssertionResult AppSession::device_woken(std::chrono::milliseconds patience) {
    const Bytes got = device_.Read(1, patience);
    if (got.empty()) return ::testing::AssertionFailure() << "the device received no carriage return";
    if (got[0] != CarriageReturn)
        return ::testing::AssertionFailure() << "the device received " << hex_bytes(got) << "instead of 0D";
    // The program holds the slave now: it has opened the port before writing.
    device_.ReleaseSlave();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AppSession::window_shown(ChildProcess& program, XWindowInfo& window,
                                                    const std::string& type, const std::string& title,
                                                    std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    std::vector<XWindowInfo> found;
    for (;;) {
        found = x_.mapped_windows_titled(title);
        for (const auto& w : found) {
            if (w.type != type) continue;
            window = w;
            return ::testing::AssertionSuccess();
        }
        if (!program.running() || Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto failure = ::testing::AssertionFailure();
    if (!program.running()) failure << "the program ended (" << describe(*program.exit()) << ") ";
    failure << "without showing a window of type " << type << " titled \"" << title << "\"";
    for (const auto& w : found) failure << "; shown: one of type \"" << w.type << "\"";
    return failure;
}

::testing::AssertionResult AppSession::windows_gone(const std::string& title, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    while (!x_.mapped_windows_titled(title).empty()) {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "a window titled \"" << title << "\" is still mapped";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
}

std::vector<XWindowInfo> AppSession::windows_titled(const std::string& title) const {
    return x_.mapped_windows_titled(title);
}

std::string AppSession::output() const {
    std::ifstream in(log_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
