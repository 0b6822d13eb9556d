#include "vcl/ExecutablePaths.h"

#include "platform/debug_log.h"
#include "platform/folder_probe.h"
#include "platform/platform.h"
#include "platform/settings_folders.h"
#include "platform/system_error_text.h"
#include "vcl/SysUtils.h"

namespace {

std::string& path_for_testing() {
    static std::string path;
    return path;
}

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

bool folder_writable(const std::string& folder) {
    if (can_make_file_in(folder)) return true;
    // A full file system is no read-only one: its folder stays the place of
    // the settings, whose write then says that it failed and keeps the old
    // file, rather than moving them to a file that is ignored once there is
    // room again.
    return GetLastError() == ERROR_DISK_FULL;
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
    // What an administrator gives every user, else the file shipped beside
    // the executable, which older versions read and which is still honoured.
    std::string defaults = shared_settings_file(ExtractFileName(beside));
    if (defaults.empty()) defaults = beside;
    if (debug_log::on(debug_log::Settings)) {
        const bool ownExists = GetFileAttributesA(own.c_str()) != INVALID_FILE_ATTRIBUTES;
        say_settings("the per-user file " + own + ": the executable's folder " + folder + " is not writable (" + why +
                     "); " +
                     (ownExists ? own + " exists, so the defaults " + defaults + " are not read"
                                : defaults + " gives the defaults while " + own + " does not exist"));
    }
    return {own, defaults};
}
