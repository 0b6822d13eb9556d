// The real reader on a pty and the real mouse_event through XTest into a
// private Xvfb server: from the last byte of each packet written until the
// server shows the pointer moved by it. Prints key=value lines for run.sh.
//
//   bench_reader_pointer PACKETS
//
// Packets go at the pace of a 115200 baud line (3840 a second), each a move
// of one to the right, in strokes across a wide screen; another client
// watches the pointer (XQueryPointer every 50 us or so), so the position it
// sees tells how many packets have arrived. Exit status 77
// without Xvfb.
#include "app/PointerDecoder.h"
#include "platform/pointer_status.h"
#include "pointer_probe.h"
#include "pty_pair.h"
#include "serial/BackgroundCommThread.h"
#include "tools/sim/line_schedule.h"
#include "xvfb_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t Baud = 115200;
constexpr int StartX = 10;
constexpr int StrokeY = 100;
constexpr std::uint64_t StrokePackets = 3800;

struct Seen {
    Clock::time_point at;
    int x;
};

// A client of the test's own that records each new position of the pointer
// while a stroke goes on.
class Watcher {
public:
    explicit Watcher(const std::string& display) : pointer_(display) {}
    ~Watcher() { finish(); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Puts the pointer at the stroke's start and watches from there.
    void begin_stroke() {
        pointer_.warp(StartX, StrokeY);
        seen_.clear();
        seen_.reserve(StrokePackets + 16);
        latest_ = pointer_.now().x;
        stop_ = false;
        thread_ = std::thread([this] {
            int last = latest_.load();
            while (!stop_.load(std::memory_order_relaxed)) {
                // A pause between looks, so that the server is not kept busy
                // answering them: it adds at most this much to a latency.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                const int now = pointer_.now().x;
                if (now == last) continue;
                seen_.push_back({Clock::now(), now});
                latest_.store(now, std::memory_order_relaxed);
                last = now;
            }
        });
    }

    // Waits until the pointer got to `x` (or `patience` passed); what was seen.
    const std::vector<Seen>& end_stroke(int x, std::chrono::seconds patience) {
        const auto deadline = Clock::now() + patience;
        while (latest_.load(std::memory_order_relaxed) < x && Clock::now() < deadline) std::this_thread::yield();
        finish();
        return seen_;
    }

private:
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    PointerProbe pointer_;
    std::vector<Seen> seen_;
    std::atomic<int> latest_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

int measure(const std::string& display, std::uint64_t packets) {
    Watcher watcher(display);
    PtyPair pty;
    TPointerDecoder decoder;  // injects through mouse_event
    decoder.ScaleFactor = 1;
    TBackgroundCommThread reader(
        decoder, [](const std::string& m) { std::fprintf(stderr, "bench_reader_pointer: %s\n", m.c_str()); });
    reader.Reconfigure(Baud, pty.SlavePath());
    reader.StartReading();
    if (!reader.CommPort.IsOpen() || pty.Read(1) != Bytes{0x0D}) {
        std::fprintf(stderr, "bench_reader_pointer: the reader did not start\n");
        return 1;
    }

    const LineSchedule schedule(Baud, 3, std::chrono::nanoseconds(0));
    const Bytes right = {0x40, 0x01, 0x00};
    std::vector<double> us;
    std::uint64_t arrived = 0;
    for (std::uint64_t done = 0; done < packets;) {
        const std::uint64_t stroke = std::min(StrokePackets, packets - done);
        watcher.begin_stroke();
        std::vector<Clock::time_point> written(stroke);
        const auto start = Clock::now();
        for (std::uint64_t k = 0; k < stroke; ++k) {
            std::this_thread::sleep_until(start + schedule.offset_of(k));
            pty.Write(right);
            written[k] = Clock::now();
        }
        const std::vector<Seen>& seen = watcher.end_stroke(StartX + static_cast<int>(stroke), std::chrono::seconds(10));
        // Packet k has arrived once the pointer is k + 1 to the right.
        std::size_t at = 0;
        for (std::uint64_t k = 0; k < stroke; ++k) {
            while (at < seen.size() && seen[at].x < StartX + static_cast<int>(k) + 1) ++at;
            if (at == seen.size()) break;
            us.push_back(micros(seen[at].at - written[k]));
            ++arrived;
        }
        done += stroke;
        // Reading goes on between strokes; the next begins with the pointer
        // put back, after this one's last packet has arrived.
    }
    reader.StopReading();
    if (us.empty()) return 1;
    std::sort(us.begin(), us.end());
    const auto q = [&](double p) {
        return us[std::min(us.size() - 1, static_cast<std::size_t>(p * static_cast<double>(us.size())))];
    };
    std::printf("packets=%llu\narrived=%llu\np50_us=%.0f\np99_us=%.0f\nmax_us=%.0f\nmin_us=%.0f\n",
                static_cast<unsigned long long>(packets), static_cast<unsigned long long>(arrived), q(0.5), q(0.99),
                us.back(), us.front());
    return arrived == packets ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long packets = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    if (packets == 0) {
        std::fprintf(stderr, "usage: bench_reader_pointer PACKETS\n");
        return 2;
    }
    if (!XvfbServer::installed()) {
        std::fprintf(stderr, "bench_reader_pointer: Xvfb is not installed\n");
        return 77;
    }
    XvfbServer server;
    if (!server.start("4000x200x24")) {
        std::fprintf(stderr, "bench_reader_pointer: %s\n", server.error().c_str());
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("PENRELAY_POINTER", "xtest", 1);
    const PointerInjectionStatus status = pointer_injection_status();
    if (!status.available) {
        std::fprintf(stderr, "bench_reader_pointer: cannot inject: %s\n", status.problem.c_str());
        return 1;
    }
    try {
        return measure(server.display(), packets);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reader_pointer: %s\n", e.what());
        return 1;
    }
}
