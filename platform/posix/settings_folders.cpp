// The settings folders of the XDG base directories: relative entries in
// their variables are to be ignored.
#include "platform/settings_folders.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string with_separator(std::string folder) { return folder.ends_with("/") ? folder : folder + "/"; }

// Where the user's configuration goes: $XDG_CONFIG_HOME, else ~/.config of
// $HOME or, without it, of the user's entry in the password database.
std::string configuration_home() {
    const std::string chosen = environment("XDG_CONFIG_HOME");
    if (chosen.starts_with("/")) return chosen;
    std::string home = environment("HOME");
    if (!home.starts_with("/")) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
    }
    if (!home.starts_with("/")) return {};
    return with_separator(home) + ".config";
}

}  // namespace

std::string user_settings_folder() {
    const std::string home = configuration_home();
    return home.empty() ? home : with_separator(home) + "penrelay/";
}

std::string shared_settings_file(const std::string& name) {
    std::string folders = environment("XDG_CONFIG_DIRS");
    if (folders.empty()) folders = "/etc/xdg";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (!folder.starts_with("/")) continue;
        const std::string candidate = with_separator(folder) + "penrelay/" + name;
        if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return {};
}
