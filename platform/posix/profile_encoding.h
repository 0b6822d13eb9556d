// How a settings file is stored: its bytes as they are (the ANSI code page),
// UTF-8 behind a byte order mark, or UTF-16 behind its mark in either byte
// order, as Windows editors save it. The profile text is edited as 8-bit
// text whatever the file holds; the file is written back in its own form.
// Bytes with a NUL among them are no text of the code page (UTF-16 without
// its mark, as a rule): they are read as they are, and never written, since
// lines added in any encoding would mix two in one file.
//
// The "A" profile functions work in the ANSI code page, which on Linux we
// take to be UTF-8: a UTF-16 file's text is read as UTF-8 and the caller's
// UTF-8 goes into it as UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class ProfileEncoding { Bytes, Utf8Marked, Utf16LittleEndian, Utf16BigEndian, Unknown };

struct ProfileFile {
    ProfileEncoding encoding = ProfileEncoding::Bytes;
    std::string text;  // without the byte order mark; UTF-8 for a UTF-16 file
    // The odd last byte of a UTF-16 file, which is no character: kept as it was.
    std::string oddByte;
};

// Never fails. UTF-16 that is not well formed (a surrogate without its pair)
// is carried through the text in the way UTF-8 would write its code unit, so
// that it is written back as it was.
ProfileFile decode_profile_file(std::string_view bytes);

// The file's bytes; nothing when the text holds bytes that are not UTF-8 and
// the file is UTF-16 (the caller handed us something UTF-16 cannot hold), or
// when the file's encoding is not known.
std::optional<std::string> encode_profile_file(const ProfileFile& file);
