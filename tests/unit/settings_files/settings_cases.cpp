/*
 * Predicts what a run of the settings code must do in each case of a table, performs such a run
 * and compares the two. settings_run() reads the port, writes the exit values and only then
 * collects the files' texts; expected_outcome() derives the same parts from the case's flags and
 * the fixed texts below, without touching the disk. When the run happens in a child process,
 * report_of() turns its outcome into lines and outcome_of() rebuilds it in the parent.
 * expect_outcome() then checks part by part.
 */
#include "settings_cases.h"

#include "temp_folder.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const std::vector<Case>& settings_cases() {
    // Built at the first call, so a caller in another file gets the complete table whatever the
    // order of static initialisation. The two flags after the folder are ownFile and shipped; a
    // trailing true is shared.
    static const std::vector<Case> cases = {
        // The user's own folder: beside the executable, as always; a per-user file is not looked at.
        {"Writable_Shipped", Folder::Writable, false, true, Reads::Shipped, Writes::Beside},
        {"Writable_Nothing", Folder::Writable, false, false, Reads::Defaults, Writes::Beside},
        {"Writable_OwnAndShipped", Folder::Writable, true, true, Reads::Shipped, Writes::Beside},
        {"Writable_OwnOnly", Folder::Writable, true, false, Reads::Defaults, Writes::Beside},
        {"RootWithoutWriteBits_Shipped", Folder::WriteBitsOffAsRoot, false, true, Reads::Shipped, Writes::Beside},
        // A folder that root cannot write either: per user, the shipped file as defaults.
        {"ReadOnlyMount_Shipped", Folder::ReadOnlyMount, false, true, Reads::Shipped, Writes::Own},
        {"ReadOnlyMount_Nothing", Folder::ReadOnlyMount, false, false, Reads::Defaults, Writes::Own},
        {"ReadOnlyMount_OwnAndShipped", Folder::ReadOnlyMount, true, true, Reads::Own, Writes::Own},
        {"ReadOnlyMount_OwnOnly", Folder::ReadOnlyMount, true, false, Reads::Own, Writes::Own},
        // An installed copy run by a user: the same.
        {"OtherUsersFolder_Shipped", Folder::OtherUsersFolder, false, true, Reads::Shipped, Writes::Own},
        {"OtherUsersFolder_Nothing", Folder::OtherUsersFolder, false, false, Reads::Defaults, Writes::Own},
        {"OtherUsersFolder_OwnAndShipped", Folder::OtherUsersFolder, true, true, Reads::Own, Writes::Own},
        {"OtherUsersFolder_OwnOnly", Folder::OtherUsersFolder, true, false, Reads::Own, Writes::Own},
        // Defaults shared by the administrator come before the file beside an
        // installed copy, and after the user's own; a copy in a folder of the
        // user's own does not look at them.
        {"OtherUsersFolder_SharedAndShipped", Folder::OtherUsersFolder, false, true, Reads::Shared, Writes::Own, true},
        {"OtherUsersFolder_SharedOnly", Folder::OtherUsersFolder, false, false, Reads::Shared, Writes::Own, true},
        {"OtherUsersFolder_OwnAndShared", Folder::OtherUsersFolder, true, false, Reads::Own, Writes::Own, true},
        {"ReadOnlyMount_SharedAndShipped", Folder::ReadOnlyMount, false, true, Reads::Shared, Writes::Own, true},
        {"Writable_SharedAndShipped", Folder::Writable, false, true, Reads::Shipped, Writes::Beside, true},
        // A full file system: still the folder of the settings, whose write
        // is reported and leaves the shipped file as it was; a per-user file
        // is not looked at.
        {"NoFreeInodes_Shipped", Folder::NoFreeInodes, false, true, Reads::Shipped, Writes::Beside},
        {"NoFreeInodes_Nothing", Folder::NoFreeInodes, false, false, Reads::Defaults, Writes::Beside},
        {"NoFreeInodes_OwnAndShipped", Folder::NoFreeInodes, true, true, Reads::Shipped, Writes::Beside},
        {"NoFreeSpace_Shipped", Folder::NoFreeSpace, false, true, Reads::Shipped, Writes::Beside},
        {"NoFreeSpace_Nothing", Folder::NoFreeSpace, false, false, Reads::Defaults, Writes::Beside},
    };
    return cases;
}

// Depends on the folder alone. expected_outcome() uses it for the error, for the unchanged text
// and for the filler's name in the listing.
bool write_fails(const Case& c) { return c.folder == Folder::NoFreeInodes || c.folder == Folder::NoFreeSpace; }

// The comment line and the [extra] section are there to show that a write keeps what it does not
// change. ScalingFactor is missing on purpose of the test: it has to be added.
const std::string ShippedText =
    "; shipped with the program\r\n[config]\r\nPort=/dev/ttyShipped\r\nBaudRate=9600\r\n[extra]\r\nKeep=yes\r\n";
// Has no BaudRate, so the write at exit must add that key after ScalingFactor.
const std::string OwnText = "[config]\r\nPort=/dev/ttyOwn\r\nScalingFactor=4\r\n";
const std::string SharedText = "[config]\r\nPort=/dev/ttyShared\r\nBaudRate=19200\r\n";

namespace {

// What the program writes at exit, and each file's text afterwards.
const std::vector<std::pair<std::string, std::string>> ExitValues = {
    {"Port", "/dev/ttyNew"}, {"BaudRate", "57600"}, {"ScalingFactor", "5"}};
// Port and BaudRate change in place, and the new ScalingFactor goes to the end of [config], ahead
// of [extra].
const std::string ShippedAfterExit =
    "; shipped with the program\r\n[config]\r\nPort=/dev/ttyNew\r\nBaudRate=57600\r\nScalingFactor=5\r\n"
    "[extra]\r\nKeep=yes\r\n";
// The order differs from ExitValues because existing keys keep their place and BaudRate is
// appended.
const std::string OwnAfterExit = "[config]\r\nPort=/dev/ttyNew\r\nScalingFactor=5\r\nBaudRate=57600\r\n";
// The text of a per-user file that started from the shared one; the shared file itself must stay
// SharedText.
const std::string SharedAfterExit = "[config]\r\nPort=/dev/ttyNew\r\nBaudRate=57600\r\nScalingFactor=5\r\n";
// A file the system's profile functions start: Windows' lines end in CR LF,
// ours in the system's LF.
#if defined(_WIN32)
const std::string FreshAfterExit = "[config]\r\nPort=/dev/ttyNew\r\nBaudRate=57600\r\nScalingFactor=5\r\n";
#else
const std::string FreshAfterExit = "[config]\nPort=/dev/ttyNew\nBaudRate=57600\nScalingFactor=5\n";
#endif
// Marks an absent file or the absence of an error, so that a missing file and an empty one stay
// distinct.
constexpr const char* None = "<none>";

std::string read_if_there(const std::string& path) { return fs::exists(path) ? read_text_file(path) : None; }

// Sorted because a directory iterator gives no fixed order. It does not descend, so a full file
// system shows "filler" and not the files within.
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// A text on one line of a report.
std::string one_line(const std::string& text) {
    std::string line;
    for (char c : text) line += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return line;
}

std::string from_line(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'r' || line[i + 1] == 'n')) {
            text += line[++i] == 'r' ? '\r' : '\n';
        } else {
            text += line[i];
        }
    }
    return text;
}

// The parts of an outcome by name, for its report.
std::vector<std::pair<const char*, std::string Outcome::*>> parts() {
    // report_of() and outcome_of() both loop over this list, so a new field of Outcome must be
    // added here to survive the trip between processes, and in expect_outcome() to be checked.
    return {{"file", &Outcome::file},     {"defaults", &Outcome::defaults}, {"port", &Outcome::port},
            {"error", &Outcome::error},   {"beside", &Outcome::beside},     {"own", &Outcome::own},
            {"shared", &Outcome::shared}, {"left", &Outcome::left}};
}

}  // namespace

Outcome settings_run(const Places& places) {
    Outcome seen;
    const SettingsFiles files = settings_files(places.executable);
    TIniFile ini(files);
    seen.file = files.File;
    seen.defaults = files.Defaults;
    // Read before the writes below replace the value; COM1 is the answer when no file supplies a
    // port.
    seen.port = ini.ReadString("config", "Port", "COM1");
    seen.error = None;
    // The first write that throws ends the loop, so one message is kept and the remaining keys are
    // not tried.
    try {
        for (const auto& [key, value] : ExitValues) ini.WriteString("config", key, value);
    } catch (const Exception& e) {
        seen.error = e.Message;
    }
    // Collected while ini still exists, so the writes must have reached the file by now and not
    // only when the object is destroyed.
    seen.beside = read_if_there(places.beside);
    seen.own = read_if_there(places.own);
    seen.shared = read_if_there(places.shared);
    seen.left = listing(places.bin);
    return seen;
}

Outcome expected_outcome(const Case& c, const Places& places) {
    Outcome expected;
    expected.port = c.reads == Reads::Own       ? "/dev/ttyOwn"
                    : c.reads == Reads::Shipped ? "/dev/ttyShipped"
                    : c.reads == Reads::Shared  ? "/dev/ttyShared"
                                                : "COM1";
    expected.error = write_fails(c) ? "Unable to write to " + places.beside : None;

    const bool besideWritten = c.writes == Writes::Beside;
    expected.file = besideWritten ? places.beside : places.own;
    // With a per-user file in use, the shared file ranks before the one beside the executable. The
    // latter is named even where none was shipped.
    expected.defaults = besideWritten ? "" : c.shared ? places.shared : places.beside;
    // A per-user file starts as a copy of whichever source ranks first: own, shared, shipped or
    // nothing. In OtherUsersFolder_Shipped, own therefore ends as ShippedAfterExit, with the
    // comment and [extra], while beside keeps ShippedText.
    const std::string written = write_fails(c)  ? (c.shipped ? ShippedText : None)
                                : besideWritten ? (c.shipped ? ShippedAfterExit : FreshAfterExit)
                                                : (c.ownFile   ? OwnAfterExit
                                                   : c.shared  ? SharedAfterExit
                                                   : c.shipped ? ShippedAfterExit
                                                               : FreshAfterExit);
    // The file not written is left as it was.
    const std::string other = besideWritten ? (c.ownFile ? OwnText : None) : (c.shipped ? ShippedText : None);
    expected.beside = besideWritten ? written : other;
    expected.own = besideWritten ? other : written;
    expected.shared = c.shared ? SharedText : None;

    // Nothing else is left beside the executable: no probe, no temporary
    // file (the filler of a full file system aside).
    const bool settingsThere = expected.beside != None;
    // The names must stand in the sorted, comma-separated form that listing() gives.
    expected.left =
        write_fails(c) ? (settingsThere ? "filler,penrelay.INI" : "filler") : (settingsThere ? "penrelay.INI" : "");
    return expected;
}

std::string report_of(const Outcome& outcome) {
    std::string report;
    // one_line() is needed because a line feed ends a part; a raw settings text would spread over
    // several lines.
    for (const auto& [name, part] : parts()) report += std::string(name) + "=" + one_line(outcome.*part) + "\n";
    return report;
}

Outcome outcome_of(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        // Splits at the first equals sign only, so "port=" ends the name while the ones inside a
        // settings text, as in Port=/dev/ttyNew, stay in the value.
        const auto equals = line.find('=');
        if (equals != std::string::npos) lines[line.substr(0, equals)] = from_line(line.substr(equals + 1));
    }
    Outcome outcome;
    for (const auto& [name, part] : parts()) outcome.*part = lines.count(name) ? lines[name] : "<not reported>";
    return outcome;
}

// EXPECT and not ASSERT, so one run shows every part that differs.
void expect_outcome(const Outcome& seen, const Outcome& expected) {
    EXPECT_EQ(seen.port, expected.port) << "the port read";
    EXPECT_EQ(seen.error, expected.error) << "the error of the writes";
    EXPECT_EQ(seen.file, expected.file) << "the file written";
    EXPECT_EQ(seen.defaults, expected.defaults) << "the defaults";
    EXPECT_EQ(seen.beside, expected.beside) << "the file beside the executable";
    EXPECT_EQ(seen.own, expected.own) << "the per-user file";
    EXPECT_EQ(seen.shared, expected.shared) << "the shared file changed";
    EXPECT_EQ(seen.left, expected.left) << "what is left beside the executable";
}
