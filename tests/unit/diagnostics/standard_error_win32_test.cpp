// The Windows program's diagnostics: the same lines, on its standard error
// (which a program started from a console has), and nothing there without
// the variable. Through the settings, the topic whose code is shared.
#include "probe_run.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* name;
    std::optional<std::string> variable;  // PENRELAY_DEBUG; nothing: not set
    std::vector<std::string> lines;       // "EXE" stands for the executable's path
    friend std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }
};

class StandardError : public ::testing::TestWithParam<Case> {};

TEST_P(StandardError, HasTheLinesAskedForAndNoOthers) {
    TempFolder folder;
    const std::string executable = folder.file("penrelay");
    const ProcessResult r = run_probe(
        {"settings", executable}, {GetParam().variable ? "PENRELAY_DEBUG=" + *GetParam().variable : "PENRELAY_DEBUG"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().lines) expected.push_back(with(line, "EXE", executable));
    std::vector<std::string> lines = lines_of(r.err);
    for (std::string& line : lines)
        if (line.ends_with("\r")) line.pop_back();
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StandardError,
    ::testing::Values(
        Case{"not_set", std::nullopt, {}},
        Case{"settings", "settings",
             probe_lines("settings", {"the file beside the executable, EXE.INI: its folder is writable",
                                      "EXE.INI does not exist: [config] Port is the default, 'COM1'",
                                      "wrote [config] Port = 'COM7' to EXE.INI"})},
        Case{"unknown",
             "sound",
             {"diagnostics_probe: unknown PENRELAY_DEBUG topic 'sound'; known: serial, pointer, settings, all"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
