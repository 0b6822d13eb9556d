// GetFileAttributesA and CreateDirectoryA: whether a path is there and what
// it is, and new folders, which are made for their user alone.
#include "platform/platform.h"
#include "platform/posix/last_error.h"

#include <sys/stat.h>

DWORD GetFileAttributesA(LPCSTR fileName) {
    struct stat st {};
    if (fileName == nullptr) {
        fail_with(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (::stat(fileName, &st) != 0) {
        fail_with_errno();
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(LPCSTR pathName, void* /*securityAttributes*/) {
    if (pathName == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    // What a folder made for the user holds (settings) is nobody else's business.
    if (::mkdir(pathName, 0700) != 0) return fail_with_errno();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
