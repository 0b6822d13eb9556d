// penrelay-trace --picture as a user runs it: the figures that penrelay-sim
// writes, streams with either button, an input that ends by a signal, and
// pictures that cannot be written.
#include "child_process.h"
#include "picture_reading.h"
#include "pty_pair.h"
#include "run_process.h"
#include "temp_folder.h"
#include "tools/sim/figures.h"
#include "tools/sim/mouse_packet.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Around the decoded extent on every side, as penrelay-trace(1) says.
constexpr std::int64_t Margin = 16;

std::string packet_bytes(const std::vector<MousePacket>& packets) {
    const auto bytes = encode_mouse_packets(packets);
    return {bytes.begin(), bytes.end()};
}

// The caption as penrelay-trace(1) gives it.
std::string caption_for(const TracedPath& traced, std::size_t strokes, int factor) {
    // Gives "1 stroke" but "0 strokes" and "2 strokes".
    const auto plural = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    // The extent comes from trace lines that were already scaled, so the factor is only named, not
    // multiplied in. The two escaped bytes are the multiplication sign in UTF-8. A pointer that
    // went from 0 to 30 across and 0 to 27 down gives "30 × 27 px".
    return plural(traced.events, "event") + ", " + plural(strokes, "stroke") + ", " +
           std::to_string(traced.maxX - traced.minX) + " \xC3\x97 " + std::to_string(traced.maxY - traced.minY) +
           " px at factor " + std::to_string(factor);
}

class TracePicture : public ::testing::Test {
protected:
    // Skipping in SetUp also keeps the test body from running, so the tests can rely on xmllint
    // being set.
    void SetUp() override {
        const auto found = program_on_path("xmllint");
        if (!found) GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
        xmllint = *found;
    }

    // Tests call this as this->svg, because their local variable of the same name hides it from
    // its own declaration onwards.
    SvgPicture svg(const std::string& file) const { return SvgPicture(xmllint, file); }

    // The strokes of a picture: its paths with a button held.
    std::vector<std::string> strokes(const SvgPicture& picture) const {
        // The result is grouped by button, not in the order of drawing, so it serves for counting
        // and for pictures with a single stroke.
        std::vector<std::string> all;
        for (const char* kind : {"left", "right", "both"})
            for (const std::string& data : picture.path_data(kind)) all.push_back(data);
        return all;
    }

    TempFolder dir;
    std::string xmllint;
};

struct FigureCase {
    std::string figure;
    int factor;
    friend void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.figure << " at " << c.factor; }
};

// TracePicture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TracePictureOfFigure : public TracePicture, public ::testing::WithParamInterface<FigureCase> {};

// The README's example: the simulator writes the figure, the tool draws it.
TEST_P(TracePictureOfFigure, DrawsTheFigureAsTheTraceSaysItWent) {
    const auto& [figure, factor] = GetParam();
    const std::string bytes = dir.file(figure + ".bin"), picture = dir.file(figure + ".svg");
    const ProcessResult sim = run_process({SIM_TOOL, "--write", bytes, figure});
    ASSERT_EQ(sim.exitStatus, 0) << sim.err;
    const std::string scale = std::to_string(factor);
    // The run without a picture is the reference. Its lines give the path and extent that the
    // picture is measured against, and the second run must print the very same lines.
    const ProcessResult text = run_process({TRACE_TOOL, "--scale", scale, bytes});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    const TracedPath traced = traced_path(text.out);

    const ProcessResult drawn = run_process({TRACE_TOOL, "--scale", scale, "--picture", picture, bytes});
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    EXPECT_EQ(drawn.out, text.out) << "the trace lines are the same with a picture";
    EXPECT_EQ(drawn.err, "");

    const SvgPicture svg = this->svg(picture);
    ASSERT_EQ(svg.problems(), "");
    const bool closed = std::find_if(figure_catalog().begin(), figure_catalog().end(), [&](const FigureInfo& f) {
                            return f.name == figure;
                        })->closed;
    const std::vector<std::string> drawnStrokes = strokes(svg);
    // An open figure is expected to have exactly three strokes, so a new open figure in the
    // catalogue with another number needs a change here.
    EXPECT_EQ(drawnStrokes.size(), closed ? 1u : 3u);
    EXPECT_EQ(drawnStrokes.size(), svg.path_data("left").size()) << "drawn with the left button only";
    EXPECT_EQ(drawnStrokes.size(), traced.presses);
    if (closed) {
        // The path data is relative, so a closed figure comes back to its start only if no step
        // was lost or rounded on the way into the picture.
        const PathShape stroke = path_shape(drawnStrokes.front());
        EXPECT_EQ(stroke.end, stroke.start) << drawnStrokes.front();
    }
    // The box starts one margin before the smallest coordinates and is two margins larger than the
    // extent: a path from 0 to 100 across gives a left edge of -16 and a width of 132.
    EXPECT_EQ(svg.drawing_view_box(), std::to_string(traced.minX - Margin) + " " +
                                          std::to_string(traced.minY - Margin) + " " +
                                          std::to_string(traced.maxX - traced.minX + 2 * Margin) + " " +
                                          std::to_string(traced.maxY - traced.minY + 2 * Margin));
    EXPECT_EQ(svg.caption(), caption_for(traced, drawnStrokes.size(), factor));
    // The start marker sits at the origin, because the decoded path is counted from where the
    // pointer was at the beginning.
    EXPECT_EQ(svg.count(elements("circle", "@class=\"start\" and @cx=\"0\" and @cy=\"0\"")), 1u);
}

std::vector<FigureCase> figure_cases() {
    // Each figure is drawn unscaled and at factor 3, so that a factor left out of either the path
    // or the extent shows up.
    std::vector<FigureCase> cases;
    for (const FigureInfo& figure : figure_catalog())
        for (int factor : {1, 3}) cases.push_back({std::string(figure.name), factor});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Catalog, TracePictureOfFigure, ::testing::ValuesIn(figure_cases()), [](const auto& info) {
    return info.param.figure + "_factor_" + std::to_string(info.param.factor);
});

// A stroke with the left button, a hop, one with the right: each button's
// stroke in its own colour, from where the pointer was.
TEST_F(TracePicture, RightButtonStrokeIsASecondColour) {
    // Each packet is a step across, a step down, and the state of the left and right buttons.
    // Presses and releases come without movement, so the corners are exact: left from (0, 0) to
    // (30, 0), a hop to (30, 7), then right down to (30, 27).
    std::vector<MousePacket> packets = {{0, 0, true, false}};
    for (int i = 0; i < 3; ++i) packets.push_back({10, 0, true, false});
    packets.push_back({0, 0, false, false});
    packets.push_back({0, 7, false, false});
    packets.push_back({0, 0, false, true});
    for (int i = 0; i < 4; ++i) packets.push_back({0, 5, false, true});
    packets.push_back({0, 0, false, false});
    const std::string picture = dir.file("buttons.svg");
    const ProcessResult r = run_process({TRACE_TOOL, "--picture", picture}, packet_bytes(packets));
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const SvgPicture svg = this->svg(picture);
    ASSERT_EQ(svg.problems(), "");
    const auto left = svg.path_data("left"), right = svg.path_data("right"), moves = svg.path_data("move");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(path_shape(left[0]).start, (Point{0, 0}));
    EXPECT_EQ(path_shape(left[0]).end, (Point{30, 0}));
    EXPECT_EQ(path_shape(moves[0]).end, (Point{30, 7}));
    EXPECT_EQ(path_shape(right[0]).start, (Point{30, 7}));
    EXPECT_EQ(path_shape(right[0]).end, (Point{30, 27}));
    const std::string leftColour = svg.value("string(" + elements("path", "@class=\"left\"") + "/@stroke)");
    const std::string rightColour = svg.value("string(" + elements("path", "@class=\"right\"") + "/@stroke)");
    // The colours are compared with each other and not with fixed values, so the palette can
    // change without breaking this.
    EXPECT_NE(leftColour, rightColour);
    // XPath gives an empty string for an attribute that is not there, so this asks that moves
    // without a button be dashed.
    EXPECT_NE(svg.value("string(" + elements("path", "@class=\"move\"") + "/@stroke-dasharray)"), "");
    EXPECT_EQ(svg.caption(), caption_for(traced_path(r.out), 2, 1));
}

// A run of moves along one line is drawn as its ends, however long it is
// and however often it turns back along itself.
struct RunCase {
    const char* name;
    std::vector<MousePacket> packets;
    // How many segments the drawn path must have, however many packets went in.
    std::size_t segments;
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

// Each cycle of packets the given number of times, one after the other.
std::vector<MousePacket> repeated(std::initializer_list<std::pair<std::vector<MousePacket>, int>> cycles) {
    // The cycles are joined in the order given: {a, b} twice and then {c} once gives a, b, a, b,
    // c.
    std::vector<MousePacket> packets;
    for (const auto& [cycle, times] : cycles)
        for (int i = 0; i < times; ++i) packets.insert(packets.end(), cycle.begin(), cycle.end());
    return packets;
}

class TracePictureRuns : public TracePicture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TracePictureRuns, HoldNoMorePointsThanThePathNeeds) {
    const std::string picture = dir.file("runs.svg");
    const ProcessResult r = run_process({TRACE_TOOL, "--picture", picture}, packet_bytes(GetParam().packets));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const SvgPicture svg = this->svg(picture);
    ASSERT_EQ(svg.problems(), "");
    const auto moves = svg.path_data("move");
    ASSERT_EQ(moves.size(), 1u);
    const PathShape shape = path_shape(moves[0]);
    EXPECT_EQ(shape.segments, GetParam().segments) << moves[0];
    const TracedPath traced = traced_path(r.out);
    // Merging moves must not shift the path: the end still has to be where the trace lines lead.
    EXPECT_EQ(shape.end, traced.end);
}

// Steps of (2, 1) and (4, 2) have the same direction and merge into 1 segment. Going 3 out and 3
// back needs 2, since the far point must stay visible. The run ending away dips to (-1, -1) and
// finishes at (3000, 3000), again 2. Turning at each of its 50 × 2 moves leaves nothing to merge,
// hence 100.
INSTANTIATE_TEST_SUITE_P(
    Streams, TracePictureRuns,
    ::testing::Values(RunCase{"straight", repeated({{{{1, 0}}, 5000}}), 1},
                      RunCase{"straight_at_two_speeds", repeated({{{{2, 1}, {4, 2}}, 2000}}), 1},
                      RunCase{"back_and_forth", repeated({{{{3, 0}, {-3, 0}}, 5000}}), 2},
                      RunCase{"back_and_forth_ending_away", repeated({{{{-1, -1}, {1, 1}, {1, 1}}, 3000}}), 2},
                      RunCase{"square", repeated({{{{6, 0}}, 40}, {{{0, 6}}, 40}, {{{-6, 0}}, 40}, {{{0, -6}}, 40}}),
                              4},
                      RunCase{"turning_at_every_move", repeated({{{{1, 0}, {0, 1}}, 50}}), 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing to draw is drawn as such: the picture says so.
TEST_F(TracePicture, InputWithoutEventsGivesAnEmptyPictureThatSaysSo) {
    // Two ways to have no events: no bytes at all, and bytes of which none complete a packet. Both
    // count as success, and both must still produce a well-formed picture.
    for (const std::string& input : {std::string(), std::string("\x01\x02\x40\x01", 4)}) {
        const std::string picture = dir.file("empty.svg");
        const ProcessResult r = run_process({TRACE_TOOL, "--picture", picture}, input);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const SvgPicture svg = this->svg(picture);
        ASSERT_EQ(svg.problems(), "");
        EXPECT_EQ(svg.count(elements("path")), 0u);
        EXPECT_EQ(svg.count(elements("circle")), 0u);
        EXPECT_EQ(svg.caption(), "no events: the input held no complete packet");
    }
}

// A picture path that cannot be written, with the system's error text that the message must end
// with.
struct Unwritable {
    const char* name;
    const char* picture;  // under the test's folder
    const char* reason;
    friend void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }
};

class TracePictureUnwritable : public TracePicture, public ::testing::WithParamInterface<Unwritable> {};

// Said before the port is even opened: no carriage return reaches the device.
TEST_P(TracePictureUnwritable, FailsAtOnceWithTheReason) {
    // Made for each case, though just the one that names folder.svg needs it: there the path
    // exists but is a directory.
    ASSERT_EQ(::mkdir(dir.file("folder.svg").c_str(), 0755), 0);
    const std::string picture = dir.file(GetParam().picture);
    PtyPair pty;
    const ProcessResult r = run_process({TRACE_TOOL, "--picture", picture, "--port", pty.SlavePath()});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "penrelay-trace: cannot write the picture " + picture + ": " + GetParam().reason + "\n");
    EXPECT_EQ(r.out, "");
    // The tool sends a carriage return when it opens a port, so an empty read shows that it never
    // got that far. No waiting is needed, as the tool has already exited.
    EXPECT_EQ(pty.ReadFor(0ms), Bytes{}) << "the port was opened";
}

INSTANTIATE_TEST_SUITE_P(Paths, TracePictureUnwritable,
                         ::testing::Values(Unwritable{"no_such_folder", "missing/p.svg", "No such file or directory"},
                                           Unwritable{"a_folder", "folder.svg", "Is a directory"},
                                           Unwritable{"png_in_no_folder", "missing/p.png",
                                                      "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An input that cannot be read leaves no picture behind, and an old one as
// it was.
TEST_F(TracePicture, UnreadableInputLeavesThePictureFileAsItWas) {
    const std::string missing = dir.file("missing.bin");
    const std::string fresh = dir.file("fresh.svg");
    ProcessResult r = run_process({TRACE_TOOL, "--picture", fresh, missing});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("cannot open " + missing), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fresh));

    const std::string old = dir.file("old.svg");
    // The old content is what shows the order of work: a tool that opened its picture for writing
    // before it had its input would have emptied this file by now.
    write_text_file(old, "an earlier picture");
    r = run_process({TRACE_TOOL, "--picture", old, missing});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(read_text_file(old), "an earlier picture");
}

// How a reading that has no end of its own ends: a signal, or a device that
// goes away. The picture holds what came until then.
enum class Source { Fifo, Port };
// One way for the reading to end, with the exit status that belongs to it.
struct Ending {
    const char* name;
    Source source;
    int signal;  // 0: the device goes away
    int status;
    friend void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }
};

class TracePictureEnding : public TracePicture, public ::testing::WithParamInterface<Ending> {};

TEST_P(TracePictureEnding, DrawsWhatCameUntilThen) {
    const Ending& ending = GetParam();
    const std::string picture = dir.file("ended.svg");
    // Four packets: the press, two steps of 5 and the release. They give four trace lines and one
    // left stroke that ends at (10, 0).
    const std::string stroke = packet_bytes({{0, 0, true}, {5, 0, true}, {5, 0, true}, {0, 0, false}});
    std::optional<PtyPair> pty;
    std::unique_ptr<ChildProcess> tool;
    int fifo = -1;
    if (ending.source == Source::Port) {
        pty.emplace();
        tool = std::make_unique<ChildProcess>(
            std::vector<std::string>{TRACE_TOOL, "--picture", picture, "--port", pty->SlavePath()});
        // The carriage return tells that the tool has opened the port, so the stroke is written
        // only once there is a reader for it.
        ASSERT_EQ(pty->Read(1), Bytes{0x0D}) << tool->err();
        pty->Write(Bytes(stroke.begin(), stroke.end()));
    } else {
        const std::string path = dir.file("device.fifo");
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        tool = std::make_unique<ChildProcess>(std::vector<std::string>{TRACE_TOOL, "--picture", picture, path});
        // Opening a FIFO waits for its reader: the tool.
        fifo = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ASSERT_EQ(::write(fifo, stroke.data(), stroke.size()), static_cast<ssize_t>(stroke.size()));
    }
    // The run may be ended only after four lines have come out. A signal sent earlier could arrive
    // before the stroke was decoded, and the picture would then lack part of it.
    ASSERT_TRUE(tool->wait_for_lines(4, 10s)) << tool->out() << tool->err();
    if (ending.signal != 0) {
        tool->signal(ending.signal);
    } else {
        pty->CloseMaster();
    }
    EXPECT_EQ(tool->wait_exit(10s), ChildExit{ending.status}) << tool->err();
    // The write end stays open until the tool has exited. Closing it earlier would give the tool
    // an ordinary end of input, and the signal would no longer be what ended the reading.
    if (fifo >= 0) ::close(fifo);

    const SvgPicture svg = this->svg(picture);
    ASSERT_EQ(svg.problems(), "");
    const auto left = svg.path_data("left");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(path_shape(left[0]).end, (Point{10, 0}));
}

// A signal is the expected way to stop a reading without an end, so it gives 0. A device that goes
// away is an error and gives 1, yet the picture is drawn in that case too.
INSTANTIATE_TEST_SUITE_P(Endings, TracePictureEnding,
                         ::testing::Values(Ending{"pipe_sigint", Source::Fifo, SIGINT, 0},
                                           Ending{"pipe_sigterm", Source::Fifo, SIGTERM, 0},
                                           Ending{"port_sigint", Source::Port, SIGINT, 0},
                                           Ending{"port_gone", Source::Port, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The PNG is the SVG's picture: the same size, the strokes in their colour.
TEST_F(TracePicture, PngHasTheSvgsSizeAndTheStrokesColour) {
    const auto pngtopnm = program_on_path("pngtopnm");
    if (!pngtopnm) GTEST_SKIP() << "pngtopnm is not installed (package netpbm)";
    const std::string bytes = packet_bytes(*figure_packets("signature"));
    // The ending is in capitals on purpose of the check: it must select the PNG format just as the
    // small letters would.
    const std::string svgFile = dir.file("signature.svg"), pngFile = dir.file("signature.PNG");
    ASSERT_EQ(run_process({TRACE_TOOL, "--scale", "2", "--picture", svgFile}, bytes).exitStatus, 0);
    const ProcessResult r = run_process({TRACE_TOOL, "--scale", "2", "--picture", pngFile}, bytes);
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const auto image = read_png(*pngtopnm, pngFile);
    ASSERT_TRUE(image) << "not a PNG that pngtopnm reads";
    const SvgPicture svg = this->svg(svgFile);
    // The expression takes the attribute of the root element, whatever its name and namespace.
    EXPECT_EQ(std::to_string(image->width), svg.value("string(/*/@width)"));
    EXPECT_EQ(std::to_string(image->height), svg.value("string(/*/@height)"));
    const std::string left = svg.value("string(" + elements("path", "@class=\"left\"") + "/@stroke)");
    ASSERT_EQ(left.size(), 7u) << left;
    // Reads one channel out of a colour written as "#rrggbb": for "#0a64ff", channels 0, 1 and 2
    // start at positions 1, 3 and 5 and give 10, 100 and 255. The size check above makes sure
    // these positions exist.
    const auto channel = [&](int i) {
        return static_cast<std::uint8_t>(std::stoi(left.substr(1 + 2 * i, 2), nullptr, 16));
    };
    // Counts exact matches only. Pixels at the edge of a stroke may be blended with the
    // background, so the test asks for a minimum and not for a precise number.
    EXPECT_GT(image->count_colour(channel(0), channel(1), channel(2)), 500u)
        << "no strokes in the left button's colour";
}

// A stream that turns at every move holds a point for each; past the most a
// picture keeps, the rest is left out, and the picture and the tool say so.
TEST_F(TracePicture, PathPastTheLargestIsCutWithANote) {
    std::vector<MousePacket> packets;
    // 510,000 rounds of two moves at right angles make 1,020,000 events, none of which can be
    // merged with its neighbour, so the path outgrows the limit of 1,000,000 points.
    for (int i = 0; i < 510'000; ++i) {
        packets.push_back({1, 0});
        packets.push_back({0, 1});
    }
    const std::string picture = dir.file("long.svg");
    const ProcessResult r = run_process({TRACE_TOOL, "--picture", picture}, packet_bytes(packets));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "penrelay-trace: the picture " + picture +
                         " shows the first 1000000 points of the path, not all of it\n");
    const SvgPicture svg = this->svg(picture);
    ASSERT_EQ(svg.problems(), "");
    // The events and the extent still describe the whole input; just the drawn path is cut.
    EXPECT_EQ(svg.caption(),
              "1020000 events, 0 strokes, 510000 \xC3\x97 510000 px at factor 1; path cut at 1000000 points");
    const auto moves = svg.path_data("move");
    ASSERT_EQ(moves.size(), 1u);
    // The first of the 1,000,000 points is the start, given by the M command, which leaves one
    // segment fewer than points.
    EXPECT_EQ(path_shape(moves[0]).segments, 999'999u);
}

}  // namespace
