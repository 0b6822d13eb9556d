// penrelay-trace --port as a user runs it, with a pty as the device.
#include "child_process.h"
#include "pty_pair.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

// The speed belongs to the terminal device, not to one descriptor, so the test's own slave
// descriptor shows what the tool has set. EXPECT is used because ASSERT cannot stand in a function
// that returns a value.
speed_t line_speed(const PtyPair& pty) {
    termios t{};
    EXPECT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    return cfgetospeed(&t);
}

class TracePortSignal : public ::testing::TestWithParam<int> {};

TEST_P(TracePortSignal, PrintsEachEventUntilStoppedAndEndsCleanly) {
    PtyPair pty;
    ChildProcess tool({TRACE_TOOL, "--port", pty.SlavePath(), "--scale", "2"});
    // The carriage return shows that the tool has the port open, so the speed is read and the
    // packets are written only after it.
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << "no carriage return on start: " << tool.err();
    EXPECT_EQ(line_speed(pty), B57600) << "the program's default rate";
    // Nine bytes make three packets, one output line each: 40 01 00, 43 3d 00 and 60 00 00. The
    // second is split over the two writes, so the tool has to keep a partial packet between reads.
    // Scale 2 turns its movement of -3 (the low two bits of 43 above 3d give fd) into -6, printed
    // as fffffffa.
    pty.Write({0x40, 0x01, 0x00, 0x43, 0x3d});
    pty.Write({0x00, 0x60, 0x00, 0x00});
    // The signal must wait for all three lines, or the tool could end before it has printed them.
    ASSERT_TRUE(tool.wait_for_lines(3, 10s)) << tool.out() << tool.err();
    tool.signal(GetParam());
    EXPECT_EQ(tool.wait_exit(10s), ChildExit{0}) << tool.err();
    EXPECT_EQ(tool.out(), "01,02,00\n01,fffffffa,00\n03,00,00\n");
    EXPECT_EQ(tool.err(), "");
}

// The requests to end that the program takes too: Ctrl+C, a plain kill, the
// terminal going away.
INSTANTIATE_TEST_SUITE_P(Signals, TracePortSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
    // Test names must be unique within the suite, and any value but the first two becomes
    // "sighup", so a further signal needs a name of its own here.
    return info.param == SIGINT ? "sigint" : info.param == SIGTERM ? "sigterm" : "sighup";
});

TEST(TracePort, OpensAtTheRateAsked) {
    PtyPair pty;
    ChildProcess tool({TRACE_TOOL, "--port", pty.SlavePath(), "--baud", "9600"});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << tool.err();
    // 9600 differs from the default of 57600, so this passes only if --baud took effect.
    EXPECT_EQ(line_speed(pty), B9600);
    tool.signal(SIGTERM);
    EXPECT_EQ(tool.wait_exit(10s), ChildExit{0}) << tool.err();
}

TEST(TracePort, DeviceThatGoesAwayIsStatusOneWithAMessage) {
    PtyPair pty;
    ChildProcess tool({TRACE_TOOL, "--port", pty.SlavePath()});
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << tool.err();
    pty.Write({0x40, 0x01, 0x00});
    // Once the line is out, the tool is known to be reading, so the loss meets it at work and not
    // while it opens the port.
    ASSERT_TRUE(tool.wait_for_lines(1, 10s)) << tool.err();
    pty.CloseMaster();
    // No signal is sent: the tool has to notice the loss and end by itself.
    EXPECT_EQ(tool.wait_exit(10s), ChildExit{1});
    EXPECT_EQ(tool.out(), "01,01,00\n");
    // The system's reason in its words, not a number; whether the status or
    // the read met the loss first is the system's affair.
    const std::string said = tool.err();
    // Only the start and the end are compared, since the words between them depend on which call
    // failed.
    EXPECT_TRUE(said.starts_with("penrelay-trace: " + pty.SlavePath() + " stopped working: ")) << said;
    EXPECT_TRUE(said.ends_with(": Input/output error. Was the device unplugged?\n")) << said;
}

struct Unopenable {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    const char* message;  // the whole of what it says
};

// GoogleTest prints the parameter through this when a case fails. It has to stay in the namespace
// of Unopenable to be found.
std::ostream& operator<<(std::ostream& os, const Unopenable& c) { return os << c.name; }

// Each search begins again at the start of the text, so the loop ends only because a slave path,
// such as /dev/pts/3, does not itself contain "PTY".
std::string with_pty(std::string text, const PtyPair& pty) {
    for (std::size_t at; (at = text.find("PTY")) != std::string::npos;) text.replace(at, 3, pty.SlavePath());
    return text;
}

class TracePortUnopenable : public ::testing::TestWithParam<Unopenable> {};

// "PTY" in the arguments and the message stands for a pty's slave. The
// device tried is named, with the system's reason and what may help.
TEST_P(TracePortUnopenable, SaysWhichDeviceAndWhyAndExitsWithOne) {
    PtyPair pty;
    std::vector<std::string> argv{TRACE_TOOL};
    for (const std::string& a : GetParam().args) argv.push_back(with_pty(a, pty));
    // run_process fits here because each case is expected to end by itself. The environment is
    // passed as it stands, without the "PTY" replacement.
    const ProcessResult r = run_process(argv, {}, GetParam().environment);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    // The whole text is compared, so a changed word or a missing final newline in a message fails
    // the case.
    EXPECT_EQ(r.err, with_pty(GetParam().message, pty));
}

// The cases stop at different steps: some names give no device that can be opened, /dev/null opens
// but is no terminal, and 12345 baud is refused on a working pty. COM200 stands for /dev/ttyS199,
// as the number is one lower, so that case needs a machine without such a device. A COM name is
// repeated as typed (com3), but the variable to set is given in capitals (PENRELAY_COM3).
INSTANTIATE_TEST_SUITE_P(
    Ports, TracePortUnopenable,
    ::testing::Values(
        Unopenable{"no_such_device",
                   {"--port", "/dev/penrelay-no-such-port"},
                   {},
                   "penrelay-trace: cannot open /dev/penrelay-no-such-port: No such file or directory. Check the "
                   "name: ls /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/ lists the serial devices there are.\n"},
        Unopenable{"com_name_without_device",
                   {"--port", "COM200"},
                   {"PENRELAY_COM200="},
                   "penrelay-trace: cannot open COM200 (/dev/ttyS199): No such file or directory. To use another "
                   "device for COM200, name it in PENRELAY_COM200, for instance PENRELAY_COM200=/dev/ttyUSB0.\n"},
        Unopenable{"com_name_mapped_to_a_missing_device",
                   {"--port", "com3"},
                   {"PENRELAY_COM3=/dev/penrelay-no-such-adapter"},
                   "penrelay-trace: cannot open com3 (/dev/penrelay-no-such-adapter): No such file or directory. To "
                   "use another device for COM3, name it in PENRELAY_COM3, for instance PENRELAY_COM3=/dev/ttyUSB0.\n"},
        Unopenable{"not_a_port_name",
                   {"--port", "printer"},
                   {},
                   "penrelay-trace: cannot open printer: No such file or directory. A port is a device path "
                   "(/dev/ttyUSB0) or a COM name (COM1 to COM256).\n"},
        Unopenable{"not_a_serial_line",
                   {"--port", "/dev/null"},
                   {},
                   "penrelay-trace: cannot set the line (rate, 8N1) of /dev/null: Inappropriate ioctl for device.\n"},
        Unopenable{"rate_refused",
                   {"--port", "PTY", "--baud", "12345"},
                   {},
                   "penrelay-trace: cannot set the line (rate, 8N1) of PTY: unsupported rate (12345 baud).\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TracePort, PortHeldByAnotherCopyIsBusy) {
    PtyPair pty;
    ChildProcess first({TRACE_TOOL, "--port", pty.SlavePath()});
    // The second copy may start only when the first surely has the port, which its carriage return
    // shows.
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << first.err();
    const ProcessResult second = run_process({TRACE_TOOL, "--port", pty.SlavePath()});
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.err, "penrelay-trace: cannot open " + pty.SlavePath() +
                              ": Device or resource busy. Another program has it open (another Penrelay or "
                              "penrelay-trace, a terminal program, ModemManager): close that first; sudo fuser -v " +
                              pty.SlavePath() + " shows which.\n");
    first.signal(SIGINT);
    // The first copy must still end with status 0, so the refused attempt has not disturbed it.
    EXPECT_EQ(first.wait_exit(10s), ChildExit{0});
}

// A device of the group dialout, as serial devices are, opened by a user
// outside it.
TEST(TracePort, DeviceWithoutPermissionNamesTheGroupToJoin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the device to dialout and run as another user";
    // The group's number differs between systems, so it is looked up by name.
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr) GTEST_SKIP() << "there is no group dialout here";
    const ProcessResult setpriv = run_process({"/bin/sh", "-c", "command -v setpriv"});
    if (setpriv.exitStatus != 0) GTEST_SKIP() << "setpriv is not installed (package util-linux)";
    PtyPair pty;
    // Owner root, group dialout and mode 0660 leave other users no access, so the open fails with
    // "Permission denied".
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0660), 0);

    // The shell prints the path with a newline after it, as in "/usr/bin/setpriv\n", which must go
    // before the path can be run.
    const std::string tool = setpriv.out.substr(0, setpriv.out.find('\n'));
    // Changing the user and group alone would keep root's supplementary groups. If dialout were
    // among them the open would succeed, so they are cleared too.
    const ProcessResult r =
        run_process({tool, "--reuid=65534", "--regid=65534", "--clear-groups", TRACE_TOOL, "--port", pty.SlavePath()});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "penrelay-trace: cannot open " + pty.SlavePath() + ": Permission denied. " + pty.SlavePath() +
                         " belongs to the group dialout: join it with sudo usermod -aG dialout \"$USER\" and log "
                         "in again.\n");
}

}  // namespace
