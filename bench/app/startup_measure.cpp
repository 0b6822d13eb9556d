// Start-up: from starting the program until its main window is mapped.
#include "app_run.h"
#include "measures.h"

#include <algorithm>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Interpolates between the two nearest ranks; needs at least one value. For 10, 20, 30, 40 and p =
// 0.9 the rank is 2.7, giving 30 + 10 * 0.7 = 37. The values are taken by copy, so sorting leaves
// the caller's order alone.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double rank = p * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(rank);
    // Keeps the upper index in range when the rank is the last one, as with p = 1 or a single
    // value.
    const auto high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

double one_start(const std::string& display, const std::string& executable) {
    ProgramCopy session(display, executable);
    session.write_settings(config_file_text(session.device().SlavePath(), std::to_string(LineBaud), "1"));
    // Set up before the program starts, so that its window cannot be mapped unwatched.
    MapWatch maps(display);
    const auto started = Clock::now();
    ChildProcess& program = session.start();
    if (maps.next_mapped(ProgramTitle, MainWindowType, 60s) == 0) give_up("no main window was mapped", &session);
    // Taken before the wait for the device, which is therefore not part of the figure.
    const double took = milliseconds(Clock::now() - started);
    wait_until_reading(session);
    end_with_sigterm(session, program);
    return took;
}

}  // namespace

int measure_startup(const std::string& display, const std::string& executable, int runs) {
    // The result is dropped, so this first start counts in no figure.
    one_start(display, executable);  // disk caches, fontconfig's cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(one_start(display, executable));
    std::printf("runs=%d\nmedian_ms=%.1f\np90_ms=%.1f\nmin_ms=%.1f\nmax_ms=%.1f\n", runs, percentile(times, 0.5),
                percentile(times, 0.9), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    return 0;
}
