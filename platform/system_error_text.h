// The system's own words for the calling thread's last error (the one that
// GetLastError gives). Not part of the Win32 subset: on Windows they are
// FormatMessageA's text for the code; on POSIX those of the errno that the
// code was made from, which tell more than the code does ("Device or
// resource busy" and "Permission denied" are both ERROR_ACCESS_DENIED).
// Call it before any other call of the platform layer on that thread.
#pragma once

#include <string>

#if defined(_WIN32)

#include "platform/platform.h"

inline std::string last_error_text() {
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string words(text, length);
    // Windows ends its texts with a full stop and a line break.
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == '.' || words.back() == ' '))
        words.pop_back();
    return words.empty() ? "system error " + std::to_string(code) : words;
}

#else

std::string last_error_text();

#endif
