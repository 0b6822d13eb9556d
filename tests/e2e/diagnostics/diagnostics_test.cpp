// The program as a user runs it to see what it does: PENRELAY_DEBUG names
// the topics, and their lines come on standard error, each beginning with
// "penrelay: <topic>: ", from the settings read at start to those written
// at exit. Without the variable the program says nothing there.
#include "e2e_test.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

struct DebugCase {
    const char* name;
    std::optional<std::string> variable;  // PENRELAY_DEBUG; nothing: not set
    // Lines that must be among the program's, "<pty>", "<ini>" and
    // "<display>" standing for the device, the settings file and the X
    // display; one that ends in "..." only begins so.
    std::vector<std::string> lines;
    std::vector<std::string> topics;  // the only topics whose lines may come
    std::vector<std::string> other;   // the only other lines of the program's
    friend std::ostream& operator<<(std::ostream& os, const DebugCase& c) { return os << c.name; }
};

const std::vector<std::string> SerialLines = {
    "penrelay: serial: port <pty>: a device path, used as it stands",
    "penrelay: serial: set <pty> to 115200 baud, 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL off (RTS/CTS and CLOCAL "
    "as the driver had them)",
    "penrelay: serial: opened <pty>, for this program alone (flock, TIOCEXCL); its line: ...",
    "penrelay: serial: read ...", "penrelay: serial: closed <pty>; line put back: ..."};
const std::vector<std::string> PointerLines = {"penrelay: pointer: forced by PENRELAY_POINTER=xtest; uinput not tried",
                                               "penrelay: pointer: chose xtest on DISPLAY \"<display>\""};
const std::vector<std::string> SettingsLines = {
    "penrelay: settings: the file beside the executable, <ini>: its folder is writable",
    "penrelay: settings: read [config] Port = '<pty>' from <ini>",
    "penrelay: settings: read [config] BaudRate = '115200' from <ini>",
    "penrelay: settings: read [config] ScalingFactor = '3' from <ini>",
    "penrelay: settings: wrote [config] Port = '<pty>' to <ini>",
    "penrelay: settings: wrote [config] BaudRate = '115200' to <ini>",
    "penrelay: settings: wrote [config] ScalingFactor = '3' to <ini>"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
        text.replace(at, name.size(), value);
    return text;
}

class DebugLines : public PenrelayTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(DebugLines, OfTheTopicsAskedForComeOnStandardError) {
    const DebugCase& c = GetParam();
    if (c.variable) session().add_environment("PENRELAY_DEBUG=" + *c.variable);
    XWindowInfo window;
    ChildProcess& program = start_reading("3", window);
    ASSERT_FALSE(HasFailure());
    // A move the size of the factor: the program has read the device.
    ASSERT_TRUE(scaling_factor_becomes(session(), 3));
    ASSERT_TRUE(ends_with_status_zero_when_closed(program, window));

    const auto place = [&](std::string line) {
        line = replaced(line, "<pty>", session().device().SlavePath());
        line = replaced(line, "<ini>", session().settings_path());
        return replaced(line, "<display>", session().display());
    };
    std::vector<std::string> own;  // the program's lines: those of its name
    std::istringstream output(session().output());
    for (std::string line; std::getline(output, line);)
        if (line.starts_with("penrelay:")) own.push_back(line);

    for (const std::string& expected : c.lines) {
        const std::string line = place(expected);
        const bool found = std::any_of(own.begin(), own.end(), [&](const std::string& said) {
            return line.ends_with("...") ? said.starts_with(line.substr(0, line.size() - 3)) : said == line;
        });
        EXPECT_TRUE(found) << "missing: " << line;
    }
    for (const std::string& line : own) {
        const bool ofATopic = std::any_of(c.topics.begin(), c.topics.end(), [&](const std::string& topic) {
            return line.starts_with("penrelay: " + topic + ": ");
        });
        const bool other = std::find(c.other.begin(), c.other.end(), line) != c.other.end();
        EXPECT_TRUE(ofATopic || other) << "not asked for: " << line;
    }
    for (const std::string& line : c.other)
        EXPECT_EQ(std::count(own.begin(), own.end(), line), 1) << "not once: " << line;
}

const std::string UnknownBogus =
    "penrelay: unknown PENRELAY_DEBUG topic 'bogus'; known: serial, pointer, settings, all";

INSTANTIATE_TEST_SUITE_P(
    Topics, DebugLines,
    ::testing::Values(
        DebugCase{"not_set", std::nullopt, {}, {}, {}}, DebugCase{"serial", "serial", SerialLines, {"serial"}, {}},
        DebugCase{"pointer_and_settings",
                  "pointer,settings",
                  joined({PointerLines, SettingsLines}),
                  {"pointer", "settings"},
                  {}},
        DebugCase{
            "all", "all", joined({SerialLines, PointerLines, SettingsLines}), {"serial", "pointer", "settings"}, {}},
        DebugCase{"unknown_beside_serial", "serial,bogus", SerialLines, {"serial"}, {UnknownBogus}}),
    [](const auto& info) { return std::string(info.param.name); });

// Started with standard streams closed (`penrelay 2>&-`), the program keeps
// them open on /dev/null: the files it opens (the guard's lock file first)
// get other descriptors, and nothing it says lands in them.
struct ClosedStreams {
    const char* name;
    const char* redirections;  // as a shell writes them
    friend std::ostream& operator<<(std::ostream& os, const ClosedStreams& c) { return os << c.name; }
};

class ClosedStreamsTest : public PenrelayTest, public ::testing::WithParamInterface<ClosedStreams> {};

TEST_P(ClosedStreamsTest, NothingIsSaidIntoTheProgramsFiles) {
    session().add_environment("PENRELAY_DEBUG=all");
    session().set_launcher({"/bin/sh", "-c", std::string("exec \"$0\" ") + GetParam().redirections});
    XWindowInfo window;
    ChildProcess& program = start_reading("3", window);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(scaling_factor_becomes(session(), 3));
    ASSERT_TRUE(ends_with_status_zero_when_closed(program, window));

    const std::string lock = session().runtime_folder() + "/zorvane.lock";
    ASSERT_TRUE(std::filesystem::exists(lock));
    EXPECT_EQ(std::filesystem::file_size(lock), 0u) << "something was written into the lock file";
    EXPECT_EQ(session().read_settings(), settings_for("3"));
    EXPECT_EQ(session().output().find("penrelay:"), std::string::npos) << "a closed stream was written";
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreamsTest,
                         ::testing::Values(ClosedStreams{"standard_error", "2>&-"},
                                           ClosedStreams{"all_three", "<&- >&- 2>&-"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
