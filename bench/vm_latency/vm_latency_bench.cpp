// bench_vm_latency ROUNDS: inside a test guest (penrelay-vm --device), the
// time from the last byte of a packet on the UART /dev/ttyS1 to its event
// on the evdev device, for the program (through uinput) and for the
// kernel's own serial mouse driver (inputattach --microsoft, serport and
// sermouse) on the same UART at the same 1200 baud, one after the other.
//
// The last byte's arrival is the UART's last interrupt before the event, as
// the kernel's tracer stamps it on the monotonic clock; the event carries
// its stamp on the same clock. Prints key=value lines (milliseconds).
#include "device_line.h"
#include "evdev_device.h"
#include "injector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char Tracing[] = "/sys/kernel/tracing";
// As sermouse names the device of inputattach --microsoft.
constexpr char SerialMouseName[] = "Microsoft Mouse";

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The interrupts of the UART, stamped on the monotonic clock.
bool trace_interrupts(const std::string& irq) {
    ::mount("tracefs", Tracing, "tracefs", 0, nullptr);
    const std::string events = std::string(Tracing) + "/events/irq/irq_handler_entry/";
    return write_file(std::string(Tracing) + "/trace_clock", "mono") && write_file(events + "filter", "irq==" + irq) &&
           write_file(events + "enable", "1") && write_file(std::string(Tracing) + "/tracing_on", "1");
}

// The stamps (seconds) of the interrupts traced since the last clear.
std::vector<double> interrupt_stamps() {
    std::vector<double> stamps;
    std::istringstream lines(read_file(std::string(Tracing) + "/trace"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(": irq_handler_entry");
        if (colon == std::string::npos) continue;
        const auto space = line.rfind(' ', colon);
        stamps.push_back(std::stod(line.substr(space + 1, colon - space - 1)));
    }
    return stamps;
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

struct Figures {
    double median = 0, p99 = 0, min = 0, max = 0;
    std::size_t count = 0;
};

Figures figures_of(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    f.count = ms.size();
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.min = ms.front();
    f.max = ms.back();
    return f;
}

// `rounds` packets of one step right, each sent once the one before has
// come out; the latency of each.
std::vector<double> measure(DeviceLine& line, EvdevDevice& device, int rounds) {
    std::vector<double> latencies;
    for (int i = 0; i < rounds; ++i) {
        write_file(std::string(Tracing) + "/trace", "");
        if (!line.send({0x40, 0x01, 0x00})) break;
        std::vector<InputEvent> events = device.read(2, 10s);
        if (events.size() < 2) break;
        const double event = seconds_of(events.back().time);
        double last_byte = -1;
        for (const double stamp : interrupt_stamps())
            if (stamp <= event) last_byte = std::max(last_byte, stamp);
        if (last_byte > 0) latencies.push_back((event - last_byte) * 1000.0);
        // Apart from the polls of the program's reader, at no fixed phase.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + (i * 7) % 13));
    }
    return latencies;
}

void print(const char* name, const Figures& f) {
    std::printf("%s_count=%zu\n%s_median_ms=%.2f\n%s_p99_ms=%.2f\n%s_min_ms=%.2f\n%s_max_ms=%.2f\n", name, f.count,
                name, f.median, name, f.p99, name, f.min, name, f.max);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string irq = read_file("/sys/class/tty/ttyS1/irq");
    if (irq.empty() || !trace_interrupts(irq.substr(0, irq.find('\n')))) {
        std::fprintf(stderr, "bench_vm_latency: cannot trace the interrupts of %s\n", GuestDevicePort);
        return 1;
    }
    DeviceLine line;

    InjectorOptions options;
    options.port = GuestDevicePort;
    options.baud = 1200;
    std::optional<RunningInjector> program;
    program.emplace(options);
    std::optional<EvdevDevice> pointer = EvdevDevice::wait_for(VirtualPointerName, 60s);
    std::string why;
    if (!pointer || !line.await(0x0D, 60s, why)) {
        std::fprintf(stderr, "bench_vm_latency: the program did not start reading: %s\n%s", why.c_str(),
                     program->output().c_str());
        return 1;
    }
    const Figures penrelay = figures_of(measure(line, *pointer, rounds));
    program->stop(30s);
    program.reset();
    pointer.reset();

    // The kernel's driver on the same line: inputattach sets it to 1200
    // baud and hands it to serport, and sermouse decodes the packets.
    ChildProcess attach({"/usr/bin/inputattach", "--microsoft", GuestDevicePort});
    std::optional<EvdevDevice> mouse = EvdevDevice::wait_for(SerialMouseName, 60s);
    if (!mouse) {
        std::fprintf(stderr, "bench_vm_latency: no serial mouse came\n%s%s", attach.out().c_str(),
                     attach.err().c_str());
        return 1;
    }
    const Figures sermouse = figures_of(measure(line, *mouse, rounds));

    std::printf("rounds=%d\n", rounds);
    print("penrelay", penrelay);
    print("sermouse", sermouse);
    return penrelay.count > 0 && sermouse.count > 0 ? 0 : 1;
}
