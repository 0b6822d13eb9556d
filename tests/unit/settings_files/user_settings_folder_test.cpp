// The per-user settings folder from the environment, as the XDG base
// directories describe it, and the folder part of a path.
#include "platform/settings_folders.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// configHome has three states: nullopt leaves XDG_CONFIG_HOME unset, "" sets it to an empty value,
// and other text sets it to that text. The first two reach the code differently but are expected
// to give the same folder under home.
struct FolderCase {
    const char* name;
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME; nullopt: unset
    std::string home;
    std::string folder;
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << c.name; }

class UserSettingsFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    // Only variables that were set are saved, so one missing from saved_ was unset before the
    // test.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        // Both names are unset first because saved_ cannot say "was unset". Without that, a HOME
        // the test had set would leak into later tests.
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(UserSettingsFolder, FollowsTheEnvironment) {
    const FolderCase& c = GetParam();
    if (c.configHome)
        ::setenv("XDG_CONFIG_HOME", c.configHome->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", c.home.c_str(), 1);
    EXPECT_EQ(user_settings_folder(), c.folder);
}

// The folder ends in exactly one slash between parts whether or not the variable ends in one:
// "/srv/conf" and "/srv/conf/" both give "/srv/conf/penrelay/". A relative value such as "conf"
// falls back to home.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserSettingsFolder,
    ::testing::Values(FolderCase{"config_home", "/srv/conf", "/home/ann", "/srv/conf/penrelay/"},
                      FolderCase{"config_home_with_slash", "/srv/conf/", "/home/ann", "/srv/conf/penrelay/"},
                      FolderCase{"unset_means_home_config", std::nullopt, "/home/ann", "/home/ann/.config/penrelay/"},
                      FolderCase{"empty_means_home_config", "", "/home/ann", "/home/ann/.config/penrelay/"},
                      FolderCase{"relative_is_ignored", "conf", "/home/ann", "/home/ann/.config/penrelay/"},
                      FolderCase{"home_with_slash", std::nullopt, "/home/ann/", "/home/ann/.config/penrelay/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    const char* path;
    const char* folder;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

class FolderOfPath : public ::testing::TestWithParam<PathCase> {};

// The separator stays in the result, so a file name can be appended directly. A bare name has no
// separator and gives an empty folder, not "./".
TEST_P(FolderOfPath, KeepsTheLastSeparator) { EXPECT_EQ(ExtractFilePath(GetParam().path), GetParam().folder); }

INSTANTIATE_TEST_SUITE_P(Paths, FolderOfPath,
                         ::testing::Values(PathCase{"file_in_folder", "/usr/bin/penrelay.INI", "/usr/bin/"},
                                           PathCase{"folder_itself", "/usr/bin/", "/usr/bin/"},
                                           PathCase{"at_the_root", "/penrelay", "/"},
                                           PathCase{"bare_name", "penrelay.INI", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
