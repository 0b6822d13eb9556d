/*
 * Gives each test a fresh session on the X server and takes it down again, printing the program's
 * output if the test failed. Its helpers start the program on the session's pty, close it through
 * its window, and measure the scaling factor by sending mouse packets and watching how far the
 * pointer goes.
 */
#include "e2e_test.h"

#include "tools/sim/mouse_packet.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

std::string penrelay_executable() { return PENRELAY_EXECUTABLE; }

void PenrelayTest::SetUp() {
    XvfbTest::SetUp();
    // A skip or fatal failure in the base class merely returns from its SetUp, so it has to be
    // asked for here. session_ then stays null, which TearDown allows for.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string executable = penrelay_executable();
    ASSERT_TRUE(std::filesystem::exists(executable)) << executable << " is not built";
    // For xdotool, which knows no other way to be told the display.
    ::setenv("DISPLAY", display().c_str(), 1);
    session_ = std::make_unique<AppSession>(display(), executable);
}

void PenrelayTest::TearDown() {
    // The output is read before the reset, which destroys the session.
    if (session_ && HasFailure()) std::cout << "What the program printed:\n" << session_->output() << std::endl;
    session_.reset();
}

// The settings are written before the start because the program reads them as it starts. The
// checks are EXPECTs, since ASSERT cannot be used in a function that returns a value; callers look
// at HasFailure() before going on.
ChildProcess& PenrelayTest::start_reading(const std::string& scalingFactor, XWindowInfo& window,
                                          const std::vector<std::string>& arguments) {
    session_->write_settings(settings_for(scalingFactor));
    ChildProcess& program = session_->start(arguments);
    EXPECT_TRUE(session_->device_woken());
    EXPECT_TRUE(session_->window_shown(program, window, MainWindowType, ProgramTitle, FirstEventPatience));
    return program;
}

::testing::AssertionResult PenrelayTest::ends_with_status_zero_when_closed(ChildProcess& program,
                                                                           const XWindowInfo& window) {
    XConnection(display()).ask_to_close(window.id);
    const auto ended = program.wait_exit(std::chrono::seconds(20));
    if (!ended) return ::testing::AssertionFailure() << "the program still runs after its window was closed";
    if (*ended != ChildExit{0, 0}) return ::testing::AssertionFailure() << describe(*ended);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult scaling_factor_becomes(ProgramCopy& session, int factor) {
    PointerProbe pointer(session.display());
    pointer.warp(640, 700);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::int8_t direction = 1;
    int moved = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const PointerState before = pointer.now();
        session.device().Write(encode_mouse_packets(std::vector<MousePacket>{{0, 0}, {direction, 0}}));
        PointerState after;
        // A pointer that does not move at all ends the wait with that failure; a move of the wrong
        // length is tried again until the deadline.
        if (auto left = pointer.leaves(before, after); !left) return left;
        // Multiplying by the direction makes moves to the left positive too: from 643 back to 640
        // with direction -1 gives 3.
        moved = (after.x - before.x) * direction;
        if (moved == factor) return ::testing::AssertionSuccess();
        // Turning round after each move keeps the pointer near where it was put, away from the
        // screen's edges, which would cut a move short.
        direction = static_cast<std::int8_t>(-direction);
    }
    return ::testing::AssertionFailure() << "moves are still " << moved << " pixels long, not " << factor;
}
