/*
 * Gives each test the same start: injection aimed at the shared display, no left or right button
 * held, the pointer at its start position.
 */
#include "xtest_injection_fixture.h"

#include "injecting_display.h"
#include "platform/platform.h"
#include "platform/pointer_status.h"

void XTestInjection::SetUp() {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    inject_into_display(display());
    ASSERT_NO_THROW(watch = std::make_unique<PointerProbe>(display()));
    ASSERT_TRUE(pointer_injection_status().available) << pointer_injection_status().problem;
    // An earlier test that failed half-way may have left a button down.
    const unsigned held = watch->now().buttons;
    if (held & LeftButtonHeld) mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    if (held & RightButtonHeld) mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
    // Comes after the releases; the wait below then confirms position and buttons together.
    watch->warp(StartX, StartY);
    ASSERT_TRUE(watch->reaches({StartX, StartY, 0}));
}
