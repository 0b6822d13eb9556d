#include "vcl/ExecutablePaths.h"

#include "platform/debug_log.h"
#include "platform/platform.h"
#include "platform/system_error_text.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstdlib>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

std::string& path_for_testing() {
    static std::string path;
    return path;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

#if defined(_WIN32)

std::string user_folder() {
    const std::string local = environment("LOCALAPPDATA");
    return local.empty() ? local : local + "\\Penrelay\\";
}

std::string shared_defaults(const std::string& beside) { return beside; }

#else

// Where the user's configuration goes, as the XDG base directories have it:
// a relative $XDG_CONFIG_HOME is to be ignored.
std::string configuration_home() {
    const std::string chosen = environment("XDG_CONFIG_HOME");
    if (chosen.starts_with("/")) return chosen;
    std::string home = environment("HOME");
    if (!home.starts_with("/")) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
    }
    if (!home.starts_with("/")) return {};
    return home + (home.ends_with("/") ? "" : "/") + ".config";
}

std::string user_folder() {
    std::string home = configuration_home();
    if (home.empty()) return home;
    if (!home.ends_with("/")) home += '/';
    return home + "penrelay/";
}

// The settings an administrator gives every user of an installed copy, as
// the XDG base directories have it: penrelay/NAME in the first folder of
// $XDG_CONFIG_DIRS (/etc/xdg when unset) that has one; relative entries are
// to be ignored. Else the file beside the executable, the place that older
// versions read and that is still honoured.
std::string shared_defaults(const std::string& beside) {
    std::string folders = environment("XDG_CONFIG_DIRS");
    if (folders.empty()) folders = "/etc/xdg";
    const std::string name = ExtractFileName(beside);
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (!folder.starts_with("/")) continue;
        if (!folder.ends_with("/")) folder += '/';
        const std::string candidate = folder + "penrelay/" + name;
        if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return beside;
}

#endif

}  // namespace

void set_executable_path_for_testing(std::string path) { path_for_testing() = std::move(path); }

std::string executable_path() {
    if (!path_for_testing().empty()) return path_for_testing();
    std::string buffer(260, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw Exception("Cannot find the program's own file (system error " +
                            IntToStr(static_cast<int>(GetLastError())) + ")");
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // cut short: the path is longer
    }
}

std::string settings_file_path(const std::string& executable) { return ChangeFileExt(executable, ".INI"); }

std::string user_settings_folder() { return user_folder(); }

bool folder_writable(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    std::string probe(std::max<std::size_t>(MAX_PATH, where.size() + 16), '\0');
    if (GetTempFileNameA(where.c_str(), "pen", 0, probe.data()) == 0) return false;
    DeleteFileA(probe.c_str());
    return true;
}

namespace {

void say_settings(const std::string& text) { debug_log::write(debug_log::Settings, text); }

}  // namespace

SettingsFiles settings_files(const std::string& executable) {
    const std::string beside = settings_file_path(executable);
    const std::string folder = ExtractFilePath(beside);
    if (folder_writable(folder)) {
        say_settings("the file beside the executable, " + beside + ": its folder is writable");
        return {beside, {}};
    }
    // Right after the probe that failed, while its cause is the last error.
    const std::string why = debug_log::on(debug_log::Settings) ? last_error_text() : std::string();
    const std::string userFolder = user_settings_folder();
    if (userFolder.empty()) {
        say_settings("the file beside the executable, " + beside + ", although its folder " + folder +
                     " is not writable (" + why + "): there is no per-user settings folder");
        return {beside, {}};
    }
    const std::string own = userFolder + ExtractFileName(beside);
    const std::string defaults = shared_defaults(beside);
    say_settings("the per-user file " + own + ": the executable's folder " + folder + " is not writable (" + why +
                 "); " + defaults + " gives the defaults while " + own + " does not exist");
    return {own, defaults};
}
