// penrelay-sim as the program meets it: on its own pty (or a given device),
// silent until the carriage return, then the figure's packets, which
// penrelay-trace decodes to what the figure means.
#include "run_process.h"
#include "sim_session.h"
#include "tools/sim/figures.h"
#include "tools/sim/mouse_packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Trace flags of one injected event.
constexpr unsigned Move = 0x01, LeftDown = 0x02, LeftUp = 0x04, RightDown = 0x08, RightUp = 0x10;

// The expected bytes of a figure, encoded in this process from the same packet table and encoder
// that the simulator's sources offer. The result of figure_packets is dereferenced unchecked, so
// the name has to be one it knows.
std::string figure_bytes(std::string_view name) {
    const auto bytes = encode_mouse_packets(*figure_packets(name));
    return {bytes.begin(), bytes.end()};
}

// What a trace output adds up to. A figure that returns to its start has sumX and sumY at 0, and
// two strokes with a lift between them read "dudu" in leftChanges.
struct Decoded {
    long sumX = 0, sumY = 0;
    std::string leftChanges;         // 'd' for each press, 'u' for each release, in order
    int movesDown = 0, movesUp = 0;  // moves with the left button held, and without
    bool rightUsed = false;
};

// Feeds the bytes to penrelay-trace on standard input and folds its lines, each of three
// hexadecimal fields, into one Decoded. A line that does not parse is reported but does not stop
// the loop; its unread fields stay 0.
Decoded decode_with_trace(const std::string& bytes) {
    const ProcessResult r = run_process({TRACE}, bytes);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    Decoded decoded;
    bool down = false;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        unsigned flags = 0, dx = 0, dy = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%x,%x,%x", &flags, &dx, &dy), 3) << line;
        // The order of the three button and move checks matters when one event carries several
        // flags. With 0x03 the press comes first, so the move counts as held; with 0x05 the move
        // is counted before the release, so it is held as well.
        if (flags & LeftDown) {
            decoded.leftChanges += 'd';
            down = true;
        }
        if (flags & Move) {
            // The fields are read as unsigned 32-bit values. A step of -5 stands in the trace as
            // fffffffb, which reads as 4294967291, and the cast turns it back into -5 before it is
            // added.
            decoded.sumX += static_cast<std::int32_t>(dx);
            decoded.sumY += static_cast<std::int32_t>(dy);
            (down ? decoded.movesDown : decoded.movesUp)++;
        }
        if (flags & LeftUp) {
            decoded.leftChanges += 'u';
            down = false;
        }
        if (flags & (RightDown | RightUp)) decoded.rightUsed = true;
    }
    return decoded;
}

// Opens the pty that the simulator names, as the program would.
void connect(SimSession& sim) {
    // A fatal assertion returns from this function only, not from the test that called it. That is
    // why callers wrap the call in ASSERT_NO_FATAL_FAILURE: without it they would go on with a
    // port that is not open.
    const std::string path = sim.read_path();
    ASSERT_FALSE(path.empty()) << "no path on the first line; messages: " << sim.err();
    ASSERT_TRUE(sim.open_port(path)) << path << ": " << std::strerror(errno);
}

// The names come from the catalogue, so a figure added there gets its own decoding test and its
// own pass through --write without a change here.
std::vector<std::string> figure_names() {
    std::vector<std::string> names;
    for (const FigureInfo& figure : figure_catalog()) names.emplace_back(figure.name);
    return names;
}

class SimulatorFigure : public ::testing::TestWithParam<std::string> {};

// Checks a figure twice: byte for byte against the encoder in this process, then by meaning,
// through the separate decoder. The first alone would accept a figure whose packets are encoded
// consistently but describe the wrong strokes.
TEST_P(SimulatorFigure, SendsThePacketsThatDecodeToTheFigure) {
    const std::string& name = GetParam();
    SimSession sim({"--step", "0", name});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    ASSERT_EQ(sim.port_bytes(), figure_bytes(name));

    const Decoded decoded = decode_with_trace(sim.port_bytes());
    // The search cannot come back empty, since the parameter was itself taken from the catalogue;
    // that is what allows the iterator to be dereferenced directly.
    const bool closed = std::find_if(figure_catalog().begin(), figure_catalog().end(), [&](const FigureInfo& f) {
                            return f.name == name;
                        })->closed;
    // A closed figure ends where it began, so its relative moves cancel out. An open one may end
    // elsewhere, and nothing is asked of its sums.
    if (closed) {
        EXPECT_EQ(decoded.sumX, 0);
        EXPECT_EQ(decoded.sumY, 0);
    }
    EXPECT_FALSE(decoded.rightUsed);
    // The button goes down for every stroke and up after it.
    ASSERT_GE(decoded.leftChanges.size(), 2u) << "the pen never touched down";
    // Even positions must be presses and odd ones releases. "dudu" passes, while "duud" fails at
    // index 2, where a release stands in the place of a press.
    for (std::size_t i = 0; i < decoded.leftChanges.size(); ++i)
        EXPECT_EQ(decoded.leftChanges[i], i % 2 == 0 ? 'd' : 'u') << "change " << i << " of " << decoded.leftChanges;
    // The loop alone would accept "dud", whose last press is never released; its length of 3 is
    // what gives it away.
    EXPECT_EQ(decoded.leftChanges.size() % 2, 0u) << decoded.leftChanges;
    EXPECT_GT(decoded.movesDown, decoded.movesUp);
    // A closed figure is one stroke, and the pointer does not move at all while the button is up.
    // An open figure needs at least two strokes, which makes four changes.
    if (closed) {
        EXPECT_EQ(decoded.leftChanges, "du") << "one stroke";
        EXPECT_EQ(decoded.movesUp, 0);
    } else {
        EXPECT_GE(decoded.leftChanges.size(), 4u) << "lifted between words";
    }
}

// The figure's name becomes the test's name as it is, and GoogleTest takes only letters, digits
// and underscores there, so catalogue names have to keep to those.
INSTANTIATE_TEST_SUITE_P(Catalog, SimulatorFigure, ::testing::ValuesIn(figure_names()),
                         [](const auto& info) { return info.param; });

// Gives each test a folder of its own for files. The process id in the name keeps test processes
// that run at the same time apart; tests within one process use the same path one after another,
// each removing it at the end.
class Simulator : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("penrelay-sim-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Simulator, ReplaySendsTheFileUnchanged) {
    // Every byte value, carriage returns and broken packets included.
    std::string bytes;
    // Together with the four bytes added below this makes 260 bytes. A line that is not raw would
    // translate line ends or act on control characters among them, so the comparison at the end
    // also shows that the line passes bytes through untouched.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += std::string("\r\n\x40\x01", 4);
    const fs::path file = dir / "recorded.bin";
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before the simulator starts to read it.
    std::ofstream(file, std::ios::binary) << bytes;

    // No --step here, unlike in the figure tests: the simulator refuses that option together with
    // --replay.
    SimSession sim({"--replay", file.string()});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    EXPECT_EQ(sim.port_bytes(), bytes);
}

// Nothing signals "not sending", so this watches the port for a while: a
// simulator that does not wait would have sent the first packet long before.
TEST_F(Simulator, SendsNothingBeforeTheCarriageReturn) {
    // With a step of 0 there is no pause between packets that could hide an early start, so a
    // quiet port really means that sending has not begun.
    SimSession sim({"--step", "0", "square"});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    ASSERT_TRUE(sim.wait_for_stderr("waiting for the program to open")) << sim.err();
    EXPECT_TRUE(sim.port_stays_quiet(300ms)) << "sent before the port was opened";
    // None of these is a carriage return (0x0D): the letter x, the line feed 0x0A in two
    // spellings, and the form feed 0x0C.
    sim.write_port("x\n\x0a\x0c");
    EXPECT_TRUE(sim.port_stays_quiet(300ms)) << "took another byte for the carriage return";
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    // Comparing the whole capture also shows that the bytes ignored earlier were not echoed back
    // and that the figure was sent just once.
    EXPECT_EQ(sim.port_bytes(), figure_bytes("square"));
}

// The countdown comes between the carriage return and the first packet; its
// end is the only thing that lets the figure go.
TEST_F(Simulator, DelayCountsDownBeforeTheFirstPacket) {
    SimSession sim({"--step", "0", "--delay", "2", "circle"});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    EXPECT_EQ(sim.port_bytes(), figure_bytes("circle"));
    const std::string& said = sim.err();
    const auto announced = said.find("drawing starts in 2 s");
    const auto two = said.find("penrelay-sim: 2 ...");
    const auto one = said.find("penrelay-sim: 1 ...");
    const auto sending = said.find("penrelay-sim: sending");
    // Only the first and last message need a check of their own. A missing countdown line gives
    // npos, the largest value, which fails as the left side of the next comparison: without "1
    // ...", npos would have to be less than the place of "sending". A missing "sending" would pass
    // as the right side, so it is ruled out here.
    ASSERT_NE(announced, std::string::npos) << said;
    ASSERT_NE(sending, std::string::npos) << said;
    EXPECT_LT(announced, two) << said;
    EXPECT_LT(two, one) << said;
    EXPECT_LT(one, sending) << said;
}

// A screen it cannot see: the figure goes at its own size, with a note.
// (With an X display, the demo's tests see it shrunk.)
TEST_F(Simulator, FitScreenWithoutADisplaySendsTheWholeFigureAndSaysWhy) {
    // An entry without "=" takes the variable out of the simulator's environment, as the message
    // expected below confirms. The scale of 10 is the largest accepted, since 11 is a usage error.
    SimSession sim({"--step", "0", "--fit-screen", "--scale", "10", "signature"}, {"DISPLAY"});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    // The comparison is with the unscaled figure: without a screen to measure, neither
    // --fit-screen nor --scale may change a byte.
    EXPECT_EQ(sim.port_bytes(), figure_bytes("signature"));
    EXPECT_NE(sim.err().find("cannot see the screen (DISPLAY is not set): signature is drawn at its own size"),
              std::string::npos)
        << sim.err();
}

// With the serial topic of PENRELAY_DEBUG on, the simulator says which line
// it opened for the program, when the program started reading, how much it
// wrote (a few writes one by one, then at most a line a second), and the end.
TEST_F(Simulator, SerialTopicSaysTheLineTheStartTheWritesAndTheEnd) {
    SimSession sim({"--step", "0", "circle"}, {"PENRELAY_DEBUG=serial"});
    // The steps of connect() are written out here because the path is needed later, to compare
    // with the messages that name it.
    const std::string path = sim.read_path();
    ASSERT_FALSE(path.empty()) << sim.err();
    ASSERT_TRUE(sim.open_port(path)) << path << ": " << std::strerror(errno);
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();

    const std::string serial = "penrelay-sim: serial: ";
    std::vector<std::string> lines;
    std::istringstream said(sim.err());
    // Other messages share standard error with this topic, so lines are picked by their prefix,
    // which is cut off to leave just the text to compare.
    for (std::string line; std::getline(said, line);)
        if (line.starts_with(serial)) lines.push_back(line.substr(serial.size()));
    // The fewest lines a run can give: opened, started reading, one write, everything read,
    // closed. This also makes the indexing from both ends below valid.
    ASSERT_GE(lines.size(), 5u) << sim.err();
    EXPECT_EQ(lines[0], "opened a pty for the program: " + path +
                            ", 115200 baud, 8N1, raw, RTS/CTS off, XON/XOFF off, CLOCAL on");
    EXPECT_EQ(lines[1], "the program started reading: a carriage return came on " + path);
    EXPECT_EQ(lines[lines.size() - 2], "the program has read every byte sent");
    EXPECT_EQ(lines.back(), "closed " + path);
    std::size_t written = 0;
    // Skips the two opening and the two closing lines. With exactly five lines only index 2 is
    // taken as a write.
    for (std::size_t i = 2; i + 2 < lines.size(); ++i) {
        unsigned long bytes = 0;
        char rest[64] = {};
        // For "wrote 3 bytes to /dev/pts/4" this gives 3 and a rest of "s to /dev/pts/4"; for a
        // single byte the rest starts with the blank. That is why the path is searched for in the
        // rest and not compared with it. The width of 63 leaves room for the terminating null in
        // the buffer of 64.
        ASSERT_GE(std::sscanf(lines[i].c_str(), "wrote %lu byte%63[^\n]", &bytes, rest), 1) << lines[i];
        EXPECT_NE(std::string(rest).find(" to " + path), std::string::npos) << lines[i];
        written += bytes;
    }
    // Writes may be reported together, but their amounts must still add up to the whole figure.
    EXPECT_EQ(written, figure_bytes("circle").size()) << sim.err();
}

// Here the test makes the pty and the simulator is told to use its slave side by name, as it would
// a real serial device. The test plays the program on the master side.
TEST_F(Simulator, DeviceModeSendsOnTheGivenPort) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    char name[256];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);

    SimSession sim({"--device", name, "--step", "0", "circle"});
    // The session reads and writes through this descriptor instead of opening a path, since in
    // this mode the test already holds its end.
    sim.use_port(master);
    // This wait has to come before the test closes its own slave. If that were the last open
    // slave, reads on the master would report a hang-up before the simulator had sent anything.
    ASSERT_TRUE(sim.wait_for_stderr("waiting for the program")) << sim.err();
    // The simulator has the slave open now; once it closes it, the master
    // reads what is left and then the hang-up.
    ::close(slave);
    sim.write_port("\r");
    ASSERT_TRUE(sim.read_port_until_closed());
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    EXPECT_EQ(sim.port_bytes(), figure_bytes("circle"));
    ::close(master);
}

// With --hold the end of the figure does not close the line, so this test cannot read until the
// hang-up as the others do. It waits for the expected number of bytes and ends the run itself.
TEST_F(Simulator, HoldKeepsTheLineUntilASignalAndEndsWithZero) {
    SimSession sim({"--hold", "--step", "0", "circle"});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    sim.write_port("\r");
    ASSERT_TRUE(sim.wait_for_stderr("holding")) << sim.err();
    // The message and the bytes arrive through different channels, so seeing "holding" does not
    // mean that the figure has been read here yet.
    ASSERT_TRUE(sim.wait_for_port_bytes(figure_bytes("circle").size()));
    EXPECT_TRUE(sim.port_stays_quiet(100ms)) << "the line closed or more was sent";
    sim.send_signal(SIGTERM);
    // Once held, a signal is the normal way to finish. The same SIGTERM without --hold gives 143
    // in the interruption tests.
    EXPECT_EQ(sim.wait_exit(), 0) << sim.err();
    EXPECT_EQ(sim.port_bytes(), figure_bytes("circle"));
}

// One signal at one moment of the run. The status is what a shell reports for a process ended by
// that signal, 128 plus its number: SIGHUP is 1 and gives 129, SIGINT is 2 and gives 130, SIGTERM
// is 15 and gives 143.
struct Interruption {
    const char* name;
    int signal;
    bool whileSending;
    int status;
    friend void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }
};

class SimulatorInterrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(SimulatorInterrupted, EndsWithTheSignalsStatus) {
    const Interruption& p = GetParam();
    // A second between packets keeps it sending while the signal comes.
    SimSession sim({"--step", "1000", "circle"});
    ASSERT_NO_FATAL_FAILURE(connect(sim));
    // One whole packet on the port proves that sending has begun, and the next is a second away,
    // so the signal falls inside the figure. In the other case the message shows that the
    // simulator has reached its wait for the carriage return.
    if (p.whileSending) {
        sim.write_port("\r");
        ASSERT_TRUE(sim.wait_for_port_bytes(mouse_packet_size));
    } else {
        ASSERT_TRUE(sim.wait_for_stderr("waiting")) << sim.err();
    }
    sim.send_signal(p.signal);
    EXPECT_EQ(sim.wait_exit(), p.status) << sim.err();
}

INSTANTIATE_TEST_SUITE_P(Signals, SimulatorInterrupted,
                         ::testing::Values(Interruption{"sigint_waiting", SIGINT, false, 130},
                                           Interruption{"sigterm_waiting", SIGTERM, false, 143},
                                           Interruption{"sigint_sending", SIGINT, true, 130},
                                           Interruption{"sigterm_sending", SIGTERM, true, 143},
                                           Interruption{"sighup_sending", SIGHUP, true, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments after the program's name for one command line that must be refused. PrintTo makes
// GoogleTest show the case by its name in failure messages.
struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const BadArguments& b, std::ostream* os) { *os << b.name; }
};

class SimulatorUsage : public ::testing::TestWithParam<BadArguments> {};

// Status 2 is for a command line that makes no sense, status 1 for a device or file that cannot be
// used. Empty standard output shows that the refusal came before a pty was opened, since its path
// would have been printed there.
TEST_P(SimulatorUsage, ExitsWithStatusTwoAndUsage) {
    std::vector<std::string> argv{SIM};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = run_process(argv);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("usage: penrelay-sim"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The files and devices named here need not be usable, because the arguments are judged before
// they are touched. /dev/null with a good command line gives status 1, so status 2 for the rate of
// 12345 shows that the rate is checked first. Options appear both with "=" and with the value as a
// separate word.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SimulatorUsage,
    ::testing::Values(BadArguments{"nothing", {}}, BadArguments{"unknown_figure", {"hexagon"}},
                      BadArguments{"two_figures", {"circle", "square"}},
                      BadArguments{"figure_and_replay", {"circle", "--replay", "f.bin"}},
                      BadArguments{"unknown_option", {"--frobnicate", "circle"}},
                      BadArguments{"baud_zero", {"--baud", "0", "circle"}},
                      BadArguments{"baud_not_a_number", {"--baud=fast", "circle"}},
                      BadArguments{"baud_missing", {"circle", "--baud"}},
                      BadArguments{"step_negative", {"--step", "-1", "circle"}},
                      BadArguments{"step_with_replay", {"--step", "3", "--replay", "f.bin"}},
                      BadArguments{"replay_missing", {"--replay"}},
                      BadArguments{"hold_with_value", {"--hold=1", "circle"}},
                      BadArguments{"delay_negative", {"--delay", "-1", "circle"}},
                      BadArguments{"delay_too_long", {"--delay", "601", "circle"}},
                      BadArguments{"device_rate_not_standard", {"--device", "/dev/null", "--baud", "12345", "circle"}},
                      BadArguments{"scale_without_fit", {"--scale", "3", "circle"}},
                      BadArguments{"scale_zero", {"--fit-screen", "--scale", "0", "circle"}},
                      BadArguments{"scale_eleven", {"--fit-screen", "--scale=11", "circle"}},
                      BadArguments{"fit_with_replay", {"--fit-screen", "--replay", "f.bin"}},
                      BadArguments{"fit_with_value", {"--fit-screen=yes", "circle"}},
                      BadArguments{"fit_with_write", {"--write", "f.bin", "--fit-screen", "circle"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --write makes a file of a figure: nothing that only a line takes.
INSTANTIATE_TEST_SUITE_P(WriteArguments, SimulatorUsage,
                         ::testing::Values(BadArguments{"missing", {"circle", "--write"}},
                                           BadArguments{"without_figure", {"--write", "f.bin"}},
                                           BadArguments{"and_replay", {"--write", "f", "--replay", "g"}},
                                           BadArguments{"and_device", {"--write", "f", "--device", "d", "circle"}},
                                           BadArguments{"and_delay", {"--write", "f", "--delay", "1", "circle"}},
                                           BadArguments{"and_hold", {"--write", "f", "--hold", "circle"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --write: the figure's bytes in a file (or on standard output), exactly as
// they would go on the line, and no line opened.
TEST_F(Simulator, WriteGivesTheFiguresBytesWithoutALine) {
    for (const std::string& name : figure_names()) {
        const fs::path file = dir / (name + ".bin");
        const auto r = run_process({SIM, "--write", file.string(), name});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, "") << "a pty's path: a line was opened";
        std::ifstream in(file, std::ios::binary);
        // The first argument's extra parentheses keep this from being read as the declaration of a
        // function.
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, figure_bytes(name)) << name;
    }
    // A file name of "-" means standard output, which then carries the bare figure bytes and
    // nothing else.
    const auto r = run_process({SIM, "--write", "-", "zigzag"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, figure_bytes("zigzag"));
}

// Help that was asked for is a success: it goes to standard output with status 0 even though a
// figure was given as well, while usage after a mistake goes to standard error with status 2.
TEST_F(Simulator, HelpGoesToStandardOutput) {
    const auto r = run_process({SIM, "circle", "--help"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("usage: penrelay-sim"), std::string::npos);
    EXPECT_NE(r.out.find("signature"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST_F(Simulator, UnusableDeviceOrFileIsStatusOneWithItsName) {
    const std::string missing = (dir / "missing").string();
    // Each command line is paired with the path that its message must name. A directory is a case
    // apart from a missing file: it can be opened for reading and fails only when read. /dev/null
    // opens too, but it is not a terminal line.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--replay", missing}, missing},
        {{"--replay", dir.string()}, dir.string()},
        {{"--device", missing, "circle"}, missing},
        {{"--device", "/dev/null", "circle"}, "/dev/null"},
        {{"--write", (dir / "missing" / "f.bin").string(), "circle"}, (dir / "missing" / "f.bin").string()},
        {{"--write", dir.string(), "circle"}, dir.string()},
    };
    for (const auto& [args, named] : cases) {
        std::vector<std::string> argv{SIM};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = run_process(argv);
        EXPECT_EQ(r.exitStatus, 1) << named;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "a path was printed for a run that cannot start";
    }
}

}  // namespace
