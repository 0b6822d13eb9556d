// SetThreadPriority for the calling thread. On Linux a thread's nice value is
// its own, and the scheduler weighs each step of nice by about 1.25: five
// steps stand for one Win32 level (HIGHEST is -10). Raising the priority
// needs the right to; without it the call fails and the thread stays where
// it is.
#include "platform/platform.h"
#include "platform/posix/last_error.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What GetCurrentThread gives on Windows too: a handle that stands for the
// calling thread, whichever it is.
HANDLE const CurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

}  // namespace

HANDLE GetCurrentThread() { return CurrentThread; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread != CurrentThread) return fail_with(ERROR_INVALID_HANDLE);
    const int nice = std::clamp(-5 * priority, -20, 19);
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) != 0) return fail_with_errno();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
