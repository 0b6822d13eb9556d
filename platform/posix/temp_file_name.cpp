// GetTempFileNameA, which makes a new empty file in a folder, and
// DeleteFileA. Together they tell whether a folder can be written exactly as
// the system decides it: for root too, who may write anywhere but on a
// read-only file system.
#include "platform/platform.h"
#include "platform/posix/last_error.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned HighestNumber = 0xFFFF;  // the name has room for four hex digits

unsigned first_number() {
    static std::atomic<unsigned> counter{0};
    return (static_cast<unsigned>(::getpid()) + counter++) % HighestNumber + 1;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName) {
    if (pathName == nullptr || tempFileName == nullptr || unique != 0) {
        fail_with(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // <folder>/<prefix>: the part of every name tried that stays the same.
    std::string start = pathName[0] != '\0' ? pathName : ".";
    if (start.back() != '/') start.push_back('/');
    for (const char* p = prefixString; p != nullptr && *p != '\0' && p < prefixString + 3; ++p) start.push_back(*p);

    unsigned number = first_number();
    for (unsigned tried = 0; tried < HighestNumber; ++tried, number = number % HighestNumber + 1) {
        char name[16];
        std::snprintf(name, sizeof name, "%X.TMP", number);
        std::string path = start;
        path.append(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail_with_errno();
            return 0;
        }
        ::close(fd);
        std::memcpy(tempFileName, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return number;
    }
    fail_with(ERROR_FILE_EXISTS);
    return 0;
}

BOOL DeleteFileA(LPCSTR fileName) {
    if (fileName == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    if (::unlink(fileName) != 0) return fail_with_errno();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
