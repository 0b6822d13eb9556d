// bench_app: the built program on a private Xvfb server, its device on a pty.
//
//   bench_app PENRELAY startup RUNS
//       Time from starting the program until its main window is mapped, over
//       RUNS starts after one to warm the caches; each copy is ended with
//       SIGTERM before the next starts.
//   bench_app PENRELAY load IDLE_SECONDS STREAM_SECONDS
//       One copy: its memory and CPU time per second while idle, then while
//       the device sends packets as fast as a 115200 baud line carries them
//       (3840 a second), each one a change of movement and so one injected
//       motion.
//
// Prints key=value lines for bench/app/run.sh; exit status 77 without Xvfb,
// 1 when the program misbehaves.
#include "app_session.h"
#include "process_figures.h"
#include "x_pointer_probe.h"
#include "xvfb_server.h"

#include "tools/sim/line_schedule.h"
#include "tools/sim/mouse_packet.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t LineBaud = 115200;

[[noreturn]] void give_up(const std::string& why, const AppSession* session = nullptr) {
    std::cerr << "bench_app: " << why << "\n";
    if (session != nullptr) std::cerr << "the program printed:\n" << session->output();
    std::exit(1);
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double rank = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(rank);
    const auto high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

void end_with_sigterm(AppSession& session, ProgramProcess& program) {
    program.send_signal(SIGTERM);
    const auto ended = program.wait_exit(30s);
    if (!ended) give_up("the program did not end after SIGTERM", &session);
    if (!(*ended == ProgramExit{0, 0})) give_up("the program ended with " + describe(*ended), &session);
}

double one_start(const std::string& display, const std::string& executable) {
    AppSession session(display, executable);
    session.write_settings(config_file_text(session.device().SlavePath(), std::to_string(LineBaud), "1"));
    MapWatch maps(display);
    const auto started = Clock::now();
    ProgramProcess& program = session.start();
    if (maps.next_mapped(ProgramTitle, MainWindowType, 60s) == 0) give_up("no main window was mapped", &session);
    const double took = milliseconds(Clock::now() - started);
    if (!session.device_woken()) give_up("the device was not woken", &session);
    end_with_sigterm(session, program);
    return took;
}

int startup(const std::string& display, const std::string& executable, int runs) {
    one_start(display, executable);  // disk caches, fontconfig's cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(one_start(display, executable));
    std::printf("runs=%d\nmedian_ms=%.1f\np90_ms=%.1f\nmin_ms=%.1f\nmax_ms=%.1f\n", runs, percentile(times, 0.5),
                percentile(times, 0.9), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    return 0;
}

double cpu_ms_per_second(pid_t pid, Clock::time_point since, std::chrono::microseconds cpuSince) {
    const double wall = std::chrono::duration<double>(Clock::now() - since).count();
    return static_cast<double>((cpu_time_of(pid) - cpuSince).count()) / 1000.0 / wall;
}

int load(const std::string& display, const std::string& executable, int idleSeconds, int streamSeconds) {
    AppSession session(display, executable);
    session.write_settings(config_file_text(session.device().SlavePath(), std::to_string(LineBaud), "1"));
    ProgramProcess& program = session.start();
    if (!session.device_woken()) give_up("the device was not woken", &session);
    XWindowInfo window;
    if (!session.window_shown(program, window, MainWindowType)) give_up("no main window", &session);
    const pid_t pid = program.pid();
    std::this_thread::sleep_for(2s);  // the first paint and whatever Qt does once after it

    auto since = Clock::now();
    auto cpuSince = cpu_time_of(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idleCpu = cpu_ms_per_second(pid, since, cpuSince);
    const ProcessMemory idle = memory_of(pid);

    PointerProbe pointer(display);
    pointer.warp_to(640, 512);
    // One right and one left by turns: every packet a change, and the pointer
    // back where it started after each pair.
    const std::vector<std::uint8_t> right = encode_mouse_packets(std::vector<MousePacket>{{1, 0}});
    const std::vector<std::uint8_t> left = encode_mouse_packets(std::vector<MousePacket>{{-1, 0}});
    const LineSchedule schedule(LineBaud, mouse_packet_size, std::chrono::nanoseconds(0));
    const std::uint64_t total = static_cast<std::uint64_t>(streamSeconds) * LineBaud / 10 / mouse_packet_size;
    const std::uint64_t packets = total - total % 2;

    since = Clock::now();
    cpuSince = cpu_time_of(pid);
    std::uint64_t sent = 0;
    Bytes chunk;
    while (sent < packets) {
        const auto elapsed = Clock::now() - since;
        chunk.clear();
        while (sent < packets && schedule.offset_of(sent) <= elapsed) {
            const auto& packet = sent % 2 == 0 ? right : left;
            chunk.insert(chunk.end(), packet.begin(), packet.end());
            ++sent;
        }
        if (!chunk.empty()) session.device().Write(chunk);
        if (sent < packets) std::this_thread::sleep_until(since + schedule.offset_of(sent));
    }
    const double streamWall = std::chrono::duration<double>(Clock::now() - since).count();
    const double streamCpu = cpu_ms_per_second(pid, since, cpuSince);
    const ProcessMemory streaming = memory_of(pid);

    // A last, larger move: once the pointer shows it, the program has taken
    // every packet before it, and a lost one would show as an offset.
    const auto lastWritten = Clock::now();
    session.device().Write(encode_mouse_packets(std::vector<MousePacket>{{50, 50}}));
    const bool allArrived = static_cast<bool>(pointer.reaches({690, 562, 0}, 30s));
    const double drain = milliseconds(Clock::now() - lastWritten);

    end_with_sigterm(session, program);
    std::printf("idle_seconds=%d\nidle_cpu_ms_per_s=%.2f\nidle_rss_kib=%ld\nthreads=%d\n", idleSeconds, idleCpu,
                idle.residentKiB, idle.threads);
    std::printf("stream_packets=%llu\nstream_seconds=%.2f\nstream_rate_per_s=%.0f\nstream_cpu_ms_per_s=%.2f\n",
                static_cast<unsigned long long>(packets), streamWall, static_cast<double>(packets) / streamWall,
                streamCpu);
    std::printf("stream_rss_kib=%ld\npeak_rss_kib=%ld\nall_arrived=%s\nlast_packet_ms=%.1f\n", streaming.residentKiB,
                streaming.peakResidentKiB, allArrived ? "yes" : "no", drain);
    return allArrived ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        std::cerr << "usage: bench_app PENRELAY startup RUNS | bench_app PENRELAY load IDLE_SECONDS STREAM_SECONDS\n";
        return 2;
    }
    if (!XvfbServer::installed()) {
        std::cerr << "bench_app: Xvfb is not installed\n";
        return 77;
    }
    XvfbServer server;
    if (!server.start()) give_up(server.error());
    std::signal(SIGPIPE, SIG_IGN);
    try {
        if (args[1] == "startup" && args.size() == 3) return startup(server.display(), args[0], std::stoi(args[2]));
        if (args[1] == "load" && args.size() == 4)
            return load(server.display(), args[0], std::stoi(args[2]), std::stoi(args[3]));
    } catch (const std::exception& e) {
        give_up(e.what());
    }
    std::cerr << "bench_app: unknown measure " << args[1] << "\n";
    return 2;
}
