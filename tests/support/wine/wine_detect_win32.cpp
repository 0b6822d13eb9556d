/*
 * Asks the ntdll.dll already in the process, so nothing is loaded or freed.
 */
#include "wine_behaviour.h"

#include "platform/platform.h"

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
