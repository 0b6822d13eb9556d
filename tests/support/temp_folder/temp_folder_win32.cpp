// TempFolder for Windows: a folder of a name no one else has under
// GetTempPath.
#include "temp_folder.h"

#include "platform/platform.h"

#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder() {
    char base[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << base << "penrelay-test-" << GetCurrentProcessId() << "-" << std::hex << random();
        // CreateDirectoryA fails if the name exists: the folder is ours alone.
        if (CreateDirectoryA(name.str().c_str(), nullptr)) {
            path_ = name.str();
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot make a folder under " + std::string(base));
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
