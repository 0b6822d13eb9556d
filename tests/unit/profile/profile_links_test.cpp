// Symbolic links on the way to the settings file. A write follows them as
// the kernel does with fs.protected_symlinks on, whether or not this system
// has it on: a link in a sticky world-writable folder (such as /tmp) is
// followed only when it belongs to the user or to the folder's owner, so
// that a link planted there by another user cannot steer the write of a
// program run as root onto a file of their choosing.
#include "child.h"
#include "platform/platform.h"
#include "temp_folder.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kSelf = static_cast<uid_t>(-1);  // the user running the test
constexpr uid_t kSomeoneElse = 65533;

const std::string kVictim = "root:x:0:0:root:/root:/bin/bash\n";

struct LinkCase {
    const char* name;
    mode_t folderMode;  // of the folder that holds the link
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
    // The link leads to a file not made yet, as dotfile managers leave them:
    // a write that follows it makes the file.
    bool targetMissing = false;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }

uid_t who(uid_t owner) { return owner == kSelf ? ::geteuid() : owner; }

class ProfileLink : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        const LinkCase& c = GetParam();
        if ((c.folderOwner != kSelf || c.linkOwner != kSelf) && ::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a folder or a link that belongs to another user";
        ASSERT_TRUE(fs::create_directory(shared));
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), who(c.folderOwner), who(c.folderOwner)), 0);
        if (!c.targetMissing) write_text_file(victim, kVictim);
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), who(c.linkOwner), who(c.linkOwner)), 0);
    }

    TempFolder folder;
    std::string shared = folder.file("shared");
    std::string victim = folder.file("victim");
    std::string link = shared + "/penrelay.INI";
};

TEST_P(ProfileLink, FollowedOnlyWhereTheRuleAllows) {
    const LinkCase& c = GetParam();
    SetLastError(0);
    const BOOL written = WritePrivateProfileStringA("config", "Port", "COM2", link.c_str());
    EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
    const std::string before = c.targetMissing ? "<none>" : kVictim;
    const auto victim_text = [this] { return fs::exists(victim) ? read_text_file(victim) : std::string("<none>"); };
    if (c.followed) {
        EXPECT_TRUE(written) << GetLastError();
        EXPECT_EQ(victim_text(), (c.targetMissing ? "" : kVictim + "\n") + "[config]\nPort=COM2\n");
        EXPECT_EQ(TIniFile(link).ReadString("config", "Port", "COM1"), "COM2");
        return;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(victim_text(), before);
    try {
        TIniFile(link).WriteString("config", "Port", "COM2");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Unable to write to " + link);
    }
    EXPECT_EQ(victim_text(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1)
        << "something was left beside the link";
}

INSTANTIATE_TEST_SUITE_P(
    Links, ProfileLink,
    ::testing::Values(LinkCase{"planted_in_sticky_world_writable_folder", 01777, kSelf, kNobody, false},
                      LinkCase{"planted_in_someone_elses_sticky_folder", 01777, kNobody, kSomeoneElse, false},
                      LinkCase{"own_link_in_sticky_world_writable_folder", 01777, kNobody, kSelf, true},
                      LinkCase{"own_link_in_own_sticky_world_writable_folder", 01777, kSelf, kSelf, true},
                      LinkCase{"folder_owners_link_in_sticky_folder", 01777, kNobody, kNobody, true},
                      LinkCase{"others_link_in_ordinary_folder", 0755, kSelf, kNobody, true},
                      LinkCase{"others_link_in_sticky_folder_not_world_writable", 01775, kSelf, kNobody, true},
                      LinkCase{"others_link_in_world_writable_folder_not_sticky", 0777, kSelf, kNobody, true},
                      LinkCase{"own_link_to_a_file_not_made_yet", 0755, kSelf, kSelf, true, true},
                      LinkCase{"own_link_to_a_file_not_made_yet_in_sticky_folder", 01777, kSelf, kSelf, true, true},
                      LinkCase{"planted_link_to_a_file_not_made_yet", 01777, kSelf, kNobody, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule holds for every link on the way, not only the last: the user's own
// link that leads to one planted in a sticky folder is refused there.
TEST(ProfileLinkChain, PlantedLinkFurtherOnIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link that belongs to another user";
    TempFolder folder;
    const std::string shared = folder.file("shared");
    const std::string victim = folder.file("victim");
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    write_text_file(victim, kVictim);
    const std::string planted = shared + "/penrelay.INI";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
    const std::string own = folder.file("penrelay.INI");
    ASSERT_EQ(::symlink("shared/penrelay.INI", own.c_str()), 0);

    EXPECT_FALSE(WritePrivateProfileStringA("config", "Port", "COM2", own.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_text_file(victim), kVictim);
}

// A folder on the way that is itself a planted link is refused as well.
TEST(ProfileLinkChain, PlantedFolderLinkIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link that belongs to another user";
    TempFolder folder;
    const std::string shared = folder.file("shared");
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(fs::create_directory(folder.file("elsewhere")));
    const std::string planted = shared + "/settings";
    ASSERT_EQ(::symlink(folder.file("elsewhere").c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);

    EXPECT_FALSE(WritePrivateProfileStringA("config", "Port", "COM2", (planted + "/penrelay.INI").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_empty(folder.file("elsewhere")));
}

}  // namespace
