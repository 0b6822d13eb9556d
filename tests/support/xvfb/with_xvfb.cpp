// penrelay-with-xvfb: runs a command with DISPLAY set to a private Xvfb
// server, and stops the server when the command ends. For scripts that need
// an X server (screenshots, end-to-end runs) without picking a display number.
#include "child_process.h"
#include "xvfb_server.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char Usage[] =
    "usage: penrelay-with-xvfb [--screen WxHxD] [--] COMMAND [ARG...]\n"
    "Runs COMMAND with DISPLAY set to a private Xvfb server.\n"
    "Exit status: COMMAND's (128+N when signal N ended it); 77 when Xvfb is not\n"
    "installed; 1 when it does not start or COMMAND cannot be run; 2 for bad arguments.\n";

int usage_error(const char* what) {
    std::fprintf(stderr, "penrelay-with-xvfb: %s\n%s", what, Usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screen = "1280x1024x24";
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        const std::string option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        if (option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (option != "--screen") return usage_error(("unknown option " + option).c_str());
        if (first + 1 >= argc) return usage_error("--screen needs a value such as 1280x1024x24");
        screen = argv[first + 1];
        first += 2;
    }
    if (first >= argc) return usage_error("no command given");

    if (!XvfbServer::installed()) {
        std::fputs("penrelay-with-xvfb: Xvfb is not installed\n", stderr);
        return 77;
    }
    XvfbServer server;
    if (!server.start(screen)) {
        std::fprintf(stderr, "penrelay-with-xvfb: %s\n", server.error().c_str());
        return 1;
    }
    // The command sees what a command of ours would: our streams, our
    // signal mask and ignored signals, our PATH.
    const std::vector<std::string> command(argv + first, argv + argc);
    try {
        ChildProcess child(command, ChildOptions()
                                        .with_environment({"DISPLAY=" + server.display()})
                                        .streams_inherited()
                                        .keeping_signals()
                                        .found_on_path());
        const ChildExit exit = child.wait_exit();
        server.stop();
        return shell_status(exit);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "penrelay-with-xvfb: %s\n", e.what());
        return 1;
    }
}
