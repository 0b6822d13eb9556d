// Whether a Wayland compositor can be reached, for the window system backend,
// which must know before its toolkit tries (Qt ends the process when it
// cannot connect).
#pragma once

#include <optional>
#include <string>

// Connects to the compositor's socket named by `name` (a WAYLAND_DISPLAY
// value: a name in `runtimeFolder`, or a path) and hangs up again; nothing
// when that worked, else why not, in words for the user.
std::optional<std::string> wayland_display_problem(const std::string& name, const std::string& runtimeFolder);
