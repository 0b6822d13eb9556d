// Where the program is, and where its settings file lies beside it.
#pragma once

#include <string>

// The running executable's full path. Raises Exception when the system
// cannot tell it.
std::string executable_path();

// The executable's path with its extension replaced by ".INI" (appended when
// the file name has none).
std::string settings_file_path(const std::string& executable);
