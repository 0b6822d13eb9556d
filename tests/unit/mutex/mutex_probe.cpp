// A second copy of the program as far as the single-instance guard goes:
// creates the named mutex given on the command line and exits with 0 (it
// made the mutex), 183 (the mutex existed already) or 250 (no handle).
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const HANDLE guard = CreateMutexA(nullptr, TRUE, argv[1]);
    if (guard == nullptr) return 250;
    return static_cast<int>(GetLastError());
}
