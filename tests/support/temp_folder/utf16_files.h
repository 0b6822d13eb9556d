// Settings files as Windows editors save them: UTF-16 with its byte order
// mark, little- or big-endian, for tables of file contents; and UTF-16 as
// some other programs leave it, without the mark.
#pragma once

#include <string>

inline std::string utf16_bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : std::u16string(1, u'\uFEFF') + text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

inline std::string utf16le(const std::u16string& text) { return utf16_bytes(text, false); }
inline std::string utf16be(const std::u16string& text) { return utf16_bytes(text, true); }

inline std::string utf16le_without_mark(const std::u16string& text) { return utf16le(text).substr(2); }
inline std::string utf16be_without_mark(const std::u16string& text) { return utf16be(text).substr(2); }

inline const std::string kUtf8Bom = "\xEF\xBB\xBF";
