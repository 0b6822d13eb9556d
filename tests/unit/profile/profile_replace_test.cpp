// How a write reaches the disk: a new file renamed over the old one, and
// failures that leave the old file as it was.
#include "child.h"
#include "platform/platform.h"
#include "temp_folder.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes one key with WritePrivateProfileStringA and then looks at the folder, not just the return
// value: inode, permissions, links and leftover files. The first fixture starts each test from
// this text, whose comment line must survive a change of the key. The later table prepares places
// that cannot be written and checks, in a child process, both the Win32 error and the exception of
// TIniFile. After a failure the parent compares the old contents again.
const std::string kBefore = "; keep me\n[config]\nPort=COM1\n";

// The names are sorted because a directory iterator gives them in no fixed order. The entries for
// the folder itself and its parent are not among them.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows symbolic links. On failure the test is marked as failed but goes on with a struct of
// zeros.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class ProfileReplace : public ::testing::Test {
protected:
    void SetUp() override { write_text_file(path, kBefore); }
    TempFolder folder;
    std::string path = folder.file("penrelay.INI");
};

TEST_F(ProfileReplace, OldFileIsNeverWrittenInPlace) {
    // The open descriptor keeps the old file alive after its name is taken over. It lets the test
    // read the old contents later, and it stops the system from giving the same inode number to
    // the new file, which would spoil the comparison below.
    int old_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old_fd, 0);
    const ino_t old_inode = stat_of(path).st_ino;

    ASSERT_TRUE(WritePrivateProfileStringA("config", "Port", "COM2", path.c_str()));

    EXPECT_NE(stat_of(path).st_ino, old_inode);
    char old_contents[256] = {};
    ssize_t n = ::pread(old_fd, old_contents, sizeof old_contents - 1, 0);
    ::close(old_fd);
    // pread returns -1 on failure; turned into an unsigned length that would be huge, so anything
    // not above zero counts as empty.
    EXPECT_EQ(std::string(old_contents, n > 0 ? static_cast<std::size_t>(n) : 0), kBefore);
    EXPECT_EQ(read_text_file(path), "; keep me\n[config]\nPort=COM2\n");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"penrelay.INI"}) << "temporary file left";
}

TEST_F(ProfileReplace, PermissionsOfTheFileAreKept) {
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("config", "Port", "COM2", path.c_str()));
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(stat_of(path).st_mode & 07777, 0640u);
}

TEST_F(ProfileReplace, SymbolicLinkStaysAndItsTargetIsReplaced) {
    const std::string link = folder.file("link.INI");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // The rename has to land on the link's target. Renaming over the path as given would turn the
    // link into an ordinary file and leave the target with the old value.
    ASSERT_TRUE(WritePrivateProfileStringA("config", "Port", "COM2", link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_text_file(path), "; keep me\n[config]\nPort=COM2\n");
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"link.INI", "penrelay.INI"}));
}

// A write cut short half-way (here: the file size limit reached while the new
// contents are written) must leave the old file whole and no partial file behind.
TEST_F(ProfileReplace, WriteCutShortLeavesOldFileWhole) {
    const std::string big(64 * 1024, 'b');
    // The lowered limit and the ignored signal hold for the whole process, so they are set in a
    // child and end with it.
    int status = run_in_child([&] {
        // By default this signal ends the process at the limit. Ignored, it lets the write fail
        // with an error that the code under test must handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes hold the old contents easily but not the 65536 characters of the new value,
        // so the write stops part of the way through.
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        if (WritePrivateProfileStringA("config", "Port", big.c_str(), path.c_str())) return 11;
        return GetLastError() == ERROR_SUCCESS ? 12 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text_file(path), kBefore);
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"penrelay.INI"}) << "partial file left";
}

// Places a write cannot go. Each case is tried in a child process that runs
// as an ordinary user where it needs file permissions to apply (root ignores
// them).
struct UnwritableCase {
    const char* name;
    bool unprivileged;
    DWORD error;
    // Prepares the folder and returns the settings file's path.
    std::function<std::string(const TempFolder&)> prepare;
};

std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) { return os << c.name; }

class ProfileUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

// The child can report only through its exit status, so each way to fail has its own number: the
// ones after kNoPrivilegeDrop run from 21 to 24.
enum ChildResult { kOk = 0, kNoPrivilegeDrop = 20, kWriteSucceeded, kWrongError, kNoException, kWrongMessage };

TEST_P(ProfileUnwritable, FailsWithWin32ErrorAndIniFileRaises) {
    const UnwritableCase& c = GetParam();
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);  // lets the unprivileged child reach into it
    const std::string path = c.prepare(folder);
    const bool existed = std::filesystem::exists(path);
    // Only a regular file is read. Opening a FIFO for reading would wait for a writer, and a
    // folder has no text to compare.
    const std::string before = existed && std::filesystem::is_regular_file(path) ? read_text_file(path) : "";

    int status = run_in_child([&] {
        if (c.unprivileged && !drop_root()) return int(kNoPrivilegeDrop);
        if (WritePrivateProfileStringA("config", "Port", "COM2", path.c_str())) return int(kWriteSucceeded);
        // Read before TIniFile is used, since its own failing write may set the error again.
        if (GetLastError() != c.error) return int(kWrongError);
        try {
            TIniFile(path).WriteString("config", "Port", "COM2");
            return int(kNoException);
        } catch (const Exception& e) {
            return e.Message == "Unable to write to " + path ? int(kOk) : int(kWrongMessage);
        }
    });
    EXPECT_EQ(status, kOk) << "see ChildResult";
    if (existed && std::filesystem::is_regular_file(path)) {
        EXPECT_EQ(read_text_file(path), before);
    }
}

// Only root can give a file away. For an ordinary user the file already belongs to the user the
// child runs as, so nothing is needed. ASSERT_EQ works only in a function that returns void, and a
// failure leaves this helper but not its caller.
void make_nobodys(const std::string& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
}

// Each lambda builds its place inside the fresh folder before the child starts, still with the
// rights of the user running the tests. A missing folder and a file in a folder's place must give
// different errors: ERROR_FILE_NOT_FOUND for the first, ERROR_PATH_NOT_FOUND for the second.
INSTANTIATE_TEST_SUITE_P(
    Places, ProfileUnwritable,
    ::testing::Values(UnwritableCase{"read_only_folder", true, ERROR_ACCESS_DENIED,
                                     [](const TempFolder& f) {
                                         std::filesystem::create_directory(f.file("ro"));
                                         ::chmod(f.file("ro").c_str(), 0555);
                                         return f.file("ro") + "/penrelay.INI";
                                     }},
                      UnwritableCase{"read_only_file_in_writable_folder", true, ERROR_ACCESS_DENIED,
                                     [](const TempFolder& f) {
                                         std::filesystem::create_directory(f.file("rw"));
                                         make_nobodys(f.file("rw"));
                                         std::string p = f.file("rw") + "/penrelay.INI";
                                         // A rename needs write permission on the folder only, so
                                         // it would succeed here and replace a file its owner had
                                         // made read-only. The write must therefore look at the
                                         // file's own permissions. The mode is set last because an
                                         // ordinary user could not fill the file once it is 0444.
                                         write_text_file(p, kBefore);
                                         make_nobodys(p);
                                         ::chmod(p.c_str(), 0444);
                                         return p;
                                     }},
                      UnwritableCase{"folder_missing", false, ERROR_FILE_NOT_FOUND,
                                     [](const TempFolder& f) { return f.file("missing") + "/penrelay.INI"; }},
                      UnwritableCase{"folder_is_a_file", false, ERROR_PATH_NOT_FOUND,
                                     [](const TempFolder& f) {
                                         write_text_file(f.file("plain"), "x");
                                         return f.file("plain") + "/penrelay.INI";
                                     }},
                      UnwritableCase{"settings_path_is_a_fifo", false, ERROR_INVALID_PARAMETER,
                                     [](const TempFolder& f) {
                                         ::mkfifo(f.file("penrelay.INI").c_str(), 0600);
                                         return f.file("penrelay.INI");
                                     }},
                      UnwritableCase{"settings_path_is_a_folder", false, ERROR_ACCESS_DENIED,
                                     [](const TempFolder& f) {
                                         std::filesystem::create_directory(f.file("penrelay.INI"));
                                         return f.file("penrelay.INI");
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
