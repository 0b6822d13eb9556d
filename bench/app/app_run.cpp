/*
 * Carries one run of the program for the measures: it brings a copy up until it reads its device
 * and shows its window, finds the pointer a spot away from that window, and ends the program with
 * SIGTERM. A step that fails goes to give_up, which exits the whole bench with status 1, so
 * callers have no error path to handle. CPU rates are differences between /proc readings and the
 * baseline a CpuWatch holds; taking a rate leaves that baseline alone, and only restart moves it.
 */
#include "app_run.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double per_second(std::chrono::microseconds cpu, Clock::time_point since) {
    const double wall = std::chrono::duration<double>(Clock::now() - since).count();
    // Microseconds become milliseconds before the division: 500,000 us over 2 s is 500 / 2 = 250
    // ms per second. Threads running in parallel can take a process above 1000.
    return static_cast<double>(cpu.count()) / 1000.0 / wall;
}

// A name that can stand in a shell variable's name.
std::string key_word(const std::string& name) {
    std::string word;
    // The cast is needed because isalnum is undefined for negative values, which bytes above 127
    // are where char is signed. "a/0:1" becomes "a_0_1".
    for (const char c : name) word += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return word;
}

}  // namespace

void give_up(const std::string& why, const ProgramCopy* session) {
    std::cerr << "bench_app: " << why << "\n";
    if (session != nullptr) std::cerr << "the program printed:\n" << session->output();
    std::exit(1);
}

ChildProcess& start_reading(ProgramCopy& session, XWindowInfo& window) {
    session.write_settings(config_file_text(session.device().SlavePath(), std::to_string(LineBaud), "1"));
    ChildProcess& program = session.start();
    wait_until_reading(session);
    const auto shown = XConnection(session.display()).wait_for_window(ProgramTitle, MainWindowType, program, 60s);
    if (!shown) give_up("no main window", &session);
    window = *shown;
    return program;
}

void wait_until_reading(ProgramCopy& session) {
    std::string why;
    if (!session.wake_device(30s, why)) give_up("the device was not woken: " + why, &session);
}

void end_with_sigterm(ProgramCopy& session, ChildProcess& program) {
    program.signal(SIGTERM);
    const auto ended = program.wait_exit(30s);
    if (!ended) give_up("the program did not end after SIGTERM", &session);
    // Ending in time is not enough: any other result than this one stops the bench too.
    if (!(*ended == ChildExit{0, 0})) give_up("the program ended with " + describe(*ended), &session);
}

ScreenPoint point_outside(const XWindowInfo& window, int screenWidth, int screenHeight) {
    constexpr int Margin = 100;
    const ScreenPoint corners[] = {{Margin, Margin},
                                   {screenWidth - Margin, Margin},
                                   {Margin, screenHeight - Margin},
                                   {screenWidth - Margin, screenHeight - Margin}};
    // Margin is both the inset from the screen's edges and the clearance kept around the window.
    // On a 1280 by 1024 screen with a 400 by 300 window at 0,0, the corner 100,100 counts as
    // inside (100 < 500), so 1180,100 is returned.
    for (const ScreenPoint& p : corners) {
        const bool inside = p.x >= window.x - Margin && p.x < window.x + window.width + Margin &&
                            p.y >= window.y - Margin && p.y < window.y + window.height + Margin;
        if (!inside) return p;
    }
    give_up("the main window covers the whole screen");
}

CpuWatch::CpuWatch(pid_t pid, ThreadNames names) : pid_(pid), names_(names) { restart(); }

void CpuWatch::restart() {
    // The clock is read before the CPU figures here and after them when a rate is taken, so the
    // wall time encloses the CPU time it divides.
    since_ = Clock::now();
    cpuSince_ = cpu_time_of(pid_);
    threadsSince_ = threads_of(pid_);
}

double CpuWatch::ms_per_second() const { return per_second(cpu_time_of(pid_) - cpuSince_, since_); }

std::map<std::string, double> CpuWatch::thread_ms_per_second() const {
    const pid_t pid = pid_;
    const ThreadNames names = names_;
    const auto label = [pid, names](const ThreadCpu& thread) {
        // On Linux the first thread's id equals the process id. This test comes before the one on
        // nice, so a first thread with raised priority still gets its own label.
        if (thread.tid == pid) return std::string(names == ThreadNames::Program ? "window" : "main");
        if (names == ThreadNames::Program && thread.nice < 0) return std::string("reader");
        return key_word(thread.name);
    };
    std::map<std::string, double> rates;
    for (const auto& [name, cpu] : thread_cpu_between(threadsSince_, threads_of(pid_), label))
        rates[name] = per_second(cpu, since_);
    return rates;
}

void print_value(const std::string& key, double value, const char* format) {
    std::printf("%s=", key.c_str());
    // The format must take exactly one double, as the value is passed through varargs.
    std::printf(format, value);
    std::printf("\n");
}

void print_threads(const std::string& prefix, const std::map<std::string, double>& threads) {
    std::string names;
    for (const auto& [label, rate] : threads) {
        print_value(prefix + "_thread_" + label, rate);
        // Labels come in the map's sorted order: "reader" and "window" under the prefix "idle" end
        // in the line idle_threads=reader window.
        names += (names.empty() ? "" : " ") + label;
    }
    std::printf("%s_threads=%s\n", prefix.c_str(), names.c_str());
}
