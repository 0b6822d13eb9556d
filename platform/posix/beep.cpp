// Beep: a tone through the sound card, else the terminal bell.
//
// Like the Windows call it takes as long as the tone it was asked for, and no
// longer than that plus a small margin: where there is no sound at all (no card,
// no terminal) it still returns on time, never waits on a device.
#include "platform/platform.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/last_error.h"

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kMargin{250};

BOOL ring_terminal_bell() {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail_with_errno();
    bool rung = ::write(fd, "\a", 1) == 1;
    int err = errno;
    ::close(fd);
    return rung ? TRUE : fail_with_errno(err);
}

}  // namespace

// Frequencies outside 37..32767 Hz fail with ERROR_INVALID_PARAMETER. FALSE
// with the cause when neither a tone nor the bell could be sounded.
BOOL Beep(DWORD frequency, DWORD duration) {
    if (frequency < 37 || frequency > 32767) return fail_with(ERROR_INVALID_PARAMETER);
    const auto start = Clock::now();
    const auto length = std::chrono::milliseconds(duration);
    // Some devices take the samples faster than they play them (ALSA's null
    // device at once), so the length is kept by the clock as well.
    BOOL sounded = play_alsa_tone(frequency, length, start + length + kMargin) ? TRUE : ring_terminal_bell();
    std::this_thread::sleep_until(start + length);
    return sounded;
}
