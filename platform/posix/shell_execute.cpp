// ShellExecuteA over the desktop's opener, xdg-open.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/last_error.h"

extern char** environ;

namespace {

// Any value above 32 means success to a Win32 caller.
constexpr INT kStarted = 33;

HINSTANCE shell_result(INT code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

HINSTANCE shell_failure(INT code, DWORD lastError) {
    SetLastError(lastError);
    return shell_result(code);
}

bool is_empty(LPCSTR text) { return text == nullptr || *text == '\0'; }

// The opener runs on after we have returned; a thread of its own waits for
// it, so that it leaves no zombie behind.
void reap_later(pid_t pid) {
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the finished opener stays a zombie until we exit.
    }
}

// Starts xdg-open with the one argument. The child gets none of our
// descriptors beyond the standard three (an inherited port or instance lock
// would stay held for as long as the browser runs) and an ordinary signal
// state, whatever this thread blocks or ignores.
int spawn_opener(const char* target, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions)) return error;
    if (int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!error) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (!error) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (!error) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!error) {
        char opener[] = "xdg-open";
        char* argv[] = {opener, const_cast<char*>(target), nullptr};
        error = posix_spawnp(pid, opener, &actions, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (operation != nullptr && strcasecmp(operation, "open") != 0)
        return shell_failure(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);
    if (!is_empty(parameters) || !is_empty(directory)) return shell_failure(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);
    if (is_empty(file)) return shell_failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    // xdg-open would take it for one of its own options.
    if (file[0] == '-') return shell_failure(SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER);

    pid_t pid = 0;
    if (int error = spawn_opener(file, &pid)) return shell_failure(SE_ERR_NOASSOC, win32_error_from_errno(error));
    reap_later(pid);
    SetLastError(ERROR_SUCCESS);
    return shell_result(kStarted);
}
