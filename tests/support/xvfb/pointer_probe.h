// The X pointer as another client of the server sees it: where it is and
// which buttons are down (XQueryPointer through a connection of its own),
// moved by warping, and waited for. For tests and benchmarks that watch
// what a program injects. Xlib stays out of this header: its macros (None,
// True, Bool) clash with GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

typedef struct _XDisplay Display;

// X's button masks as XQueryPointer reports them.
constexpr unsigned LeftButtonHeld = 1u << 8;
constexpr unsigned RightButtonHeld = 1u << 10;

struct PointerState {
    int x = 0;
    int y = 0;
    unsigned buttons = 0;  // LeftButtonHeld | RightButtonHeld

    bool operator==(const PointerState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PointerState& state);

class PointerProbe {
public:
    // Throws std::runtime_error when it cannot connect.
    explicit PointerProbe(const std::string& display);
    ~PointerProbe();
    PointerProbe(const PointerProbe&) = delete;
    PointerProbe& operator=(const PointerProbe&) = delete;

    PointerState now() const;
    // Moves the pointer there; the server has done it when this returns.
    void warp(int x, int y) const;
    // Waits until the pointer shows `expected`. The injected requests reach
    // the server in their own time (it reads its clients in its own order),
    // so the first answers may come too early; `patience` only decides when
    // a wrong state fails the test.
    ::testing::AssertionResult reaches(const PointerState& expected,
                                       std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
    // Waits until the pointer is anywhere but `from`; `to` is where it went.
    ::testing::AssertionResult leaves(const PointerState& from, PointerState& to,
                                      std::chrono::milliseconds patience = std::chrono::seconds(20)) const;

private:
    Display* display_;
};
