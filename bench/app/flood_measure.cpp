// Random bytes from the device as fast as the pty takes them, the pointer
// starting over the program's scroll bar, as in tests/e2e/flood: the peak of
// the program's resident memory, and the time from SIGTERM to its end, sent
// once the flood is over and sent while it goes on.
#include "app_run.h"
#include "measures.h"
#include "pointer_probe.h"
#include "random_flood.h"

#include <csignal>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a program may take to end before it counts as not ending.
constexpr auto Patience = 120s;

bool flood_once(const std::string& display, const std::string& executable, int seconds, bool during,
                const std::string& prefix) {
    ProgramCopy session(display, executable);
    XWindowInfo window;
    ChildProcess& program = start_reading(session, window);
    std::this_thread::sleep_for(2s);  // the first paint and whatever Qt does once after it
    const long idle = memory_of(program.pid()).residentKiB;
    // Over the scroll bar (client 24,64, 201 by 17, below the menu bar).
    PointerProbe(display).warp(window.x + 124, window.y + window.height - 101 + 72);

    const auto length = std::chrono::seconds(seconds);
    RandomFlood flood(session.device(), during ? std::nullopt : std::optional<std::chrono::milliseconds>(length));
    if (during)
        std::this_thread::sleep_for(length);
    else
        flood.wait();
    const bool running = program.running();
    const ProcessMemory memory = memory_of(program.pid());
    const std::uint64_t bytes = flood.written();

    const auto asked = Clock::now();
    program.signal(SIGTERM);
    const std::optional<ChildExit> ended = program.wait_exit(Patience);
    const double tookMs = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    flood.stop();

    print_value(prefix + "_flood_seconds", seconds, "%.0f");
    print_value(prefix + "_flood_mib", static_cast<double>(bytes) / 1048576.0, "%.1f");
    print_value(prefix + "_idle_rss_kib", static_cast<double>(idle), "%.0f");
    print_value(prefix + "_peak_rss_kib", static_cast<double>(running ? memory.peakResidentKiB : 0), "%.0f");
    print_value(prefix + "_rss_at_sigterm_kib", static_cast<double>(running ? memory.residentKiB : 0), "%.0f");
    std::printf("%s_running_at_sigterm=%s\n", prefix.c_str(), running ? "yes" : "no");
    if (ended) {
        std::printf("%s_sigterm_to_exit=%.0f ms\n%s_exit=%s\n", prefix.c_str(), tookMs, prefix.c_str(),
                    describe(*ended).c_str());
    } else {
        std::printf("%s_sigterm_to_exit=more than %lld s\n%s_exit=none (killed)\n", prefix.c_str(),
                    static_cast<long long>(Patience.count()), prefix.c_str());
    }
    return running && ended && *ended == ChildExit{0, 0};
}

}  // namespace

int measure_flood(const std::string& display, const std::string& executable, int seconds) {
    const bool after = flood_once(display, executable, seconds, false, "after");
    const bool during = flood_once(display, executable, seconds, true, "during");
    return after && during ? 0 : 1;
}
