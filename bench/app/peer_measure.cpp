// The program beside its peer on one X.Org server: the server's own serial
// mouse driver reads one pty, the program reads another and injects through
// XTest. Each is fed the line's full rate in turn, in pieces as a USB serial
// adapter delivers them and then a packet at a time; the measure is the CPU
// each costs, the server's share included.
#include "app_run.h"
#include "measures.h"
#include "pointer_probe.h"
#include "xorg_peer.h"

#include <X11/Xlib.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Feeds one device for `seconds` with the pointer at `at`, and checks that
// every packet arrived (the pointer back at `at`, then moved by the marker).
struct FedRun {
    StreamRun stream;
    double serverMsPerSecond = 0;
    std::map<std::string, double> serverThreads;
    double programMsPerSecond = 0;
    std::map<std::string, double> programThreads;
    bool allArrived = false;
};

FedRun feed(PtyPair& device, std::uint64_t packetsPerWrite, int seconds, const PointerProbe& pointer, ScreenPoint at,
            pid_t server, pid_t program) {
    pointer.warp(at.x, at.y);
    CpuWatch serverCpu(server, ThreadNames::Server);
    CpuWatch programCpu(program);
    FedRun run;
    run.stream = send_paced_packets(device, line_packets_in(std::chrono::seconds(seconds)), packetsPerWrite);
    run.serverMsPerSecond = serverCpu.ms_per_second();
    run.serverThreads = serverCpu.thread_ms_per_second();
    run.programMsPerSecond = programCpu.ms_per_second();
    run.programThreads = programCpu.thread_ms_per_second();
    device.Write(marker_packet(20, 20));
    run.allArrived = static_cast<bool>(pointer.reaches({at.x + 20, at.y + 20, 0}, 30s));
    return run;
}

}  // namespace

int measure_peer(const std::string& executable, int idleSeconds, int streamSeconds) {
    std::string missing;
    if (!XorgPeer::installed(missing)) {
        std::fprintf(stderr, "bench_app: %s is not installed\n", missing.c_str());
        return 77;
    }
    XorgPeer peer;
    if (!peer.start()) give_up(peer.error());
    const pid_t server = peer.server_pid();
    PointerProbe pointer(peer.display());

    ProgramCopy session(peer.display(), executable);
    XWindowInfo window;
    ChildProcess& program = start_reading(session, window);
    const XConnection x(peer.display());
    const ScreenPoint away = point_outside(window, DisplayWidth(x.get(), DefaultScreen(x.get())),
                                           DisplayHeight(x.get(), DefaultScreen(x.get())));
    std::this_thread::sleep_for(2s);  // the first paint and whatever Qt does once after it

    pointer.warp(away.x, away.y);
    CpuWatch serverIdle(server, ThreadNames::Server);
    CpuWatch programIdle(program.pid());
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double serverIdleCpu = serverIdle.ms_per_second();
    const double programIdleCpu = programIdle.ms_per_second();
    const auto programIdleThreads = programIdle.thread_ms_per_second();

    // The peer, then the program, for each way the line's bytes may arrive.
    bool allArrived = true;
    for (const std::uint64_t piece : {UsbAdapterPieces, PacketAtATime}) {
        const FedRun driver = feed(peer.device(), piece, streamSeconds, pointer, away, server, program.pid());
        const FedRun penrelay = feed(session.device(), piece, streamSeconds, pointer, away, server, program.pid());
        const std::string p = "by" + std::to_string(piece) + "_";
        const double peerCost = driver.serverMsPerSecond;
        const double programCost = penrelay.programMsPerSecond + penrelay.serverMsPerSecond;
        print_value(p + "stream_seconds", driver.stream.seconds);
        std::printf("%sstream_packets=%llu\n", p.c_str(), static_cast<unsigned long long>(driver.stream.packets));
        print_value(p + "peer_rate_per_s", driver.stream.rate(), "%.0f");
        print_value(p + "peer_server_ms_per_s", driver.serverMsPerSecond);
        print_threads(p + "peer_server", driver.serverThreads);
        print_value(p + "peer_program_idle_ms_per_s", driver.programMsPerSecond);
        print_value(p + "program_rate_per_s", penrelay.stream.rate(), "%.0f");
        print_value(p + "program_own_ms_per_s", penrelay.programMsPerSecond);
        print_value(p + "program_server_ms_per_s", penrelay.serverMsPerSecond);
        print_threads(p + "program", penrelay.programThreads);
        print_threads(p + "program_server", penrelay.serverThreads);
        print_value(p + "program_total_ms_per_s", programCost);
        print_value(p + "ratio", peerCost > 0 ? programCost / peerCost : 0);
        std::printf("%speer_all_arrived=%s\n%sprogram_all_arrived=%s\n", p.c_str(), driver.allArrived ? "yes" : "no",
                    p.c_str(), penrelay.allArrived ? "yes" : "no");
        allArrived = allArrived && driver.allArrived && penrelay.allArrived;
    }
    end_with_sigterm(session, program);
    print_value("idle_seconds", idleSeconds, "%.0f");
    print_value("idle_server_ms_per_s", serverIdleCpu);
    print_value("idle_program_ms_per_s", programIdleCpu);
    print_threads("idle", programIdleThreads);
    return allArrived ? 0 : 1;
}
