/*
 * Encodes pointer steps as input events in a fixed array, then writes the used part to the device.
 */
#include "platform/posix/pointer_uinput_encoding.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Does not check for room: a motion on both axes and four button changes make 3 + 4 * 2 = 11
// events, exactly MaxEvents.
void append(UinputFrames& frames, unsigned short type, unsigned short code, std::int32_t value) {
    input_event& event = frames.events[frames.count++];
    event = input_event{};  // the kernel stamps the time
    event.type = type;
    event.code = code;
    event.value = value;
}

void end_frame(UinputFrames& frames) { append(frames, EV_SYN, SYN_REPORT, 0); }

}  // namespace

UinputFrames uinput_frames(const PointerSteps& steps) {
    UinputFrames frames;
    if (steps.move) {
        // An axis that did not move is left out: dx = 5, dy = 0 gives REL_X 5 and SYN_REPORT.
        if (steps.dx != 0) append(frames, EV_REL, REL_X, steps.dx);
        if (steps.dy != 0) append(frames, EV_REL, REL_Y, steps.dy);
        end_frame(frames);
    }
    for (std::size_t i = 0; i < steps.buttonCount; ++i) {
        const PointerButtonChange& change = steps.buttons[i];
        append(frames, EV_KEY, change.button == PointerButton::Left ? BTN_LEFT : BTN_RIGHT, change.down ? 1 : 0);
        end_frame(frames);
    }
    return frames;
}

bool write_uinput_frames(int fd, const PointerSteps& steps) {
    const UinputFrames frames = uinput_frames(steps);
    const auto* bytes = reinterpret_cast<const char*>(frames.events.data());
    std::size_t left = frames.count * sizeof(input_event);
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0) {
            // An interrupted write took nothing, so the same bytes are offered again; a short one
            // advances past what was taken.
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}
