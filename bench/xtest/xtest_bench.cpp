// The cost of injecting one pointer event through mouse_event's XTest backend
// into a private Xvfb server.
#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "pointer_probe.h"
#include "xvfb_server.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const XvfbServer* server = nullptr;

// Client side: the call returns once the request is written; when the server
// falls behind, the socket fills and the call waits, so a long run measures
// what the server sustains.
void BM_InjectMove(benchmark::State& state) {
    DWORD step = 1;
    for (auto _ : state) {
        mouse_event(MOUSEEVENTF_MOVE, step, 0, 0, 0);
        step = static_cast<DWORD>(-static_cast<std::int32_t>(step));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InjectPressAndRelease(benchmark::State& state) {
    for (auto _ : state) {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
    state.SetItemsProcessed(2 * state.iterations());
}

// From the call until another client sees the pointer where it went.
void BM_InjectUntilSeen(benchmark::State& state) {
    std::unique_ptr<PointerProbe> probe;
    try {
        probe = std::make_unique<PointerProbe>(server->display());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const PointerProbe& pointer = *probe;
    pointer.warp(640, 512);
    int x = 640;
    for (auto _ : state) {
        const int step = x == 640 ? 1 : -1;
        mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(step), 0, 0, 0);
        const int target = x + step;
        while (pointer.now().x != target) {
        }
        x = target;
    }
}

BENCHMARK(BM_InjectMove);
BENCHMARK(BM_InjectPressAndRelease);
BENCHMARK(BM_InjectUntilSeen);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!XvfbServer::installed()) {
        std::fputs("bench_xtest: Xvfb is not installed\n", stderr);
        return 77;
    }
    static XvfbServer xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench_xtest: %s\n", xvfb.error().c_str());
        return 1;
    }
    server = &xvfb;
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::setenv("PENRELAY_POINTER", "xtest", 1);
    const PointerInjectionStatus status = pointer_injection_status();
    if (!status.available) {
        std::fprintf(stderr, "bench_xtest: cannot inject: %s\n", status.problem.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
