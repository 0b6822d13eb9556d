// A window over the whole screen that reports where presses happen, read
// through a connection of the test's own. Xlib stays out of this header:
// its macros (None, True, Bool) clash with GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <string>

typedef struct _XDisplay Display;

class PressRecorder {
public:
    explicit PressRecorder(const std::string& display);
    ~PressRecorder();
    PressRecorder(const PressRecorder&) = delete;
    PressRecorder& operator=(const PressRecorder&) = delete;

    bool ready() const { return display_ != nullptr; }

    // The root position of the next press, waiting for it.
    ::testing::AssertionResult nextPress(int& x, int& y);

private:
    Display* display_;
    unsigned long window_ = 0;
};
