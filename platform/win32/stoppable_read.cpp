#include "platform/stoppable_read.h"

#include <cerrno>

StoppableRead read_unless_stopped(std::FILE* stream, void* buffer, std::size_t size, TCloseRequests& requests) {
    StoppableRead result;
    if (requests.Requested() != 0) {
        result.stopped = true;
        return result;
    }
    // The console's Ctrl+C also ends the program that feeds a pipe, whose
    // end then ends this read.
    result.count = std::fread(buffer, 1, size, stream);
    if (result.count == 0) {
        if (std::ferror(stream)) {
            result.error = errno != 0 ? errno : EIO;
        } else {
            result.ended = true;
        }
    }
    if (requests.Requested() != 0) result.stopped = true;
    return result;
}
