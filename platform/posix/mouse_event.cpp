#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "platform/posix/pointer_choice.h"

#include <cstdlib>
#include <mutex>

namespace {
// The backend's connection is used by one thread at a time; this also makes
// the choosing thread's setup visible to the injecting one.
std::mutex injecting;

void release_buttons_at_exit() {
    std::lock_guard lock(injecting);
    process_pointer_choice().backend->release_held_buttons();
}
}  // namespace

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    PointerChoice& choice = process_pointer_choice();
    if (choice.backend == nullptr) return;
    const PointerSteps steps = pointer_steps(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
    if (!steps.move && steps.buttonCount == 0) return;
    // Once a button may be held, the end of the process lets go of it.
    static std::once_flag releasing;
    if (steps.buttonCount > 0) std::call_once(releasing, [] { std::atexit(release_buttons_at_exit); });
    std::lock_guard lock(injecting);
    choice.backend->inject(steps);
}

PointerInjectionStatus pointer_injection_status() { return pointer_choice_status(process_pointer_choice()); }
