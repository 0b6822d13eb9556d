// GetModuleFileNameA for the running executable, from /proc/self/exe.
#include "platform/platform.h"
#include "platform/posix/last_error.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool executable_path(std::string& path) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return fail_with_errno();
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            path = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);  // may have been cut: try a larger buffer
    }
}

}  // namespace

// Only the executable itself (a null module) is known. Returns the length
// copied without the null. When the path does not fit, copies size-1
// characters and a null, returns size and sets ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module != nullptr) {
        fail_with(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (size == 0 || !fileName) {
        fail_with(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path;
    if (!executable_path(path)) return 0;
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        fail_with(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
