// The probe of a folder: CreateFileA of a new name, deleted by the system
// when its handle is closed, so that no probe is left even when the program
// ends in between.
#include "platform/folder_probe.h"

#include "platform/platform.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr unsigned HighestNumber = 0xFFFF;  // four hex digits, as GetTempFileNameA's

unsigned first_number() {
    static std::atomic<unsigned> counter{0};
    return (static_cast<unsigned>(GetCurrentProcessId()) + counter++) % HighestNumber + 1;
}

}  // namespace

bool can_make_file_in(const std::string& folder) {
    std::string start = folder.empty() ? "." : folder;
    if (start.back() != '\\' && start.back() != '/') start.push_back('\\');
    start += "pen";
    unsigned number = first_number();
    for (unsigned tried = 0; tried < HighestNumber; ++tried, number = number % HighestNumber + 1) {
        char name[16];
        std::snprintf(name, sizeof name, "%X.TMP", number);
        const std::string path = start + name;
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            SetLastError(ERROR_SUCCESS);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}
