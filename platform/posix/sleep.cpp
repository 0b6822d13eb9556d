#include "platform/platform.h"
#include "platform/posix/polling_cycle.h"

#include <chrono>
#include <thread>

void Sleep(DWORD milliseconds) {
    // What the cycle left for its end goes first, so that sleeping never
    // delays it.
    polling_cycle::end();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
