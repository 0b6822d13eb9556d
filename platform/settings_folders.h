// Where this system keeps a program's settings apart from the program
// itself: the user's own folder for them, and the files an administrator
// gives every user. Not part of the Win32 subset: on Windows the folder is
// %LOCALAPPDATA%\Penrelay; on Linux the XDG base directories say where.
#pragma once

#include <string>

// The folder for this user's settings of the program, with the separator
// after it: on Linux $XDG_CONFIG_HOME/penrelay/ (~/.config/penrelay/ by
// default), on Windows %LOCALAPPDATA%\Penrelay\. Empty when the system tells
// no place for it.
std::string user_settings_folder();

// The settings file named `name` that an administrator gives every user of
// an installed copy: on Linux penrelay/NAME in the first folder of
// $XDG_CONFIG_DIRS (/etc/xdg when unset) that has one. Empty when there is
// none, and always on Windows.
std::string shared_settings_file(const std::string& name);
