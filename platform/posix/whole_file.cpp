#include "platform/posix/whole_file.h"

#include "platform/posix/protected_links.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing reports the last write errors of some file systems.
    int close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int write_all(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Created with mode 0666 so that a new settings file gets the user's umask.
int create_temporary_beside(const std::string& target, std::string& name, int& fd) {
    static std::atomic<unsigned> counter{0};
    std::size_t slash = target.rfind('/');
    std::string prefix =
        slash == std::string::npos ? "." + target : target.substr(0, slash + 1) + "." + target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int rc = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return rc;
}

int write_temporary(int fd, const struct stat* old, const std::string& contents) {
    if (old) {
        if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;
        // Keeps a user's file theirs when root writes it; only root may do this,
        // and for anyone else the file simply becomes theirs, as a new one would.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && ::fchown(fd, old->st_uid, old->st_gid) != 0 &&
            errno != EPERM)
            return errno;
    }
    if (int err = write_all(fd, contents)) return err;
    if (::fsync(fd) != 0) return errno;
    return 0;
}

}  // namespace

int read_whole_file(const std::string& path, std::string& contents) {
    // Not blocking, and regular files only: a FIFO or a device in the file's
    // place must not hang the program or feed it without end.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    contents.clear();
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

int replace_whole_file(const std::string& path, const std::string& contents) {
    std::string target;
    if (int err = resolve_by_protected_links(path, target)) return err;

    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    // A read-only settings file stays as it is, although its folder would let
    // us replace it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    std::string temporary;
    int raw_fd = -1;
    if (int err = create_temporary_beside(target, temporary, raw_fd)) return err;
    Fd fd(raw_fd);

    int err = write_temporary(fd.get(), exists ? &old : nullptr, contents);
    if (!err) err = fd.close();
    if (!err && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return err;
    }
    // The rename itself reaches the disk only with its folder.
    return sync_folder(folder_of(target));
}
