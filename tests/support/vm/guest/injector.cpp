/*
 * Starts the program or the trace tool on a serial port, in an environment without a display, and
 * gives both the same calls for waking, output and exit. The constructor settles port, settings,
 * user and environment, then starts one of the two. From then on process_ points at the running
 * child, while trace_ is set for the tool alone. The ProgramCopy is made in either case, since the
 * pty and the runtime folder come from it.
 */
#include "injector.h"

#include <csignal>
#include <filesystem>
#include <thread>

namespace {

std::string port_of(const InjectorOptions& options, ProgramCopy& copy) {
    return options.port.empty() ? copy.device().SlavePath() : options.port;
}

}  // namespace

const char* injector_name(Injector injector) { return injector == Injector::Program ? "Program" : "Trace"; }

std::vector<std::string> no_display_environment() {
    return {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "PENRELAY_POINTER", "QT_QPA_PLATFORM=offscreen"};
}

RunningInjector::RunningInjector(InjectorOptions options)
    : options_(std::move(options)), copy_("", PENRELAY_BUILD_DIR "/penrelay") {
    std::vector<std::string> environment = no_display_environment();
    environment.insert(environment.end(), options_.environment.begin(), options_.environment.end());
    // Settled once, since the settings file and the tool's command line must name the same port.
    const std::string port = port_of(options_, copy_);
    std::vector<std::string> launcher;
    if (options_.injector == Injector::Program)
        copy_.write_settings(config_file_text(port, std::to_string(options_.baud), std::to_string(options_.scale)));
    if (options_.user != nullptr) {
        // give changes what exists at the time of the call, so the settings are written before it.
        // A port that the caller named keeps its owner.
        options_.user->give(copy_.device().SlavePath());
        options_.user->give(std::filesystem::path(copy_.program_path()).parent_path().string());
        environment.push_back("HOME=" + options_.user->home);
        // With no arguments run_as gives just the setpriv prefix, which goes before either
        // command. As root the launcher stays empty.
        launcher = options_.user->run_as({});
    }
    if (options_.injector == Injector::Program) {
        for (const std::string& entry : environment) copy_.add_environment(entry);
        copy_.set_launcher(launcher);
        // copy_ owns this child; process_ merely points at it.
        process_ = &copy_.start();
        return;
    }
    // The tool is not started through copy_, so it is told of the runtime folder here.
    environment.push_back("XDG_RUNTIME_DIR=" + copy_.runtime_folder());
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {PENRELAY_BUILD_DIR "/penrelay-trace", "--inject", "--scale",
                             std::to_string(options_.scale), "--port", port, "--baud", std::to_string(options_.baud)});
    trace_ = std::make_unique<ChildProcess>(argv, ChildOptions().with_environment(environment));
    process_ = trace_.get();
}

// trace_ is declared after copy_ and so is destroyed first, before the pty and the folder that the
// tool uses.
RunningInjector::~RunningInjector() = default;

bool RunningInjector::wake(std::chrono::milliseconds patience, std::string& why) {
    return copy_.wake_device(patience, why);
}

std::string RunningInjector::output() const {
    // trace_ tells which of the two was started, as it stays null for the program.
    if (trace_) return "output:\n" + trace_->out() + "error:\n" + trace_->err();
    return copy_.output();
}

bool RunningInjector::wait_for_output(const std::string& text, std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The whole output is searched on each round, so text printed before the call counts, and text
    // already there is found even with no patience.
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::optional<ChildExit> RunningInjector::stop(std::chrono::milliseconds patience) {
    process_->signal(SIGTERM);
    return process_->wait_exit(patience);
}
