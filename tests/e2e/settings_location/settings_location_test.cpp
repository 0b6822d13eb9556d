// The program as an installed copy meets it: its folder cannot be written,
// here because it is mounted read-only, which stops root too. It reads its
// settings from the user's settings folder when a file is there, otherwise
// from the file shipped beside it, and writes them to the user's folder at
// exit, leaving the shipped file alone.
#include "e2e_test.h"

#include "run_process.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// In a mount namespace of the program's own: mounts $1 read-only, its
// runtime folder $2 writable again, and runs the program $3.
const std::string MountAndRun =
    R"(mount --bind -o ro "$1" "$1" && mount --bind "$2" "$2" && mount -o remount,bind,rw "$2" && exec "$3")";
// Runs the script $0 with the rest as its arguments in a new mount namespace.
const std::string InNewMountNamespace = R"(exec unshare --mount --propagation private /bin/sh -c "$0" sh "$@")";

struct Case {
    std::string name;
    bool ownFile;  // a file in the user's settings folder from an earlier run
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ReadOnlyFolder : public PenrelayTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        PenrelayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const ProcessResult probe =
            run_process({"/bin/sh", "-c", InNewMountNamespace, R"(mount --bind -o ro "$1" "$1")", folder()});
        if (probe.exitStatus != 0)
            GTEST_SKIP() << "no read-only bind mount here (needs root and mount namespaces): " << probe.err;
        session().set_launcher(
            {"/bin/sh", "-c", InNewMountNamespace, MountAndRun, folder(), session().runtime_folder()});
        session().add_environment("XDG_CONFIG_HOME=" + configHome_.path());
    }

    std::string folder() { return fs::path(session().program_path()).parent_path().string(); }
    std::string own_file() const { return configHome_.path() + "/penrelay/penrelay.INI"; }

    TempFolder configHome_;
};

TEST_P(ReadOnlyFolder, ReadsTheUsersFileElseTheShippedOneAndWritesTheUsers) {
    const bool ownFile = GetParam().ownFile;
    // The file that is read names the pty; the other one a port that is not there.
    const std::string device = session().device().SlavePath();
    const std::string shipped = config_file_text(ownFile ? missing_port_name() : device, "115200", "3");
    session().write_settings(shipped);
    if (ownFile) {
        fs::create_directories(configHome_.path() + "/penrelay");
        write_text_file(own_file(), config_file_text(device, "115200", "4"));
    }

    ChildProcess& program = session().start();
    ASSERT_TRUE(session().device_woken()) << "the program did not open the port of the file it should read";
    XWindowInfo window;
    ASSERT_TRUE(session().window_shown(program, window, MainWindowType));
    program.signal(SIGTERM);
    const std::optional<ChildExit> ended = program.wait_exit(60s);
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM";
    EXPECT_EQ(*ended, (ChildExit{0, 0})) << describe(*ended);

    EXPECT_EQ(session().read_settings(), shipped) << "the file beside the program changed";
    ASSERT_TRUE(fs::exists(own_file())) << "no settings in the user's folder";
    EXPECT_EQ(config_values(read_text_file(own_file())),
              (std::map<std::string, std::string>{
                  {"Port", device}, {"BaudRate", "115200"}, {"ScalingFactor", ownFile ? "4" : "3"}}));
    // Nothing new beside the program: no probe left, no settings file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"output.log", "penrelay", "penrelay.INI", "runtime"}));
}

INSTANTIATE_TEST_SUITE_P(Runs, ReadOnlyFolder,
                         ::testing::Values(Case{"FirstRunReadsTheShippedFile", false},
                                           Case{"LaterRunReadsTheUsersFile", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
