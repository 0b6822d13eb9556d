// Writing values into settings files on disk: the one line that changes
// changes, everything else stays as it was.
#include "platform/platform.h"
#include "temp_folder.h"
#include "utf16_files.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// One row of a table: the file before, the three arguments of the write and the file after.
// ProfileWriteBack uses the same struct differently: there value is what a read must return, and
// after stays nullopt because the file has to end as it began. The char pointers own nothing, so
// what they point to must outlive the case.
struct WriteCase {
    const char* name;
    // Kept apart from an empty string, which stands for a file that exists with no bytes in it.
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;                   // nullptr removes the section
    const char* value;                 // nullptr removes the key
    std::optional<std::string> after;  // nullopt: still no file
};

// Lets googletest print a case by its name in a failure report instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    // Googletest builds a new fixture object for each case. The rows that start with no file
    // depend on finding none at the path.
    TempFolder folder;
};

// Makes a single call per case and compares the whole text of the file, so a line end, comment or
// blank line changed by mistake fails the case as surely as a wrong value.
TEST_P(ProfileWrite, ChangesOnlyThatKey) {
    const WriteCase& c = GetParam();
    const std::string path = folder.file("penrelay.INI");
    // With nullopt nothing is written, so the call meets a path that does not exist.
    if (c.before) write_text_file(path, *c.before);

    // An assertion rather than an expectation: after a failed call the comparison of the file
    // would only hide the error code printed here.
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str())) << GetLastError();
    // Removing a key from a missing file counts as success but must not create the file. Returning
    // here also keeps the empty optional from being dereferenced below.
    if (!c.after) {
        EXPECT_FALSE(std::filesystem::exists(path));
        return;
    }
    EXPECT_EQ(read_text_file(path), *c.after);
}

// Holds the kinds of line a write must carry over: comments before and inside a section, one of
// them indented, a key with blanks around its equals sign, a blank line between sections and a
// line that is no key. The blank line before [window] also shows where an added key goes: straight
// after BaudRate, not after the blank.
const std::string kKept =
    "; Penrelay settings\n"
    "[config]\n"
    "Port=COM1\n"
    "  ; the device is fast\n"
    "BaudRate = 115200\n"
    "\n"
    "[window]\n"
    "left=10\n"
    "a line that is no key\n"
    "# another comment style\n";

// The expected texts fix the layout rules. A new section is set off by a blank line unless the
// file is empty: "[other]\nx=1\n" gains "\n[config]\nPort=COM1\n", and a last line without a break
// gets one first. Added lines take the line end the file uses, be it LF, CR LF, CR CR LF or a lone
// CR, while a replaced line keeps its own. A replaced line loses the blanks around its equals sign
// and at its end, but keeps the file's spelling of the key. Removing a section also takes the
// comments inside it.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWrite,
    ::testing::Values(
        WriteCase{"missing_file_created", std::nullopt, "config", "Port", "COM1", "[config]\nPort=COM1\n"},
        WriteCase{"empty_file", "", "config", "Port", "COM1", "[config]\nPort=COM1\n"},
        WriteCase{"section_appended_after_others", "[other]\nx=1\n", "config", "Port", "COM1",
                  "[other]\nx=1\n\n[config]\nPort=COM1\n"},
        WriteCase{"last_line_without_break", "[other]\nx=1", "config", "Port", "COM1",
                  "[other]\nx=1\n\n[config]\nPort=COM1\n"},
        WriteCase{"value_replaced_rest_kept", kKept, "config", "Port", "COM2",
                  "; Penrelay settings\n[config]\nPort=COM2\n  ; the device is fast\nBaudRate = 115200\n\n"
                  "[window]\nleft=10\na line that is no key\n# another comment style\n"},
        WriteCase{"key_added_after_last_key_of_section", kKept, "config", "ScalingFactor", "5",
                  "; Penrelay settings\n[config]\nPort=COM1\n  ; the device is fast\nBaudRate = 115200\n"
                  "ScalingFactor=5\n\n[window]\nleft=10\na line that is no key\n# another comment style\n"},
        WriteCase{"spaced_key_rewritten", kKept, "config", "BaudRate", "9600",
                  "; Penrelay settings\n[config]\nPort=COM1\n  ; the device is fast\nBaudRate=9600\n\n"
                  "[window]\nleft=10\na line that is no key\n# another comment style\n"},
        WriteCase{"case_differs_file_spelling_kept", "[CONFIG]\nPORT=COM1\n", "config", "Port", "COM4",
                  "[CONFIG]\nPORT=COM4\n"},
        WriteCase{"key_added_to_empty_section", "[config]\n[other]\nx=1\n", "config", "Port", "COM1",
                  "[config]\nPort=COM1\n[other]\nx=1\n"},
        WriteCase{"crlf_file_stays_crlf", "[config]\r\nPort=COM1\r\n", "config", "BaudRate", "57600",
                  "[config]\r\nPort=COM1\r\nBaudRate=57600\r\n"},
        WriteCase{"cr_cr_lf_value_replaced", "[config]\r\r\nPort=COM1\r\r\nScalingFactor=4\r\r\n", "config",
                  "ScalingFactor", "5", "[config]\r\r\nPort=COM1\r\r\nScalingFactor=5\r\r\n"},
        WriteCase{"cr_cr_lf_key_added", "[config]\r\r\nPort=COM1\r\r\n", "config", "BaudRate", "9600",
                  "[config]\r\r\nPort=COM1\r\r\nBaudRate=9600\r\r\n"},
        WriteCase{"lone_cr_value_replaced", "[config]\rPort=COM1\rBaudRate=1\r", "config", "Port", "COM2",
                  "[config]\rPort=COM2\rBaudRate=1\r"},
        WriteCase{"lone_cr_section_added", "[other]\rx=1\r", "config", "Port", "COM1",
                  "[other]\rx=1\r\r[config]\rPort=COM1\r"},
        WriteCase{"blank_lines_of_lone_cr_kept", "[config]\r\rPort=COM1\r\r[other]\r", "config", "Port", "COM2",
                  "[config]\r\rPort=COM2\r\r[other]\r"},
        WriteCase{"mixed_line_ends_each_kept", "; note\n[config]\r\nPort=COM1\rBaudRate=1\r\r\n[other]\n", "config",
                  "Port", "COM2", "; note\n[config]\r\nPort=COM2\rBaudRate=1\r\r\n[other]\n"},
        WriteCase{"trailing_blanks_of_the_changed_line_go", "[config]\nPort=COM1 \t\r\r\nBaudRate=1  \n", "config",
                  "Port", "COM2", "[config]\nPort=COM2\r\r\nBaudRate=1  \n"},
        WriteCase{"utf8_byte_order_mark_kept", kUtf8Bom + "[config]\r\nPort=COM1\r\n", "config", "Port", "COM2",
                  kUtf8Bom + "[config]\r\nPort=COM2\r\n"},
        WriteCase{"utf8_byte_order_mark_section_added", kUtf8Bom + "[other]\nx=1\n", "config", "Port", "COM1",
                  kUtf8Bom + "[other]\nx=1\n\n[config]\nPort=COM1\n"},
        WriteCase{"utf16le_value_replaced", utf16le(u"; \u00e9t\u00e9 \U0001F600\r\n[config]\r\nPort=COM1\r\n"),
                  "config", "Port", "COM2", utf16le(u"; \u00e9t\u00e9 \U0001F600\r\n[config]\r\nPort=COM2\r\n")},
        WriteCase{"utf16le_key_added", utf16le(u"[config]\r\nPort=COM1\r\n"), "config", "BaudRate", "9600",
                  utf16le(u"[config]\r\nPort=COM1\r\nBaudRate=9600\r\n")},
        WriteCase{"utf16le_section_added", utf16le(u"[other]\nx=1\n"), "config", "Port", "COM1",
                  utf16le(u"[other]\nx=1\n\n[config]\nPort=COM1\n")},
        WriteCase{"utf16le_only_the_mark", utf16le(u""), "config", "Port", "COM1", utf16le(u"[config]\nPort=COM1\n")},
        WriteCase{"utf16be_value_replaced", utf16be(u"[config]\r\nPort=COM1\r\nBaudRate=1\r\n"), "config", "Port",
                  "COM2", utf16be(u"[config]\r\nPort=COM2\r\nBaudRate=1\r\n")},
        // The "A" functions speak UTF-8 on Linux, so a value reaches a UTF-16 file as UTF-16.
        WriteCase{"utf16le_value_from_utf8", utf16le(u"[config]\r\nPort=COM1\r\n"), "config", "Port",
                  "/dev/serial/by-id/\xC3\xA9t\xC3\xA9",
                  utf16le(u"[config]\r\nPort=/dev/serial/by-id/\u00e9t\u00e9\r\n")},
        WriteCase{"utf16le_unpaired_surrogate_and_odd_byte_kept",
                  utf16le(std::u16string(u"; ") + char16_t(0xD800) + u"\r\n[config]\r\nPort=COM1\r\n") + "\x01",
                  "config", "Port", "COM2",
                  utf16le(std::u16string(u"; ") + char16_t(0xD800) + u"\r\n[config]\r\nPort=COM2\r\n") + "\x01"},
        WriteCase{"empty_value", "[config]\nPort=COM1\n", "config", "Port", "", "[config]\nPort=\n"},
        WriteCase{"only_first_of_two_keys", "[config]\nPort=A\nPort=B\n", "config", "Port", "C",
                  "[config]\nPort=C\nPort=B\n"},
        WriteCase{"key_removed", "[config]\nPort=COM1\nBaudRate=1\n", "config", "Port", nullptr,
                  "[config]\nBaudRate=1\n"},
        WriteCase{"section_removed", "[a]\nx=1\n[config]\nPort=COM1\n; note\n[b]\ny=2\n", "config", nullptr, nullptr,
                  "[a]\nx=1\n[b]\ny=2\n"},
        WriteCase{"removal_from_missing_file_creates_nothing", std::nullopt, "config", "Port", nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts without a file, so the first write creates both file and section. The later keys each go
// after the last one, which makes the order in the file the order of the calls.
TEST(ProfileRoundTrip, SettingsWrittenInOrderReadBack) {
    TempFolder folder;
    TIniFile ini(folder.file("penrelay.INI"));
    ini.WriteString("config", "Port", "COM1");
    ini.WriteString("config", "BaudRate", "57600");
    ini.WriteString("config", "ScalingFactor", "1");
    EXPECT_EQ(read_text_file(ini.FileName), "[config]\nPort=COM1\nBaudRate=57600\nScalingFactor=1\n");
    // The default is empty, so a key that was not found could not pass for the stored value.
    EXPECT_EQ(ini.ReadString("config", "BaudRate", ""), "57600");
}

// The limit on length belongs to reading, not to writing: all 3000 characters reach the file, and
// a read gives back the first 2047.
TEST(ProfileRoundTrip, ValueOf3000CharactersIsStoredWhole) {
    TempFolder folder;
    TIniFile ini(folder.file("penrelay.INI"));
    const std::string value(3000, 'v');
    ini.WriteString("config", "Port", value);
    EXPECT_EQ(read_text_file(ini.FileName), "[config]\nPort=" + value + "\n");
    EXPECT_EQ(ini.ReadString("config", "Port", ""), value.substr(0, 2047));
}

// What a file gives is written back without complaint and without a change:
// a carriage return or a byte order mark in the file must not make the
// program's write at exit fail, nor a value longer than a read gives, which
// keeps its end.
class ProfileWriteBack : public ProfileWrite {};

// Of these 3000 characters a read gives 2047, so 953 stay unseen by the program. The shortened
// copies are named constants because WriteCase holds only a pointer; c_str() of a temporary
// substring would dangle.
const std::string kLongValue(3000, 'p');
const std::string kLongValueAsRead = kLongValue.substr(0, 2047);
// The shortest value that is cut: 2048 characters, of which a read drops just the last.
const std::string kOneTooLong(2048, 'q');
const std::string kOneTooLongAsRead = kOneTooLong.substr(0, 2047);
// The longest value that a read still gives whole, on the other side of the same border.
const std::string kLongestRead(2047, 'r');

// Reads a value and writes the very same one back, then expects every byte of the file as before.
// This differs from ProfileWrite, where a changed value tidies its line: here the quotes, the
// blanks around the key and the trailing blanks must survive, as must the end of a value that the
// read cut.
TEST_P(ProfileWriteBack, ValueReadIsWrittenBackUnchanged) {
    const WriteCase& c = GetParam();
    const std::string path = folder.file("penrelay.INI");
    // Dereferenced without a check, so each row of this suite must supply a file.
    write_text_file(path, *c.before);
    TIniFile ini(path);
    // The default differs from every expected value, so a key that is not found shows up in the
    // next line.
    const std::string value = ini.ReadString(c.section, c.key, "default");
    EXPECT_EQ(value, c.value);
    // WriteString reports a refused write by throwing, so this catches a write-back that was
    // turned down.
    ASSERT_NO_THROW(ini.WriteString(c.section, c.key, value));
    EXPECT_EQ(read_text_file(path), *c.before);
}

// The value column gives the text as read, without the quotes or outer blanks of the file: "  Port
// =  COM1" reads as "COM1", and the quoted " COM1 " keeps its inner blanks.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteBack,
    ::testing::Values(WriteCase{"cr_cr_lf", "[config]\r\r\nPort=COM1\r\r\nScalingFactor=4\r\r\n", "config",
                                "ScalingFactor", "4", std::nullopt},
                      WriteCase{"lone_cr", "[config]\rPort=COM1\r", "config", "Port", "COM1", std::nullopt},
                      WriteCase{"trailing_blanks", "[config]\nPort=COM1 \t \r\r\n", "config", "Port", "COM1",
                                std::nullopt},
                      WriteCase{"quoted", "[config]\nPort=\" COM1 \"\n", "config", "Port", " COM1 ", std::nullopt},
                      WriteCase{"spaced", "[config]\n  Port  =  COM1\n", "config", "Port", "COM1", std::nullopt},
                      WriteCase{"utf8_byte_order_mark", kUtf8Bom + "[config]\r\nPort=COM1\r\n", "config", "Port",
                                "COM1", std::nullopt},
                      WriteCase{"utf16le", utf16le(u"[config]\r\nPort=/dev/\u00e9\r\n"), "config", "Port",
                                "/dev/\xC3\xA9", std::nullopt},
                      WriteCase{"utf16be", utf16be(u"[config]\rPort=COM1\r"), "config", "Port", "COM1", std::nullopt},
                      WriteCase{"longer_than_a_read", "[config]\r\nPort=" + kLongValue + "\r\nBaudRate=1\r\n", "config",
                                "Port", kLongValueAsRead.c_str(), std::nullopt},
                      WriteCase{"longer_than_a_read_by_one", "[config]\nPort=" + kOneTooLong + "\n", "config", "Port",
                                kOneTooLongAsRead.c_str(), std::nullopt},
                      WriteCase{"as_long_as_a_read", "[config]\nPort=" + kLongestRead + "\n", "config", "Port",
                                kLongestRead.c_str(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A value cut at reading that the program then changed is written as it now is.
TEST(ProfileWriteBackChanged, LongValueChangedIsWritten) {
    TempFolder folder;
    const std::string path = folder.file("penrelay.INI");
    write_text_file(path, "[config]\nPort=" + kLongValue + "\n");
    TIniFile ini(path);
    // The read comes first on purpose: it puts the program in the state where it knows only the
    // first 2047 characters.
    ASSERT_EQ(ini.ReadString("config", "Port", ""), kLongValueAsRead);
    // COM2 is not the start of the stored value, so the line is replaced whole and nothing of the
    // 3000 characters may remain behind it.
    ini.WriteString("config", "Port", "COM2");
    EXPECT_EQ(read_text_file(path), "[config]\nPort=COM2\n");
}

// Encodings are never mixed in one file: text that UTF-16 cannot hold is
// refused for a UTF-16 file, and a file whose encoding is not known (UTF-16
// without its mark, which reads as bytes with NULs among them) takes no
// lines at all. The file is left as it was, and the program's write says so.
struct EncodingCase {
    const char* name;
    // Serves as both the starting content and the expected content, since a refused write changes
    // nothing.
    std::string before;
    const char* value;
};

std::ostream& operator<<(std::ostream& os, const EncodingCase& c) { return os << c.name; }

class ProfileWriteEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Tries the same write twice, through the API call and through TIniFile, and compares the file
// after each, so a damaged file can be traced to one of the two.
TEST_P(ProfileWriteEncoding, IsRefusedAndTheFileLeftAlone) {
    const EncodingCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("penrelay.INI");
    write_text_file(path, c.before);
    EXPECT_FALSE(WritePrivateProfileStringA("config", "Port", c.value, path.c_str()));
    // Read directly after the call, before file access or another call can set a different error.
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(read_text_file(path), c.before);
    try {
        TIniFile(path).WriteString("config", "Port", c.value);
        // Reached only if nothing was thrown. It records the failure and lets the test run on to
        // the last comparison.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The exception names the file but not the cause; the error code is checked only on the
        // direct call above.
        EXPECT_EQ(e.Message, "Unable to write to " + path);
    }
    EXPECT_EQ(read_text_file(path), c.before);
}

// The first row has a good file and a bad value, as \xFF never occurs in UTF-8. The others have a
// good value and a file without its mark. The last of them lacks the section [config], so
// appending a new section must be refused as well as changing a line.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteEncoding,
    ::testing::Values(EncodingCase{"value_not_utf8_for_utf16", utf16le(u"[config]\r\nPort=COM1\r\n"), "COM\xFF"},
                      EncodingCase{"utf16le_without_mark", utf16le_without_mark(u"[config]\r\nPort=COM1\r\n"), "COM2"},
                      EncodingCase{"utf16be_without_mark", utf16be_without_mark(u"[config]\r\nPort=COM1\r\n"), "COM2"},
                      EncodingCase{"utf16le_without_mark_other_section", utf16le_without_mark(u"[other]\nx=1\n"),
                                   "COM2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class ProfileRefusedWrite : public ::testing::TestWithParam<RefusedCase> {};

// Such a write would add lines of its own to the file, or could not be read back.
TEST_P(ProfileRefusedWrite, LeavesFileAlone) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("penrelay.INI");
    write_text_file(path, "[config]\nPort=COM1\n");
    // No row gets as far as a change, although the file already has the section and key that most
    // rows name.
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(read_text_file(path), "[config]\nPort=COM1\n");
}

// Written as given, "COM1\n[evil]" would become two lines and open a section of its own, "a=b"
// would give the line "a=b=1", whose first equals sign ends the key at "a", and ";Port" would turn
// the line into a comment.
INSTANTIATE_TEST_SUITE_P(Names, ProfileRefusedWrite,
                         ::testing::Values(RefusedCase{"line_break_in_value", "config", "Port", "COM1\n[evil]"},
                                           RefusedCase{"carriage_return_in_value", "config", "Port", "a\rb"},
                                           RefusedCase{"line_break_in_key", "config", "Po\nrt", "1"},
                                           RefusedCase{"equals_in_key", "config", "a=b", "1"},
                                           RefusedCase{"empty_key", "config", "", "1"},
                                           RefusedCase{"comment_key", "config", ";Port", "1"},
                                           RefusedCase{"bracket_in_section", "con]fig", "Port", "1"},
                                           RefusedCase{"null_section", nullptr, "Port", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
