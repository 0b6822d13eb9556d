// bench_wine: the Windows program under Wine, with Wine's X11 driver on a
// private Xvfb server and COM1 a pty whose master plays the device.
//
//   bench_wine PROGRAM.exe WINE_FOLDER IDLE_SECONDS STREAM_SECONDS [--window TITLE] [ARGUMENTS...]
//
// WINE_FOLDER keeps the benchmark's Wine prefix between runs. The program
// runs from a folder of its own with a settings file beside it (COM1,
// 115200 baud, factor 1); once it has woken the device (and shown a window
// titled TITLE, "Penrelay" unless told otherwise; "" for none) it is left
// idle, then fed the line's full rate. Wine's CPU is the sum over every
// process of the prefix (the wineserver, Wine's services, the program).
// Prints key=value lines for bench/wine/run.sh; exit status 77 without Xvfb.
#include "wine_prefix.h"

#include "child_process.h"
#include "paced_stream.h"
#include "pointer_probe.h"
#include "process_figures.h"
#include "settings_text.h"
#include "temp_folder.h"
#include "x_windows.h"
#include "xvfb_server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void give_up(const std::string& why, const std::string& log = {}) {
    std::cerr << "bench_wine: " << why << "\n";
    if (!log.empty()) {
        std::ifstream in(log);
        std::cerr << "the program printed:\n" << in.rdbuf();
    }
    std::exit(1);
}

std::string comm_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// CPU of a group of processes over a stretch of time.
class GroupCpu {
public:
    explicit GroupCpu(std::string entry) : entry_(std::move(entry)) { restart(); }
    void restart() {
        since_ = Clock::now();
        before_ = cpu_times_of_processes_with_environment(entry_);
    }
    double ms_per_second() const {
        const auto spent = cpu_time_between(before_, cpu_times_of_processes_with_environment(entry_));
        return static_cast<double>(spent.count()) / 1000.0 /
               std::chrono::duration<double>(Clock::now() - since_).count();
    }
    // The same, process by process (by name; those of one name added).
    std::map<std::string, double> by_process() const {
        const double wall = std::chrono::duration<double>(Clock::now() - since_).count();
        std::map<std::string, double> rates;
        for (const auto& [pid, now] : cpu_times_of_processes_with_environment(entry_)) {
            const auto earlier = before_.find(pid);
            const auto spent = now - (earlier != before_.end() ? earlier->second : std::chrono::microseconds{0});
            rates[comm_of(pid)] += static_cast<double>(spent.count()) / 1000.0 / wall;
        }
        return rates;
    }

private:
    std::string entry_;
    Clock::time_point since_;
    std::map<pid_t, std::chrono::microseconds> before_;
};

double server_ms_per_second(pid_t server, std::chrono::microseconds since, Clock::time_point at) {
    return static_cast<double>((cpu_time_of(server) - since).count()) / 1000.0 /
           std::chrono::duration<double>(Clock::now() - at).count();
}

struct Options {
    std::string program, folder, window = "Penrelay";
    int idleSeconds = 0, streamSeconds = 0;
    std::vector<std::string> arguments;
};

int measure(const XvfbServer& server, const Options& options) {
    const WinePrefix prefix(options.folder);
    PtyPair device;
    prefix.map_com1(device.SlavePath());
    TempFolder folder;
    const std::string program = folder.file("penrelay.exe");
    std::filesystem::copy_file(options.program, program);
    std::ofstream(folder.file("penrelay.INI"), std::ios::binary)
        << config_file_text("COM1", std::to_string(LineBaud), "1");
    const std::string log = folder.file("output.log");

    std::vector<std::string> argv = {"/usr/bin/env", "wine", program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    ChildProcess wine(argv,
                      ChildOptions().with_environment(prefix.environment(server.display())).output_appended_to(log));
    struct StopAll {
        const WinePrefix& prefix;
        ~StopAll() { prefix.stop_all(); }
    } stopAll{prefix};

    if (device.Read(1, 120s) != Bytes{0x0D}) give_up("the program did not wake the device", log);
    if (!options.window.empty() && !XConnection(server.display()).wait_for_window(options.window, "", wine, 60s))
        give_up("no window titled " + options.window, log);
    std::this_thread::sleep_for(3s);  // Wine's services settle after the start

    const std::string entry = "WINEPREFIX=" + prefix.path();
    GroupCpu wineCpu(entry);
    auto serverSince = cpu_time_of(server.pid());
    auto at = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    const double idleWine = wineCpu.ms_per_second();
    const double idleServer = server_ms_per_second(server.pid(), serverSince, at);

    // Wine's cursor starts where Wine thinks it is: one move first, and
    // then the pointer's place is the one to come back to. Where Wine does
    // not move the X pointer (a program without a window), arrival is not
    // checked.
    PointerProbe pointer(server.display());
    const PointerState before = pointer.now();
    device.Write(marker_packet(1, 0));
    PointerState start;
    const bool pointerFollows = static_cast<bool>(pointer.leaves(before, start, 10s));

    wineCpu.restart();
    serverSince = cpu_time_of(server.pid());
    at = Clock::now();
    const StreamRun run =
        send_paced_packets(device, line_packets_in(std::chrono::seconds(options.streamSeconds)), UsbAdapterPieces);
    const double streamWine = wineCpu.ms_per_second();
    const auto streamProcesses = wineCpu.by_process();
    const double streamServer = server_ms_per_second(server.pid(), serverSince, at);
    // Small moves are exact under Wine; larger ones it accelerates.
    device.Write(marker_packet(5, 5));
    const bool allArrived = pointerFollows && static_cast<bool>(pointer.reaches({start.x + 5, start.y + 5, 0}, 30s));

    std::string names;
    for (const pid_t pid : processes_with_environment(entry)) names += (names.empty() ? "" : " ") + comm_of(pid);
    std::printf("processes=%s\nidle_seconds=%d\n", names.c_str(), options.idleSeconds);
    std::string busiest;
    for (const auto& [name, rate] : streamProcesses) {
        if (rate < 1) continue;
        char piece[96];
        std::snprintf(piece, sizeof piece, "%s%s %.0f", busiest.empty() ? "" : ", ", name.c_str(), rate);
        busiest += piece;
    }
    std::printf("stream_by_process=%s\n", busiest.c_str());
    std::printf("idle_wine_ms_per_s=%.2f\nidle_server_ms_per_s=%.2f\n", idleWine, idleServer);
    std::printf("stream_packets=%llu\nstream_seconds=%.2f\nstream_rate_per_s=%.0f\n",
                static_cast<unsigned long long>(run.packets), run.seconds, run.rate());
    std::printf("stream_wine_ms_per_s=%.2f\nstream_server_ms_per_s=%.2f\npointer_follows=%s\nall_arrived=%s\n",
                streamWine, streamServer, pointerFollows ? "yes" : "no", allArrived ? "yes" : "no");
    return allArrived || !pointerFollows ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4) {
        std::cerr << "usage: bench_wine PROGRAM.exe WINE_FOLDER IDLE_SECONDS STREAM_SECONDS [--window TITLE] "
                     "[ARGUMENTS...]\n";
        return 2;
    }
    Options options{args[0], args[1], "Penrelay", std::stoi(args[2]), std::stoi(args[3]), {}};
    std::size_t next = 4;
    if (args.size() >= 6 && args[4] == "--window") {
        options.window = args[5];
        next = 6;
    }
    options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    if (!XvfbServer::installed()) {
        std::cerr << "bench_wine: Xvfb is not installed\n";
        return 77;
    }
    XvfbServer server;
    if (!server.start()) give_up(server.error());
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return measure(server, options);
    } catch (const std::exception& e) {
        give_up(e.what());
    }
}
