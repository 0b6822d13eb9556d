// The probe's names, pen<hex number>.TMP as GetTempFileNameA's, tried from a
// number of the moment on until one is free.
#include "platform/folder_probe.h"

#include "platform/folder_separators.h"
#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

constexpr unsigned HighestNumber = 0xFFFF;  // four hex digits

unsigned first_number() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The remainder is 0 to 0xFFFE, so the result is 1 to 0xFFFF. The counter sets apart calls
    // that read the same clock value.
    return (static_cast<unsigned>(now) + counter++) % HighestNumber + 1;
}

}  // namespace

bool can_make_file_in(const std::string& folder) {
    std::string start = folder.empty() ? "." : folder;
    // On Windows "C:" already ends in a separator and stays relative to that drive's current
    // folder.
    if (FolderSeparators.find(start.back()) == std::string::npos) start.push_back(FolderSeparators.front());
    start += "pen";
    unsigned number = first_number();
    // After 0xFFFF comes 1, so each number is tried at most once.
    for (unsigned tried = 0; tried < HighestNumber; ++tried, number = number % HighestNumber + 1) {
        char name[16];
        std::snprintf(name, sizeof name, "%X.TMP", number);
        switch (folder_probe::make_new_file(start + name)) {
        case folder_probe::NewFile::Made: SetLastError(ERROR_SUCCESS); return true;
        case folder_probe::NewFile::Taken: continue;
        // Only a taken name is worth another try; the reason stays in GetLastError for the caller.
        case folder_probe::NewFile::Failed: return false;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}
