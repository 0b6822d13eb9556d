// penrelay-trace as a user runs it: bytes in, one trace line per event out.
#include "run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the trace tool as a child process and checks its exit status, standard output and standard
// error against exact text. Input reaches it through a temporary file or through standard input,
// and a packet here is three bytes. Together the tests fix three statuses: 0 for a trace or the
// help, 1 for a file that cannot be read, 2 for wrong arguments. Byte strings carry an explicit
// length because they hold zero bytes: without the 12, this one would end after its first two
// bytes.
const std::string packets(
    "\x40\x01\x00"
    "\x43\x3d\x00"
    "\x60\x00\x00"
    "\x40\x00\x00",
    12);

class TraceTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("trace-tool-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write_file(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tool opens the file. Binary mode keeps the bytes unchanged on Windows.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir;
};

TEST_F(TraceTool, FileGivesOneLinePerEvent) {
    const auto r = run_process({TRACE_TOOL, "--scale", "2", write_file("p.bin", packets)});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Scale 2 turns the move of 1 into 02 and the move of -3 into -6, printed as the 32-bit value
    // fffffffa. The last two packets hold no movement and trace as events 03 and 04.
    EXPECT_EQ(r.out, "01,02,00\n01,fffffffa,00\n03,00,00\n04,00,00\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TraceTool, StandardInputByDefaultAndByDash) {
    // Without --scale the factor is 1, so the second packet stays at -3, which is fffffffd.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{TRACE_TOOL}, std::vector<std::string>{TRACE_TOOL, "-"}}) {
        const auto r = run_process(argv, packets);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, "01,01,00\n01,fffffffd,00\n03,00,00\n04,00,00\n");
    }
}

// CR, LF and Ctrl-Z are data like any other byte: a stream in text mode (the
// Windows C runtime's default) would drop the CR of CR LF and stop at Ctrl-Z.
TEST_F(TraceTool, StandardInputIsReadAsBytes) {
    // The last packet comes after the Ctrl-Z byte 1a, so its line appears only if reading went on
    // past it. The length of 9 keeps the final zero byte.
    const std::string bytes(
        "\x40\x0d\x0a"
        "\x40\x1a\x0d"
        "\x40\x01\x00",
        9);
    const auto r = run_process({TRACE_TOOL}, bytes);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "01,0d,0a\n01,1a,0d\n01,01,00\n");
}

TEST_F(TraceTool, LongInputLosesNoPacket) {
    std::string many;
    // This makes 60,000 bytes of input and, at nine characters a line, 180,000 of output, so that
    // packets cross the borders of smaller buffers on the way.
    for (int i = 0; i < 20000; ++i) many += std::string("\x40\x01\x00", 3);
    // The option is joined to its value by an equals sign here; the other tests pass them as two
    // arguments.
    const auto r = run_process({TRACE_TOOL, "--scale=1"}, many);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20000);
}

struct BadArguments {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> args;
};

class TraceToolUsage : public ::testing::TestWithParam<BadArguments> {};

TEST_P(TraceToolUsage, ExitsWithStatusTwoAndUsage) {
    std::vector<std::string> argv{TRACE_TOOL};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = run_process(argv);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("usage: penrelay-trace"), std::string::npos) << r.err;
    // The usage of a failed call goes to standard error alone, so a reader of the trace does not
    // take it for events.
    EXPECT_EQ(r.out, "");
}

// 2147483648 is one more than the largest 32-bit int; 2147483647 is accepted, as the scale cases
// below show.
INSTANTIATE_TEST_SUITE_P(Arguments, TraceToolUsage,
                         ::testing::Values(BadArguments{"unknown_option", {"--frobnicate"}},
                                           BadArguments{"scale_not_a_number", {"--scale", "abc"}},
                                           BadArguments{"scale_missing", {"--scale"}},
                                           BadArguments{"scale_out_of_range", {"--scale", "2147483648"}},
                                           BadArguments{"two_files", {"a", "b"}},
                                           BadArguments{"baud_without_port", {"--baud", "9600"}},
                                           BadArguments{"port_and_file", {"--port", "/dev/null", "f"}},
                                           BadArguments{"baud_zero", {"--port", "COM1", "--baud", "0"}},
                                           BadArguments{"picture_missing", {"--picture"}},
                                           BadArguments{"picture_neither_svg_nor_png", {"--picture", "p.jpg"}},
                                           BadArguments{"picture_without_extension", {"--picture", "svg"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTool, HelpPrintsTheUsageWithStatusZero) {
    // In the second list --help comes after a scale that is wrong by itself, and still wins:
    // status 0, not 2.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--scale", "x", "--help"}}) {
        std::vector<std::string> argv{TRACE_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = run_process(argv);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        // Searching backwards from position 0 can match only there, so this asks whether the
        // output starts with the usage.
        EXPECT_EQ(r.out.rfind("usage: penrelay-trace", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--port NAME"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// --scale as ScalingFactor counts in the program: 0 as 1, above 10 as 10.
struct ScaleCase {
    const char* name;
    const char* scale;
    const char* line;  // the trace of one move of 1 to the right
};

class TraceToolScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TraceToolScale, CountsAsTheProgramCountsIt) {
    const auto r = run_process({TRACE_TOOL, "--scale", GetParam().scale}, std::string("\x40\x01\x00", 3));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, std::string(GetParam().line) + "\n");
}

// A negative factor is not raised to 1: -2 times the move of 1 gives -2, printed as fffffffe.
INSTANTIATE_TEST_SUITE_P(Factors, TraceToolScale,
                         ::testing::Values(ScaleCase{"zero_is_one", "0", "01,01,00"}, ScaleCase{"one", "1", "01,01,00"},
                                           ScaleCase{"ten", "10", "01,0a,00"},
                                           ScaleCase{"eleven_is_ten", "11", "01,0a,00"},
                                           ScaleCase{"large_is_ten", "2147483647", "01,0a,00"},
                                           ScaleCase{"negative_reverses", "-2", "01,fffffffe,00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceTool, UnreadableFileIsStatusOneWithItsName) {
    // The two paths fail differently: one does not exist, while the other is a folder, which some
    // systems let a program open but not read as a file.
    for (const std::string& path : {(dir / "missing.bin").string(), dir.string()}) {
        const auto r = run_process({TRACE_TOOL, path});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
