// The input events that carry one pointer event to a uinput device.
#pragma once

#include "platform/posix/pointer_backend.h"

#include <linux/input.h>

#include <array>
#include <cstddef>

// Each step is one frame (ending in SYN_REPORT), so that readers of the
// device see the motion before a press, and a press before a release.
struct UinputFrames {
    // A motion frame (REL_X, REL_Y, SYN) and up to four button frames.
    static constexpr std::size_t MaxEvents = 3 + 4 * 2;
    std::array<input_event, MaxEvents> events{};
    std::size_t count = 0;
};

UinputFrames uinput_frames(const PointerSteps& steps);

// Writes the frames of `steps` to `fd` in one write. False with errno set
// when the write fails.
bool write_uinput_frames(int fd, const PointerSteps& steps);
