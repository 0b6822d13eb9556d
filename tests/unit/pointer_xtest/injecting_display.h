// Points this process's pointer injection at the test's X server. The
// backend is chosen once per process, on the first mouse_event, from the
// environment; every test of this program uses the same server, so setting
// it before each test is harmless.
#pragma once

#include <string>

void inject_into_display(const std::string& display);
