// Tests of mouse_event through the XTest backend into the shared Xvfb
// server: the pointer starts each test at (StartX, StartY), no button held,
// and `watch` sees it from a connection of the test's own.
#pragma once

#include "pointer_probe.h"
#include "xvfb_gtest.h"

#include <memory>

inline constexpr int StartX = 640;
inline constexpr int StartY = 512;

class XTestInjection : public XvfbTest {
protected:
    void SetUp() override;

    std::unique_ptr<PointerProbe> watch;
};
