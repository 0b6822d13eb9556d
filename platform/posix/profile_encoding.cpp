/*
 * Turns a settings file's raw bytes into 8-bit text for editing and the edited text back into
 * bytes of the same form. Decoding picks the form from the leading mark and strips it; encoding
 * puts the mark back. UTF-16 passes through a pair of converters that mirror each other, so text
 * nobody edited comes back byte for byte. The form and a leftover odd byte travel in the
 * ProfileFile, so the object that decoding returned has to be the one handed to encoding, with its
 * text changed in place.
 */
#include "platform/posix/profile_encoding.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleMark = "\xFF\xFE";
constexpr std::string_view Utf16BigMark = "\xFE\xFF";

bool big_endian(ProfileEncoding e) { return e == ProfileEncoding::Utf16BigEndian; }

// Writes one code point in one to four bytes, lead byte first. U+20AC takes the three-byte branch:
// 0xE0|2, 0x80|2, 0x80|0x2C, so E2 82 AC. Surrogates are not refused here, which the
// lone-surrogate case of utf16_to_utf8 relies on.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string utf16_to_utf8(std::string_view bytes, bool bigEndian) {
    // Reads the i-th code unit. The casts to unsigned char keep bytes from 0x80 up from
    // sign-extending into the upper half: little-endian 3D D8 gives 0xD83D.
    auto unit = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as lone. D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (is_high_surrogate(u) && i + 1 < units && is_low_surrogate(unit(i + 1))) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            // The low half is used up; without this step it would be written a second time as a
            // lone surrogate.
            ++i;
        } else {
            append_utf8(out, u);  // a lone surrogate too, as its three bytes
        }
    }
    return out;
}

// The next character of UTF-8 text (a lone surrogate's three bytes allowed,
// so that what decoding carried comes back); nothing for bytes that are not UTF-8.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at) {
    // Needs at < text.size(). The position moves past the character on success and stays where it
    // was on failure.
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes. Longer spellings of smaller values are
    // refused: C0 80 decodes to 0, below 0x80.
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (b & 0x3F);
    }
    // Four bytes can spell values up to 0x1FFFFF, so the Unicode limit needs its own test: F4 90
    // 80 80 is 0x110000 and is refused.
    if (c < least || c > 0x10FFFF) return std::nullopt;
    at += static_cast<std::size_t>(length);
    return c;
}

std::optional<std::string> utf8_to_utf16(std::string_view text, bool bigEndian) {
    std::string out;
    // Enough for any input: one UTF-8 byte becomes at most two bytes, and the longer sequences do
    // not grow.
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = next_utf8(text, at);
        // One bad sequence drops the whole result, so the caller gets no half-converted text.
        if (!c) return std::nullopt;
        if (*c < 0x10000) {
            put(*c);
        } else {
            // The reverse of the joining in utf16_to_utf8: U+1F600 less 0x10000 is 0xF600, whose
            // top ten bits give D83D and whose low ten give DE00.
            put(0xD800 + ((*c - 0x10000) >> 10));
            put(0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace

ProfileFile decode_profile_file(std::string_view bytes) {
    ProfileFile file;
    if (bytes.starts_with(Utf8Mark)) {
        file.encoding = ProfileEncoding::Utf8Marked;
        file.text = bytes.substr(Utf8Mark.size());
    } else if (bytes.starts_with(Utf16LittleMark) || bytes.starts_with(Utf16BigMark)) {
        file.encoding =
            bytes.starts_with(Utf16BigMark) ? ProfileEncoding::Utf16BigEndian : ProfileEncoding::Utf16LittleEndian;
        bytes.remove_prefix(2);
        // Five bytes after the mark make two units and one byte left over. That byte is set aside
        // so the converter sees whole units.
        if (bytes.size() % 2 != 0) file.oddByte = bytes.substr(bytes.size() - 1);
        file.text = utf16_to_utf8(bytes.substr(0, bytes.size() - file.oddByte.size()), big_endian(file.encoding));
    } else {
        file.text = bytes;
        // This test is for files without a mark only, as UTF-16 text is full of NUL bytes. An
        // empty file stays Bytes and can be written.
        if (bytes.find('\0') != std::string_view::npos) file.encoding = ProfileEncoding::Unknown;
    }
    return file;
}

std::optional<std::string> encode_profile_file(const ProfileFile& file) {
    switch (file.encoding) {
    case ProfileEncoding::Bytes: return file.text;
    case ProfileEncoding::Unknown: return std::nullopt;
    case ProfileEncoding::Utf8Marked: return std::string(Utf8Mark) + file.text;
    case ProfileEncoding::Utf16LittleEndian:
    case ProfileEncoding::Utf16BigEndian: break;
    }
    const bool big = big_endian(file.encoding);
    auto units = utf8_to_utf16(file.text, big);
    if (!units) return std::nullopt;
    // The odd byte goes last again, behind any text added since decoding; anywhere earlier it
    // would shift every unit after it by one byte.
    return std::string(big ? Utf16BigMark : Utf16LittleMark) + *units + file.oddByte;
}
