// One copy of the program on Xvfb: memory and CPU idle, then with the device
// sending at the line's full rate.
#include "app_run.h"
#include "measures.h"
#include "pointer_probe.h"

#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
}  // namespace

int measure_load(const std::string& display, const std::string& executable, int idleSeconds, int streamSeconds) {
    ProgramCopy session(display, executable);
    XWindowInfo window;
    ChildProcess& program = start_reading(session, window);
    const pid_t pid = program.pid();
    std::this_thread::sleep_for(2s);  // the first paint and whatever Qt does once after it

    CpuWatch cpu(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idleCpu = cpu.ms_per_second();
    const auto idleThreads = cpu.thread_ms_per_second();
    const ProcessMemory idle = memory_of(pid);

    PointerProbe pointer(display);
    pointer.warp(640, 512);
    cpu.restart();
    const StreamRun run = send_paced_packets(session.device(), line_packets_in(std::chrono::seconds(streamSeconds)));
    const double streamCpu = cpu.ms_per_second();
    const auto streamThreads = cpu.thread_ms_per_second();
    const ProcessMemory streaming = memory_of(pid);

    // Once the pointer shows the last, larger move, the program has taken
    // every packet before it, and a lost one would show as an offset.
    const auto lastWritten = Clock::now();
    session.device().Write(marker_packet(50, 50));
    const bool allArrived = static_cast<bool>(pointer.reaches({690, 562, 0}, 30s));
    const double drain = std::chrono::duration<double, std::milli>(Clock::now() - lastWritten).count();

    end_with_sigterm(session, program);
    std::printf("idle_seconds=%d\nidle_rss_kib=%ld\nthreads=%d\n", idleSeconds, idle.residentKiB, idle.threads);
    print_value("idle_cpu_ms_per_s", idleCpu);
    print_threads("idle", idleThreads);
    std::printf("stream_packets=%llu\n", static_cast<unsigned long long>(run.packets));
    print_value("stream_seconds", run.seconds);
    print_value("stream_rate_per_s", run.rate(), "%.0f");
    print_value("stream_cpu_ms_per_s", streamCpu);
    print_threads("stream", streamThreads);
    std::printf("stream_rss_kib=%ld\npeak_rss_kib=%ld\nall_arrived=%s\n", streaming.residentKiB,
                streaming.peakResidentKiB, allArrived ? "yes" : "no");
    print_value("last_packet_ms", drain, "%.1f");
    return allArrived ? 0 : 1;
}
