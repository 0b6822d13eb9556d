/*
 * Sets DISPLAY and PENRELAY_POINTER for this process, writing each only when it is missing or
 * differs, so repeated calls change nothing.
 */
#include "injecting_display.h"

#include <cstdlib>
#include <cstring>

namespace {
void set_if_different(const char* name, const std::string& value) {
    const char* now = std::getenv(name);
    if (now == nullptr || value != now) ::setenv(name, value.c_str(), 1);
}
}  // namespace

void inject_into_display(const std::string& display) {
    set_if_different("DISPLAY", display);
    set_if_different("PENRELAY_POINTER", "xtest");
}
