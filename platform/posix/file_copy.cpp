// CopyFileA: the contents of one file as a new one. The copy is written
// beside its place and put there in one step, so that a reader never finds
// half of it, even after a crash.
#include "platform/platform.h"
#include "platform/posix/last_error.h"
#include "platform/posix/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int write_new_file(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Puts the contents at `path`, which must not exist: written to a temporary
// file that is then linked there (link never replaces a file) and removed.
int create_whole_file(const std::string& path, const std::string& contents) {
    const std::string temporary = path + ".copy." + std::to_string(::getpid());
    // 0666: the user's umask decides, as for any new file of theirs.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return errno;
    int err = write_new_file(fd, contents);
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::link(temporary.c_str(), path.c_str()) != 0) err = errno;
    ::unlink(temporary.c_str());
    return err;
}

}  // namespace

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    if (existingFileName == nullptr || newFileName == nullptr) return fail_with(ERROR_INVALID_PARAMETER);
    std::string contents;
    if (const int err = read_whole_file(existingFileName, contents)) return fail_with_errno(err);
    const int err = failIfExists ? create_whole_file(newFileName, contents) : replace_whole_file(newFileName, contents);
    if (err == EEXIST) return fail_with(ERROR_FILE_EXISTS);
    if (err) return fail_with_errno(err);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
