#include "vcl/ThreadPriority.h"

#if defined(_WIN32)

#include "platform/platform.h"

bool set_current_thread_priority(int level) { return SetThreadPriority(GetCurrentThread(), level) != 0; }

#else

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

bool set_current_thread_priority(int level) {
    // On Linux a thread's nice value is its own; the scheduler weighs each
    // step of nice by about 1.25, so five steps per Win32 level.
    const int nice = std::clamp(-5 * level, -20, 19);
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) == 0;
}

#endif
