// The program's own path and the settings file path made from it.
#include "platform/platform.h"
#include "vcl/ExecutablePaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Compares what GetModuleFileNameA and executable_path report with the path the build gave this
// binary, then tries the buffer sizes around the path's length and the settings path made from an
// executable's path. The expected path comes from realpath, so symbolic links in the build folder
// are resolved before the comparison; if that fails, the build's own spelling is used.
std::string built_path() {
    char resolved[PATH_MAX];
    if (!::realpath(PENRELAY_TEST_BINARY, resolved)) return PENRELAY_TEST_BINARY;
    return resolved;
}

TEST(ModuleFileName, IsWhereTheBuildPutTheExecutable) {
    char buffer[4096];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), built_path());
    EXPECT_EQ(n, built_path().size());
    EXPECT_EQ(executable_path(), built_path());
}

struct SizeCase {
    const char* name;
    int slack;  // buffer size minus (length + 1)
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.name; }

class ModuleFileNameBuffer : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ModuleFileNameBuffer, CutsToSizeMinusOneAndSaysSo) {
    const std::string path = built_path();
    // For a path of 40 characters the rows give sizes 51, 41, 40 and 21. The -20 row needs a path
    // of at least 20 characters, or no room for the null is left.
    const DWORD size = static_cast<DWORD>(static_cast<int>(path.size()) + 1 + GetParam().slack);
    // The eight extra bytes lie beyond the size passed on, so a write past the end changes a '#'
    // instead of other memory.
    std::string buffer(size + 8, '#');
    SetLastError(12345);
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (size > path.size()) {
        EXPECT_EQ(n, path.size());
        // Adding '\0' to the string makes the closing null part of the comparison.
        EXPECT_EQ(buffer.substr(0, path.size() + 1), path + '\0');
    } else {
        // A cut path returns the full size, not the characters copied: 40 characters in a buffer
        // of 40 give 39 and a null, yet the result is 40.
        EXPECT_EQ(n, size);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(buffer.substr(0, size), path.substr(0, size - 1) + '\0');
    }
    EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModuleFileNameBuffer,
                         ::testing::Values(SizeCase{"roomy", 10}, SizeCase{"exact", 0}, SizeCase{"null_missing", -1},
                                           SizeCase{"half", -20}),
                         [](const auto& info) { return std::string(info.param.name); });

// A size of one has room for the null alone and still returns the size. A size of zero writes
// nothing and returns 0.
TEST(ModuleFileNameBufferEdges, SizeOneAndZero) {
    char buffer[2] = {'#', '#'};
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[1], '#');
}

TEST(ModuleFileNameBufferEdges, OtherModulesAreUnknown) {
    char buffer[64];
    // Its address serves as a handle that is not null and belongs to no module.
    int some_module = 0;
    EXPECT_EQ(GetModuleFileNameA(&some_module, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

struct PathCase {
    const char* name;
    const char* executable;
    const char* settings;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

class SettingsPath : public ::testing::TestWithParam<PathCase> {};

// Only a dot after the last slash starts an extension, and the last such dot counts:
// /opt/pen.relay.bin becomes /opt/pen.relay.INI.
TEST_P(SettingsPath, ExtensionReplacedByIni) {
    EXPECT_EQ(settings_file_path(GetParam().executable), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(
    Executables, SettingsPath,
    ::testing::Values(PathCase{"no_extension", "/opt/tools/penrelay", "/opt/tools/penrelay.INI"},
                      PathCase{"extension", "/opt/tools/tablet.exe", "/opt/tools/tablet.INI"},
                      PathCase{"only_last_dot", "/opt/pen.relay.bin", "/opt/pen.relay.INI"},
                      PathCase{"dot_in_folder", "/opt/my.tools/penrelay", "/opt/my.tools/penrelay.INI"},
                      PathCase{"dots_in_folder_and_name", "/a.b/c.d/pen.x", "/a.b/c.d/pen.INI"},
                      PathCase{"trailing_dot", "/opt/penrelay.", "/opt/penrelay.INI"},
                      PathCase{"dot_file", "/opt/.penrelay", "/opt/.INI"},
                      PathCase{"upper_case_extension_kept_out", "/opt/PENRELAY.EXE", "/opt/PENRELAY.INI"},
                      PathCase{"bare_name", "penrelay", "penrelay.INI"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
