// make demo's script, tools/demo.sh, on a private X server: penrelay-sim on a
// pty, the built program in a temporary folder, the pointer drawing the
// figure. A run bounded with --seconds ends by itself once the figure is
// sent; an interactive one ends with Ctrl-C or when the window is closed.
// Either way nothing of it is left running and its folder is gone.
#include "e2e_test.h"

#include "run_process.h"
#include "tools/sim/figure_fit.h"
#include "tools/sim/figures.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int Scale = 2;  // the demo's default ScalingFactor
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

const std::string Script = std::string(PENRELAY_SOURCE_DIR) + "/tools/demo.sh";

struct Offset {
    int x = 0;
    int y = 0;
};

// Where the pointer goes when the program is given the figure, as the
// program's decoder says: penrelay-trace's lines for the figure's bytes.
struct Path {
    Offset end;
    Offset lowest;
    Offset highest;
    std::string error;  // why there is no path
};

Path pointer_path(const std::vector<MousePacket>& packets, int scale) {
    Path path;
    const auto bytes = encode_mouse_packets(packets);
    const ProcessResult trace =
        run_process({std::string(PENRELAY_BUILD_DIR) + "/penrelay-trace", "--scale", std::to_string(scale)},
                    std::string(bytes.begin(), bytes.end()));
    if (trace.exitStatus != 0) {
        path.error = "penrelay-trace failed: " + trace.err;
        return path;
    }
    std::istringstream lines(trace.out);
    std::string line;
    constexpr unsigned Move = 0x0001;
    while (std::getline(lines, line)) {
        unsigned flags = 0, dx = 0, dy = 0;
        if (std::sscanf(line.c_str(), "%x,%x,%x", &flags, &dx, &dy) != 3) {
            path.error = "penrelay-trace printed \"" + line + "\"";
            return path;
        }
        if ((flags & Move) == 0) continue;
        path.end.x += static_cast<std::int32_t>(dx);
        path.end.y += static_cast<std::int32_t>(dy);
        path.lowest = {std::min(path.lowest.x, path.end.x), std::min(path.lowest.y, path.end.y)};
        path.highest = {std::max(path.highest.x, path.end.x), std::max(path.highest.y, path.end.y)};
    }
    return path;
}

Path pointer_path(const std::string& figure, int scale) { return pointer_path(*figure_packets(figure), scale); }

// A starting place from which the whole path stays on the screen: at its
// edges the pointer stops, and the end would not be where the moves lead.
std::optional<Offset> origin_for(const Path& path) {
    const int width = path.highest.x - path.lowest.x, height = path.highest.y - path.lowest.y;
    if (width >= ScreenWidth || height >= ScreenHeight) return std::nullopt;
    return Offset{(ScreenWidth - width) / 2 - path.lowest.x, (ScreenHeight - height) / 2 - path.lowest.y};
}

// The script's exit status as its shell reports it (128+N for signal N), or
// nullopt when it still runs after `patience`.
std::optional<int> shell_status(ChildProcess& run, std::chrono::milliseconds patience) {
    const std::optional<ChildExit> ended = run.wait_exit(patience);
    if (!ended) return std::nullopt;
    return shell_status(*ended);
}

class DemoTest : public XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(std::string(PENRELAY_BUILD_DIR) + "/penrelay-sim")) << "penrelay-sim is not built";
        ASSERT_TRUE(fs::create_directory(runtime_.file("runtime")));
        fs::permissions(runtime_.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (HasFailure()) std::cout << "What the demo printed:\n" << output() << std::endl;
    }

    // The environment of a desktop session on the test's server, with the
    // demo's temporary folder made in a folder the test watches.
    std::vector<std::string> environment() const {
        std::vector<std::string> environment = desktop_session_environment(display(), runtime_.file("runtime"));
        // No person waits to put the pointer on a canvas here.
        environment.insert(environment.end(), {"TMPDIR=" + temporary_.path(), "FIGURE",
                                               scale_.empty() ? "SCALE" : "SCALE=" + scale_, "DELAY=" + delay_});
        return environment;
    }

    // tools/demo.sh OPTIONS... BUILD_DIR [FIGURE], as a user's shell starts
    // it: in a process group of its own (the terminal's foreground group,
    // which Ctrl-C reaches as a whole), with no signal blocked or ignored. A
    // failed test leaves nothing behind: the whole group goes.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& options, const std::string& figure = {}) {
        std::vector<std::string> argv{"/bin/bash", Script};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(PENRELAY_BUILD_DIR);
        if (!figure.empty()) argv.push_back(figure);
        return std::make_unique<ChildProcess>(
            argv, ChildOptions().with_environment(environment()).output_appended_to(log_).in_own_process_group());
    }

    std::string output() const {
        std::ifstream in(log_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ::testing::AssertionResult folder_removed() const {
        if (fs::is_empty(temporary_.path())) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "left behind in TMPDIR:";
        for (const auto& entry : fs::directory_iterator(temporary_.path())) failure << " " << entry.path().filename();
        return failure;
    }

    // Waits for the program's main window on the test's server.
    ::testing::AssertionResult window_shown(ChildProcess& run, XWindowInfo& window) {
        if (const auto shown = XConnection(display()).wait_for_window(ProgramTitle, MainWindowType, run, 60s)) {
            window = *shown;
            return ::testing::AssertionSuccess();
        }
        if (!run.running()) return ::testing::AssertionFailure() << "the demo ended before the window showed";
        return ::testing::AssertionFailure() << "no window titled Penrelay showed";
    }

    std::string delay_ = "0";

    // The first stroke is a first event: it comes once the countdown of
    // DELAY seconds is over, or never (a device never woken, say), and then
    // the test ends at once rather than wait for the run's end.
    std::chrono::milliseconds first_stroke_patience() const {
        return FirstEventPatience + std::chrono::seconds(std::stoi(delay_));
    }
    std::string scale_;  // the demo's default when empty

private:
    TempFolder runtime_;
    TempFolder temporary_;
    std::string log_ = runtime_.file("demo.log");
};

class BoundedDemo : public DemoTest, public ::testing::WithParamInterface<std::string> {};

// The pointer leaves its place while the figure is drawn and ends where the
// figure's packets take it, with the buttons up; the run ends by itself.
TEST_P(BoundedDemo, DrawsTheFigureAndEnds) {
    const std::string figure = GetParam();
    const Path path = pointer_path(figure, Scale);
    ASSERT_EQ(path.error, "");
    const std::optional<Offset> origin = origin_for(path);
    ASSERT_TRUE(origin) << figure << " is larger than the screen";

    PointerProbe pointer(display());
    pointer.warp(origin->x, origin->y);
    const PointerState before = pointer.now();
    auto run = start({"--seconds", "120"}, figure);

    PointerState moved;
    ASSERT_TRUE(pointer.leaves(before, moved, first_stroke_patience()));
    const std::optional<int> status = shell_status(*run, 180s);
    ASSERT_TRUE(status) << "the demo did not end by itself";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(pointer.now(), (PointerState{origin->x + path.end.x, origin->y + path.end.y, 0}));
    EXPECT_TRUE(run->group_gone()) << "something the demo started still runs";
    EXPECT_TRUE(folder_removed());
}

struct FitRun {
    std::string figure;
    int scale;
    friend void PrintTo(const FitRun& run, std::ostream* os) { *os << run.figure << " at " << run.scale; }
};

class FittingDemo : public DemoTest, public ::testing::WithParamInterface<FitRun> {};

// From a place near the screen's lower right corner, at any SCALE, the
// figure stays on the screen: the simulator shrinks it to the room there,
// saying so, and the pointer ends where the shrunk figure's moves take it
// (had it met an edge, it would have stopped short).
TEST_P(FittingDemo, KeepsTheFigureOnTheScreen) {
    const auto [figure, scale] = GetParam();
    const Offset origin{1000, 800};
    const auto fitted = fit_figure(figure, scale, room_around(origin.x, origin.y, ScreenWidth, ScreenHeight));
    ASSERT_TRUE(fitted);
    const Path path = pointer_path(fitted->packets, scale);
    ASSERT_EQ(path.error, "");
    EXPECT_GE(origin.x + path.lowest.x, 0);
    EXPECT_GE(origin.y + path.lowest.y, 0);
    EXPECT_LT(origin.x + path.highest.x, ScreenWidth);
    EXPECT_LT(origin.y + path.highest.y, ScreenHeight);

    scale_ = std::to_string(scale);
    PointerProbe pointer(display());
    pointer.warp(origin.x, origin.y);
    const PointerState before = pointer.now();
    auto run = start({"--seconds", "120"}, figure);
    PointerState moved;
    ASSERT_TRUE(pointer.leaves(before, moved, first_stroke_patience()));
    ASSERT_EQ(shell_status(*run, 180s), std::optional<int>(0));
    EXPECT_EQ(pointer.now(), (PointerState{origin.x + path.end.x, origin.y + path.end.y, 0}));
    const bool saidShrunk = output().find("penrelay-sim: " + figure + " shrunk to") != std::string::npos;
    EXPECT_EQ(saidShrunk, fitted->unit < 1) << output();
}

std::vector<FitRun> fit_runs() {
    std::vector<FitRun> runs;
    for (const FigureInfo& figure : figure_catalog())
        for (const int scale : {1, 3, 10}) runs.push_back({std::string(figure.name), scale});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Scales, FittingDemo, ::testing::ValuesIn(fit_runs()),
                         [](const auto& info) { return info.param.figure + "_" + std::to_string(info.param.scale); });

std::vector<std::string> figure_names() {
    std::vector<std::string> names;
    for (const FigureInfo& figure : figure_catalog()) names.emplace_back(figure.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Figures, BoundedDemo, ::testing::ValuesIn(figure_names()),
                         [](const auto& info) { return info.param; });

TEST_F(DemoTest, SignatureIsTheDefaultFigure) {
    const Path path = pointer_path("signature", Scale);
    ASSERT_EQ(path.error, "");
    const std::optional<Offset> origin = origin_for(path);
    ASSERT_TRUE(origin);
    PointerProbe pointer(display());
    pointer.warp(origin->x, origin->y);
    const PointerState before = pointer.now();
    auto run = start({"--seconds", "120"});
    PointerState moved;
    ASSERT_TRUE(pointer.leaves(before, moved, first_stroke_patience()));
    ASSERT_EQ(shell_status(*run, 180s), std::optional<int>(0));
    EXPECT_EQ(pointer.now(), (PointerState{origin->x + path.end.x, origin->y + path.end.y, 0}));
}

// An interactive run goes on after the figure, until the user ends it.
TEST_F(DemoTest, CtrlCEndsTheProgramAndTheSimulator) {
    PointerProbe pointer(display());
    pointer.warp(ScreenWidth / 2, ScreenHeight / 2);
    const PointerState before = pointer.now();
    auto run = start({}, "square");
    PointerState moved;
    ASSERT_TRUE(pointer.leaves(before, moved, first_stroke_patience()));
    run->signal(SIGINT);
    EXPECT_EQ(shell_status(*run, 60s), std::optional<int>(130));
    EXPECT_TRUE(run->group_gone()) << "something the demo started still runs";
    EXPECT_TRUE(folder_removed());
    XConnection x(display());
    EXPECT_TRUE(x.mapped_windows_titled(ProgramTitle).empty());
}

TEST_F(DemoTest, ClosingTheWindowEndsTheDemo) {
    auto run = start({}, "circle");
    XWindowInfo window;
    ASSERT_TRUE(window_shown(*run, window));
    XConnection(display()).ask_to_close(window.id);
    EXPECT_EQ(shell_status(*run, 60s), std::optional<int>(0));
    EXPECT_TRUE(run->group_gone()) << "something the demo started still runs";
    EXPECT_TRUE(folder_removed());
}

// Before the first stroke the demo counts down, saying so, for the user to
// put the pointer over a canvas.
TEST_F(DemoTest, CountsDownBeforeTheFirstStroke) {
    delay_ = "1";
    PointerProbe pointer(display());
    pointer.warp(ScreenWidth / 2, ScreenHeight / 2);
    const PointerState before = pointer.now();
    auto run = start({"--seconds", "120"}, "circle");
    PointerState moved;
    ASSERT_TRUE(pointer.leaves(before, moved, first_stroke_patience()));
    ASSERT_EQ(shell_status(*run, 180s), std::optional<int>(0));
    const std::string said = output();
    const auto countdown = said.find("drawing starts in 1 s");
    const auto sending = said.find("penrelay-sim: sending");
    ASSERT_NE(countdown, std::string::npos) << said;
    ASSERT_NE(sending, std::string::npos) << said;
    EXPECT_LT(countdown, sending);
}

struct RefusedRun {
    std::string name;
    std::vector<std::string> options;
    std::string figure;
    int status;
    std::string says;
    std::string delay = "0";

    friend void PrintTo(const RefusedRun& run, std::ostream* os) { *os << run.name; }
};

class RefusedDemo : public DemoTest, public ::testing::WithParamInterface<RefusedRun> {};

TEST_P(RefusedDemo, SaysWhyAndLeavesNothing) {
    delay_ = GetParam().delay;
    auto run = start(GetParam().options, GetParam().figure);
    EXPECT_EQ(shell_status(*run, 60s), std::optional<int>(GetParam().status));
    EXPECT_NE(output().find(GetParam().says), std::string::npos) << output();
    EXPECT_TRUE(run->group_gone());
    EXPECT_TRUE(folder_removed());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedDemo,
    ::testing::Values(RefusedRun{"UnknownFigure", {}, "triangle", 1, "unknown figure 'triangle'"},
                      RefusedRun{"NoSeconds", {"--seconds", "0"}, "circle", 2, "--seconds needs a whole number"},
                      RefusedRun{"UnknownOption", {"--fast"}, "circle", 2, "unknown option --fast"},
                      RefusedRun{"DelayNotANumber", {}, "circle", 1, "DELAY must be 0 to 60 seconds", "soon"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
