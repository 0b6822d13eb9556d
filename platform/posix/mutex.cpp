// Named mutexes as advisory locks on a file in the user's runtime folder.
//
// The mutex "exists" while some process holds the lock, that is, from the
// CreateMutexA that made it until that handle is closed or its process dies:
// the kernel drops an flock with the last descriptor, so a crashed copy never
// leaves a stale guard. flock is atomic, so of two copies starting at once
// exactly one gets the lock. The lock file itself is never removed: unlinking
// it would let a third copy lock a fresh file while the first still holds the
// old one.
#include "platform/posix/named_mutex.h"

#include "platform/posix/handles.h"
#include "platform/posix/last_error.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

struct NamedMutex {
    int fd;  // holds the lock if this handle made the mutex
    bool owned;
    std::thread::id owner;
};

std::mutex live_lock;
std::unordered_set<NamedMutex*> live;

NamedMutex* find_live(HANDLE handle) {
    auto* m = static_cast<NamedMutex*>(handle);
    return live.count(m) ? m : nullptr;
}

const bool registered = register_handle_kind({"named mutex", &is_named_mutex, &close_named_mutex});

// Per log-on session where the desktop provides a runtime folder, else per user.
std::string lock_path(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(::geteuid()) + ".lock";
}

// /tmp is shared by everyone: never follow a planted link, and never use a
// file that another user made for us.
int open_lock_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0                                ? errno
              : (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) ? EACCES
                                                                   : 0;
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

HANDLE CreateMutexA(void* /*securityAttributes*/, BOOL initialOwner, LPCSTR name) {
    if (!name) {
        fail_with(ERROR_NOT_SUPPORTED);  // the program needs named mutexes only
        return nullptr;
    }
    std::string n(name);
    if (n.empty() || n.find('/') != std::string::npos) {
        fail_with(ERROR_BAD_PATHNAME);
        return nullptr;
    }

    int fd = open_lock_file(lock_path(n));
    if (fd < 0) {
        fail_with_errno();
        return nullptr;
    }
    bool made = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!made && errno != EWOULDBLOCK) {
        int err = errno;
        ::close(fd);
        fail_with_errno(err);
        return nullptr;
    }

    bool owned = made && initialOwner;
    auto* m = new NamedMutex{fd, owned, owned ? std::this_thread::get_id() : std::thread::id{}};
    {
        std::lock_guard<std::mutex> guard(live_lock);
        live.insert(m);
    }
    // As on Windows, a handle to a mutex that exists already is still a handle.
    SetLastError(made ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return m;
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::lock_guard<std::mutex> guard(live_lock);
    NamedMutex* m = find_live(mutex);
    if (!m) return fail_with(ERROR_INVALID_HANDLE);
    if (!m->owned || m->owner != std::this_thread::get_id()) return fail_with(ERROR_NOT_OWNER);
    m->owned = false;
    m->owner = {};
    return TRUE;
}

bool is_named_mutex(HANDLE handle) {
    std::lock_guard<std::mutex> guard(live_lock);
    return find_live(handle) != nullptr;
}

BOOL close_named_mutex(HANDLE handle) {
    NamedMutex* m;
    {
        std::lock_guard<std::mutex> guard(live_lock);
        m = find_live(handle);
        if (!m) return fail_with(ERROR_INVALID_HANDLE);
        live.erase(m);
    }
    // Closing the descriptor drops the lock if this handle held it.
    int rc = ::close(m->fd);
    delete m;
    return rc == 0 ? TRUE : fail_with_errno();
}
