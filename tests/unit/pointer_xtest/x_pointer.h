// The pointer as the X server sees it, read through connections of the
// test's own (not the one that injects). Xlib stays out of this header: its
// macros (None, True, Bool) clash with GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

typedef struct _XDisplay Display;

// X's button masks, as XQueryPointer reports them.
constexpr unsigned LeftHeld = 1u << 8;
constexpr unsigned RightHeld = 1u << 10;

struct PointerState {
    int x;
    int y;
    unsigned buttons;  // LeftHeld | RightHeld as pressed
    bool operator==(const PointerState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PointerState& s);

class XPointerWatch {
public:
    explicit XPointerWatch(const std::string& display);
    ~XPointerWatch();
    XPointerWatch(const XPointerWatch&) = delete;
    XPointerWatch& operator=(const XPointerWatch&) = delete;

    bool connected() const { return display_ != nullptr; }
    PointerState now() const;
    void warp(int x, int y) const;

    // Waits until the server shows `expected`. The injecting connection has
    // flushed its requests, but the server reads its clients in its own order,
    // so the first query may come too early; a generous deadline only decides
    // when a wrong state fails the test.
    ::testing::AssertionResult reaches(const PointerState& expected) const;

private:
    Display* display_;
};

// A window over the whole screen that reports where presses happen.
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
