// The probe of a folder: an exclusive open of a new name, for root too, who
// may write anywhere but on a read-only file system.
#include "platform/folder_probe.h"

#include "platform/posix/last_error.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned HighestNumber = 0xFFFF;  // four hex digits, as GetTempFileNameA's

unsigned first_number() {
    static std::atomic<unsigned> counter{0};
    return (static_cast<unsigned>(::getpid()) + counter++) % HighestNumber + 1;
}

}  // namespace

bool can_make_file_in(const std::string& folder) {
    std::string start = folder.empty() ? "." : folder;
    if (start.back() != '/') start.push_back('/');
    start += "pen";
    unsigned number = first_number();
    for (unsigned tried = 0; tried < HighestNumber; ++tried, number = number % HighestNumber + 1) {
        char name[16];
        std::snprintf(name, sizeof name, "%X.TMP", number);
        const std::string path = start + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail_with_errno();
            return false;
        }
        ::close(fd);
        ::unlink(path.c_str());
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    fail_with(ERROR_FILE_EXISTS);
    return false;
}
