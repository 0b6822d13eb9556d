// What the simulator sees of the desktop it draws on: where the pointer is
// and how large the screen is, on the X display that DISPLAY names.
#pragma once

#include <optional>
#include <string>

struct ScreenView {
    int pointerX = 0, pointerY = 0;
    int width = 0, height = 0;
};

// The pointer and the screen now, or nothing with the reason in `why`.
std::optional<ScreenView> look_at_screen(std::string& why);
