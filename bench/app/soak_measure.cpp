// A long run at the line's full rate through the whole program on Xvfb:
// every packet sent must reach the server as one motion, and memory must
// stay level. Resident memory and CPU time are sampled as it goes.
#include "app_run.h"
#include "measures.h"
#include "pointer_probe.h"
#include "raw_motion_counter.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Sample {
    double seconds;
    long residentKiB;
    std::chrono::microseconds cpu;
};

// Samples the program every `interval` on a thread of its own until stopped.
class Sampler {
public:
    Sampler(pid_t pid, std::chrono::seconds interval) : pid_(pid), interval_(interval) {
        take(Clock::now());
        thread_ = std::thread([this] { run(); });
    }
    ~Sampler() { stop(); }
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // Ends the sampling with one last sample; gives them all.
    std::vector<Sample> stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        return samples_;
    }

private:
    void take(Clock::time_point now) {
        if (samples_.empty()) start_ = now;
        samples_.push_back(
            {std::chrono::duration<double>(now - start_).count(), memory_of(pid_).residentKiB, cpu_time_of(pid_)});
    }

    void run() {
        std::unique_lock lock(mutex_);
        auto next = start_ + interval_;
        while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
            take(Clock::now());
            next += interval_;
        }
        take(Clock::now());
    }

    pid_t pid_;
    std::chrono::seconds interval_;
    Clock::time_point start_;
    std::vector<Sample> samples_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

double cpu_ms_per_second(const Sample& from, const Sample& to) {
    return static_cast<double>((to.cpu - from.cpu).count()) / 1000.0 / (to.seconds - from.seconds);
}

}  // namespace

int measure_soak(const std::string& display, const std::string& executable, int seconds) {
    ProgramCopy session(display, executable);
    XWindowInfo window;
    ChildProcess& program = start_reading(session, window);
    const XConnection x(display);
    const ScreenPoint away = point_outside(window, DisplayWidth(x.get(), DefaultScreen(x.get())),
                                           DisplayHeight(x.get(), DefaultScreen(x.get())));
    std::this_thread::sleep_for(2s);  // the first paint and whatever Qt does once after it
    PointerProbe pointer(display);
    pointer.warp(away.x, away.y);
    RawMotionCounter motions(display);

    // Every 30 s, or four samples in a short run.
    const auto interval = std::chrono::seconds(std::clamp(seconds / 4, 1, 30));
    Sampler sampler(program.pid(), interval);
    const StreamRun run = send_paced_packets(session.device(), line_packets_in(std::chrono::seconds(seconds)));
    const std::vector<Sample> samples = sampler.stop();

    session.device().Write(marker_packet(20, 20));
    const bool markerSeen = static_cast<bool>(pointer.reaches({away.x + 20, away.y + 20, 0}, 60s));
    const bool allCounted = motions.reaches(run.packets + 1, 60);
    const std::uint64_t counted = motions.count();
    end_with_sigterm(session, program);

    std::printf("packets=%llu\nevents_at_server=%llu\n", static_cast<unsigned long long>(run.packets),
                static_cast<unsigned long long>(counted > 0 ? counted - 1 : 0));
    print_value("seconds", run.seconds, "%.1f");
    print_value("rate_per_s", run.rate(), "%.0f");
    std::printf("samples=%zu\n", samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        print_value("sample_" + std::to_string(i) + "_seconds", samples[i].seconds, "%.0f");
        print_value("sample_" + std::to_string(i) + "_rss_kib", static_cast<double>(samples[i].residentKiB), "%.0f");
    }
    // After the first minute memory must be level: the lowest and highest
    // resident size from then on.
    long lowest = 0, highest = 0;
    for (const Sample& s : samples) {
        if (s.seconds + 0.5 < std::min(60.0, samples.back().seconds / 2)) continue;
        lowest = lowest == 0 ? s.residentKiB : std::min(lowest, s.residentKiB);
        highest = std::max(highest, s.residentKiB);
    }
    print_value("rss_level_low_kib", static_cast<double>(lowest), "%.0f");
    print_value("rss_level_high_kib", static_cast<double>(highest), "%.0f");
    // CPU per second, minute by minute (the whole run when it is shorter).
    const double stretch = std::min(60.0, samples.back().seconds);
    int minutes = 0;
    for (std::size_t from = 0; from < samples.size();) {
        std::size_t to = from + 1;
        while (to < samples.size() && samples[to].seconds - samples[from].seconds < stretch - 0.5) ++to;
        if (to >= samples.size()) break;
        print_value("minute_" + std::to_string(minutes) + "_cpu_ms_per_s",
                    cpu_ms_per_second(samples[from], samples[to]));
        print_value("minute_" + std::to_string(minutes) + "_seconds", samples[to].seconds - samples[from].seconds,
                    "%.0f");
        ++minutes;
        from = to;
    }
    std::printf("minutes=%d\n", minutes);
    print_value("cpu_ms_per_s", cpu_ms_per_second(samples.front(), samples.back()));
    const bool ok = markerSeen && allCounted && counted == run.packets + 1;
    std::printf("all_arrived=%s\n", ok ? "yes" : "no");
    return ok ? 0 : 1;
}
