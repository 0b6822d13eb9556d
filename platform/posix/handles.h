// CloseHandle serves every kind of handle the POSIX layer gives out (serial
// devices, named mutexes, ...). Each kind keeps its own objects and tells
// CloseHandle how to recognise and close one of its handles.
//
// Adding a kind: in the file that makes the handles, at namespace scope,
//
//     const bool registered = register_handle_kind({"named mutex", &is_named_mutex, &close_named_mutex});
//
// `owns` answers whether a handle is a live one of this kind; `close` releases
// it and returns TRUE, or FALSE with the last error set (fail_with_errno). A
// handle that no kind owns fails with ERROR_INVALID_HANDLE. Handles of
// different kinds must never be equal: the address of the kind's own object
// makes a good handle. On success CloseHandle leaves the last error as it was,
// so a caller that closes a device after a failure still reads that failure.
#pragma once

#include "platform/platform.h"

struct HandleKind {
    const char* name;
    bool (*owns)(HANDLE handle);
    BOOL (*close)(HANDLE handle);
};

// Safe to call during static initialisation and from any thread. Returns
// true, for the namespace-scope idiom above.
bool register_handle_kind(const HandleKind& kind);
