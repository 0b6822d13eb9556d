// Placeholder until the XTest and uinput backends land: nothing is injected.
#include "platform/platform.h"
#include "platform/pointer_status.h"

void mouse_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) {}

PointerInjectionStatus pointer_injection_status() {
    return {false, {}, "pointer injection is not built yet", {}};
}
