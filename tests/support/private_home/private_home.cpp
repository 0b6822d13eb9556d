// Linked into every test program of a Linux build (tests/CMakeLists.txt):
// before main, the process gets a home and XDG folders of its own in a
// fresh folder under $TMPDIR, which go when it ends. Whatever it starts (Qt,
// the program, Wine, xdotool) inherits them, so that no test writes into the
// home or the runtime folder of the user who runs the tests, and no test
// reads a setting from there. A test about these folders sets its own.
// A program started by a test (a probe, a helper) keeps what its test gave
// it: PENRELAY_PRIVATE_HOME says that a test process above has made them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Marker[] = "PENRELAY_PRIVATE_HOME";

class PrivateHome {
public:
    PrivateHome() : owner_(::getpid()) {
        if (std::getenv(Marker) != nullptr) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/penrelay-home.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "private home: cannot make %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::exit(1);
        }
        root_ = pattern;
        use("HOME", "home");
        use("XDG_CONFIG_HOME", "home/.config");
        use("XDG_DATA_HOME", "home/.local/share");
        use("XDG_CACHE_HOME", "home/.cache");
        use("XDG_STATE_HOME", "home/.local/state");
        // Private to the user, as a session's is, or Qt refuses it.
        use("XDG_RUNTIME_DIR", "runtime");
        ::chmod((root_ + "/runtime").c_str(), 0700);
        ::setenv(Marker, root_.c_str(), 1);
    }

    // Only the process that made the folder removes it: a forked child that
    // ends through exit() runs this destructor as well.
    ~PrivateHome() {
        if (root_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    void use(const char* variable, const char* folder) {
        const std::string path = root_ + "/" + folder;
        std::error_code failed;
        std::filesystem::create_directories(path, failed);
        if (failed) {
            std::fprintf(stderr, "private home: cannot make %s: %s\n", path.c_str(), failed.message().c_str());
            std::exit(1);
        }
        ::setenv(variable, path.c_str(), 1);
    }

    pid_t owner_;
    std::string root_;
};

const PrivateHome private_home;

}  // namespace
