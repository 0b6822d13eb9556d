/*
 * Converts between text and integers and splits paths at the last folder separator. The path
 * functions work on the text alone and look at no disk.
 */
#include "vcl/SysUtils.h"

#include "platform/folder_separators.h"

#include <cstdint>

namespace {

int digit_value(char c, unsigned base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Gives 0 for a path without a separator, so the whole text is the file name and the folder part
// is empty.
std::size_t file_name_start(std::string_view path) {
    std::size_t sep = path.find_last_of(FolderSeparators);
    return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

int StrToInt(std::string_view text) {
    auto invalid = [text] { return EConvertError("'" + std::string(text) + "' is not a valid integer value"); };

    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches texts with no digits left to read: an empty one, a lone sign, "$" or "0x".
    if (i == n) throw invalid();

    // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
    // The limit holds for hexadecimal too: "$FFFFFFFF" is refused.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        int d = digit_value(text[i], base);
        if (d < 0) throw invalid();
        value = value * base + static_cast<unsigned>(d);
        // Checked after each digit, so value stays small enough that the next multiplication
        // cannot overflow 64 bits, however long the text is.
        if (value > limit) throw invalid();
    }
    return static_cast<int>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

std::string IntToStr(int value) { return std::to_string(value); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(file_name_start(path))); }

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, file_name_start(path))); }

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    std::size_t start = file_name_start(path);
    std::size_t dot = path.rfind('.');
    // A last dot before the file name belongs to a folder: with "/" as separator, "a.b/c" has its
    // dot at 1 and its name at 4, so the extension is appended.
    std::size_t cut = (dot == std::string_view::npos || dot < start) ? path.size() : dot;
    return std::string(path.substr(0, cut)) + std::string(extension);
}
