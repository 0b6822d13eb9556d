// bench_app: the built program on a private X server, its device on a pty.
//
//   bench_app PENRELAY startup RUNS
//       Time from starting the program until its main window is mapped, over
//       RUNS starts after one to warm the caches; each copy is ended with
//       SIGTERM before the next starts.
//   bench_app PENRELAY load IDLE_SECONDS STREAM_SECONDS
//       One copy on Xvfb: its memory and CPU time per second, per thread,
//       while idle, then while the device sends packets as fast as a 115200
//       baud line carries them (3840 a second), each one a change of
//       movement and so one injected motion.
//   bench_app PENRELAY peer IDLE_SECONDS STREAM_SECONDS
//       On one X.Org server: its own serial mouse driver on one pty, fed the
//       same stream, then the program on another; the CPU of each, the
//       server's included.
//   bench_app PENRELAY soak SECONDS
//       The stream for SECONDS through the program on Xvfb: motions counted
//       at the server, resident memory and CPU time sampled as it goes.
//   bench_app PENRELAY flood SECONDS
//       Random bytes for SECONDS as fast as the pty takes them, the pointer
//       starting over the program's scroll bar: its peak resident memory and
//       the time from SIGTERM to its end, after the flood and during it.
//
// Prints key=value lines for bench/app/run.sh; exit status 77 when a server
// is not installed, 1 when the program misbehaves.
#include "app_run.h"
#include "measures.h"
#include "xvfb_server.h"

#include <csignal>
#include <iostream>
#include <vector>

namespace {

int on_xvfb(const std::vector<std::string>& args) {
    if (!XvfbServer::installed()) {
        std::cerr << "bench_app: Xvfb is not installed\n";
        return 77;
    }
    XvfbServer server;
    if (!server.start()) give_up(server.error());
    const std::string& program = args[0];
    const std::string& measure = args[1];
    if (measure == "startup" && args.size() == 3) return measure_startup(server.display(), program, std::stoi(args[2]));
    if (measure == "load" && args.size() == 4)
        return measure_load(server.display(), program, std::stoi(args[2]), std::stoi(args[3]));
    if (measure == "soak" && args.size() == 3) return measure_soak(server.display(), program, std::stoi(args[2]));
    if (measure == "flood" && args.size() == 3) return measure_flood(server.display(), program, std::stoi(args[2]));
    std::cerr << "bench_app: unknown measure " << measure << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) {
        std::cerr << "usage: bench_app PENRELAY startup RUNS | load IDLE_SECONDS STREAM_SECONDS |\n"
                     "                          peer IDLE_SECONDS STREAM_SECONDS | soak SECONDS | flood SECONDS\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    try {
        if (args[1] == "peer" && args.size() == 4) return measure_peer(args[0], std::stoi(args[2]), std::stoi(args[3]));
        return on_xvfb(args);
    } catch (const std::exception& e) {
        give_up(e.what());
    }
}
