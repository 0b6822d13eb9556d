// The characters that end a folder's part of a path on this system. Not part
// of the Win32 subset: Windows takes "\", "/" and the drive's ":", POSIX only
// "/".
#pragma once

#include <string_view>

#if defined(_WIN32)
inline constexpr std::string_view FolderSeparators = "\\/:";
#else
inline constexpr std::string_view FolderSeparators = "/";
#endif
