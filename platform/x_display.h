// Whether an X display can be reached, for the window system backend, which
// must know before its toolkit tries (Qt ends the process when it cannot).
#pragma once

#include <chrono>
#include <optional>
#include <string>

enum class XDisplayProblem { Refused, NoAnswer };

// Opens the display `name` and closes it again; nothing when that worked,
// else why not. Gives up after `deadline` on a display that never answers.
std::optional<XDisplayProblem> x_display_problem(const std::string& name, std::chrono::milliseconds deadline);
