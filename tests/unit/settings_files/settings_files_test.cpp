// Which settings file the program reads and which it writes, and what the
// written one holds afterwards, for a folder of the executable that the
// user may write or not, with or without a per-user file from an earlier
// run, a file shipped beside the executable and one shared by the
// administrator in $XDG_CONFIG_DIRS.
//
// Each case runs in a child process, so that it can stand where a user
// stands: as root in a folder mounted read-only (only a read-only file
// system stops root), or as another user than the folder's owner. The
// child tells what it saw through a pipe.
#include "child.h"
#include "temp_folder.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Folder {
    Writable,            // the user's own folder
    WriteBitsOffAsRoot,  // no write bits, but root may write all the same
    ReadOnlyMount,       // root, on a file system mounted read-only
    OtherUsersFolder,    // a folder of root's, for an unprivileged user
};
enum class Reads { Shipped, Own, Shared, Defaults };
enum class Writes { Beside, Own };

struct Case {
    const char* name;
    Folder folder;
    bool ownFile;  // a per-user file from an earlier run
    bool shipped;  // a file beside the executable
    Reads reads;
    Writes writes;
    bool shared = false;  // a file in $XDG_CONFIG_DIRS, penrelay/penrelay.INI
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const std::string ShippedText =
    "; shipped with the program\r\n[config]\r\nPort=/dev/ttyShipped\r\nBaudRate=9600\r\n[extra]\r\nKeep=yes\r\n";
const std::string OwnText = "[config]\r\nPort=/dev/ttyOwn\r\nScalingFactor=4\r\n";
const std::string SharedText = "[config]\r\nPort=/dev/ttyShared\r\nBaudRate=19200\r\n";

// What the program writes at exit, and each file's text afterwards.
const std::vector<std::pair<std::string, std::string>> ExitValues = {
    {"Port", "/dev/ttyNew"}, {"BaudRate", "57600"}, {"ScalingFactor", "5"}};
const std::string ShippedAfterExit =
    "; shipped with the program\r\n[config]\r\nPort=/dev/ttyNew\r\nBaudRate=57600\r\nScalingFactor=5\r\n"
    "[extra]\r\nKeep=yes\r\n";
const std::string OwnAfterExit = "[config]\r\nPort=/dev/ttyNew\r\nScalingFactor=5\r\nBaudRate=57600\r\n";
const std::string SharedAfterExit = "[config]\r\nPort=/dev/ttyNew\r\nBaudRate=57600\r\nScalingFactor=5\r\n";
const std::string FreshAfterExit = "[config]\nPort=/dev/ttyNew\nBaudRate=57600\nScalingFactor=5\n";

std::string read_if_there(const std::string& path) {
    return fs::exists(path) ? read_text_file(path) : std::string("<none>");
}

// The child's account of one run, a line per item.
std::map<std::string, std::string> parse_report(const std::string& text) {
    std::map<std::string, std::string> report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return report;
}

// Mounts `folder` read-only in a mount namespace of this process's own, so
// that nothing outside the child sees it. An empty text, or why not.
std::string mount_read_only(const std::string& folder) {
    if (::geteuid() != 0) return "a read-only mount needs root";
    if (::unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("no read-only bind mount: ") + std::strerror(errno);
    return {};
}

class SettingsRule : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Others must be able to reach the folders below, as under /usr.
        fs::permissions(top_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(bin_);
        fs::create_directory(home_);
    }

    // Runs `body` in a child set up for the case; what it wrote to the pipe.
    std::string run_case(const Case& c, const std::function<std::string()>& body) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return "skip=no pipe";
        const pid_t pid = start_child([&] {
            ::close(pipeFds[0]);
            std::string report;
            if (c.folder == Folder::ReadOnlyMount) {
                const std::string why = mount_read_only(bin_);
                if (!why.empty()) report = "skip=" + why + "\n";
            }
            if (report.empty() && c.folder == Folder::OtherUsersFolder && !drop_root())
                report = "skip=cannot drop root\n";
            if (report.empty()) {
                ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
                // A relative entry is ignored, a folder without the file passed over.
                ::setenv("XDG_CONFIG_DIRS", ("relative/xdg:" + top_.file("missing") + ":" + sharedDirs_).c_str(), 1);
                report = body();
            }
            const bool written = ::write(pipeFds[1], report.data(), report.size()) == ssize_t(report.size());
            ::close(pipeFds[1]);
            return written ? 0 : 1;
        });
        ::close(pipeFds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        ::close(pipeFds[0]);
        EXPECT_EQ(wait_child(pid), 0) << text;
        return text;
    }

    // Gives the case's folders to whoever runs it; false to skip.
    bool arrange(const Case& c, std::string& whyNot) {
        const bool root = ::geteuid() == 0;
        switch (c.folder) {
        case Folder::Writable: break;
        case Folder::WriteBitsOffAsRoot:
            if (!root) return whyNot = "needs root", false;
            fs::permissions(bin_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            break;
        case Folder::ReadOnlyMount: break;
        case Folder::OtherUsersFolder:
            // Not root: a folder without write bits is as good as another's.
            if (!root) fs::permissions(bin_, fs::perms::owner_write, fs::perm_options::remove);
            break;
        }
        if (c.shipped) write_text_file(beside_, ShippedText);
        if (c.shared) {
            fs::create_directories(sharedDirs_ + "/penrelay");
            write_text_file(shared_, SharedText);
        }
        if (c.ownFile) {
            fs::create_directories(userFolder_);
            write_text_file(own_, OwnText);
        }
        if (c.folder == Folder::OtherUsersFolder && root) {
            for (const auto& entry : fs::recursive_directory_iterator(home_))
                if (::chown(entry.path().c_str(), kNobody, kNobody) != 0) return whyNot = "chown failed", false;
            if (::chown(home_.c_str(), kNobody, kNobody) != 0) return whyNot = "chown failed", false;
        }
        return true;
    }

    TempFolder top_;
    const std::string bin_ = top_.file("bin");
    const std::string executable_ = bin_ + "/penrelay";
    const std::string beside_ = bin_ + "/penrelay.INI";
    const std::string home_ = top_.file("home");
    const std::string configHome_ = home_ + "/.config";
    const std::string userFolder_ = configHome_ + "/penrelay";
    const std::string own_ = userFolder_ + "/penrelay.INI";
    const std::string sharedDirs_ = top_.file("xdg");
    const std::string shared_ = sharedDirs_ + "/penrelay/penrelay.INI";
};

TEST_P(SettingsRule, ReadsAndWritesTheRightFile) {
    const Case& c = GetParam();
    std::string whyNot;
    if (!arrange(c, whyNot)) GTEST_SKIP() << whyNot;

    // Read once at start and written once at exit, as the main window does.
    const auto report = parse_report(run_case(c, [this] {
        const SettingsFiles files = settings_files(executable_);
        TIniFile ini(files);
        std::string text = "file=" + files.File + "\ndefaults=" + files.Defaults + "\n";
        text += "port=" + ini.ReadString("config", "Port", "COM1") + "\n";
        try {
            for (const auto& [key, value] : ExitValues) ini.WriteString("config", key, value);
        } catch (const Exception& e) {
            text += "error=" + e.Message + "\n";
        }
        return text;
    }));
    if (report.count("skip")) GTEST_SKIP() << report.at("skip");

    const std::string read = c.reads == Reads::Own       ? "/dev/ttyOwn"
                             : c.reads == Reads::Shipped ? "/dev/ttyShipped"
                             : c.reads == Reads::Shared  ? "/dev/ttyShared"
                                                         : "COM1";
    EXPECT_EQ(report.at("port"), read);
    EXPECT_EQ(report.count("error"), 0u) << report.at("error");

    const bool besideWritten = c.writes == Writes::Beside;
    EXPECT_EQ(report.at("file"), besideWritten ? beside_ : own_);
    EXPECT_EQ(report.at("defaults"), besideWritten ? "" : c.shared ? shared_ : beside_);
    const std::string& written = besideWritten ? beside_ : own_;
    const std::string& other = besideWritten ? own_ : beside_;
    const bool otherThere = besideWritten ? c.ownFile : c.shipped;
    const std::string expected = besideWritten ? (c.shipped ? ShippedAfterExit : FreshAfterExit)
                                               : (c.ownFile   ? OwnAfterExit
                                                  : c.shared  ? SharedAfterExit
                                                  : c.shipped ? ShippedAfterExit
                                                              : FreshAfterExit);
    EXPECT_EQ(read_if_there(written), expected);
    EXPECT_EQ(read_if_there(other), otherThere ? (besideWritten ? OwnText : ShippedText) : "<none>")
        << "the file not written changed";
    EXPECT_EQ(read_if_there(shared_), c.shared ? SharedText : "<none>") << "the shared file changed";

    if (!besideWritten) {
        // Folders made for the settings are the user's alone.
        for (const std::string& folder : {configHome_, userFolder_}) {
            struct stat st {};
            ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
            if (!c.ownFile) {
                EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
            }
        }
    }
    // Nothing else is left beside the executable: no probe, no temporary file.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(bin_)) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), (c.shipped || besideWritten) ? 1u : 0u) << ::testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRule,
    ::testing::Values(
        // The user's own folder: beside the executable, as always; a per-user file is not looked at.
        Case{"Writable_Shipped", Folder::Writable, false, true, Reads::Shipped, Writes::Beside},
        Case{"Writable_Nothing", Folder::Writable, false, false, Reads::Defaults, Writes::Beside},
        Case{"Writable_OwnAndShipped", Folder::Writable, true, true, Reads::Shipped, Writes::Beside},
        Case{"Writable_OwnOnly", Folder::Writable, true, false, Reads::Defaults, Writes::Beside},
        Case{"RootWithoutWriteBits_Shipped", Folder::WriteBitsOffAsRoot, false, true, Reads::Shipped, Writes::Beside},
        // A folder that root cannot write either: per user, the shipped file as defaults.
        Case{"ReadOnlyMount_Shipped", Folder::ReadOnlyMount, false, true, Reads::Shipped, Writes::Own},
        Case{"ReadOnlyMount_Nothing", Folder::ReadOnlyMount, false, false, Reads::Defaults, Writes::Own},
        Case{"ReadOnlyMount_OwnAndShipped", Folder::ReadOnlyMount, true, true, Reads::Own, Writes::Own},
        Case{"ReadOnlyMount_OwnOnly", Folder::ReadOnlyMount, true, false, Reads::Own, Writes::Own},
        // An installed copy run by a user: the same.
        Case{"OtherUsersFolder_Shipped", Folder::OtherUsersFolder, false, true, Reads::Shipped, Writes::Own},
        Case{"OtherUsersFolder_Nothing", Folder::OtherUsersFolder, false, false, Reads::Defaults, Writes::Own},
        Case{"OtherUsersFolder_OwnAndShipped", Folder::OtherUsersFolder, true, true, Reads::Own, Writes::Own},
        Case{"OtherUsersFolder_OwnOnly", Folder::OtherUsersFolder, true, false, Reads::Own, Writes::Own},
        // Defaults shared in $XDG_CONFIG_DIRS come before the file beside an
        // installed copy, and after the user's own; a copy in a folder of the
        // user's own does not look at them.
        Case{"OtherUsersFolder_SharedAndShipped", Folder::OtherUsersFolder, false, true, Reads::Shared, Writes::Own,
             true},
        Case{"OtherUsersFolder_SharedOnly", Folder::OtherUsersFolder, false, false, Reads::Shared, Writes::Own, true},
        Case{"OtherUsersFolder_OwnAndShared", Folder::OtherUsersFolder, true, false, Reads::Own, Writes::Own, true},
        Case{"ReadOnlyMount_SharedAndShipped", Folder::ReadOnlyMount, false, true, Reads::Shared, Writes::Own, true},
        Case{"Writable_SharedAndShipped", Folder::Writable, false, true, Reads::Shipped, Writes::Beside, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails all the same names the file it tried.
TEST(SettingsRuleFailure, UnwritableUserFolderNamesThePerUserFile) {
    TempFolder top;
    const std::string bin = top.file("bin");
    fs::create_directory(bin);
    const std::string configHome = top.file("config");
    fs::create_directory(configHome);
    const int status = run_in_child([&] {
        if (mount_read_only(bin) != "" || mount_read_only(configHome) != "") return 77;
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", top.file("xdg").c_str(), 1);
        TIniFile ini(settings_files(bin + "/penrelay"));
        try {
            ini.WriteString("config", "Port", "COM2");
        } catch (const Exception& e) {
            return e.Message == "Unable to write to " + configHome + "/penrelay/penrelay.INI" ? 0 : 2;
        }
        return 3;
    });
    if (status == 77) GTEST_SKIP() << "no read-only bind mount here (needs root and a mount namespace)";
    EXPECT_EQ(status, 0) << "2: another message; 3: no error";
}

}  // namespace
