// Whether this user may make files in a folder, as the system decides it,
// found out by making one. Not part of the Win32 subset: on Windows it is
// CreateFileA of a new file that goes when its handle is closed (the real
// thing, where GetTempFileNameA under Wine may give a name without making
// the file); on POSIX an exclusive open(O_CREAT) and unlink.
#pragma once

#include <string>

// Makes an empty file of a name of its own in `folder` (the current folder
// when empty) and removes it. False when no file could be made there, with
// the reason in GetLastError, the same a write of a file there would meet:
// ERROR_ACCESS_DENIED where the user may not write, ERROR_WRITE_PROTECT on
// a read-only file system (POSIX), ERROR_DISK_FULL where there is no room
// for one more file, ERROR_PATH_NOT_FOUND without the folder.
bool can_make_file_in(const std::string& folder);

namespace folder_probe {

enum class NewFile { Made, Taken, Failed };

// Each system's part: makes the file `path` where no file of that name is,
// and removes it again. Taken when the name is in use; Failed with the
// reason in GetLastError.
NewFile make_new_file(const std::string& path);

}  // namespace folder_probe
