// ShellExecuteA "open": what reaches the desktop's opener, and what is left
// behind. The opener is a stand-in xdg-open that records its calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "standin_xdg_open.h"

namespace {

// ShellExecuteA returns a status number in a handle type. Values above 32 mean success, so the
// tests need it as an integer to compare.
std::intptr_t shell_code(HINSTANCE result) { return reinterpret_cast<std::intptr_t>(result); }

struct OpenCase {
    const char* name;
    const char* operation;
    std::string address;
};

std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.name; }

class ShellExecuteOpenWithStandInXdgOpen : public ::testing::TestWithParam<OpenCase> {};

// The address must arrive as one unchanged argument whatever characters it holds, with no shell in
// between and no child process left over.
TEST_P(ShellExecuteOpenWithStandInXdgOpen, HandsTheAddressOverAsTheOneArgument) {
    const OpenCase& c = GetParam();
    StandInXdgOpen opener;
    const std::string witness = "/tmp/penrelay-shell-witness";
    // A witness file left by an earlier run would make the check below fail for no reason.
    // Removing a file that does not exist is not an error.
    std::filesystem::remove(witness);

    const HINSTANCE result = ShellExecuteA(nullptr, c.operation, c.address.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
    EXPECT_GT(shell_code(result), 32);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    const auto calls = opener.WaitForCalls(1, true);
    ASSERT_EQ(calls.size(), 1u);
    // The comparison is with a vector of one element, so an address split at a blank or a newline
    // fails here, as does an added option.
    EXPECT_EQ(calls[0].args, std::vector<std::string>{c.address});
    // Had a shell seen the address, the command inside it would have run.
    EXPECT_FALSE(std::filesystem::exists(witness));
    EXPECT_TRUE(wait_until_no_children()) << "the opener was left a zombie";
}

// The shell_command_text case tries command substitution in both spellings, a semicolon and a
// pipe, so that several ways of passing through a shell would create the witness file. The
// operation cases show that null and "OPEN" are treated as "open".
INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellExecuteOpenWithStandInXdgOpen,
    ::testing::Values(OpenCase{"home_page", "open", "https://penrelay.example.org/"},
                      OpenCase{"no_operation_means_open", nullptr, "https://penrelay.example.org/"},
                      OpenCase{"operation_in_capitals", "OPEN", "https://penrelay.example.org/"},
                      OpenCase{"query_with_ampersand", "open", "https://penrelay.example.org/?a=1&b=2"},
                      OpenCase{
                          "shell_command_text", "open",
                          "https://x/$(touch /tmp/penrelay-shell-witness)`touch /tmp/penrelay-shell-witness`; touch "
                          "/tmp/penrelay-shell-witness | x"},
                      OpenCase{"blanks_quotes_and_newline", "open", "file:///tmp/a b/it's \"here\"\nnext"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellExecuteOpen, ReturnsWhileTheStandInXdgOpenStillRuns) {
    StandInXdgOpen opener(/*hold=*/true);
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", "https://penrelay.example.org/", nullptr, nullptr, SW_SHOWDEFAULT);
    ASSERT_GT(shell_code(result), 32);

    auto calls = opener.WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].finished) << "ShellExecuteA waited for the opener";

    opener.Release();
    calls = opener.WaitForCalls(1, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].finished);
    EXPECT_TRUE(wait_until_no_children()) << "the opener was left a zombie";
}

TEST(ShellExecuteOpen, StandInXdgOpenInheritsOnlyTheStandardDescriptors) {
    StandInXdgOpen opener;
    // A descriptor without close-on-exec, such as a lock file's might be.
    const int plain = open("/dev/null", O_RDONLY);
    ASSERT_GE(plain, 0);
    // F_DUPFD gives the lowest free descriptor from 200 up, with close-on-exec off. A number that
    // high is unlikely to be one the opener opens for itself, so finding it there means that it
    // was inherited.
    const int leaked = fcntl(plain, F_DUPFD, 200);
    ASSERT_GE(leaked, 200);
    close(plain);

    ASSERT_GT(
        shell_code(ShellExecuteA(nullptr, "open", "https://penrelay.example.org/", nullptr, nullptr, SW_SHOWDEFAULT)),
        32);
    const auto calls = opener.WaitForCalls(1, true);
    // The descriptor has to stay open until the opener has been recorded, or its absence from the
    // list would prove nothing.
    close(leaked);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(std::find(calls[0].descriptors.begin(), calls[0].descriptors.end(), leaked) ==
                calls[0].descriptors.end())
        << "descriptor " << leaked << " reached the opener";
    // Standard error must be in the list. This also shows that the list was really filled in, so
    // that the missing descriptor above is not just the result of an empty record.
    EXPECT_TRUE(std::find(calls[0].descriptors.begin(), calls[0].descriptors.end(), 2) != calls[0].descriptors.end());
    EXPECT_TRUE(wait_until_no_children());
}

// The return value and the last error are checked separately, because one SE_ERR_NOASSOC stands
// for several refusals: "print" comes with ERROR_NOT_SUPPORTED, "--manual" with
// ERROR_INVALID_PARAMETER.
struct RefusedCase {
    const char* name;
    const char* operation;
    const char* file;
    const char* parameters;
    const char* directory;
    std::intptr_t result;
    DWORD lastError;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class ShellExecuteRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ShellExecuteRefuses, WithAWin32FailureAndStartsNothing) {
    const RefusedCase& c = GetParam();
    StandInXdgOpen opener;
    // Clearing the last error first means that a code left by an earlier call cannot pass for the
    // one expected here.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(shell_code(ShellExecuteA(nullptr, c.operation, c.file, c.parameters, c.directory, SW_SHOWDEFAULT)),
              c.result);
    EXPECT_EQ(GetLastError(), c.lastError);
    EXPECT_TRUE(opener.Calls().empty());
    EXPECT_TRUE(wait_until_no_children());
}

// Apart from the thing being refused, each request is plain, so one reason decides the result. A
// null file and an empty one count alike as not found.
INSTANTIATE_TEST_SUITE_P(
    Requests, ShellExecuteRefuses,
    ::testing::Values(
        RefusedCase{"other_operation", "print", "https://a/", nullptr, nullptr, SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED},
        RefusedCase{"no_file", "open", nullptr, nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        RefusedCase{"empty_file", "open", "", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        RefusedCase{"parameters", "open", "https://a/", "--new-window", nullptr, SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED},
        RefusedCase{"working_folder", "open", "https://a/", nullptr, "/tmp", SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED},
        RefusedCase{"looks_like_an_option", "open", "--manual", nullptr, nullptr, SE_ERR_NOASSOC,
                    ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

// The return value is the same as for an unsupported request. Only the last error,
// ERROR_FILE_NOT_FOUND, tells the caller that the opener itself is missing.
TEST(ShellExecuteOpen, WithoutAnyXdgOpenFailsAsNoAssociation) {
    NoXdgOpenOnPath nothing;
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", "https://penrelay.example.org/", nullptr, nullptr, SW_SHOWDEFAULT);
    EXPECT_EQ(shell_code(result), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(wait_until_no_children());
}

}  // namespace
