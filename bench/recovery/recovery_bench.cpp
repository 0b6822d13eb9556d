// bench_recovery: the built program on a private X server, its port a link
// to a pty (as udev's by-id links are).
//
//   bench_recovery PENRELAY ROUNDS WAIT_SECONDS
//       ROUNDS times: the device goes away (the pty's master closed), comes
//       back at the same path (the link pointed at a new pty), and the time
//       is taken from its return until a packet it sends has moved the
//       pointer. Then the program's CPU per second over WAIT_SECONDS while
//       it reads a quiet device, and over as long while it waits for one
//       that has gone.
//
// Prints key=value lines for bench/recovery/run.sh; exit status 77 without
// Xvfb, 1 when the program misbehaves.
#include "pointer_probe.h"
#include "process_figures.h"
#include "program_copy.h"
#include "tools/sim/mouse_packet.h"
#include "x_windows.h"
#include "xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

[[noreturn]] void give_up(const std::string& why, const ProgramCopy& session) {
    std::cerr << "bench_recovery: " << why << "\n" << session.output() << std::endl;
    std::exit(1);
}

double cpu_ms_per_second(pid_t pid, std::chrono::seconds stretch) {
    const auto cpuBefore = cpu_time_of(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(stretch);
    const double cpu = std::chrono::duration<double, std::milli>(cpu_time_of(pid) - cpuBefore).count();
    return cpu / std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: bench_recovery PENRELAY ROUNDS WAIT_SECONDS\n";
        return 2;
    }
    const std::string executable = argv[1];
    const int rounds = std::atoi(argv[2]);
    const std::chrono::seconds wait(std::atoi(argv[3]));
    if (!XvfbServer::installed()) return 77;
    XvfbServer server;
    if (!server.start()) {
        std::cerr << "bench_recovery: " << server.error() << std::endl;
        return 1;
    }

    ProgramCopy session(server.display(), executable);
    const std::filesystem::path link = std::filesystem::path(session.program_path()).parent_path() / "pen";
    auto point_link_at = [&](const std::string& device) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(device, link);
    };
    point_link_at(session.device().SlavePath());
    session.write_settings(config_file_text(link.string(), "115200", "1"));
    ChildProcess& program = session.start();
    std::string why;
    if (!session.wake_device(30s, why)) give_up(why, session);
    if (!XConnection(server.display()).wait_for_window(ProgramTitle, MainWindowType, program, 60s))
        give_up("no main window", session);

    const double idle = cpu_ms_per_second(program.pid(), wait);

    PointerProbe pointer(server.display());
    std::unique_ptr<PtyPair> device;
    PtyPair* current = &session.device();
    std::vector<double> returns;
    for (int round = 0; round < rounds; ++round) {
        current->CloseMaster();
        // Long enough for the reader to have lost it and the window's thread
        // to have closed the port.
        std::this_thread::sleep_for(300ms);
        auto next = std::make_unique<PtyPair>();
        pointer.warp(400, 400);
        const auto back = Clock::now();
        point_link_at(next->SlavePath());
        if (next->Read(1, 30s) != Bytes{0x0D}) give_up("reading did not resume", session);
        next->ReleaseSlave();
        next->Write(encode_mouse_packets(std::vector<MousePacket>{{2, 0}}));
        if (!pointer.reaches({402, 400, 0}, 30s)) give_up("the pointer did not move", session);
        returns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - back).count());
        device = std::move(next);
        current = device.get();
    }

    current->CloseMaster();
    std::this_thread::sleep_for(300ms);
    const double waiting = cpu_ms_per_second(program.pid(), wait);

    program.signal(SIGTERM);
    const auto ended = program.wait_exit(30s);
    if (!ended || !(*ended == ChildExit{0, 0})) give_up("the program did not end with status 0", session);

    std::printf("rounds=%zu\n", returns.size());
    std::printf("return_median_ms=%.0f\n", median(returns));
    std::printf("return_min_ms=%.0f\n", *std::min_element(returns.begin(), returns.end()));
    std::printf("return_max_ms=%.0f\n", *std::max_element(returns.begin(), returns.end()));
    std::printf("wait_seconds=%lld\n", static_cast<long long>(wait.count()));
    std::printf("idle_cpu_ms_per_s=%.2f\n", idle);
    std::printf("waiting_cpu_ms_per_s=%.2f\n", waiting);
    return 0;
}
