// Our layer opens existing devices only: the other dispositions, which would
// create files on Windows, are refused.
#include "open_device.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(Open, OpensOnlyWhatExists) {
    const fs::path path = fs::temp_directory_path() / ("penrelay-open-" + std::to_string(::getpid()));
    for (DWORD disposition : {DWORD(1) /* CREATE_NEW */, DWORD(2) /* CREATE_ALWAYS */, DWORD(4) /* OPEN_ALWAYS */}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
