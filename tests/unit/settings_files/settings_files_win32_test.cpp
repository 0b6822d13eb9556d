// The table of the settings' places (settings_cases.h) on Windows, run under
// Wine. A folder the user may not write is made around the run by
// with_unwritable_folders.sh: Wine, as root, writes every folder of its host
// but an immutable one. The cases of folders that Windows has no such thing
// as (write bits, a full file system made for the test) and of shared files
// (Windows has none) are Linux's.
#include "platform/platform.h"
#include "settings_cases.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* UnwritableVariable = "PENRELAY_TEST_UNWRITABLE";

// The folders of with_unwritable_folders.sh: FOLDER\empty, and
// FOLDER\shipped with the shipped file beside the executable. Empty when
// the run has none.
std::string unwritable_folder(bool shipped) {
    const char* top = std::getenv(UnwritableVariable);
    if (top == nullptr || top[0] == '\0') return {};
    return std::string(top) + (shipped ? "\\shipped" : "\\empty");
}

// Makes the folders that with_unwritable_folders.sh then protects.
int make_unwritable_folders(const std::string& top) {
    std::error_code error;
    fs::create_directories(top + "\\empty", error);
    fs::create_directories(top + "\\shipped", error);
    std::ofstream shipped(top + "\\shipped\\penrelay.INI", std::ios::binary);
    shipped << ShippedText;
    return shipped.good() ? 0 : 1;
}

class SettingsRule : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const char* old = std::getenv("LOCALAPPDATA");
        saved_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        _putenv_s("LOCALAPPDATA", local_.c_str());
    }
    void TearDown() override { _putenv_s("LOCALAPPDATA", saved_ ? saved_->c_str() : ""); }

    TempFolder top_;
    const std::string local_ = top_.file("local");
    const std::string userFolder_ = local_ + "\\Penrelay";
    std::optional<std::string> saved_;
};

TEST_P(SettingsRule, ReadsAndWritesTheRightFile) {
    const Case& c = GetParam();
    if (c.shared) GTEST_SKIP() << "Windows has no settings shared by the administrator";
    std::string bin;
    switch (c.folder) {
    case Folder::Writable:
        bin = top_.file("bin");
        ASSERT_TRUE(fs::create_directory(bin));
        if (c.shipped) write_text_file(bin + "\\penrelay.INI", ShippedText);
        break;
    case Folder::ReadOnlyMount:
    case Folder::OtherUsersFolder:
        bin = unwritable_folder(c.shipped);
        if (bin.empty())
            GTEST_SKIP() << "no folder this user may not write: with_unwritable_folders.sh makes them ("
                         << UnwritableVariable << ")";
        break;
    case Folder::WriteBitsOffAsRoot:
    case Folder::NoFreeInodes:
    case Folder::NoFreeSpace: GTEST_SKIP() << "a folder of Linux's";
    }
    ASSERT_TRUE(fs::create_directory(local_));
    if (c.ownFile) {
        ASSERT_TRUE(fs::create_directory(userFolder_));
        write_text_file(userFolder_ + "\\penrelay.INI", OwnText);
    }

    const Places places{bin, bin + "\\penrelay.exe", bin + "\\penrelay.INI", userFolder_ + "\\penrelay.INI",
                        top_.file("no-shared-file")};
    expect_outcome(settings_run(places), expected_outcome(c, places));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRule, ::testing::ValuesIn(settings_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    const std::string make = "--make-unwritable-folders=";
    if (argc == 2 && std::string(argv[1]).starts_with(make)) return make_unwritable_folders(argv[1] + make.size());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
