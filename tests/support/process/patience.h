// How long the tests wait for what should come. A first event (the
// program's first byte on its port, its first window, a server's start, a
// helper's first call) comes within moments, also under a sanitizer on a
// loaded machine: a wait for one ends after FirstEventPatience, so that a
// broken wake-up fails its test in seconds instead of holding the run for
// minutes. Patience only decides when an absence fails; no test asserts a
// time.
#pragma once

#include <chrono>

inline constexpr std::chrono::seconds FirstEventPatience{15};
