// The probe's file: an exclusive open of a new name, for root too, who may
// write anywhere but on a read-only file system.
#include "platform/folder_probe.h"

#include "platform/posix/last_error.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

folder_probe::NewFile folder_probe::make_new_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return NewFile::Taken;
        fail_with_errno();
        return NewFile::Failed;
    }
    ::close(fd);
    ::unlink(path.c_str());
    return NewFile::Made;
}
