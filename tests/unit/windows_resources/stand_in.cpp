// Carries the program's resources until penrelay.exe itself is built for
// Windows, and says what its manifest gave the process: which common
// controls it gets and whether it was made DPI aware.
#include "platform/platform.h"

#include <shlwapi.h>

#include <cstdio>

int main() {
    DLLVERSIONINFO version{};
    version.cbSize = sizeof version;
    const HMODULE controls = LoadLibraryA("comctl32.dll");
    const FARPROC entry = controls ? GetProcAddress(controls, "DllGetVersion") : nullptr;
    const auto get_version = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(entry));
    if (get_version == nullptr || FAILED(get_version(&version))) {
        std::printf("comctl32 unknown\n");
        return 1;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(controls, path, MAX_PATH);
    std::printf("comctl32 %lu.%lu from %s\n", version.dwMajorVersion, version.dwMinorVersion, path);
    std::printf("dpi-aware %d\n", IsProcessDPIAware() ? 1 : 0);
    return 0;
}
