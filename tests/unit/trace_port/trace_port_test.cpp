// penrelay-trace --port as a user runs it, with a pty as the device.
#include "pty_pair.h"
#include "run_process.h"
#include "running_tool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

speed_t line_speed(const PtyPair& pty) {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    return cfgetospeed(&t);
}

class TracePortSignal : public ::testing::TestWithParam<int> {};

TEST_P(TracePortSignal, PrintsEachEventUntilStoppedAndEndsCleanly) {
    PtyPair pty;
    RunningTool tool({TRACE_TOOL, "--port", pty.SlavePath(), "--scale", "2"});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << "no carriage return on start: " << tool.err;
    EXPECT_EQ(line_speed(pty), B115200) << "the default rate";
    pty.Write({0x40, 0x01, 0x00, 0x43, 0x3d});
    pty.Write({0x00, 0x60, 0x00, 0x00});
    ASSERT_TRUE(tool.WaitForLines(3)) << tool.out << tool.err;
    tool.Signal(GetParam());
    EXPECT_EQ(tool.Wait(), 0) << tool.err;
    EXPECT_EQ(tool.out, "01,02,00\n01,fffffffa,00\n03,00,00\n");
    EXPECT_EQ(tool.err, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TracePortSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "sigint" : "sigterm"; });

TEST(TracePort, OpensAtTheRateAsked) {
    PtyPair pty;
    RunningTool tool({TRACE_TOOL, "--port", pty.SlavePath(), "--baud", "9600"});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << tool.err;
    EXPECT_EQ(line_speed(pty), B9600);
    tool.Signal(SIGTERM);
    EXPECT_EQ(tool.Wait(), 0) << tool.err;
}

TEST(TracePort, DeviceThatGoesAwayIsStatusOneWithAMessage) {
    PtyPair pty;
    RunningTool tool({TRACE_TOOL, "--port", pty.SlavePath()});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << tool.err;
    pty.Write({0x40, 0x01, 0x00});
    ASSERT_TRUE(tool.WaitForLines(1)) << tool.err;
    pty.CloseMaster();
    EXPECT_EQ(tool.Wait(), 1);
    EXPECT_EQ(tool.out, "01,01,00\n");
    EXPECT_NE(tool.err.find(pty.SlavePath() + " stopped working"), std::string::npos) << tool.err;
}

struct Unopenable {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const Unopenable& c) { return os << c.name; }

class TracePortUnopenable : public ::testing::TestWithParam<Unopenable> {};

// "PTY" in the arguments stands for a pty's slave.
TEST_P(TracePortUnopenable, PrintsTheReadersMessageAndExitsWithOne) {
    PtyPair pty;
    std::vector<std::string> argv{TRACE_TOOL};
    for (const std::string& a : GetParam().args) argv.push_back(a == "PTY" ? pty.SlavePath() : a);
    const ProcessResult r = run_process(argv);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Ports, TracePortUnopenable,
    ::testing::Values(Unopenable{"no_such_device",
                                 {"--port", "/dev/penrelay-no-such-port"},
                                 "/dev/penrelay-no-such-port: Error opening comm port. Port already in use?\n"},
                      Unopenable{"not_a_serial_line", {"--port", "/dev/null"}, "/dev/null: Error opening comm port.\n"},
                      Unopenable{"rate_refused", {"--port", "PTY", "--baud", "12345"}, ": Error opening comm port.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TracePort, PortHeldByAnotherCopyIsRefused) {
    PtyPair pty;
    RunningTool first({TRACE_TOOL, "--port", pty.SlavePath()});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << first.err;
    const ProcessResult second = run_process({TRACE_TOOL, "--port", pty.SlavePath()});
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_NE(second.err.find("Port already in use?"), std::string::npos) << second.err;
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0);
}

}  // namespace
