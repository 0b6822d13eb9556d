// `cmake --install` of this build tree into a temporary prefix: the program
// and its tools, the desktop entry, the icons, the metadata, the manual
// pages and the udev rule land where a desktop finds them, and the installed
// program starts under Xvfb with its settings file beside it.
#include "e2e_test.h"
#include "patience.h"

#include "run_process.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string BuildDir = PENRELAY_BUILD_DIR;
const std::string SourceDir = PENRELAY_SOURCE_DIR;
const std::string CMake = PENRELAY_CMAKE_COMMAND;

const std::set<std::string> InstalledFiles = {
    "bin/penrelay",
    "bin/penrelay-trace",
    "bin/penrelay-sim",
    "share/applications/penrelay.desktop",
    "share/icons/hicolor/32x32/apps/penrelay.png",
    "share/icons/hicolor/48x48/apps/penrelay.png",
    "share/icons/hicolor/64x64/apps/penrelay.png",
    "share/icons/hicolor/128x128/apps/penrelay.png",
    "share/icons/hicolor/256x256/apps/penrelay.png",
    "share/icons/hicolor/scalable/apps/penrelay.svg",
    "share/metainfo/org.penrelay.penrelay.metainfo.xml",
    "share/man/man1/penrelay.1",
    "share/man/man1/penrelay-trace.1",
    "share/man/man1/penrelay-sim.1",
    "share/doc/penrelay/copyright",
    "share/penrelay/70-penrelay-uinput.rules",
};
const std::set<std::string> Programs = {"bin/penrelay", "bin/penrelay-trace", "bin/penrelay-sim"};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of KEY in the [Desktop Entry] group; nullopt when it is missing.
std::optional<std::string> desktop_value(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[')
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

// Every regular file under `root`, relative to it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

ProcessResult install_into(const std::string& prefix, const std::vector<std::string>& environment = {}) {
    return run_process({CMake, "--install", BuildDir, "--prefix", prefix}, {}, environment);
}

class InstallTest : public ::testing::Test {
protected:
    TempFolder folder_;
    // A space in it, as a user's folder may have, to catch paths left unquoted.
    const std::string prefix_ = folder_.file("Penrelay prefix");
};

TEST_F(InstallTest, PutsTheProgramsTheEntryTheIconAndTheRuleUnderThePrefix) {
    const ProcessResult installed = install_into(prefix_);
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;

    EXPECT_EQ(files_under(prefix_), InstalledFiles);
    for (const std::string& program : Programs)
        EXPECT_EQ(::access((prefix_ + "/" + program).c_str(), X_OK), 0) << program << " is not executable";

    const std::string entry = file_text(prefix_ + "/share/applications/penrelay.desktop");
    EXPECT_EQ(desktop_value(entry, "Exec"), "\"" + prefix_ + "/bin/penrelay\"");
    EXPECT_EQ(desktop_value(entry, "Icon"), "penrelay");
    EXPECT_EQ(desktop_value(entry, "Type"), "Application");

    // PNGs of the size their folders say: the signature, then IHDR's size.
    for (const unsigned size : {32u, 48u, 64u, 128u, 256u}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = file_text(prefix_ + "/share/icons/hicolor/" + name + "/apps/penrelay.png");
        ASSERT_GE(icon.size(), 24u) << name;
        EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        const std::string side{'\0', '\0', char(size >> 8), char(size & 0xFF)};
        EXPECT_EQ(icon.substr(16, 8), side + side) << name;
    }
    EXPECT_NE(file_text(prefix_ + "/share/icons/hicolor/scalable/apps/penrelay.svg").find("<svg"), std::string::npos);
}

// The rule lets the logged-in user reach /dev/uinput and nothing more: no
// mode or group that would open it to every user or to a group's members.
// It is installed where udev does not read it: access is a step of its own.
TEST_F(InstallTest, UdevRuleGrantsTheSeatUserOnlyAndOnlyOnceCopied) {
    ASSERT_EQ(install_into(prefix_).exitStatus, 0);
    EXPECT_FALSE(std::filesystem::exists(prefix_ + "/lib/udev"));
    const std::string rule = file_text(prefix_ + "/share/penrelay/70-penrelay-uinput.rules");
    std::vector<std::string> rules;
    std::istringstream lines(rule);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() != '#') rules.push_back(line);
    ASSERT_EQ(rules.size(), 1u) << rule;
    EXPECT_NE(rules[0].find("KERNEL==\"uinput\""), std::string::npos) << rules[0];
    EXPECT_NE(rules[0].find("TAG+=\"uaccess\""), std::string::npos) << rules[0];
    EXPECT_EQ(rules[0].find("MODE"), std::string::npos) << rules[0];
    EXPECT_EQ(rules[0].find("GROUP"), std::string::npos) << rules[0];
    EXPECT_EQ(rules[0].find("OWNER"), std::string::npos) << rules[0];
}

// Staged for a package: the files go below DESTDIR, the entry names the
// program where it will be once the package is installed.
TEST_F(InstallTest, DestdirStagesTheFilesButNotTheEntrysPath) {
    const std::string stage = folder_.file("stage");
    const ProcessResult installed = install_into("/usr/local", {"DESTDIR=" + stage});
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
    EXPECT_EQ(files_under(stage + "/usr/local"), InstalledFiles);
    EXPECT_EQ(desktop_value(file_text(stage + "/usr/local/share/applications/penrelay.desktop"), "Exec"),
              "/usr/local/bin/penrelay");
}

TEST_F(InstallTest, DesktopEntryPassesTheValidator) {
    const ProcessResult found = run_process({"/bin/sh", "-c", "command -v desktop-file-validate"});
    if (found.exitStatus != 0) GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    ASSERT_EQ(install_into(prefix_).exitStatus, 0);
    const std::string validator = found.out.substr(0, found.out.find('\n'));
    const ProcessResult checked = run_process({validator, prefix_ + "/share/applications/penrelay.desktop"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");
}

// The Exec line names the program as one argument whatever its folder holds:
// quoted where the desktop entry format reserves a character, backslashes
// doubled once for the quoting and once for the string, % doubled.
struct ExecCase {
    std::string name;
    std::string program;
    std::string exec;

    friend void PrintTo(const ExecCase& c, std::ostream* os) { *os << c.name; }
};

class ExecLine : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecLine, QuotesTheProgramsPath) {
    TempFolder folder;
    const std::string output = folder.file("penrelay.desktop");
    const ProcessResult made =
        run_process({CMake, "-DPENRELAY_DESKTOP_PROGRAM=" + GetParam().program,
                     "-DPENRELAY_DESKTOP_TEMPLATE=" + SourceDir + "/resources/penrelay.desktop",
                     "-DPENRELAY_DESKTOP_OUTPUT=" + output, "-P", SourceDir + "/cmake/InstallDesktopEntry.cmake"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    EXPECT_EQ(desktop_value(file_text(output), "Exec"), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecLine,
                         ::testing::Values(ExecCase{"Plain", "/usr/local/bin/penrelay", "/usr/local/bin/penrelay"},
                                           ExecCase{"Space", "/opt/pen relay/bin/penrelay",
                                                    "\"/opt/pen relay/bin/penrelay\""},
                                           ExecCase{"Dollar", "/opt/a$b/penrelay", "\"/opt/a\\\\$b/penrelay\""},
                                           ExecCase{"Percent", "/opt/100%/penrelay", "/opt/100%%/penrelay"},
                                           ExecCase{"Backslash", "/opt/a\\b/penrelay", "\"/opt/a\\\\\\\\b/penrelay\""},
                                           ExecCase{"DoubleQuote", "/opt/a\"b/penrelay", "\"/opt/a\\\\\"b/penrelay\""},
                                           ExecCase{"SingleQuote", "/opt/it's/penrelay", "\"/opt/it's/penrelay\""},
                                           ExecCase{"Semicolon", "/opt/a;b/penrelay", "\"/opt/a;b/penrelay\""}),
                         [](const auto& info) { return info.param.name; });

TEST(ExecLineControls, APathWithANewlineIsRefused) {
    TempFolder folder;
    const ProcessResult made = run_process({CMake, "-DPENRELAY_DESKTOP_PROGRAM=/opt/a\nb/penrelay",
                                            "-DPENRELAY_DESKTOP_TEMPLATE=" + SourceDir + "/resources/penrelay.desktop",
                                            "-DPENRELAY_DESKTOP_OUTPUT=" + folder.file("penrelay.desktop"), "-P",
                                            SourceDir + "/cmake/InstallDesktopEntry.cmake"});
    EXPECT_NE(made.exitStatus, 0);
    EXPECT_NE(made.err.find("control"), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(folder.file("penrelay.desktop")));
}

// The installed program itself, not a copy: it reads its settings from
// beside itself in the prefix, opens the pty they name, shows its window,
// and on SIGTERM closes and writes the settings back there.
class InstalledProgram : public XvfbTest {
protected:
    TempFolder folder_;
    const std::string prefix_ = folder_.file("Penrelay prefix");
};

TEST_F(InstalledProgram, StartsShowsItsWindowAndEndsOnSigterm) {
    const ProcessResult installed = install_into(prefix_);
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;
    const std::string program = prefix_ + "/bin/penrelay";
    const std::string settings = prefix_ + "/bin/penrelay.INI";

    PtyPair device;
    write_text_file(settings, config_file_text(device.SlavePath(), "115200", "3"));
    const std::string runtime = folder_.file("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);

    const std::vector<std::string> environment = desktop_session_environment(display(), runtime);
    const std::string log = folder_.file("output.log");
    ChildProcess copy({program}, ChildOptions().with_environment(environment).output_appended_to(log));
    const Bytes woken = device.Read(1, FirstEventPatience);
    ASSERT_EQ(woken, Bytes{0x0D}) << "the device received no carriage return\n" << file_text(log);
    device.ReleaseSlave();

    ASSERT_TRUE(main_window_shown(display(), copy)) << file_text(log);
    ASSERT_TRUE(ends_cleanly_on_sigterm(copy)) << file_text(log);
    const auto values = config_values(file_text(settings));
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"Port", device.SlavePath()}, {"BaudRate", "115200"}, {"ScalingFactor", "3"}}));
}

}  // namespace
