// Named mutexes as advisory locks on a file in the user's runtime folder
// (or, without one or where that cannot hold one, in a per-user file in
// /tmp).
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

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

// Per log-on session where the desktop provides a runtime folder, else per
// user. A runtime folder that is missing is made (the user's alone) where
// its parent allows, as the toolkit makes it when it starts: a copy that
// looked before the toolkit of another made it and one that looks after
// meet in the same place. A runtime folder that cannot hold the lock all the
// same (no parent, read-only, not a folder) gives way to the per-user place,
// which is also where a copy without the variable looks.
std::vector<std::string> lock_places(const std::string& name) {
    std::vector<std::string> places;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        // Whatever stops it stops the lock file too, which says why.
        (void)::mkdir(runtime, 0700);
        places.push_back(std::string(runtime) + "/" + name + ".lock");
    }
    places.push_back("/tmp/" + name + "-" + std::to_string(::geteuid()) + ".lock");
    return places;
}

// /tmp is shared by everyone: never follow a planted link, and never use a
// file that another user made for us.
int open_lock_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) ? EACCES : 0;
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

struct Lock {
    int fd = -1;
    bool made = false;
};

// The lock file opened, and locked if no one holds it; errno on failure.
std::optional<Lock> take_lock(const std::string& path) {
    const int fd = open_lock_file(path);
    if (fd < 0) return std::nullopt;
    const bool made = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!made && errno != EWOULDBLOCK) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return std::nullopt;
    }
    return Lock{fd, made};
}

// The program goes on without its guard, and a null handle is all it hears:
// the user is told here, in one line, where the guard was looked for and why
// it could not be made, since a second copy could now run beside this one.
void tell_no_guard(const std::string& tried) {
    std::fprintf(stderr, "%s: no single-instance guard, so another copy may run at the same time (%s)\n",
                 program_invocation_short_name, tried.c_str());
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

    std::optional<Lock> lock;
    std::string tried;
    int err = 0;
    for (const std::string& place : lock_places(n)) {
        lock = take_lock(place);
        if (lock) break;
        err = errno;
        tried += (tried.empty() ? "" : "; ") + place + ": " + std::strerror(err);
    }
    if (!lock) {
        tell_no_guard(tried);
        fail_with_errno(err);
        return nullptr;
    }

    const bool made = lock->made;
    bool owned = made && initialOwner;
    auto* m = new NamedMutex{lock->fd, owned, owned ? std::this_thread::get_id() : std::thread::id{}};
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
