// The fixture of the end-to-end tests of penrelay.exe under Wine on the
// run's X server: a copy of the program in a folder of its own, reading the
// program's side of a COM port pair whose other side the test plays as the
// device, and its windows on Wine's desktop.
//
// The tests share the pointer and the keyboard focus with each other and
// with the other desktop tests (RESOURCE_LOCK desktop_pointer), so each one
// starts and ends with none of the program's windows shown.
#pragma once

#include "desktop_windows.h"
#include "penrelay_copy.h"
#include "pty_pair.h"
#include "x_host.h"

#include "tools/sim/mouse_packet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kMainCaption[] = "Penrelay";
// The message boxes' caption: the application's title, the executable's name.
inline constexpr char kBoxCaption[] = "penrelay";
inline constexpr char kSettingsCaption[] = "Port Settings";
inline constexpr char kAboutCaption[] = "About Penrelay";

// The pair's port by the name Port Settings lists it under: "COM3",
// "COM11", as Device Manager names it.
std::string port_name(const PtyPair& pair);
// Where Port Settings lists a port: COM1 to COM8, then the system's serial
// ports that those lack. -1 when it is not listed.
int listed_at(const std::string& port);

// The [config] values of a settings file's text.
std::map<std::string, std::string> config_values(const std::string& text);

class PenrelayExeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    PtyPair& device() { return *device_; }
    // A settings file that names the device's port, then `more` lines.
    std::string settings(const std::string& more = {}) const;

    // Starts the copy and waits for its main window (its X id in `window`)
    // and for the carriage return that wakes the device.
    ::testing::AssertionResult start_shown(PenrelayCopy& copy, std::string& window);
    ::testing::AssertionResult ends_with_status_zero(PenrelayCopy& copy);
    // From `start` (Wine's own idea of the cursor is put there first), the
    // packets on `on` move the X pointer by `moved`.
    ::testing::AssertionResult packets_move_pointer(PtyPair& on, const std::vector<MousePacket>& packets,
                                                    XPointer start, XPointer moved);
    // Nothing more reaches the device's side within a moment.
    ::testing::AssertionResult device_hears_nothing_more(PtyPair& on);

    // The device goes away, as an adapter pulled out: the pty under the
    // program's port hangs up and the port names nothing. device() is then
    // a new device of the same pair, which plug_device_in puts at the
    // program's port.
    ::testing::AssertionResult unplug_device();
    ::testing::AssertionResult plug_device_in();

    PenrelayCopy program;

private:
    std::optional<PtyPair> device_;
    bool onDesktop_ = false;
};
