// The table of the settings' places (settings_cases.h) on Linux. Each case
// runs in a child process, so that it can stand where a user stands: as
// root in a folder mounted read-only (only a read-only file system stops
// root) or on a file system that is full, or as another user than the
// folder's owner. The child tells what it saw, and what the files hold
// afterwards as it sees them, through a pipe.
#include "child.h"
#include "settings_cases.h"
#include "temp_folder.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

// Mounts a small file system on `folder` in a mount namespace of this
// process's own, puts `shipped` there (when not empty) and fills it: to the
// last inode, or to the last byte. An empty text, or why not.
std::string mount_full(const std::string& folder, Folder full, const std::string& shipped,
                       const std::string& besideFile) {
    if (::geteuid() != 0) return "a mount needs root";
    if (::unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64,mode=0755") != 0)
        return std::string("no tmpfs: ") + std::strerror(errno);
    if (!shipped.empty()) write_text_file(besideFile, shipped);
    // What takes up the room left, beside the settings.
    const std::string filler = folder + "/filler";
    if (::mkdir(filler.c_str(), 0755) != 0) return std::string("no filler folder: ") + std::strerror(errno);
    if (full == Folder::NoFreeInodes) {
        for (int n = 0;; ++n) {
            const int fd = ::open((filler + "/" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return errno == ENOSPC ? "" : std::string("filling: ") + std::strerror(errno);
            ::close(fd);
        }
    }
    const int fd = ::open((filler + "/bytes").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return std::string("filling: ") + std::strerror(errno);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    return error == ENOSPC ? "" : std::string("filling: ") + std::strerror(error);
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
            if (write_fails(c)) {
                const std::string why = mount_full(bin_, c.folder, c.shipped ? ShippedText : "", beside_);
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
        case Folder::ReadOnlyMount:
        case Folder::NoFreeInodes:
        case Folder::NoFreeSpace: break;
        case Folder::OtherUsersFolder:
            // Not root: a folder without write bits is as good as another's.
            if (!root) fs::permissions(bin_, fs::perms::owner_write, fs::perm_options::remove);
            break;
        }
        if (c.shipped && !write_fails(c)) write_text_file(beside_, ShippedText);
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

    const Places places{bin_, executable_, beside_, own_, shared_};
    const std::string report = run_case(c, [&places] { return report_of(settings_run(places)); });
    if (report.starts_with("skip=")) GTEST_SKIP() << report.substr(5);
    expect_outcome(outcome_of(report), expected_outcome(c, places));

    if (c.writes == Writes::Own) {
        // Folders made for the settings are the user's alone.
        for (const std::string& folder : {configHome_, userFolder_}) {
            struct stat st {};
            ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
            if (!c.ownFile) {
                EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRule, ::testing::ValuesIn(settings_cases()),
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
