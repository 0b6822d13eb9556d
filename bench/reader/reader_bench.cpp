// The real reader on a pty, the device played on the master at the pace of a
// 115200 baud line. Prints key=value lines for run.sh.
//
//   bench_reader latency PACKETS   last byte written -> mouse_event, per packet
//   bench_reader stream SECONDS    3840 packets a second; packets lost or out of order
//   bench_reader idle SECONDS      CPU time of the process with the port open and quiet
#include "app/PointerDecoder.h"
#include "pty_pair.h"
#include "serial/BackgroundCommThread.h"
#include "tools/sim/line_schedule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t Baud = 115200;

// Filled by the reader's thread, read once it has stopped.
std::vector<Clock::time_point> event_times;
std::atomic<std::uint64_t> events{0};
std::uint64_t out_of_order = 0;

// Packet k carries k in its movements (modulo 4096), so a lost or reordered
// packet shows.
Bytes packet(std::uint64_t k) { return {0x40, std::uint8_t(k & 0x3F), std::uint8_t((k >> 6) & 0x3F)}; }

void record_event(DWORD, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    const std::uint64_t k = events.load(std::memory_order_relaxed);
    if (k < event_times.size()) event_times[k] = Clock::now();
    if (std::int32_t(dx) != std::int32_t(k & 0x3F) || std::int32_t(dy) != std::int32_t((k >> 6) & 0x3F)) ++out_of_order;
    events.store(k + 1, std::memory_order_release);
}

struct Bench {
    Bench() : reader(decoder, [](const std::string& m) { std::fprintf(stderr, "bench_reader: %s\n", m.c_str()); }) {
        decoder.SetMouseEventFunction(&record_event);
        decoder.ScaleFactor = 1;
        reader.Reconfigure(Baud, pty.SlavePath());
        reader.StartReading();
        if (!reader.CommPort.IsOpen() || pty.Read(1) != Bytes{0x0D}) {
            std::fprintf(stderr, "bench_reader: the reader did not start\n");
            std::exit(1);
        }
    }

    // Writes `count` packets at the line's pace; gives when each last byte went.
    std::vector<Clock::time_point> send(std::uint64_t count) {
        const LineSchedule schedule(Baud, 3, std::chrono::nanoseconds(0));
        std::vector<Clock::time_point> written(count);
        const auto start = Clock::now();
        for (std::uint64_t k = 0; k < count; ++k) {
            std::this_thread::sleep_until(start + schedule.offset_of(k));
            pty.Write(packet(k));
            written[k] = Clock::now();
        }
        return written;
    }

    // Waits until `count` events came or nothing came for a second.
    void settle(std::uint64_t count) {
        std::uint64_t seen = events.load(std::memory_order_acquire);
        auto quietSince = Clock::now();
        while (seen < count && Clock::now() - quietSince < std::chrono::seconds(1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::uint64_t now = events.load(std::memory_order_acquire);
            if (now != seen) quietSince = Clock::now();
            seen = now;
        }
        reader.StopReading();
    }

    PtyPair pty;
    TPointerDecoder decoder;
    TBackgroundCommThread reader;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

int latency(std::uint64_t packets) {
    event_times.assign(packets, {});
    Bench bench;
    const auto written = bench.send(packets);
    bench.settle(packets);
    const std::uint64_t got = events.load();
    std::vector<double> us;
    for (std::uint64_t k = 0; k < std::min(got, packets); ++k) us.push_back(micros(event_times[k] - written[k]));
    std::sort(us.begin(), us.end());
    if (us.empty()) return 1;
    const auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
    std::printf("packets=%llu\nevents=%llu\np50_us=%.0f\np99_us=%.0f\nmax_us=%.0f\nmin_us=%.0f\n",
                (unsigned long long)packets, (unsigned long long)got, at(0.50), at(0.99), us.back(), us.front());
    return got == packets ? 0 : 1;
}

int stream(unsigned seconds) {
    const std::uint64_t packets = std::uint64_t(seconds) * (Baud / 30);
    Bench bench;
    const auto start = Clock::now();
    bench.send(packets);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    bench.settle(packets);
    const std::uint64_t got = events.load();
    std::printf("packets=%llu\nseconds=%.1f\nrate_per_s=%.0f\nevents=%llu\nlost=%llu\nout_of_order=%llu\n",
                (unsigned long long)packets, took, double(packets) / took, (unsigned long long)got,
                (unsigned long long)(packets > got ? packets - got : 0), (unsigned long long)out_of_order);
    return got == packets && out_of_order == 0 ? 0 : 1;
}

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int idle(unsigned seconds) {
    Bench bench;
    const double cpuBefore = cpu_seconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds() - cpuBefore;
    std::printf("seconds=%.1f\ncpu_ms_per_s=%.2f\n", wall, cpu * 1000 / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const unsigned long n = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    if (mode == "latency" && n > 0) return latency(n);
    if (mode == "stream" && n > 0) return stream(unsigned(n));
    if (mode == "idle" && n > 0) return idle(unsigned(n));
    std::fprintf(stderr, "usage: bench_reader latency PACKETS | stream SECONDS | idle SECONDS\n");
    return 2;
}
