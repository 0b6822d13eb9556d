// The settings folder of a program whose own folder the user may not write:
// the user's local application data, as Windows' own rule for such programs
// has it.
#include "platform/settings_folders.h"

#include <cstdlib>

std::string user_settings_folder() {
    const char* local = std::getenv("LOCALAPPDATA");
    return local != nullptr && local[0] != '\0' ? std::string(local) + "\\Penrelay\\" : std::string();
}

std::string shared_settings_file(const std::string&) { return {}; }
