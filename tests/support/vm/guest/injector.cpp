#include "injector.h"

#include <csignal>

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
    const std::string port = port_of(options_, copy_);
    if (options_.injector == Injector::Program) {
        copy_.write_settings(config_file_text(port, std::to_string(options_.baud), std::to_string(options_.scale)));
        for (const std::string& entry : environment) copy_.add_environment(entry);
        process_ = &copy_.start();
        return;
    }
    environment.push_back("XDG_RUNTIME_DIR=" + copy_.runtime_folder());
    trace_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{PENRELAY_BUILD_DIR "/penrelay-trace", "--inject",
                                                                "--scale", std::to_string(options_.scale), "--port",
                                                                port, "--baud", std::to_string(options_.baud)},
                                       ChildOptions().with_environment(environment));
    process_ = trace_.get();
}

RunningInjector::~RunningInjector() = default;

bool RunningInjector::wake(std::chrono::milliseconds patience, std::string& why) {
    return copy_.wake_device(patience, why);
}

std::string RunningInjector::output() const {
    if (trace_) return "output:\n" + trace_->out() + "error:\n" + trace_->err();
    return copy_.output();
}

std::optional<ChildExit> RunningInjector::stop(std::chrono::milliseconds patience) {
    process_->signal(SIGTERM);
    return process_->wait_exit(patience);
}
