// The package installed on this machine (dpkg -i, as root), the installed
// /usr/bin/penrelay started under Xvfb by an unprivileged user, who may not
// write in /usr/bin, so that its settings go to that user's own folder, and
// the package removed again (dpkg -r), leaving nothing of it behind.
#include "e2e_test.h"
#include "patience.h"
#include "package_contents.h"
#include "run_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The unprivileged user who runs the installed program: nobody.
constexpr uid_t kNobodyUid = 65534;

// The lock every apt and dpkg run of ours takes (common to the developers of
// this machine), held while the package is installed here.
class PackageLock {
public:
    PackageLock() : fd_(::open("/tmp/penrelay-apt.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~PackageLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    PackageLock(const PackageLock&) = delete;
    PackageLock& operator=(const PackageLock&) = delete;

private:
    int fd_;
};

bool package_installed(const std::string& name = "penrelay") {
    const ProcessResult status =
        run_process({"/bin/sh", "-c", "dpkg-query -W -f='${Status}' \"$0\" 2>/dev/null", name});
    return status.out.find("ok installed") != std::string::npos;
}

constexpr char AccessPackage[] = "penrelay-uinput-access";
constexpr char InstalledRule[] = "/usr/lib/udev/rules.d/70-penrelay-uinput.rules";

// A folder of the test's that user 65534 owns, with the mode asked.
void give_to_nobody(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), kNobodyUid, kNobodyUid), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class InstalledPackage : public XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (::geteuid() != 0) GTEST_SKIP() << "installing the package needs root";
        // dpkg run as root wants sbin on PATH (ldconfig, start-stop-daemon),
        // as a root shell has it; a bare environment's PATH may lack it.
        const char* path = std::getenv("PATH");
        ::setenv("PATH", ((path != nullptr ? std::string(path) + ":" : "") + "/usr/local/sbin:/usr/sbin:/sbin").c_str(),
                 1);
        for (const char* tool : {"dpkg", "setpriv", "man"})
            if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        dpkg_ = *program_on_path("dpkg");
        lock_ = std::make_unique<PackageLock>();
        if (package_installed() || package_installed(AccessPackage))
            GTEST_SKIP() << "a penrelay package is installed here already; it is left as it is";
        std::string error;
        for (const PackagedFile& file : packaged_files(built_package(), error))
            if (!file.mode.starts_with("d")) files_.push_back(file.path);
        ASSERT_FALSE(files_.empty()) << error;
        const ProcessResult installed = run_process({dpkg_, "--install", built_package()});
        installed_ = true;
        ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
    }

    void TearDown() override {
        if (installed_ && package_installed(AccessPackage)) run_process({dpkg_, "--remove", AccessPackage});
        if (installed_ && package_installed()) run_process({dpkg_, "--remove", "penrelay"});
        lock_.reset();
    }

    std::vector<std::string> files_;
    std::string dpkg_;
    bool installed_ = false;

private:
    std::unique_ptr<PackageLock> lock_;
};

TEST_F(InstalledPackage, RunsForAUserWithSettingsInTheirFolderAndIsRemovedWithoutATrace) {
    for (const std::string& file : files_) EXPECT_TRUE(fs::exists(file)) << file << " was not installed";
    const ProcessResult manual = run_process({*program_on_path("man"), "-w", "penrelay-trace"});
    EXPECT_EQ(manual.out, "/usr/share/man/man1/penrelay-trace.1.gz\n") << manual.err;

    // The user's home and runtime folder; the rest of the temporary folder
    // only needs to be passable.
    TempFolder top;
    ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
    const std::string home = top.file("home");
    const std::string runtime = top.file("runtime");
    fs::create_directory(home);
    fs::create_directory(runtime);
    ASSERT_NO_FATAL_FAILURE(give_to_nobody(home, 0755));
    ASSERT_NO_FATAL_FAILURE(give_to_nobody(runtime, 0700));
    PtyPair device;
    ASSERT_NO_FATAL_FAILURE(give_to_nobody(device.SlavePath(), 0600));

    // Nothing names a settings file: the program starts from its defaults,
    // whose port COM1 is pointed at the pty.
    std::vector<std::string> environment = desktop_session_environment(display(), runtime);
    environment.insert(environment.end(), {"XDG_CONFIG_HOME", "HOME=" + home, "PENRELAY_COM1=" + device.SlavePath(),
                                           "USER=nobody", "LOGNAME"});
    const std::string log = top.file("output.log");
    ChildProcess program(
        {*program_on_path("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/penrelay"},
        ChildOptions().with_environment(environment).output_appended_to(log));
    ASSERT_EQ(device.Read(1, FirstEventPatience), Bytes{0x0D}) << "the device received no carriage return\n"
                                                               << read_text_file(log);
    device.ReleaseSlave();

    ASSERT_TRUE(main_window_shown(display(), program)) << read_text_file(log);
    ASSERT_TRUE(ends_cleanly_on_sigterm(program)) << read_text_file(log);

    // The settings went to the user's folder, made for them alone.
    const std::string settings = home + "/.config/penrelay/penrelay.INI";
    ASSERT_TRUE(fs::exists(settings)) << read_text_file(log);
    EXPECT_EQ(config_values(read_text_file(settings)),
              (std::map<std::string, std::string>{{"Port", "COM1"}, {"BaudRate", "57600"}, {"ScalingFactor", "1"}}));
    EXPECT_EQ(stat_of(settings).st_uid, kNobodyUid);
    for (const std::string& folder : {home + "/.config", home + "/.config/penrelay"}) {
        EXPECT_EQ(stat_of(folder).st_mode & 0777, 0700u) << folder;
        EXPECT_EQ(stat_of(folder).st_uid, kNobodyUid) << folder;
    }
    EXPECT_FALSE(fs::exists("/usr/bin/penrelay.INI"));

    const ProcessResult removed = run_process({dpkg_, "--remove", "penrelay"});
    ASSERT_EQ(removed.exitStatus, 0) << removed.out << removed.err;
    EXPECT_FALSE(package_installed());
    for (const std::string& file : files_) EXPECT_FALSE(fs::exists(file)) << file << " was left behind";
    for (const char* folder : {"/usr/share/doc/penrelay"})
        EXPECT_FALSE(fs::exists(folder)) << folder << " was left behind";
    EXPECT_FALSE(fs::exists("/usr/bin/penrelay.INI"));
}

// Installing Penrelay gives no one access to /dev/uinput; installing the
// second package is the one step that does, and removing it takes the rule
// away again. Where udev does not run (here) its scripts do nothing more.
TEST_F(InstalledPackage, UinputAccessComesOnlyWithItsOwnPackage) {
    EXPECT_FALSE(fs::exists(InstalledRule)) << "installing penrelay gave access to /dev/uinput";
    EXPECT_FALSE(fs::exists("/etc/udev/rules.d/70-penrelay-uinput.rules"));
    EXPECT_FALSE(fs::exists("/usr/share/penrelay/70-penrelay-uinput.rules"));

    const ProcessResult access = run_process({dpkg_, "--install", built_access_package()});
    ASSERT_EQ(access.exitStatus, 0) << access.out << access.err;
    EXPECT_TRUE(package_installed(AccessPackage));
    EXPECT_EQ(read_text_file(InstalledRule), read_text_file(PENRELAY_SOURCE_DIR "/resources/70-penrelay-uinput.rules"));

    const ProcessResult removed = run_process({dpkg_, "--remove", AccessPackage});
    ASSERT_EQ(removed.exitStatus, 0) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(InstalledRule));
    EXPECT_FALSE(fs::exists("/usr/share/doc/penrelay-uinput-access"));
    EXPECT_TRUE(package_installed()) << "removing the access removed the program";
}

}  // namespace
