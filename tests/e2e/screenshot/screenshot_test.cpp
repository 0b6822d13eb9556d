// Saves what the program's windows look like under Xvfb as PNG files in the
// build tree (screenshots/main-window.png, screenshots/error-box.png), taken
// with xwd and converted with netpbm, once the window has finished drawing.
#include "e2e_test.h"

#include "run_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ScreenshotFolder = std::string(PENRELAY_BUILD_DIR) + "/screenshots";

// Tries each folder of PATH in turn and stops at the first that holds a file this user may
// execute. When PATH is unset it looks in /usr/bin and /bin.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A window has drawn itself when it shows more than its background and two
// looks at it in a row agree.
::testing::AssertionResult drawn(const AppSession& session, const XWindowInfo& window) {
    XConnection x(session.display());
    const auto deadline = Clock::now() + 30s;
    std::vector<std::uint32_t> last;
    for (;;) {
        int width = 0, height = 0;
        auto now = x.pixels_of(window.id, width, height);
        const std::set<std::uint32_t> colours(now.begin(), now.end());
        // At least three different pixel values are needed, so a background with one other colour
        // still counts as undrawn. On the first pass last is empty, so success takes two equal
        // looks, about 50 ms apart.
        if (colours.size() > 2 && now == last) return ::testing::AssertionSuccess();
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure()
                   << "the window did not settle; it shows " << colours.size() << " colours";
        last = std::move(now);
        std::this_thread::sleep_for(50ms);
    }
}

::testing::AssertionResult save_png(const XWindowInfo& window, const std::string& name) {
    std::filesystem::create_directories(ScreenshotFolder);
    const std::string path = ScreenshotFolder + "/" + name;
    // Without pipefail the pipeline would report pnmtopng's status alone, and a failure of xwd
    // would go unnoticed. The picture grows under a .part name and is renamed after the whole
    // pipeline succeeds, so a failed run never leaves half a picture under the final name.
    const std::string command = "set -o pipefail; xwd -silent -id " + std::to_string(window.id) +
                                " | xwdtopnm 2>/dev/null | pnmtopng > '" + path + ".part' && mv '" + path + ".part' '" +
                                path + "'";
    const ProcessResult result = run_process({"/bin/bash", "-c", command});
    if (result.exitStatus != 0) return ::testing::AssertionFailure() << "saving " << path << " failed: " << result.err;
    std::cout << "saved " << path << " (" << window.width << "x" << window.height << ")" << std::endl;
    return ::testing::AssertionSuccess();
}

class ScreenshotTest : public PenrelayTest {
protected:
    // The tools are looked for before the base class sets anything up, so a skipped test makes no
    // session. GTEST_SKIP returns from this function at the first tool that is missing.
    void SetUp() override {
        for (const char* tool : {"xwd", "xwdtopnm", "pnmtopng"})
            if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh)";
        PenrelayTest::SetUp();
    }
};

TEST_F(ScreenshotTest, MainWindow) {
    XWindowInfo window;
    start_reading("5", window);
    // start_reading returns even when one of its checks failed, and window may then be unfilled.
    if (HasFailure()) return;
    ASSERT_TRUE(drawn(session(), window));
    EXPECT_TRUE(save_png(window, "main-window.png"));
}

TEST_F(ScreenshotTest, ErrorBox) {
    // A scaling factor that is not a number makes the program show the message box pictured here.
    session().write_settings(settings_for("abc"));
    ChildProcess& program = session().start();
    XWindowInfo box;
    ASSERT_TRUE(session().window_shown(program, box, MessageBoxType, MessageBoxTitle));
    ASSERT_TRUE(drawn(session(), box));
    EXPECT_TRUE(save_png(box, "error-box.png"));
}

}  // namespace
