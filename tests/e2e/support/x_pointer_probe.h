// Where the X pointer is and which buttons are down, as another client of
// the server sees it (XQueryPointer).
#pragma once

#include "x_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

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
    explicit PointerProbe(const std::string& display) : connection_(display) {}

    PointerState now() const;
    void warp_to(int x, int y) const;
    // Waits until the pointer shows `expected`. The program's requests reach
    // the server in their own time, so the first answers may be too early;
    // `patience` only decides when a wrong state fails the test.
    ::testing::AssertionResult reaches(const PointerState& expected,
                                       std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
    // Waits until the pointer is anywhere but `from`; where it went.
    ::testing::AssertionResult leaves(const PointerState& from, PointerState& to,
                                      std::chrono::milliseconds patience = std::chrono::seconds(20)) const;

private:
    XConnection connection_;
};
