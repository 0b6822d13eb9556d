// How long the tests wait for a first event: the program's first byte on
// its port, its main window, a server's start. One comes within moments of
// the start, also under a sanitizer on a loaded machine, so a wait for one
// ends after FirstEventPatience: a broken wake-up fails its test in seconds
// instead of holding the run for minutes. What comes later (a message box
// after the device went away) may take longer and is waited for longer.
// Patience only decides when an absence fails; no test asserts a time.
#pragma once

#include <chrono>

inline constexpr std::chrono::seconds FirstEventPatience{15};
