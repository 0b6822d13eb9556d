#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "platform/posix/pointer_batching.h"
#include "platform/posix/pointer_choice.h"
#include "platform/posix/polling_cycle.h"

#include <cstdlib>
#include <mutex>

namespace {

// The backend's connection is used by one thread at a time; this also makes
// the choosing thread's setup visible to the injecting one.
std::mutex injecting;
std::size_t held = 0;  // events injected and not yet sent; under `injecting`

void send_locked(PointerBackend& backend) {
    backend.send();
    held = 0;
}

void send_held() {
    PointerChoice& choice = process_pointer_choice();
    std::lock_guard lock(injecting);
    send_locked(*choice.backend);
}

// The end of the process sends what a polling cycle still holds, and lets go
// of any button left pressed (the backend does nothing when there is
// neither: the display may be gone by now, and a process that has nothing to
// send must not find that out).
void finish_at_exit() {
    std::lock_guard lock(injecting);
    process_pointer_choice().backend->finish();
    held = 0;
}

}  // namespace

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    PointerChoice& choice = process_pointer_choice();
    if (choice.backend == nullptr) return;
    const PointerSteps steps = pointer_steps(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
    if (!steps.move && steps.buttonCount == 0) return;
    static std::once_flag finishing;
    std::call_once(finishing, [] { std::atexit(finish_at_exit); });
    std::lock_guard lock(injecting);
    choice.backend->inject(steps);
    if (polling_cycle::under_way() && ++held < MaxHeldPointerEvents) {
        polling_cycle::at_end(&send_held);
        return;
    }
    send_locked(*choice.backend);
}

PointerInjectionStatus pointer_injection_status() { return pointer_choice_status(process_pointer_choice()); }
