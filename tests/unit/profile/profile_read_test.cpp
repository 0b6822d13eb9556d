// Reading values from settings files on disk.
#include "platform/platform.h"
#include "temp_folder.h"
#include "utf16_files.h"
#include "vcl/IniFiles.h"
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// Writes a settings file for each table row, reads one value with GetPrivateProfileStringA and
// again through TIniFile, and expects the same text from both. The rows cover line ends, byte
// order marks, blanks, quotes, letter case and the ways a key can be missing. A second fixture
// holds a value of 3000 characters to show where each reader cuts it. Expected error codes differ
// in places when the tests run on Wine.
struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    const char* section;
    const char* key;
    const char* defaultValue;
    std::string expected;
    bool found;  // false: the default was used
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ProfileRead : public ::testing::TestWithParam<ReadCase> {
protected:
    // GoogleTest builds a new fixture for each row, so no row sees a file written by another.
    TempFolder folder;
};

TEST_P(ProfileRead, GivesValueOrDefault) {
    const ReadCase& c = GetParam();
    const std::string path = folder.file("penrelay.INI");
    // A row with nullopt leaves the path without a file, while a row with an empty string makes an
    // empty file.
    if (c.file) write_text_file(path, *c.file);

    char buffer[2048];
    // With no zero bytes in the buffer beforehand, a missing closing null shows up as extra text.
    std::memset(buffer, 'x', sizeof buffer);
    // A value that neither outcome expects: a successful read has to set the error to 0 itself,
    // not just leave it alone.
    SetLastError(12345);
    DWORD n = GetPrivateProfileStringA(c.section, c.key, c.defaultValue, buffer, sizeof buffer, path.c_str());
    EXPECT_EQ(std::string(buffer), c.expected);
    // The count leaves out the closing null, so COM3 gives 4 and an empty value gives 0.
    EXPECT_EQ(n, c.expected.size());
    DWORD error = c.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    // The order of the tests matters: wine_differs is asked only when a default came from a file
    // that exists. A missing file must give ERROR_FILE_NOT_FOUND on Wine too.
    if (!c.found && c.file &&
        wine_differs("Wine leaves the last error at 0 when it gives the default from a file that exists"))
        error = ERROR_SUCCESS;
    EXPECT_EQ(GetLastError(), error);
    // The row with a null default passes an empty string here, and both readers must then give an
    // empty result.
    EXPECT_EQ(TIniFile(path).ReadString(c.section, c.key, c.defaultValue ? c.defaultValue : ""), c.expected);
}

// A value runs from the first equals sign to the end of the line, so Port=a=b gives a=b. Blanks
// around it go first, then one matching pair of quotes; blanks inside the quotes stay, so " COM3 "
// in quotes gives six characters. A single quote mark without its partner is part of the value. Of
// two equal keys the first wins, and a key that is present but empty gives an empty text, not the
// default.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileRead,
    ::testing::Values(
        ReadCase{"missing_file", std::nullopt, "config", "Port", "COM1", "COM1", false},
        ReadCase{"empty_file", "", "config", "Port", "COM1", "COM1", false},
        ReadCase{"no_section", "[other]\nPort=COM7\n", "config", "Port", "COM1", "COM1", false},
        ReadCase{"no_key", "[config]\nBaudRate=9600\n", "config", "Port", "COM1", "COM1", false},
        ReadCase{"present", "[config]\nPort=COM3\nBaudRate=9600\n", "config", "BaudRate", "57600", "9600", true},
        ReadCase{"empty_value_is_not_default", "[config]\nPort=\n", "config", "Port", "COM1", "", true},
        ReadCase{"blank_value_is_empty", "[config]\nPort=   \n", "config", "Port", "COM1", "", true},
        ReadCase{"section_case", "[CONFIG]\nPort=COM3\n", "config", "Port", "COM1", "COM3", true},
        ReadCase{"key_case", "[config]\nSCALINGfactor=5\n", "config", "ScalingFactor", "1", "5", true},
        ReadCase{"blanks_trimmed", "  [ config ]  \n\t Port \t=  COM3  \n", "config", "Port", "COM1", "COM3", true},
        ReadCase{"crlf_lines", "[config]\r\nPort=COM3\r\n", "config", "Port", "COM1", "COM3", true},
        ReadCase{"no_final_line_break", "[config]\nPort=COM3", "config", "Port", "COM1", "COM3", true},
        ReadCase{"cr_cr_lf_lines", "[config]\r\r\nScalingFactor=4\r\r\nPort=COM3\r\r\n", "config", "ScalingFactor", "1",
                 "4", true},
        ReadCase{"lone_cr_lines", "[other]\rPort=COM9\r[config]\rPort=COM3\rBaudRate=1\r", "config", "Port", "COM1",
                 "COM3", true},
        ReadCase{"mixed_line_ends", "[other]\nPort=COM9\r\n[config]\rBaudRate=1\nPort=COM3\r\r\n", "config", "Port",
                 "COM1", "COM3", true},
        ReadCase{"trailing_blanks_and_carriage_returns", "[config]  \r\r\nPort=COM3 \t \r\r\n", "config", "Port",
                 "COM1", "COM3", true},
        ReadCase{"utf8_byte_order_mark", kUtf8Bom + "[config]\r\nPort=COM3\r\n", "config", "Port", "COM1", "COM3",
                 true},
        ReadCase{"utf16le_byte_order_mark", utf16le(u"[config]\r\nPort=COM3\r\nBaudRate=9600\r\n"), "config",
                 "BaudRate", "57600", "9600", true},
        ReadCase{"utf16be_byte_order_mark", utf16be(u"[config]\r\nPort=COM3\r\n"), "config", "Port", "COM1", "COM3",
                 true},
        ReadCase{"utf16le_key_missing", utf16le(u"[config]\r\nPort=COM3\r\n"), "config", "BaudRate", "57600", "57600",
                 false},
        // Without its mark UTF-16 is taken for bytes, as the system takes it: no section is found.
        ReadCase{"utf16le_without_byte_order_mark", utf16le_without_mark(u"[config]\r\nPort=COM3\r\n"), "config",
                 "Port", "COM1", "COM1", false},
        ReadCase{"utf16be_without_byte_order_mark", utf16be_without_mark(u"[config]\r\nPort=COM3\r\n"), "config",
                 "Port", "COM1", "COM1", false},
        ReadCase{"utf16le_lone_cr_lines", utf16le(u"[config]\rPort=COM3\r"), "config", "Port", "COM1", "COM3", true},
        ReadCase{"double_quotes_removed", "[config]\nPort=\" COM3 \"\n", "config", "Port", "COM1", " COM3 ", true},
        ReadCase{"single_quotes_removed", "[config]\nPort='COM3'\n", "config", "Port", "COM1", "COM3", true},
        ReadCase{"unmatched_quote_kept", "[config]\nPort=\"COM3\n", "config", "Port", "COM1", "\"COM3", true},
        ReadCase{"equals_in_value", "[config]\nPort=a=b\n", "config", "Port", "COM1", "a=b", true},
        ReadCase{"key_only_in_other_section", "[config]\nBaudRate=1\n[other]\nPort=COM9\n", "config", "Port", "COM1",
                 "COM1", false},
        ReadCase{"key_before_any_section", "Port=COM9\n[config]\n", "config", "Port", "COM1", "COM1", false},
        ReadCase{"commented_out_key", "[config]\n;Port=COM9\n", "config", "Port", "COM1", "COM1", false},
        ReadCase{"first_of_two_keys", "[config]\nPort=COM4\nPort=COM5\n", "config", "Port", "COM1", "COM4", true},
        ReadCase{"text_after_header", "[config] ; main\nPort=COM4\n", "config", "Port", "COM1", "COM4", true},
        ReadCase{"default_trailing_blanks_removed", std::nullopt, "config", "Port", "COM1  ", "COM1", false},
        ReadCase{"null_default_is_empty", std::nullopt, "config", "Port", nullptr, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ProfileLongValue : public ::testing::Test {
protected:
    // The length of 3000 lies between the two limits tested below: too long for the 2047
    // characters of ReadString, short enough for a buffer of 4000.
    void SetUp() override { write_text_file(path, "[config]\nPort=" + std::string(3000, 'p') + "\n"); }
    // Must stay above path, whose initialiser calls folder.file: members are initialised in the
    // order they are declared.
    TempFolder folder;
    std::string path = folder.file("penrelay.INI");
};

TEST_F(ProfileLongValue, SmallBufferGetsSizeMinusOneAndMoreData) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // The size passed is 10 although the array has 16 bytes. Nine characters and the null fill
    // indexes 0 to 9, and the rest shows whether the call kept to the size.
    DWORD n = GetPrivateProfileStringA("config", "Port", "COM1", buffer, 10, path.c_str());
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(std::string(buffer), std::string(9, 'p'));
    EXPECT_EQ(GetLastError(), windows_or_wine<DWORD>(ERROR_MORE_DATA, ERROR_SUCCESS,
                                                     "Wine sets no ERROR_MORE_DATA for a value cut to the buffer"));
    EXPECT_EQ(buffer[10], 'x') << "wrote past the buffer";
}

TEST_F(ProfileLongValue, IniFileReadsUpTo2047Characters) {
    // Longer values are cut without an exception, so a caller of ReadString cannot tell from the
    // result that text was lost.
    EXPECT_EQ(TIniFile(path).ReadString("config", "Port", "COM1"), std::string(2047, 'p'));
}

TEST_F(ProfileLongValue, LargeBufferGetsItAll) {
    std::string buffer(4000, 'x');
    DWORD n = GetPrivateProfileStringA("config", "Port", "", buffer.data(), 4000, path.c_str());
    EXPECT_EQ(n, 3000u);
    // The 3001st character is the closing null, compared along with the value.
    EXPECT_EQ(buffer.substr(0, 3001), std::string(3000, 'p') + '\0');
}

TEST(ProfileReadArguments, BufferOfOneGetsOnlyTheNull) {
    TempFolder folder;
    char buffer[2] = {'x', 'x'};
    // The default would fit the rules but not the buffer: only the null is written, and the count
    // is 0, not the length of COM1.
    EXPECT_EQ(GetPrivateProfileStringA("config", "Port", "COM1", buffer, 1, folder.file("none.INI").c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

TEST(ProfileReadArguments, UnreadableFileGivesDefault) {
    TempFolder folder;  // a folder where a file is expected
    char buffer[16];
    // A path that exists but cannot be read as a file is treated like a missing one, and the
    // result is the 4 characters of COM1.
    EXPECT_EQ(GetPrivateProfileStringA("config", "Port", "COM1", buffer, sizeof buffer, folder.path().c_str()), 4u);
    EXPECT_STREQ(buffer, "COM1");
}

}  // namespace
