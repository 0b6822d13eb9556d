#include "program_copy.h"
#include "sanitizer_build.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t CarriageReturn = 0x0D;

std::string hex_bytes(const Bytes& bytes) {
    std::string text;
    for (const auto b : bytes) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02X ", b);
        text += piece;
    }
    return text;
}

}  // namespace

std::vector<std::string> desktop_session_environment(const std::string& display, const std::string& runtimeFolder) {
    std::vector<std::string> environment = {
        "DISPLAY=" + display,     "WAYLAND_DISPLAY",     "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR=" + runtimeFolder,
        "PENRELAY_POINTER=xtest", "QT_QPA_PLATFORM=xcb", "PENRELAY_DEBUG"};
    // None of this machine's shared settings (/etc/xdg/penrelay/penrelay.INI).
    environment.push_back("XDG_CONFIG_DIRS=" + runtimeFolder);
    // libxkbcommon-x11, under Qt's xcb platform, hands strndup a length beyond
    // the X server's reply, which ASan's strict string checks stop on. The
    // option matters only to a program built with ASan.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr ? asan : "";
    environment.push_back("ASAN_OPTIONS=" + options + (options.empty() ? "" : ":") + "strict_string_checks=0");
    // Built with ThreadSanitizer, a program whose window's thread takes a
    // flood of X events spends its time in the runtime's checks of the
    // frees that Qt (not instrumented) makes of them, whose races are all
    // suppressed anyway (tests/sanitizers/tsan.supp), and falls minutes
    // behind. Our own code is checked as before.
    if (built_with_thread_sanitizer()) {
        const char* tsan = std::getenv("TSAN_OPTIONS");
        const std::string threadOptions = tsan != nullptr ? tsan : "";
        environment.push_back("TSAN_OPTIONS=" + threadOptions + (threadOptions.empty() ? "" : ":") +
                              "ignore_noninstrumented_modules=1");
    }
    return environment;
}

ProgramCopy::ProgramCopy(std::string display, const std::string& executable) : display_(std::move(display)) {
    program_ = folder_.file("penrelay");
    runtime_ = folder_.file("runtime");
    log_ = folder_.file("output.log");
    fs::copy_file(executable, program_);
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The runtime folder must be private, as a session's is, or Qt complains.
    if (::mkdir(runtime_.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + runtime_ + ": " + std::strerror(errno));
}

ProgramCopy::~ProgramCopy() { copies_.clear(); }

void ProgramCopy::write_settings(const std::string& text) const {
    std::ofstream out(settings_path(), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + settings_path());
}

std::optional<std::string> ProgramCopy::read_settings() const {
    std::ifstream in(settings_path(), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProcess& ProgramCopy::start(const std::vector<std::string>& arguments) {
    std::ofstream(log_, std::ios::app) << "---- copy " << copies_.size() + 1 << " starts\n";
    std::vector<std::string> argv = launcher_;
    argv.push_back(program_);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = desktop_session_environment(display_, runtime_);
    environment.insert(environment.end(), extraEnvironment_.begin(), extraEnvironment_.end());
    const auto options = ChildOptions().with_environment(environment).output_appended_to(log_);
    copies_.push_back(std::make_unique<ChildProcess>(argv, options));
    return *copies_.back();
}

bool ProgramCopy::wake_device(std::chrono::milliseconds patience, std::string& why) {
    const Bytes got = device_.Read(1, patience);
    if (got.empty()) {
        why = "the device received no carriage return";
        return false;
    }
    if (got[0] != CarriageReturn) {
        why = "the device received " + hex_bytes(got) + "instead of 0D";
        return false;
    }
    // The program holds the slave now: it has opened the port before writing.
    device_.ReleaseSlave();
    return true;
}

std::string ProgramCopy::output() const {
    std::ifstream in(log_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
