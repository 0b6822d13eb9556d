// Which lines each PENRELAY_DEBUG setting makes the program's own code write
// on standard error: a pty opened, read and closed through the serial port
// class, the choice of the way to move the pointer, and the settings file
// read and written in a folder of the test's own. Each setting is a run of
// its own, since the variable is read once per process.
#include "probe_run.h"
#include "pty_pair.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

// The line as another program left it: 9600 baud, two stop bits, output
// processing on (a pty always has 8 data bits and no parity).
void set_line_left_by_another_program(const PtyPair& pty) {
    termios line{};
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &line), 0);
    line.c_iflag = 0;
    line.c_oflag = OPOST | ONLCR;
    line.c_lflag = 0;
    line.c_cflag = CS8 | CSTOPB | CREAD;
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    cfsetispeed(&line, B9600);
    cfsetospeed(&line, B9600);
    ASSERT_EQ(::tcsetattr(pty.SlaveFd(), TCSANOW, &line), 0);
}

// Bytes written on the master reach the slave's queue a moment later.
bool bytes_waiting(const PtyPair& pty, int count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        int waiting = 0;
        if (::ioctl(pty.SlaveFd(), FIONREAD, &waiting) == 0 && waiting >= count) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd slave{pty.SlaveFd(), POLLIN, 0};
        ::poll(&slave, 1, 10);
    }
}

const std::string Line = "9600 baud, 8N2, not raw (OPOST), RTS/CTS off, XON/XOFF off, CLOCAL off";

const std::vector<std::string> SerialLines = probe_lines(
    "serial", {"port PTY: a device path, used as it stands",
               "opened PTY, for this program alone (flock, TIOCEXCL); its line: " + Line,
               "set PTY to 115200 baud, 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL off (RTS/CTS and CLOCAL as the "
               "driver had them)",
               "read 3 bytes from PTY", "closed PTY; line put back: " + Line});

const std::vector<std::string> PointerLines = probe_lines(
    "pointer", {"forced by PENRELAY_POINTER=xtest; uinput not tried",
                "xtest not used: no X display: DISPLAY is not set", "none chosen: the pointer will not move"});

const std::vector<std::string> SettingsLines =
    probe_lines("settings", {"the file beside the executable, DIR/penrelay.INI: its folder is writable",
                             "DIR/penrelay.INI does not exist: [config] Port is the default, 'COM1'",
                             "wrote [config] Port = 'COM7' to DIR/penrelay.INI"});

std::string unknown_topic_line(const std::string& topic) {
    return "diagnostics_probe: unknown PENRELAY_DEBUG topic '" + topic + "'; known: serial, pointer, settings, all";
}

struct TopicCase {
    const char* name;
    std::optional<std::string> variable;  // PENRELAY_DEBUG; nothing: not set
    bool serial, pointer, settings;
    std::vector<std::string> unknown;  // reported in this order, once each
    friend std::ostream& operator<<(std::ostream& os, const TopicCase& c) { return os << c.name; }
};

class DebugTopics : public ::testing::TestWithParam<TopicCase> {};

TEST_P(DebugTopics, WriteTheLinesOfTheTopicsAskedForAndNothingElse) {
    const TopicCase& c = GetParam();
    PtyPair pty;
    set_line_left_by_another_program(pty);
    pty.Write({0x40, 0x01, 0x00});
    ASSERT_TRUE(bytes_waiting(pty, 3));
    TempFolder folder;

    const ProcessResult r = run_probe({"serial", pty.SlavePath(), "pointer", "-", "settings", folder.file("penrelay")},
                                      {c.variable ? "PENRELAY_DEBUG=" + *c.variable : "PENRELAY_DEBUG",
                                       "PENRELAY_POINTER=xtest", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;

    std::vector<std::string> expected;
    for (const std::string& topic : c.unknown) expected.push_back(unknown_topic_line(topic));
    const auto add = [&](bool on, const std::vector<std::string>& lines) {
        if (!on) return;
        for (const std::string& line : lines)
            expected.push_back(with(with(line, "PTY", pty.SlavePath()), "DIR", folder.path()));
    };
    add(c.serial, SerialLines);
    add(c.pointer, PointerLines);
    add(c.settings, SettingsLines);
    EXPECT_EQ(lines_of(r.err), expected);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DebugTopics,
    ::testing::Values(
        TopicCase{"not_set", std::nullopt, false, false, false, {}}, TopicCase{"empty", "", false, false, false, {}},
        TopicCase{"serial", "serial", true, false, false, {}}, TopicCase{"pointer", "pointer", false, true, false, {}},
        TopicCase{"settings", "settings", false, false, true, {}},
        TopicCase{"serial_and_settings", "serial,settings", true, false, true, {}},
        TopicCase{"all", "all", true, true, true, {}},
        TopicCase{"all_and_one_again", "all,serial", true, true, true, {}},
        TopicCase{"blanks_capitals_and_a_last_comma", " Pointer , SETTINGS ,", false, true, true, {}},
        TopicCase{"unknown", "bogus", false, false, false, {"bogus"}},
        TopicCase{"unknown_ones_beside_a_known_one", "serial,bogus,x,bogus", true, false, false, {"bogus", "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
