// What the settings topic says: which rule chose the file (beside the
// executable where its folder is writable, else the per-user one with the
// file beside the executable as defaults), what was read from where, what
// was written, and why a write failed. A folder that cannot be written is
// one of root's for the user nobody when the tests run as root (root may
// write anywhere), else one without write permission.
#include "probe_run.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One run of the probe: the state of the two folders before it, then what it must say. The rows of
// the table fill the fields by position, so a new field belongs at the end with a default, as
// ownFile has, or each row must be changed.
struct SettingsCase {
    const char* name;
    bool folderWritable;  // the executable's
    // Written byte for byte as penrelay.INI in the executable's folder; nullopt leaves that folder
    // without a settings file.
    std::optional<std::string> fileBeside;
    bool configHomeWritable;
    // "DIR" stands for the executable's folder, "CFG" for XDG_CONFIG_HOME.
    std::vector<std::string> lines;
    // Empty means that the write must succeed and the probe end with status 0. Otherwise the
    // status must be 1 and this text, with CFG filled in and a newline added, must be the whole of
    // standard output.
    std::string failure;                                // the exception's message, when the write fails
    std::optional<std::string> ownFile = std::nullopt;  // the per-user file from an earlier run
    friend std::ostream& operator<<(std::ostream& os, const SettingsCase& c) { return os << c.name; }
};

// Shared by the rows where no per-user file exists yet. The row with a file from an earlier run
// spells out its own text, because there the rule ends with the defaults not being read.
const std::string PerUserRule =
    "the per-user file CFG/penrelay/penrelay.INI: the executable's folder DIR/ is not writable (Permission "
    "denied); DIR/penrelay.INI gives the defaults while CFG/penrelay/penrelay.INI does not exist";

class SettingsLines : public ::testing::TestWithParam<SettingsCase> {
protected:
    // Runs after a failed or skipped test too, and before the two TempFolder members are
    // destroyed.
    void TearDown() override {
        // Writable again, so that the folders can be removed.
        fs::permissions(folder_.path(), fs::perms::owner_all);
        fs::permissions(configHome_.path(), fs::perms::owner_all);
    }

    // Plays the executable's folder. The probe gets the path of a file "penrelay" in it, which the
    // test itself does not create.
    TempFolder folder_;
    TempFolder configHome_;
};

TEST_P(SettingsLines, SayWhichFileWhatWasReadAndWhatWasWritten) {
    const SettingsCase& c = GetParam();
    // Permission bits do not stop root, so a row that needs a refusal has to run the probe as
    // another user.
    const bool root = ::geteuid() == 0;
    std::vector<std::string> launcher;
    // Rows with two writable folders keep an empty launcher, even for root. The modes chosen below
    // depend on whether the launcher is empty, not on root itself.
    if (root && (!c.folderWritable || !c.configHomeWritable)) {
        // Skipped before anything is written: run as root without setpriv, the row would find its
        // folder writable and fail for the wrong reason.
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv (util-linux) to run as the user nobody";
        // Clearing the supplementary groups matters as much as the two ids: a group kept from root
        // could still open a folder to the probe.
        launcher = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // The files are put in place while both folders still have the modes they were made with. Once
    // a folder is read-only, an ordinary user running the tests could not add them.
    if (c.fileBeside) write_text_file(folder_.file("penrelay.INI"), *c.fileBeside);
    if (c.ownFile) {
        // The user's own, whoever the user is.
        fs::create_directory(configHome_.file("penrelay"));
        write_text_file(configHome_.file("penrelay/penrelay.INI"), *c.ownFile);
        // When root makes these for a probe that runs as nobody, the probe has only the rights of
        // others: it needs the folder open to enter it and the file open to rewrite it.
        fs::permissions(configHome_.file("penrelay"), fs::perms::all);
        // All bits less the three execute bits leaves 0666, so the file can be read and written by
        // whichever user the probe runs as.
        fs::permissions(configHome_.file("penrelay/penrelay.INI"),
                        fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    }
    // As nobody, a folder of root's with mode 755 is one that can be read
    // and not written; as anyone else, 555 is.
    const fs::perms readOnly = launcher.empty() ? fs::perms::owner_read | fs::perms::owner_exec
                                                : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec;
    // The owner's bits are enough when the probe runs as the user who made the folder. As nobody
    // it is not the owner, so the folder needs 0777.
    const fs::perms writable = launcher.empty() ? fs::perms::owner_all : fs::perms::all;
    // A strict umask could leave the file unreadable for nobody, and the defaults could then not
    // be read or copied. Adding the one bit keeps the rest: 0600 becomes 0604.
    if (c.fileBeside && !launcher.empty())
        fs::permissions(folder_.file("penrelay.INI"), fs::perms::others_read, fs::perm_options::add);
    // From here on the folder's mode decides which file the probe chooses, so nothing may be added
    // to the folder by the test after this.
    fs::permissions(folder_.path(), c.folderWritable ? writable : readOnly);
    fs::permissions(configHome_.path(), c.configHomeWritable ? writable : readOnly);

    const ProcessResult r = run_probe({"settings", folder_.file("penrelay")},
                                      {"PENRELAY_DEBUG=settings", "XDG_CONFIG_HOME=" + configHome_.path()}, launcher);
    std::vector<std::string> expected = probe_lines("settings", c.lines);
    // The table is written without knowing the temporary paths, so they are filled in here. With
    // /tmp/a as the executable's folder, DIR/penrelay.INI becomes /tmp/a/penrelay.INI.
    for (auto& line : expected) line = with(with(line, "DIR", folder_.path()), "CFG", configHome_.path());
    // The whole list is compared, so a missing line, an extra one or a changed order fails as well
    // as a changed wording.
    EXPECT_EQ(lines_of(r.err), expected);
    if (c.failure.empty()) {
        EXPECT_EQ(r.exitStatus, 0) << r.out;
    } else {
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, with(c.failure, "CFG", configHome_.path()) + "\n") << "the message the user sees changed";
    }
}

// Three rows use the file beside the executable: absent, with the key and without it. Four fall
// back to the per-user file, with defaults to copy, with a file from an earlier run, with neither,
// and with a configuration folder that refuses too. In that last row reading still ends in the
// default 'COM1'; only the write fails, first at making the folder and then at the file.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsLines,
    ::testing::Values(
        SettingsCase{"beside_no_file",
                     true,
                     std::nullopt,
                     true,
                     {"the file beside the executable, DIR/penrelay.INI: its folder is writable",
                      "DIR/penrelay.INI does not exist: [config] Port is the default, 'COM1'",
                      "wrote [config] Port = 'COM7' to DIR/penrelay.INI"},
                     ""},
        SettingsCase{"beside_with_the_key",
                     true,
                     "[config]\nPort=/dev/ttyUSB0\n",
                     true,
                     {"the file beside the executable, DIR/penrelay.INI: its folder is writable",
                      "read [config] Port = '/dev/ttyUSB0' from DIR/penrelay.INI",
                      "wrote [config] Port = 'COM7' to DIR/penrelay.INI"},
                     ""},
        SettingsCase{"beside_without_the_key",
                     true,
                     "[config]\nBaudRate=9600\n",
                     true,
                     {"the file beside the executable, DIR/penrelay.INI: its folder is writable",
                      "DIR/penrelay.INI has no [config] Port: the default, 'COM1'",
                      "wrote [config] Port = 'COM7' to DIR/penrelay.INI"},
                     ""},
        SettingsCase{"per_user_with_defaults",
                     false,
                     "[config]\nPort=/dev/ttyShipped\n",
                     true,
                     {PerUserRule,
                      "read [config] Port = '/dev/ttyShipped' from the defaults DIR/penrelay.INI, since "
                      "CFG/penrelay/penrelay.INI does not exist yet",
                      "started CFG/penrelay/penrelay.INI as a copy of the defaults DIR/penrelay.INI",
                      "wrote [config] Port = 'COM7' to CFG/penrelay/penrelay.INI"},
                     ""},
        SettingsCase{"per_user_from_an_earlier_run",
                     false,
                     "[config]\nPort=/dev/ttyShipped\n",
                     true,
                     {"the per-user file CFG/penrelay/penrelay.INI: the executable's folder DIR/ is not writable "
                      "(Permission denied); CFG/penrelay/penrelay.INI exists, so the defaults DIR/penrelay.INI are "
                      "not read",
                      "read [config] Port = '/dev/ttyOwn' from CFG/penrelay/penrelay.INI",
                      "wrote [config] Port = 'COM7' to CFG/penrelay/penrelay.INI"},
                     "",
                     "[config]\nPort=/dev/ttyOwn\n"},
        SettingsCase{"per_user_without_defaults",
                     false,
                     std::nullopt,
                     true,
                     {PerUserRule,
                      "neither CFG/penrelay/penrelay.INI nor the defaults DIR/penrelay.INI exists: [config] Port is "
                      "the default, 'COM1'",
                      "wrote [config] Port = 'COM7' to CFG/penrelay/penrelay.INI"},
                     ""},
        SettingsCase{"per_user_folder_cannot_be_made",
                     false,
                     std::nullopt,
                     false,
                     {PerUserRule,
                      "neither CFG/penrelay/penrelay.INI nor the defaults DIR/penrelay.INI exists: [config] Port is "
                      "the default, 'COM1'",
                      "cannot make the folder CFG/penrelay: Permission denied",
                      "cannot write [config] Port to CFG/penrelay/penrelay.INI: No such file or directory"},
                     "Unable to write to CFG/penrelay/penrelay.INI"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
