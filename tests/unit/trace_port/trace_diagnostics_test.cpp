// penrelay-trace --port with PENRELAY_DEBUG=serial: which device a port
// name stood for, how the line was found, set and put back, and bytes per
// read, on standard error beside the tool's own messages, which stay as
// they are; and the bound on those lines for a stream at a line's full rate.
#include "child_process.h"
#include "pty_pair.h"
#include "run_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/file.h>

namespace {

using namespace std::chrono_literals;

const std::string Serial = "penrelay-trace: serial: ";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string with_pty(std::string text, const PtyPair& pty) {
    for (std::size_t at; (at = text.find("PTY")) != std::string::npos;) text.replace(at, 3, pty.SlavePath());
    return text;
}

// The bytes that the read lines add up to, and how many reads they count:
// "read 3 bytes from P" is one read, "read 11520 bytes from P in 200 reads
// in the last second" two hundred.
struct ReadLines {
    std::size_t lines = 0;
    std::uint64_t bytes = 0;
    std::uint64_t reads = 0;
};

ReadLines read_lines(const std::vector<std::string>& lines, const std::string& port) {
    const std::regex one(Serial + "read (\\d+) bytes? from " + port + "(; from now on at most one line a second)?");
    const std::regex many(Serial + "read (\\d+) bytes? from " + port +
                          " in (\\d+) reads? (in the last second|in the last \\d+ s|since the last line)");
    ReadLines tally;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, one)) {
            tally.bytes += std::stoull(m[1]);
            tally.reads += 1;
        } else if (std::regex_match(line, m, many)) {
            tally.bytes += std::stoull(m[1]);
            tally.reads += std::stoull(m[2]);
        } else {
            continue;
        }
        ++tally.lines;
    }
    return tally;
}

TEST(TracePortDiagnostics, SayTheDeviceTheLineAndEachReadAndLeaveTheTraceAsItIs) {
    PtyPair pty;
    ChildProcess tool({TRACE_TOOL, "--port", "COM3", "--scale", "2"},
                      ChildOptions().with_environment({"PENRELAY_DEBUG=serial", "PENRELAY_COM3=" + pty.SlavePath()}));
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << "no carriage return on start: " << tool.err();
    pty.Write({0x40, 0x01, 0x00, 0x43, 0x3d});
    pty.Write({0x00, 0x60, 0x00, 0x00});
    ASSERT_TRUE(tool.wait_for_lines(3, 10s)) << tool.out() << tool.err();
    tool.signal(SIGTERM);
    EXPECT_EQ(tool.wait_exit(10s), ChildExit{0}) << tool.err();
    EXPECT_EQ(tool.out(), "01,02,00\n01,fffffffa,00\n03,00,00\n");

    const std::vector<std::string> lines = lines_of(tool.err());
    ASSERT_GE(lines.size(), 5u) << tool.err();
    EXPECT_EQ(lines[0], Serial + "port COM3 is " + pty.SlavePath() + " (from PENRELAY_COM3)");
    const std::string opened =
        Serial + "opened " + pty.SlavePath() + ", for this program alone (flock, TIOCEXCL); its line: ";
    ASSERT_TRUE(lines[1].starts_with(opened)) << lines[1];
    EXPECT_EQ(lines[2],
              Serial + "set " + pty.SlavePath() +
                  " to 57600 baud, 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL off (RTS/CTS and CLOCAL as the "
                  "driver had them)");
    const ReadLines reads = read_lines(lines, pty.SlavePath());
    EXPECT_EQ(reads.bytes, 9u) << tool.err();
    EXPECT_EQ(reads.lines, lines.size() - 4) << "lines other than reads between setting and closing: " << tool.err();
    // The line is put back as it was found.
    EXPECT_EQ(lines.back(),
              Serial + "closed " + pty.SlavePath() + "; line put back: " + lines[1].substr(opened.size()));
}

struct Unopened {
    const char* name;
    std::vector<std::string> args;  // "PTY" stands for the pty's slave
    std::vector<std::string> environment;
    std::vector<std::string> serialLines;
    const char* message;  // the tool's own, as without the diagnostics
    friend std::ostream& operator<<(std::ostream& os, const Unopened& c) { return os << c.name; }
};

class TracePortUnopenedDiagnostics : public ::testing::TestWithParam<Unopened> {};

TEST_P(TracePortUnopenedDiagnostics, SayWhatWasTriedBeforeTheToolsOwnMessage) {
    PtyPair pty;
    std::vector<std::string> argv{TRACE_TOOL};
    for (const std::string& a : GetParam().args) argv.push_back(with_pty(a, pty));
    std::vector<std::string> environment{"PENRELAY_DEBUG=serial"};
    for (const std::string& e : GetParam().environment) environment.push_back(with_pty(e, pty));
    const ProcessResult r = run_process(argv, {}, environment);
    EXPECT_EQ(r.exitStatus, 1);
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().serialLines) expected.push_back(Serial + with_pty(line, pty));
    expected.push_back(with_pty(GetParam().message, pty));
    std::vector<std::string> lines = lines_of(r.err);
    // How a fresh pty's line is set is the kernel's affair: only that it is
    // named, and put back.
    for (std::string& line : lines) {
        for (const std::string marker : {"its line: ", "line put back: "})
            if (const auto at = line.find(marker); at != std::string::npos)
                line = line.substr(0, at + marker.size()) + "...";
    }
    EXPECT_EQ(lines, expected) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Ports, TracePortUnopenedDiagnostics,
    ::testing::Values(
        Unopened{"com_name_of_the_default_device",
                 {"--port", "com200"},
                 {"PENRELAY_COM200"},
                 {"port com200 is /dev/ttyS199 (COMn is /dev/ttyS<n-1>; PENRELAY_COM200 is not set)",
                  "cannot open /dev/ttyS199: No such file or directory"},
                 "penrelay-trace: cannot open com200 (/dev/ttyS199): No such file or directory. To use another "
                 "device for COM200, name it in PENRELAY_COM200, for instance PENRELAY_COM200=/dev/ttyUSB0."},
        Unopened{"not_a_port_name",
                 {"--port", "printer"},
                 {},
                 {"port printer names no device (neither a device path nor COM1 to COM256)"},
                 "penrelay-trace: cannot open printer: No such file or directory. A port is a device path "
                 "(/dev/ttyUSB0) or a COM name (COM1 to COM256)."},
        Unopened{
            "rate_refused",
            {"--port", "PTY", "--baud", "12345"},
            {},
            {"port PTY: a device path, used as it stands",
             "opened PTY, for this program alone (flock, TIOCEXCL); its line: ...",
             "PTY refused 12345 baud, 8N1: no such line speed (Invalid argument)", "closed PTY; line put back: ..."},
            "penrelay-trace: cannot set the line (rate, 8N1) of PTY: unsupported rate (12345 baud)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TracePortDiagnostics, APortThatAnotherProgramHoldsIsSaidToBeHeld) {
    PtyPair pty;
    // Another program's hold, as the port layer itself takes it.
    ASSERT_EQ(::flock(pty.SlaveFd(), LOCK_EX | LOCK_NB), 0);
    const ProcessResult r = run_process({TRACE_TOOL, "--port", pty.SlavePath()}, {}, {"PENRELAY_DEBUG=serial"});
    EXPECT_EQ(r.exitStatus, 1);
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[1],
              Serial + "cannot open " + pty.SlavePath() + ": another program has it (flock): Device or resource busy");
    EXPECT_TRUE(lines[2].starts_with("penrelay-trace: cannot open " + pty.SlavePath() + ": Device or resource busy."))
        << lines[2];
}

// A device unplugged: the next poll fails, which is said with the system's
// reason, and the line cannot be put back on a device that is gone.
TEST(TracePortDiagnostics, ADeviceThatGoesAwayIsSaidToHaveFailed) {
    PtyPair pty;
    ChildProcess tool({TRACE_TOOL, "--port", pty.SlavePath()},
                      ChildOptions().with_environment({"PENRELAY_DEBUG=serial"}));
    ASSERT_EQ(pty.Read(1), Bytes{0x0D}) << tool.err();
    pty.Write({0x40, 0x01, 0x00});
    ASSERT_TRUE(tool.wait_for_lines(1, 10s)) << tool.err();
    pty.CloseMaster();
    EXPECT_EQ(tool.wait_exit(10s), ChildExit{1});
    const std::vector<std::string> lines = lines_of(tool.err());
    // Whichever of the poll's two calls meets the hang-up first.
    const std::string port = pty.SlavePath();
    const bool said = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line == Serial + "cannot tell how many bytes wait on " + port + ": Input/output error" ||
               line == Serial + "reading " + port + " failed: Input/output error";
    });
    EXPECT_TRUE(said) << tool.err();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Serial + "closed " + port + "; its line could not be put back: Input/output error");
}

// Ten seconds of packets at 115200 baud (3840 a second), paced by the
// simulator, read with the serial topic on: a few reads a line each, then
// at most a line a second of the tool's life, which add up to every byte.
TEST(TracePortDiagnostics, AFullRateStreamGivesABoundedNumberOfLines) {
    constexpr std::size_t Packets = 38400;
    TempFolder folder;
    const std::string capture = folder.file("packets.bin");
    {
        std::ofstream out(capture, std::ios::binary);
        for (std::size_t i = 0; i < Packets; ++i) out.write("\x40\x01\x00", 3);
    }
    ChildProcess sim({SIM_TOOL, "--baud", "115200", "--hold", "--replay", capture});
    ASSERT_TRUE(sim.wait_for_lines(1, 10s)) << sim.err();
    const std::string port = sim.out().substr(0, sim.out().find('\n'));

    const auto started = std::chrono::steady_clock::now();
    ChildProcess trace({TRACE_TOOL, "--port", port, "--baud", "115200"},
                       ChildOptions().with_environment({"PENRELAY_DEBUG=serial"}));
    ASSERT_TRUE(trace.wait_for_lines(Packets, 600s)) << "not every packet came through: " << trace.err() << sim.err();
    trace.signal(SIGTERM);
    ASSERT_EQ(trace.wait_exit(60s), ChildExit{0}) << trace.err();
    const auto lived = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    sim.signal(SIGTERM);
    sim.wait_exit(10s);

    const std::vector<std::string> lines = lines_of(trace.err());
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with(Serial)) << line;
    const ReadLines reads = read_lines(lines, port);
    EXPECT_EQ(reads.bytes, Packets * 3) << trace.err();
    // Five one by one, one a second at most (a second begun counts), and
    // the rest at the close; port, opened, set and closed besides.
    const std::size_t bound = 5 + std::size_t(lived.count()) + 1 + 1;
    EXPECT_LE(reads.lines, bound) << "over " << lived.count() << " s:\n" << trace.err();
    EXPECT_EQ(lines.size(), reads.lines + 4) << trace.err();
    EXPECT_GT(reads.reads, reads.lines) << "no reads were summed up: " << trace.err();
}

}  // namespace
