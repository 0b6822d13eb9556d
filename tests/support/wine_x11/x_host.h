// The X server that Wine's desktop runs on, seen from outside Wine, for
// Windows test programs: X tools (xdotool, xwininfo, xprop) run on the host
// by tools/wine-x-agent.sh, which tools/wine-run.sh starts for each test
// program when the run has a private X server (PENRELAY_WINE_DISPLAY) and
// names in PENRELAY_WINE_X_AGENT. A program under Wine cannot run them
// itself: Wine starts a Linux program detached, without its output or its
// exit status.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

struct XToolResult {
    int status = -1;  // 127: the tool is not installed
    std::string out;
    std::string err;
};

// Whether this run has the agent (else the X server cannot be seen).
bool x_host_available();

// Runs an X tool with its arguments on the host. Throws std::runtime_error
// when the agent cannot be reached.
XToolResult run_x_tool(const std::vector<std::string>& argv);

// Why the tests that look at the X server cannot run here, or empty when
// they can: no agent in this run, or no xdotool on the host.
std::string x_host_missing();

// xdotool with the arguments; a failure names the command and what it
// said. Its standard output goes to `out` when given.
::testing::AssertionResult xdotool(const std::vector<std::string>& arguments, std::string* out = nullptr);

// The X pointer's place, as another X client sees it (XQueryPointer).
struct XPointer {
    int x = 0;
    int y = 0;
    bool operator==(const XPointer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const XPointer& p);

::testing::AssertionResult x_pointer(XPointer& where);

// Waits until the X pointer is at `expected`: an injected move reaches the
// server in its own time. `patience` only decides when a wrong place fails.
::testing::AssertionResult x_pointer_reaches(const XPointer& expected,
                                             std::chrono::milliseconds patience = std::chrono::seconds(20));

// The device of the run's COM port pair whose program's side is `port`
// ("COM1"), as a USB adapter pulled out and plugged in again: unplugged,
// both ptys of the pair hang up, `port` names nothing, and a new device
// waits on the pair's other port; plugged, that device is at `port`. Through
// the agent (tools/wine-port-pair.sh).
::testing::AssertionResult unplug_port_device(const std::string& port);
::testing::AssertionResult plug_port_device(const std::string& port);
