// Where the program is, and where its settings are kept.
#pragma once

#include "vcl/IniFiles.h"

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

// The settings of the program at `executable`: the file beside it
// (settings_file_path) wherever the user may write that folder, so that a
// copy in a folder of the user's own keeps them there. Where the user may
// not (an installed copy), a file of the same name in the user's settings
// folder (user_settings_folder, platform/settings_folders.h), with shared
// defaults: the rule that Windows applies to older programs whose folder the
// user cannot write. The defaults are the file an administrator gives every
// user (shared_settings_file), else the file beside the executable. Without
// a folder for the user, the file beside the executable.
SettingsFiles settings_files(const std::string& executable);

// Whether the folder can take the settings: whether the user may make files
// in it, as the system decides it (for root too: only a read-only file
// system stops root). Finds out by making a file there and removing it. A
// folder whose file system has no room left counts as writable: it is full,
// not read-only.
bool folder_writable(const std::string& folder);
