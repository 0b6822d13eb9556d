#include "e2e_test.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

std::string penrelay_executable() { return PENRELAY_EXECUTABLE; }

void PenrelayTest::SetUp() {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string executable = penrelay_executable();
    ASSERT_TRUE(std::filesystem::exists(executable)) << executable << " is not built";
    // For xdotool, which knows no other way to be told the display.
    ::setenv("DISPLAY", display().c_str(), 1);
    session_ = std::make_unique<AppSession>(display(), executable);
}

void PenrelayTest::TearDown() {
    if (session_ && HasFailure()) std::cout << "What the program printed:\n" << session_->output() << std::endl;
    session_.reset();
}

ProgramProcess& PenrelayTest::start_reading(const std::string& scalingFactor, XWindowInfo& window) {
    session_->write_settings(settings_for(scalingFactor));
    ProgramProcess& program = session_->start();
    EXPECT_TRUE(session_->device_woken());
    EXPECT_TRUE(session_->window_shown(program, window, MainWindowType));
    return program;
}
