/*
 * Polls the stream's descriptor and the stop handle together, then makes a single read, so a stop
 * request can end a wait for input that never comes.
 */
#include "platform/stoppable_read.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

StoppableRead read_unless_stopped(std::FILE* stream, void* buffer, std::size_t size, TCloseRequests& requests) {
    StoppableRead result;
    // The read below goes past stdio, so bytes already in the stream's own buffer are not
    // returned.
    const int fd = ::fileno(stream);
    for (;;) {
        if (requests.Requested() != 0) {
            result.stopped = true;
            return result;
        }
        // A regular file is always readable; a pipe or a terminal may wait.
        pollfd fds[2] = {{fd, POLLIN, 0}, {requests.WaitHandle(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            return result;
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) continue;  // Requested() takes it
        // A hangup or error without POLLIN goes on to read too, which reports the end or the
        // errno.
        if (fds[0].revents == 0) continue;
        const ssize_t got = ::read(fd, buffer, size);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            result.error = errno;
        } else if (got == 0) {
            result.ended = true;
        } else {
            result.count = static_cast<std::size_t>(got);
        }
        return result;
    }
}
