/*
 * Carries a test from a desktop free of the program's windows, through a started and connected
 * program, back to a clean desktop. The free functions turn a port pair into the name and list
 * position the dialog uses, and settings text into a map. The fixture holds the device side of the
 * pair: settings names its port, start_shown takes the wake-up byte from it, and the packet and
 * silence checks then work on what follows. SetUp must have created the device before any of these
 * methods is called.
 */
#include "penrelay_exe_test.h"

#include "platform/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

using namespace std::chrono_literals;

const Bytes kWakeUp = {0x0D};

}  // namespace

namespace {

// The four-iterator std::equal makes names of different length unequal. The casts matter because
// tolower is undefined for negative char values.
bool same_name(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Turns "\\.\COM11" into "COM11"; rfind from position 0 matches the prefix at the start of the
// name alone.
std::string without_namespace(const std::string& name) {
    const std::string prefix = "\\\\.\\";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// COM1 to COM8 are listed whether or not they exist. With COM3 and COM11 on the system, COM3 is
// dropped as a duplicate and COM11 lands at index 8.
std::vector<std::string> listed_ports() {
    std::vector<std::string> ports;
    for (int n = 1; n <= 8; ++n) ports.push_back("COM" + std::to_string(n));
    for (const std::string& device : list_serial_devices())
        if (std::none_of(ports.begin(), ports.end(), [&](const std::string& p) { return same_name(p, device); }))
            ports.push_back(device);
    return ports;
}

}  // namespace

// Compares without the namespace prefix but returns the listed spelling, so the result can be
// passed to listed_at. A port not in the list comes back as its bare name, for which listed_at
// gives -1.
std::string port_name(const PtyPair& pair) {
    const std::string bare = without_namespace(pair.SlavePath());
    for (const std::string& listed : listed_ports())
        if (same_name(without_namespace(listed), bare)) return listed;
    return bare;
}

int listed_at(const std::string& port) {
    const std::vector<std::string> ports = listed_ports();
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (same_name(ports[i], port)) return static_cast<int>(i);
    return -1;
}

// Section and key names are matched exactly, spaces are kept, and a repeated key keeps its last
// value. The split is at the first '=', so "A=b=c" gives "A" the value "b=c".
std::map<std::string, std::string> config_values(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    bool inConfig = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inConfig = line == "[config]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inConfig && equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// GTEST_SKIP returns from here with onDesktop_ still false, which makes TearDown do nothing.
// Derived fixtures must check IsSkipped and HasFatalFailure themselves before going on.
void PenrelayExeTest::SetUp() {
    if (const std::string missing = x_host_missing(); !missing.empty()) GTEST_SKIP() << missing;
    onDesktop_ = true;
    // Without port pairs this ends the program with the skip status.
    device_.emplace();
    for (const char* caption : {kMainCaption, kBoxCaption, kSettingsCaption, kAboutCaption})
        ASSERT_TRUE(x_windows_gone(caption)) << "left from an earlier test";
}

void PenrelayExeTest::TearDown() {
    if (!onDesktop_) return;
    // A leftover program is killed before the windows are checked, as its own would otherwise
    // still be shown.
    if (program.running()) {
        ADD_FAILURE() << "the program still runs at the end of the test; it printed: " << program.output();
        program.kill();
    }
    for (const char* caption : {kMainCaption, kBoxCaption, kSettingsCaption, kAboutCaption})
        EXPECT_TRUE(x_windows_gone(caption));
}

// `more` follows the Port line directly, so it stays in [config] and brings its own line endings.
std::string PenrelayExeTest::settings(const std::string& more) const {
    return "[config]\r\nPort=" + port_name(*device_) + "\r\n" + more;
}

::testing::AssertionResult PenrelayExeTest::start_shown(PenrelayCopy& copy, std::string& window) {
    copy.start();
    if (auto shown = x_window_shown(kMainCaption, window); !shown)
        return shown << "; the program " << (copy.running() ? "runs" : "has ended")
                     << " and printed: " << copy.output();
    // The caption search goes by name, so this ties the window to the process just started.
    if (shown_window_of(copy.pid(), kMainCaption) == nullptr)
        return ::testing::AssertionFailure() << "the window \"" << kMainCaption << "\" is not the program's";
    if (auto active = window_active(copy.pid(), kMainCaption); !active) return active;
    // Taking the byte here keeps it out of a later device_hears_nothing_more.
    const Bytes woken = device_->Read(kWakeUp.size(), 30s);
    if (woken != kWakeUp)
        return ::testing::AssertionFailure() << "the device was not woken: it got " << woken.size() << " byte(s)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PenrelayExeTest::ends_with_status_zero(PenrelayCopy& copy) {
    const std::optional<DWORD> status = copy.wait_exit(60s);
    if (!status) return ::testing::AssertionFailure() << "the program still runs";
    if (*status != 0)
        return ::testing::AssertionFailure()
               << "the program ended with status " << *status << "; it printed: " << copy.output();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PenrelayExeTest::packets_move_pointer(PtyPair& on, const std::vector<MousePacket>& packets,
                                                                 XPointer start, XPointer moved) {
    if (!SetCursorPos(start.x, start.y)) return ::testing::AssertionFailure() << "SetCursorPos failed";
    // Packets are relative, so the pointer must have arrived before they are sent. From {300,
    // 800}, moves {2, 1}, {2, 1} and {-1, 3} add up to {3, 5} and should end at {303, 805}.
    if (auto there = x_pointer_reaches(start); !there) return there << " (before the packets)";
    on.Write(encode_mouse_packets(packets));
    return x_pointer_reaches({start.x + moved.x, start.y + moved.y});
}

::testing::AssertionResult PenrelayExeTest::device_hears_nothing_more(PtyPair& on) {
    const Bytes more = on.ReadFor(300ms);
    if (more.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the device got " << more.size() << " more byte(s)";
}

::testing::AssertionResult PenrelayExeTest::unplug_device() {
    // Copied before the reset, since the pair that supplies the path is destroyed by it.
    const std::string path = device_->SlavePath();
    const std::string port = without_namespace(path);
    // Its handle first: the pair is given back, and taken again below.
    device_.reset();
    if (auto unplugged = unplug_port_device(port); !unplugged) return unplugged;
    device_.emplace();
    // The path must be the same again, because the program's settings and plug_device_in both
    // depend on that port name.
    if (device_->SlavePath() != path)
        return ::testing::AssertionFailure() << "the new device is on " << device_->SlavePath() << ", not " << path;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PenrelayExeTest::plug_device_in() {
    return plug_port_device(without_namespace(device_->SlavePath()));
}
