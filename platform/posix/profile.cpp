// GetPrivateProfileStringA and WritePrivateProfileStringA over a plain file.
// Every call reads the file afresh and every write replaces it on disk at once,
// as the program expects: nothing is cached between calls.
#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/profile_encoding.h"
#include "platform/posix/profile_text.h"
#include "platform/posix/whole_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

DWORD copy_out(std::string_view text, LPSTR returned, DWORD size) {
    std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(returned, text.data(), n);
    returned[n] = '\0';
    SetLastError(n < text.size() ? ERROR_MORE_DATA : ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

std::string_view without_trailing_blanks(LPCSTR text) {
    std::string_view s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Reads one value, from a file in any of the encodings of profile_encoding.h;
// the listing forms (a null section or key) are not offered.
// Returns the characters copied without the terminating null: at most size-1,
// with ERROR_MORE_DATA when the value was cut. A missing file, section or key
// copies the default (trailing blanks removed) and sets ERROR_FILE_NOT_FOUND.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
    if (!returned || size == 0) {
        fail_with(ERROR_INVALID_PARAMETER);
        return 0;
    }
    returned[0] = '\0';
    if (!section || !key) {
        if (size > 1) returned[1] = '\0';
        fail_with(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!fileName) {
        fail_with(ERROR_INVALID_PARAMETER);
        return 0;
    }

    std::string contents;
    if (read_whole_file(fileName, contents) == 0) {
        if (auto value = ProfileText(decode_profile_file(contents).text).value(section, key))
            return copy_out(*value, returned, size);
    }
    DWORD copied = copy_out(without_trailing_blanks(defaultValue), returned, size);
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_FILE_NOT_FOUND);
    return copied;
}

// Sets a key (a null value removes it; a null key removes the whole section),
// creating the file and the section as needed, and replaces the file on disk
// before returning, in the file's own encoding and line ends. Names and values
// that could not be read back as written (line breaks, a ']' in a section
// name, an '=' in a key) are refused with ERROR_INVALID_PARAMETER, and text
// that is not UTF-8 for a UTF-16 file, or any change of a file whose encoding
// is not known (profile_encoding.h), with ERROR_NO_UNICODE_TRANSLATION; the
// file is then left alone.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || !fileName) return fail_with(ERROR_INVALID_PARAMETER);
    if (!profile_section_writable(section) || (key && !profile_key_writable(key)) ||
        (value && !profile_value_writable(value)))
        return fail_with(ERROR_INVALID_PARAMETER);

    std::string contents;
    int err = read_whole_file(fileName, contents);
    if (err == ENOENT)
        contents.clear();
    else if (err)
        return fail_with_errno(err);

    ProfileFile file = decode_profile_file(contents);
    ProfileText text(file.text);
    if (!key)
        text.remove_section(section);
    else if (!value)
        text.remove_key(section, key);
    else
        text.set(section, key, value);
    // A removal that finds nothing to remove leaves the file, or its absence, alone.
    if ((!key || !value) && text.text() == file.text) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    file.text = text.text();
    const auto bytes = encode_profile_file(file);
    if (!bytes) return fail_with(ERROR_NO_UNICODE_TRANSLATION);
    if (int werr = replace_whole_file(fileName, *bytes)) return fail_with_errno(werr);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
