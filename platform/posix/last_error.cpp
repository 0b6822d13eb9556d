#include "platform/posix/last_error.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
// The errno that last_error was made from; 0 when it was set otherwise. Win32
// codes are coarser (EACCES and EBUSY are both ERROR_ACCESS_DENIED), and the
// user is owed the system's own reason.
thread_local int last_errno = 0;

// The errno a code stands for when none was kept: the first that maps to it.
int errno_for(DWORD code) {
    for (int error = 1; error < 256; ++error)
        if (win32_error_from_errno(error) == code) return error;
    return 0;
}
}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) {
    last_error = code;
    last_errno = 0;
}

std::string last_error_text() {
    if (last_error == ERROR_SUCCESS) return "no error";
    const int error = last_errno != 0 ? last_errno : errno_for(last_error);
    if (error == 0) return "system error " + std::to_string(last_error);
    return std::strerror(error);
}

DWORD win32_error_from_errno(int error) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK: return ERROR_ACCESS_DENIED;  // held by another opener
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_INVALID_FUNCTION;
    case ENXIO:
    case ENODEV: return ERROR_FILE_NOT_FOUND;
    case EIO: return ERROR_GEN_FAILURE;
    case EINTR: return ERROR_OPERATION_ABORTED;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    default: return ERROR_GEN_FAILURE;
    }
}

BOOL fail_with_errno(int error) {
    SetLastError(win32_error_from_errno(error));
    last_errno = error;
    return FALSE;
}
BOOL fail_with_errno() { return fail_with_errno(errno); }

BOOL fail_with(DWORD win32Error) {
    SetLastError(win32Error);
    return FALSE;
}
