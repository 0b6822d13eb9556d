// The last-error value of the POSIX layer, and the one place where an errno
// becomes a Win32 error code.
#pragma once

#include "platform/platform.h"

DWORD win32_error_from_errno(int error);

// Sets the last error from errno (or from the given errno value) and returns
// FALSE, so that a failing call can end with `return fail_with_errno();`.
BOOL fail_with_errno();
BOOL fail_with_errno(int error);
BOOL fail_with(DWORD win32Error);
