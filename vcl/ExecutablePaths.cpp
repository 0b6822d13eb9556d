#include "vcl/ExecutablePaths.h"

#include "platform/platform.h"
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
