// The mutex handles of mutex.cpp, for CloseHandle.
#pragma once

#include "platform/platform.h"

bool is_named_mutex(HANDLE handle);
// Closes a handle made by CreateMutexA; ERROR_INVALID_HANDLE for any other.
BOOL close_named_mutex(HANDLE handle);
