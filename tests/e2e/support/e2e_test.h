// The fixture of every end-to-end test: a private Xvfb server (shared by the
// tests of one test program, and each test runs as a program of its own) and
// a fresh AppSession on it. What the program printed is shown when a test fails.
#pragma once

#include "app_session.h"
#include "pointer_probe.h"
#include "xdotool.h"
#include "xvfb_gtest.h"

#include <memory>
#include <string>

// The built program, as this build made it.
std::string penrelay_executable();

class PenrelayTest : public XvfbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    AppSession& session() { return *session_; }

    // Settings that point the program at the session's pty.
    std::string settings_for(const std::string& scalingFactor, const std::string& baudRate = "115200") {
        return config_file_text(session_->device().SlavePath(), baudRate, scalingFactor);
    }

    // Starts the program with those settings and waits until it reads the
    // device and shows its window; `arguments` go on its command line.
    ChildProcess& start_reading(const std::string& scalingFactor, XWindowInfo& window,
                                const std::vector<std::string>& arguments = {});

    // Closes the window by its close box, as the user would, and waits for the
    // program to end: success when it ended by itself with status 0.
    ::testing::AssertionResult ends_with_status_zero_when_closed(ChildProcess& program, const XWindowInfo& window);

private:
    std::unique_ptr<AppSession> session_;
};

// Moves the pointer one count at a time, right and left by turns, until a
// move comes out `factor` pixels long. A key that changes the factor goes
// through the X server on its own way; this is how a test learns that the
// program has taken it.
::testing::AssertionResult scaling_factor_becomes(ProgramCopy& session, int factor);

// In a test body: skip visibly where xdotool is missing.
#define PENRELAY_REQUIRE_XDOTOOL()                                                                                \
    do {                                                                                                          \
        if (!xdotool_installed()) GTEST_SKIP() << "xdotool is not installed (tools/install-deps.sh installs it)"; \
    } while (false)
