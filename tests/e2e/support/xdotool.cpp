/*
 * Runs the xdotool found on PATH as a child process and turns its exit status into a test
 * assertion. The key and click helpers only build argument lists for xdotool(), which looks the
 * program up anew on each call. An empty path stands for "not found", so callers ask
 * xdotool_installed() first.
 */
#include "xdotool.h"

#include "run_process.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

std::string xdotool_path() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry means the current directory: with "/opt/bin::/usr/bin" the second try is
        // ./xdotool.
        const std::string candidate = (folder.empty() ? "." : folder) + "/xdotool";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool xdotool_installed() { return !xdotool_path().empty(); }

::testing::AssertionResult xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {xdotool_path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProcessResult result = run_process(argv);
    if (result.exitStatus == 0) return ::testing::AssertionSuccess();
    std::string command = "xdotool";
    for (const auto& a : arguments) command += " " + a;
    return ::testing::AssertionFailure() << command << " ended with status " << result.exitStatus << ": " << result.err
                                         << result.out;
}

::testing::AssertionResult press_key_in_window(unsigned long window, const std::string& key) {
    // No window manager runs on the test server, so focus is only what a
    // client sets; --sync waits until the server reports it set.
    const std::string id = std::to_string(window);
    // One run chains both commands, so the key is sent only after the focus is set;
    // --clearmodifiers keeps held modifiers from changing it.
    return xdotool({"windowfocus", "--sync", id, "key", "--clearmodifiers", key});
}

::testing::AssertionResult click_at(int x, int y) {
    return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}
