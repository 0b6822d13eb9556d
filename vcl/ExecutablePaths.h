// Where the program is, and where its settings file lies beside it.
#pragma once

#include <string>

// The running executable's full path. Raises Exception when the system
// cannot tell it.
std::string executable_path();

// For tests: makes executable_path() give `path`, as if the program ran from
// there (and kept its settings beside it); an empty path undoes it. Call it
// on the main thread while no window is open.
void set_executable_path_for_testing(std::string path);

// The executable's path with its extension replaced by ".INI" (appended when
// the file name has none).
std::string settings_file_path(const std::string& executable);
